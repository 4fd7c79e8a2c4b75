/*
 * Completes a list's parameters from the scene, taking a missing viewport from the adapter's
 * object and the default item size from the row template.
 */
#include "widgets/lists/vexa/BaseParams.h"

#include "platform/scene/GameObject.h"
#include "widgets/lists/vexa/Vexa.h"

namespace Com::Carrowin::Vexa::Core {

void BaseParams::InitIfNeeded(IVexa& adapter) {
    if (!Viewport) {
        if (Engine::Component* self = adapter.AsMonoBehaviour(); self && self->gameObject())
            Viewport = Engine::RectTransform::Ensure(*self->gameObject());
    }
}

void BaseParamsWithPrefab::InitIfNeeded(IVexa& adapter) {
    BaseParams::InitIfNeeded(adapter);
    if (Engine::RectTransform* prefab = itemPrefab.Get()) {
        const Engine::Rect r = prefab->rect();
        ItemPrefabSize = IsHorizontal() ? r.width : r.height;
        // A template of zero length leaves the configured default: 60 stays 60, but a vertical
        // list's 80-unit-high template makes it 80.
        if (ItemPrefabSize > 0)
            DefaultItemSize = ItemPrefabSize;
        prefab->gameObject()->SetActive(false);
    }
}

}  // namespace Com::Carrowin::Vexa::Core
