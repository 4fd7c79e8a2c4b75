// The message pool with its four factories, shared by the root's pool manager
// and by any scheduler made without a pool.
#pragma once

#include <memory>

#include "core/pool/MixPool.h"
#include "core/scheduler/IMessage.h"

namespace TesselFrameWork {

using MessagePool = MixPool<IMessage>;

// "FrameMessage": a FrameMessage with delay 10; "EventMessage": an EventMessage
// named "originalEvent"; "ConditionMessage": a ConditionMessage without
// condition; "ServerMessage": a ServerMessage named "ServerMessage".
std::shared_ptr<MessagePool> MakeMessagePool();

}  // namespace TesselFrameWork
