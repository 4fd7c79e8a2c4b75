/*
 * Counts a delay down and makes the message due once it is used up. InitFrame or SetMsgData stores
 * the delay twice: FrameDeduct lowers one copy, IsFit reads it, and Revert refills it from the
 * other for the next round.
 */
#include "core/scheduler/FrameMessage.h"

#include "platform/time/Time.h"

namespace TesselFrameWork {

// Shared by the constructors, which take whole numbers only; SetMsgData takes a float and can set
// a fraction such as 0.5.
void FrameMessage::InitFrame(int32_t delay) {
    initFrameDelay = frameDelay = static_cast<float>(delay);
    msgType = MessageType::FrameUpdate;
    mRegId = "FrameMessage";
}

FrameMessage::FrameMessage(int32_t delay) : Message() {
    InitFrame(delay);
}

FrameMessage::FrameMessage(int32_t delay, OptText id_, OptText tag_, MessageCallback callback)
    : Message(std::move(id_), std::move(tag_), std::move(callback)) {
    InitFrame(delay);
}

FrameMessage::FrameMessage(int32_t delay, OptText id_, OptText tag_, MessageCallback callback, bool autoDel_,
                           MessageUpdateType updateType_)
    : Message(std::move(id_), std::move(tag_), std::move(callback), autoDel_), updateType(updateType_) {
    InitFrame(delay);
}

FrameMessage::FrameMessage(int32_t delay, OptText id_, OptText tag_, MessageCallback callback, bool autoDel_,
                           MessageUpdateType updateType_, OptText immune, OptText exclude,
                           OptText superposition, OptText cover)
    : Message(std::move(id_), std::move(tag_), std::move(callback), autoDel_, std::move(immune),
              std::move(exclude), std::move(superposition), std::move(cover)),
      updateType(updateType_) {
    InitFrame(delay);
}

void FrameMessage::FrameDeduct(int32_t amount) {
    // Stops at the first value of 0 or less, so a due message stays due until Revert or
    // SetMsgData.
    if (frameDelay <= 0)
        return;
    if (isFrameOrSecond()) {
        // A delay of 3 with an amount of 1 goes 3, 2, 1, 0 and is due after the third call.
        frameDelay -= static_cast<float>(amount);
    } else {
        // With a delay of 0.05 and frames of 0.02 seconds, the rest is 0.03, 0.01, then -0.01: due
        // after the third call. Revert drops that overshoot.
        frameDelay -= Engine::Time::DeltaTime() * static_cast<float>(amount);
    }
}

void FrameMessage::SetMsgData(const OptText& eventName_, float delay, const OptText& id_, const OptText& tag_,
                              MessageCallback callback, bool autoDel_, MessageUpdateType updateType_,
                              TesselAction<bool> condition, const OptText& immune, const OptText& exclude,
                              const OptText& superposition, const OptText& cover) {
    Message::SetMsgData(eventName_, delay, id_, tag_, std::move(callback), autoDel_, updateType_,
                        std::move(condition), immune, exclude, superposition, cover);
    initFrameDelay = frameDelay = delay;
    updateType = updateType_;
}

}  // namespace TesselFrameWork
