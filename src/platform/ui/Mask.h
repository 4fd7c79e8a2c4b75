// A stencil mask: the graphics below this object (maskable ones) are drawn
// only where this object's graphic drew geometry, and raycasts below it hit
// only inside its rectangle. With showMaskGraphic off the mask's own graphic
// writes the stencil without colour. Masks nest (up to 255 levels); a mask
// without an active graphic on its object masks nothing.
//
// Stencil use (the canvas draw): a mask at nesting level d draws its graphic
// with "equal d, increment", the maskable graphics below it test "equal d + 1",
// and after them the mask's geometry is drawn again without colour with
// "equal d + 1, decrement", so siblings after it see the stencil as before.
#pragma once

#include "platform/ui/Graphic.h"

namespace Engine::UI {

class Mask : public Component, public ICanvasRaycastFilter {
  public:
    bool showMaskGraphic() const { return showMaskGraphic_; }
    void SetShowMaskGraphic(bool value) { showMaskGraphic_ = value; }
    Graphic* graphic() const { return GetComponent<Graphic>(); }
    RectTransform* rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }
    // Enabled, active, with an active graphic.
    bool MaskEnabled() const;
    bool IsRaycastLocationValid(Vector2 screenPoint, const Camera* eventCamera) const override;

  private:
    bool showMaskGraphic_ = true;
};

}  // namespace Engine::UI
