// The framework's own copy of the engine's scroll view: the same members,
// defaults and behaviour as Engine::UI::ScrollRect, as a type of its own so
// that scripts see it under its own name, apart from the engine's record.
// Main thread only.
#pragma once

#include "platform/ui/ScrollRect.h"

namespace TesselFrameWork {

class LoopScrollRect : public Engine::UI::ScrollRect {};

// Names "LoopScrollRect" (its fields, content and viewport links) in the archives' component registry.
void RegisterLoopScrollRect();

}  // namespace TesselFrameWork
