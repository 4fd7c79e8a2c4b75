/*
 * Builds and refills messages that may fire whenever a condition holds. The constructors and
 * SetMsgData hand the id, tag, callback and relation lists to Message and keep the pass kind and
 * the condition here. IsFit then combines that condition with the covered mark, which lives in the
 * base.
 */
#include "core/scheduler/ConditionMessage.h"

namespace TesselFrameWork {

ConditionMessage::ConditionMessage() {
    msgType = MessageType::ConditionUpdate;
}

// Leaves the pass kind at Update and the condition empty, so the covered mark alone decides
// whether it is due.
ConditionMessage::ConditionMessage(OptText id_, OptText tag_, MessageCallback callback)
    : Message(std::move(id_), std::move(tag_), std::move(callback)) {
    msgType = MessageType::ConditionUpdate;
}

ConditionMessage::ConditionMessage(OptText id_, OptText tag_, MessageCallback callback, bool autoDel_)
    : Message(std::move(id_), std::move(tag_), std::move(callback), autoDel_) {
    msgType = MessageType::ConditionUpdate;
}

ConditionMessage::ConditionMessage(OptText id_, OptText tag_, MessageCallback callback, bool autoDel_,
                                   MessageUpdateType updateType_, TesselAction<bool> condition_)
    : Message(std::move(id_), std::move(tag_), std::move(callback), autoDel_),
      updateType(updateType_),
      condition(std::move(condition_)) {
    msgType = MessageType::ConditionUpdate;
}

ConditionMessage::ConditionMessage(OptText id_, OptText tag_, MessageCallback callback, bool autoDel_,
                                   MessageUpdateType updateType_, TesselAction<bool> condition_,
                                   OptText immune, OptText exclude, OptText superposition, OptText cover)
    : Message(std::move(id_), std::move(tag_), std::move(callback), autoDel_, std::move(immune),
              std::move(exclude), std::move(superposition), std::move(cover)),
      updateType(updateType_),
      condition(std::move(condition_)) {
    msgType = MessageType::ConditionUpdate;
}

bool ConditionMessage::IsFit() {
    // Tested first so that a covered message never runs its condition, which may have side effects
    // or be costly.
    if (isCovered)
        return false;
    // An absent condition counts as true and is not called.
    return !condition || condition();
}

void ConditionMessage::SetMsgData(const OptText& eventName_, float delay, const OptText& id_,
                                  const OptText& tag_, MessageCallback callback, bool autoDel_,
                                  MessageUpdateType updateType_, TesselAction<bool> condition_,
                                  const OptText& immune, const OptText& exclude, const OptText& superposition,
                                  const OptText& cover) {
    // The base ignores the condition, so it gets nullptr and the real one is moved into this class
    // below. The base call also clears the covered mark, so a reused message can be due again.
    Message::SetMsgData(eventName_, delay, id_, tag_, std::move(callback), autoDel_, updateType_, nullptr,
                        immune, exclude, superposition, cover);
    updateType = updateType_;
    condition = std::move(condition_);
}

}  // namespace TesselFrameWork
