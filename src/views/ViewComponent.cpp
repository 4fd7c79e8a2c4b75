/*
 * Moves a view part between its original parent and the layer roots held by the current
 * ViewManager. OnStart must run first for OnReset to have any effect, since it records the parent
 * and local placement to return to. OnCanvasRender and SetDepth work without that capture, but
 * need either a given parent or a current manager with the layer's root.
 */
#include "views/ViewComponent.h"

#include "views/ViewManager.h"

namespace TesselFrameWork {

namespace {

bool HasZeroAxis(const Engine::Transform* t) {
    if (!t)
        return false;
    const Engine::Vector3 s = t->LossyScale();
    return s.x == 0 || s.y == 0 || s.z == 0;
}

}  // namespace

void ViewComponent::OnStart() {
    // transform_ doubles as the captured flag. A later call, made when the part may already sit
    // under a layer root, must not overwrite the original parent.
    if (Captured())
        return;
    transform_ = transform();
    fromParent_ = transform()->Parent();
    startPosition_ = transform()->LocalPosition();
    startRotation_ = transform()->LocalRotation();
    startScale_ = transform()->LocalScale();
}

void ViewComponent::OnCanvasRender(Engine::Transform* canvasView) {
    Engine::Transform* target = canvasView;
    if (!target) {
        ViewManager* views = ViewManager::Current();
        if (!views)
            return;
        switch (layer) {
            case LayerType::Upper:
                target = views->upperRoot.Get();
                break;
            case LayerType::Bottom:
                target = views->viewRoot.Get();
                break;
            default:
                target = views->highestRoot.Get();
                break;
        }
    }
    if (!target)
        return;
    Engine::Transform* own = transform();
    // The parent comes first, because the sibling place set below counts among the new parent's
    // children.
    own->SetParent(target, true);
    view_parent = target;
    if (depth < -999) {
        own->SetAsFirstSibling();
    } else if (depth < kHighestDepth) {
        own->SetSiblingIndex(depth);
    } else {
        own->SetAsLastSibling();
    }
}

void ViewComponent::OnReset() {
    if (!Captured())
        return;
    Engine::Transform* from = fromParent_.Get();
    Engine::Transform* own = transform();
    // Both ends are checked: a zero axis on the old parent has already flattened the world scale,
    // and one on the new parent can't be divided out. A missing parent counts as having no zero
    // axis.
    if (HasZeroAxis(from) || HasZeroAxis(own->Parent())) {
        own->SetParent(from, false);
        own->SetLocalPosition(startPosition_);
        own->SetLocalRotation(startRotation_);
        own->SetLocalScale(startScale_);
        return;
    }
    own->SetParent(from, true);
}

void ViewComponent::SetDepth(LayerType layer_, int32_t depth_) {
    layer = layer_;
    depth = depth_;
    // Takes effect at once, and moves the part to its layer's root even if it was under another
    // canvas view.
    OnCanvasRender(nullptr);
}

}  // namespace TesselFrameWork
