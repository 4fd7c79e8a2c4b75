/*
 * Ties a grid cell's holder to its scene objects: CollectViews derives the views rectangle and
 * layout element from the root, and MarkForRebuild later relies on that result.
 */
#include "widgets/lists/vexa/GridAdapter.h"

#include "platform/scene/Transform.h"

namespace Com::Carrowin::Vexa::CustomAdapters::GridView {

void CellViewsHolder::Init(Engine::GameObject* rootPrefab, int itemIndex, bool activateRootGameObject,
                           bool callCollectViews) {
    AbstractViewsHolder::Init(rootPrefab, itemIndex, activateRootGameObject, callCollectViews);
}

void CellViewsHolder::InitWithExistingRootPrefab(Engine::RectTransform* existing) {
    if (!existing)
        throw std::invalid_argument("CellViewsHolder.InitWithExistingRootPrefab: the root is null");
    // The root must be set first, since CollectViews returns early without one.
    root = existing;
    CollectViews();
}

void CellViewsHolder::CollectViews() {
    AbstractViewsHolder::CollectViews();
    Engine::RectTransform* r = root.Get();
    if (!r)
        return;
    Engine::Transform* child = r->Find("Views");
    auto* rect = dynamic_cast<Engine::RectTransform*>(child);
    // The cast gives null both for a missing child and for one that is no RectTransform; either
    // way the root serves as the views.
    views = rect ? rect : r;
    rootLayoutElement = r->gameObject()->GetComponent<Engine::UI::LayoutElement>();
}

void CellViewsHolder::MarkForRebuild() {
    AbstractViewsHolder::MarkForRebuild();
    // Views that fell back to the root get no extra mark here.
    if (Engine::RectTransform* v = views.Get(); v && v != root.Get())
        Engine::UI::LayoutRebuilder::MarkLayoutForRebuild(v);
}

}  // namespace Com::Carrowin::Vexa::CustomAdapters::GridView
