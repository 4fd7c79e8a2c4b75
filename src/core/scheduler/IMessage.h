// The unit a message scheduler holds and fires: a callback with an id, a tag,
// an event name, a one-shot or repeating mode, optional relation lists and a
// due rule. Messages are pooled (IRegenerant) and used on their scheduler's thread.
//
// Texts may be absent (std::nullopt): an absent id, tag or event name matches
// nothing, while an empty one is matched by an empty piece of a relation list.
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/pool/IRegenerant.h"
#include "core/pool/TesselAction.h"
#include "core/scheduler/MessageTypes.h"

namespace TesselFrameWork {

class NetPacket;
using NetPacketPtr = std::shared_ptr<NetPacket>;

class IMessage;
using MessagePtr = std::shared_ptr<IMessage>;
using OptText = std::optional<std::string>;

// Callback without arguments, as delayed calls and messages carry it.
using MessageCallback = std::function<void()>;
// Receive callback of a server message.
using PacketCallback = std::function<void(const NetPacketPtr&)>;
// Relation-test report: called with the message the relation acts on.
using NexusCallback = std::function<void(IMessage*)>;

class IMessage : public IRegenerant<IMessage> {
  public:
    ~IMessage() override = default;

    // Unit of the delay: true frames, false seconds of scaled game time.
    virtual bool isFrameOrSecond() const = 0;
    virtual void isFrameOrSecond(bool frames) = 0;
    virtual bool IsExsitNexus() const = 0;
    virtual MessageUpdateType GetUpdateType() const = 0;
    virtual const OptText& GetEventName() const = 0;
    virtual void DoEvent() = 0;
    // Due now (and not covered).
    virtual bool IsFit() = 0;
    virtual const OptText& GetImmuneIds() const = 0;
    virtual const OptText& GetExcludeIds() const = 0;
    virtual const OptText& GetSuperpositionIds() const = 0;
    virtual const OptText& GetCoverIds() const = 0;
    virtual const OptText& GetId() const = 0;
    virtual const OptText& GetTag() const = 0;
    virtual bool IsImmuneNexus(const IMessage* other) const = 0;
    virtual bool IsExcludeNexus(const IMessage* other) const = 0;
    virtual void IsSuperpositionNexus(IMessage* other, const NexusCallback& callback) = 0;
    virtual void IsCoverNexs(IMessage* other, const NexusCallback& callback) = 0;
    // Merge hook: `survivor` absorbs `absorbed`.
    virtual void Superpose(IMessage* survivor, IMessage* absorbed) = 0;
    virtual bool IsCovered() const = 0;
    virtual void SetCovered(bool covered) = 0;
    // One-shot (true) or repeating (false).
    virtual bool IsAutoDel() const = 0;
    virtual MessageType GetMessageType() const = 0;
    // Counts the delay down; the scheduler passes 1 at each pass.
    virtual void FrameDeduct(int32_t amount) = 0;
    // Resets a repeating message after it has fired.
    virtual void Revert() = 0;
    // Initialises a pooled message for one use. Clears the covered mark and sets
    // the unit to frames; a caller that wants seconds sets the unit afterwards.
    virtual void SetMsgData(const OptText& eventName, float delay, const OptText& id, const OptText& tag,
                            MessageCallback callback, bool autoDel, MessageUpdateType updateType,
                            TesselAction<bool> condition, const OptText& immuneIds, const OptText& excludeIds,
                            const OptText& superpositionIds, const OptText& coverIds) = 0;
    // Fires with a list of values (the owner form of a session dispatch passes
    // the message byte, then the received bytes).
    virtual void DoEvent(const std::vector<std::any>& values) = 0;
    // Fires with a received packet.
    virtual void DoEvent(const NetPacketPtr& packet) = 0;
    virtual void SetDoFunc(PacketCallback onReceive) = 0;
    // Session id; -1 when the message has none.
    virtual int32_t GetInstanceId() const = 0;
};

}  // namespace TesselFrameWork
