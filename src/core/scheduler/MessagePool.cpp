/*
 * Registers one factory per message kind under a text key; the messages made are blanks that
 * SetMsgData fills for each use.
 */
#include "core/scheduler/MessagePool.h"

#include "core/scheduler/ConditionMessage.h"
#include "core/scheduler/EventMessage.h"
#include "core/scheduler/FrameMessage.h"
#include "core/scheduler/ServerMessage.h"

namespace TesselFrameWork {

std::shared_ptr<MessagePool> MakeMessagePool() {
    auto pool = std::make_shared<MessagePool>();
    // SetMsgData replaces this delay, including the copy that Revert restores.
    pool->Add("FrameMessage", [] { return std::make_shared<FrameMessage>(10); });
    pool->Add("EventMessage", [] { return std::make_shared<EventMessage>("originalEvent"); });
    pool->Add("ConditionMessage", [] { return std::make_shared<ConditionMessage>(); });
    pool->Add("ServerMessage", [] { return std::make_shared<ServerMessage>("ServerMessage"); });
    return pool;
}

}  // namespace TesselFrameWork
