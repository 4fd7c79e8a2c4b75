// Kinds of scheduler messages, kinds of scheduler passes and the names of the
// relations between messages.
#pragma once

#include <cstdint>

namespace TesselFrameWork {

// A scheduler pass never fires an Event message; those fire on demand.
enum class MessageType : int32_t { ConditionUpdate = 0, FrameUpdate = 1, Event = 2 };

// The kind of pass in which a message may fire: per-frame, fixed-step, late-frame.
enum class MessageUpdateType : int32_t { Update = 0, FixedUpdate = 1, LateUpdate = 2 };

// Relation names; no operation takes or returns this type.
enum class MessageNexus : int32_t { Immune = 1, Exclude = 2, Coexistence = 3, Superposition = 4, Cover = 5 };

}  // namespace TesselFrameWork
