/*
 * Decides whether a mask is in force and, while it is, lets raycasts through only at points its
 * rectangle contains; otherwise every point passes.
 */
#include "platform/ui/Mask.h"

namespace Engine::UI {

bool Mask::MaskEnabled() const {
    const Graphic* g = graphic();
    return IsActiveAndEnabled() && g && g->IsActive();
}

bool Mask::IsRaycastLocationValid(Vector2 screenPoint, const Camera* eventCamera) const {
    if (!MaskEnabled())
        return true;
    const RectTransform* rt = rectTransform();
    return rt && RectTransformUtility::RectangleContainsScreenPoint(*rt, screenPoint, eventCamera);
}

}  // namespace Engine::UI
