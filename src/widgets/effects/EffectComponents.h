// Registers the effect components with the template loader, with the fields
// layouts set: "ColliderGraphic", "TextWordEffect", the mesh effects
// "Gradient", "GradientAngle", "ColorImage", "Slant", "SlantY",
// "MaskProgress", "NinePatchMask", "MultipleImage", "TextMark", "TextMask", and the text tools
// "CurvedTMPText", "CustomPlaceholder" and "DebugEmptyImg", the small
// behaviours "EffectEventControl", "ShaderSet", "Rotate" and "WiggleXY", and the colour
// picker's "ColorPanelHSV", "ColorPanelRGBA" and "UIColorPick". The client calls it
// with the other installs.
#pragma once

namespace TesselFrameWork {

void RegisterEffectComponents();

}  // namespace TesselFrameWork
