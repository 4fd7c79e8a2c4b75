// The pooled scene-object component: what PoolManager.AddMixPool adds to
// loaded objects, and the base of the sound object and the story character.
#pragma once

#include "core/pool/RegenerantBaseMono.h"

namespace TesselFrameWork {

class RegenerantMono : public RegenerantBaseMono<RegenerantMono> {};

}  // namespace TesselFrameWork
