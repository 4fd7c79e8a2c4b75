// Plain-field implementation of IMessage; the four message kinds override its
// virtual hooks. A message is used on the thread of the scheduler that holds it.
#pragma once

#include <cstdint>

#include "core/scheduler/IMessage.h"

namespace TesselFrameWork {

class Message : public IMessage {
  public:
    // Unit frames, one-shot, pool id "Message".
    Message();
    Message(OptText id, OptText tag, MessageCallback callback);
    Message(OptText id, OptText tag, MessageCallback callback, bool autoDel);
    // With relation lists: carries them (IsExsitNexus) even when all four are empty.
    Message(OptText id, OptText tag, MessageCallback callback, bool autoDel, OptText immuneIds,
            OptText excludeIds, OptText superpositionIds, OptText coverIds);

    // Fixed operations.
    bool isFrameOrSecond() const final { return frameOrSecond; }
    void isFrameOrSecond(bool frames) final { frameOrSecond = frames; }
    bool IsExsitNexus() const final { return isExsitNexus; }
    const OptText& GetImmuneIds() const final { return immuneIds; }
    const OptText& GetExcludeIds() const final { return excludeIds; }
    const OptText& GetSuperpositionIds() const final { return superpositionIds; }
    const OptText& GetCoverIds() const final { return coverIds; }
    const OptText& GetId() const final { return id; }
    const OptText& GetTag() const final { return tag; }
    bool IsImmuneNexus(const IMessage* other) const final;
    bool IsExcludeNexus(const IMessage* other) const final;
    void IsSuperpositionNexus(IMessage* other, const NexusCallback& callback) final;
    void IsCoverNexs(IMessage* other, const NexusCallback& callback) final;
    bool IsCovered() const final { return isCovered; }
    void SetCovered(bool covered) final { isCovered = covered; }
    bool IsAutoDel() const final { return autoDel; }
    MessageType GetMessageType() const final { return msgType; }

    // Pooling: Hide drops the callback.
    bool Hide() final;
    bool Show() final;
    bool IsUsed() const final { return mIsUsed; }
    void SetRegId(const OptText& regId) final { mRegId = regId; }
    const OptText& GetRegId() const final { return mRegId; }

    // Hooks.
    void Revert() override {}
    MessageUpdateType GetUpdateType() const override { return MessageUpdateType::Update; }
    const OptText& GetEventName() const override { return eventName; }
    void Superpose(IMessage*, IMessage*) override {}
    void DoEvent() override;
    bool IsFit() override { return !isCovered; }
    void FrameDeduct(int32_t) override {}
    void SetMsgData(const OptText& eventName, float delay, const OptText& id, const OptText& tag,
                    MessageCallback callback, bool autoDel, MessageUpdateType updateType,
                    TesselAction<bool> condition, const OptText& immuneIds, const OptText& excludeIds,
                    const OptText& superpositionIds, const OptText& coverIds) override;
    void DoEvent(const std::vector<std::any>&) override {}
    void DoEvent(const NetPacketPtr&) override {}
    void SetDoFunc(PacketCallback) override {}
    int32_t GetInstanceId() const override { return -1; }

    // True when a piece of the comma-separated list equals the message's id or
    // tag (empty pieces count; an absent id or tag equals no piece).
    static bool ListNames(const OptText& list, const IMessage* message);

  protected:
    OptText mRegId{"Message"};
    OptText id;
    OptText eventName;
    OptText tag;
    OptText immuneIds;
    OptText excludeIds;
    OptText superpositionIds;
    OptText coverIds;
    bool isExsitNexus = false;
    MessageType msgType = MessageType::ConditionUpdate;
    MessageCallback doFunc;
    bool autoDel = true;
    bool isCovered = false;

  private:
    bool mIsUsed = false;
    bool frameOrSecond = true;
    // While the callback runs it lives in DoEvent's frame: `running` points at
    // it, and `callbackVersion` counts every change of doFunc so DoEvent puts
    // the callback back only when nothing replaced or dropped it meanwhile.
    MessageCallback* running = nullptr;
    uint32_t callbackVersion = 0;
};

}  // namespace TesselFrameWork
