// Due whenever its condition answers true (or at every test without one). The
// condition is asked only for an uncovered message, at every IsFit.
#pragma once

#include "core/scheduler/Message.h"

namespace TesselFrameWork {

// Pairs a condition with the kind of pass in which it may be tested. A constructor or SetMsgData
// fills both, GetUpdateType reports the kind, and IsFit answers from the covered mark and the
// condition. Revert is inherited and does nothing, so a repeating message has no countdown to
// restart.
class ConditionMessage : public Message {
  public:
    ConditionMessage();
    ConditionMessage(OptText id, OptText tag, MessageCallback callback);
    ConditionMessage(OptText id, OptText tag, MessageCallback callback, bool autoDel);
    ConditionMessage(OptText id, OptText tag, MessageCallback callback, bool autoDel,
                     MessageUpdateType updateType, TesselAction<bool> condition);
    ConditionMessage(OptText id, OptText tag, MessageCallback callback, bool autoDel,
                     MessageUpdateType updateType, TesselAction<bool> condition, OptText immuneIds,
                     OptText excludeIds, OptText superpositionIds, OptText coverIds);

    MessageUpdateType GetUpdateType() const override { return updateType; }
    bool IsFit() override;
    void SetMsgData(const OptText& eventName, float delay, const OptText& id, const OptText& tag,
                    MessageCallback callback, bool autoDel, MessageUpdateType updateType,
                    TesselAction<bool> condition, const OptText& immuneIds, const OptText& excludeIds,
                    const OptText& superpositionIds, const OptText& coverIds) override;

  private:
    MessageUpdateType updateType = MessageUpdateType::Update;
    // Hide clears the base's callback but not this, so the condition stays until the next
    // SetMsgData or the message's destruction.
    TesselAction<bool> condition;
};

}  // namespace TesselFrameWork
