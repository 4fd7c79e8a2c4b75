// Registers the effect components with the template loader ("ColliderGraphic",
// "TextWordEffect"). The client calls it with the other installs.
#pragma once

namespace TesselFrameWork {

void RegisterEffectComponents();

}  // namespace TesselFrameWork
