#include "widgets/effects/EffectComponents.h"

#include "platform/archive/ComponentRegistry.h"
#include "widgets/effects/ColliderGraphic.h"
#include "widgets/effects/TextWordEffect.h"

namespace TesselFrameWork {

void RegisterEffectComponents() {
    Engine::ComponentType<ColliderGraphic>("ColliderGraphic");
    Engine::ComponentType<TextWordEffect>("TextWordEffect");
}

}  // namespace TesselFrameWork
