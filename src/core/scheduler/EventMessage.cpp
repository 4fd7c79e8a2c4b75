/*
 * Builds and refills messages that are found by an event name instead of by a delay or a
 * condition. The callback, tag, id and relation lists go to Message, whose DoEvent runs the
 * callback; this class adds the name and the kind Event.
 */
#include "core/scheduler/EventMessage.h"

namespace TesselFrameWork {

EventMessage::EventMessage(OptText eventName_) {
    // Set in the body because eventName belongs to the base class and so cannot appear in this
    // constructor's initialiser list.
    eventName = std::move(eventName_);
    // Replaces the base's default kind, ConditionUpdate. IsFit is inherited and answers true for
    // an uncovered message, so the kind is what marks it as one that passes must not fire.
    msgType = MessageType::Event;
}

EventMessage::EventMessage(OptText eventName_, OptText id_, OptText tag_, MessageCallback callback)
    : Message(std::move(id_), std::move(tag_), std::move(callback)) {
    eventName = std::move(eventName_);
    msgType = MessageType::Event;
}

EventMessage::EventMessage(OptText eventName_, OptText id_, OptText tag_, MessageCallback callback,
                           bool autoDel_)
    : Message(std::move(id_), std::move(tag_), std::move(callback), autoDel_) {
    eventName = std::move(eventName_);
    msgType = MessageType::Event;
}

EventMessage::EventMessage(OptText eventName_, OptText id_, OptText tag_, MessageCallback callback,
                           bool autoDel_, OptText immune, OptText exclude, OptText superposition,
                           OptText cover)
    : Message(std::move(id_), std::move(tag_), std::move(callback), autoDel_, std::move(immune),
              std::move(exclude), std::move(superposition), std::move(cover)) {
    eventName = std::move(eventName_);
    msgType = MessageType::Event;
}

void EventMessage::SetMsgData(const OptText& eventName_, float delay, const OptText& id_, const OptText& tag_,
                              MessageCallback callback, bool autoDel_, MessageUpdateType updateType_,
                              TesselAction<bool> condition, const OptText& immune, const OptText& exclude,
                              const OptText& superposition, const OptText& cover) {
    Message::SetMsgData(eventName_, delay, id_, tag_, std::move(callback), autoDel_, updateType_,
                        std::move(condition), immune, exclude, superposition, cover);
    eventName = eventName_;
}

}  // namespace TesselFrameWork
