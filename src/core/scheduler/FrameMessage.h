// Due after a delay counted in passes (frames) or in seconds of scaled game time.
// The delay is a float in both units; a remaining delay of 0 or less is due.
#pragma once

#include "core/scheduler/Message.h"

namespace TesselFrameWork {

class FrameMessage : public Message {
  public:
    explicit FrameMessage(int32_t delay);
    FrameMessage(int32_t delay, OptText id, OptText tag, MessageCallback callback);
    FrameMessage(int32_t delay, OptText id, OptText tag, MessageCallback callback, bool autoDel,
                 MessageUpdateType updateType);
    FrameMessage(int32_t delay, OptText id, OptText tag, MessageCallback callback, bool autoDel,
                 MessageUpdateType updateType, OptText immuneIds, OptText excludeIds,
                 OptText superpositionIds, OptText coverIds);

    MessageUpdateType GetUpdateType() const override { return updateType; }
    bool IsFit() override { return frameDelay <= 0 && !isCovered; }
    // Frames: minus the amount; seconds: minus the scaled frame time times the
    // amount. Only while the remaining delay is above 0.
    void FrameDeduct(int32_t amount) override;
    void Revert() override { frameDelay = initFrameDelay; }
    void SetMsgData(const OptText& eventName, float delay, const OptText& id, const OptText& tag,
                    MessageCallback callback, bool autoDel, MessageUpdateType updateType,
                    TesselAction<bool> condition, const OptText& immuneIds, const OptText& excludeIds,
                    const OptText& superpositionIds, const OptText& coverIds) override;

    float RemainingDelay() const { return frameDelay; }

  private:
    void InitFrame(int32_t delay);

    float initFrameDelay = 0;
    float frameDelay = 0;
    MessageUpdateType updateType = MessageUpdateType::Update;
};

}  // namespace TesselFrameWork
