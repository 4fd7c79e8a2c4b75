// The framework's atomic whole-file writer and temporary-name pattern; one
// implementation, in the engine layer, so the engine's settings share it.
#pragma once

#include "platform/file/AtomicFile.h"

namespace TesselFrameWork {

using Engine::AtomicFile;

}  // namespace TesselFrameWork
