/*
 * Registers two components with the template loader and gives UtilTool two pick kinds, behind a
 * one-time guard. Each pick lambda searches from the hit object through its parents, so a hit on a
 * child resolves to the object that owns the component, and hands back that object with its id.
 */
#include "characters/components/SpineMono.h"
#include "core/util/UtilTool.h"
#include "platform/archive/ComponentRegistry.h"
#include "platform/scene/GameObject.h"

namespace TesselFrameWork {

void InstallCharacterPicking() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    Engine::ComponentType<SpineMono>("SpineMono").Field("ModelID", &SpineMono::ModelID);
    Engine::ComponentType<PropMono>("PropMono").Field("InsID", &PropMono::InsID);
    // The id is written only on success; a null return leaves the caller's value as it was.
    UtilTool::AddPickKind({1, [](Engine::GameObject* object, int32_t& id) -> Engine::GameObject* {
                               auto* character = object ? object->GetComponentInParent<SpineMono>() : nullptr;
                               if (!character)
                                   return nullptr;
                               id = character->ModelID;
                               return character->gameObject();
                           }});
    UtilTool::AddPickKind({2, [](Engine::GameObject* object, int32_t& id) -> Engine::GameObject* {
                               auto* prop = object ? object->GetComponentInParent<PropMono>() : nullptr;
                               if (!prop)
                                   return nullptr;
                               id = prop->InsID;
                               return prop->gameObject();
                           }});
}

}  // namespace TesselFrameWork
