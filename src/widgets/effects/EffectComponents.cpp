/*
 * Ties type names used in layouts to the component classes and lists what a layout may fill in on
 * each. A Property hands the value to a setter, a Field names a plain data member, and a Link
 * names a Ref member that points to another object or component. The strings are the layouts' own
 * names, so they keep their spelling, as in "randomRolation", even if a C++ member is renamed.
 */
#include "widgets/effects/EffectComponents.h"

#include "platform/archive/ComponentRegistry.h"
#include "platform/ui/CanvasText.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "widgets/effects/ColliderGraphic.h"
#include "widgets/effects/ColorImage.h"
#include "widgets/effects/ColorPanelHSV.h"
#include "widgets/effects/ColorPanelRGBA.h"
#include "widgets/effects/CurvedTMPText.h"
#include "widgets/effects/CustomPlaceholder.h"
#include "widgets/effects/DebugEmptyImg.h"
#include "widgets/effects/EffectBehaviours.h"
#include "widgets/effects/Gradient.h"
#include "widgets/effects/MaskProgress.h"
#include "widgets/effects/MultipleImage.h"
#include "widgets/effects/NinePatchMask.h"
#include "widgets/effects/Slant.h"
#include "widgets/effects/TextMark.h"
#include "widgets/effects/TextMask.h"
#include "widgets/effects/TextWordEffect.h"
#include "widgets/effects/UIColorPick.h"

namespace TesselFrameWork {

// Each statement builds one entry and chains its members onto it. A new effect component needs its
// header included above and an entry here.
void RegisterEffectComponents() {
    using Engine::ComponentType;
    // This type and the next list no members; scripts reach them through EffectTool::CopyCollider
    // and EffectTool::ShowWordEffect.
    ComponentType<ColliderGraphic>("ColliderGraphic");
    ComponentType<TextWordEffect>("TextWordEffect");
    // Mesh effects: fields set through their setters, so that a layout's
    // value asks the same rebuild (and gets the same checks) as a script's.
    ComponentType<Gradient>("Gradient")
        .Property("m_TopColor", static_cast<void (Gradient::*)(Engine::Color32)>(&Gradient::SetTopColor))
        .Property("m_BottomColor",
                  static_cast<void (Gradient::*)(Engine::Color32)>(&Gradient::SetBottomColor))
        .Property("m_Horizontal", &Gradient::SetHorizontal);
    // The colour setters are overloaded for a Color32 and for four floats, so a bare member
    // pointer would be ambiguous; the cast picks the Color32 form. SetAngle also turns a
    // non-finite angle into 0, which a plain Field would let through.
    ComponentType<GradientAngle>("GradientAngle")
        .Property("m_TopColor",
                  static_cast<void (GradientAngle::*)(Engine::Color32)>(&GradientAngle::SetTopColor))
        .Property("m_BottomColor",
                  static_cast<void (GradientAngle::*)(Engine::Color32)>(&GradientAngle::SetBottomColor))
        .Property("m_Angle", &GradientAngle::SetAngle);
    // Each corner setter has a single form, so its member pointer needs no cast.
    ComponentType<ColorImage>("ColorImage")
        .Property("m_LeftBottom", &ColorImage::SetLeftBottom)
        .Property("m_LeftTop", &ColorImage::SetLeftTop)
        .Property("m_RightTop", &ColorImage::SetRightTop)
        .Property("m_RightBottom", &ColorImage::SetRightBottom);
    ComponentType<Slant>("Slant").Property("m_Ratio", &Slant::SetRatio);
    ComponentType<SlantY>("SlantY").Property("m_Offset", &SlantY::SetOffset);
    ComponentType<MaskProgress>("MaskProgress").Property("m_Progress", &MaskProgress::SetProgress);
    ComponentType<NinePatchMask>("NinePatchMask")
        .Property("m_Center", &NinePatchMask::SetCenter)
        .Property("m_Size", &NinePatchMask::SetSize);
    ComponentType<MultipleImage>("MultipleImage");
    ComponentType<TextMark>("TextMark");
    // A plain member: writing it asks for no rebuild by itself, and the bend uses the new radius
    // when the text's geometry is next rebuilt.
    ComponentType<CurvedTMPText>("CurvedTMPText").Field("radius", &CurvedTMPText::radius);
    ComponentType<TextMask>("TextMask")
        .Link("m_Target", &TextMask::m_Target)
        .Field("m_Rate", &TextMask::m_Rate);
    // Start overwrites m_inputField with the field on the component's own object and, when there
    // is one, m_placeholder with that field's placeholder.
    ComponentType<CustomPlaceholder>("CustomPlaceholder")
        .Link("m_inputField", &CustomPlaceholder::m_inputField)
        .Link("m_placeholder", &CustomPlaceholder::m_placeholder);
    ComponentType<DebugEmptyImg>("DebugEmptyImg");
    // Small behaviours of effect layouts.
    ComponentType<EffectEventControl>("EffectEventControl")
        .Link("diamond", &EffectEventControl::diamond)
        .Link("redIcon", &EffectEventControl::redIcon);
    ComponentType<ShaderSet>("ShaderSet");
    // Nothing to set: the speed is a constant, and Start overwrites `angle` with the object's
    // rotation.
    ComponentType<Rotate>("Rotate");
    // The rest pose is not listed because Awake takes it from the transform. moveTime is stored as
    // given and gets its check in Awake, so a layout value must be in place by then.
    ComponentType<WiggleXY>("WiggleXY")
        .Field("playAwake", &WiggleXY::playAwake)
        .Field("moveTime", &WiggleXY::moveTime)
        .Field("randomPosX", &WiggleXY::randomPosX)
        .Field("randomPosY", &WiggleXY::randomPosY)
        .Field("randomScaleX", &WiggleXY::randomScaleX)
        .Field("randomScaleY", &WiggleXY::randomScaleY)
        .Field("randomRolation", &WiggleXY::randomRolation);
    // The colour picker's parts, joined by their layout's links.
    ComponentType<ColorPanelHSV>("ColorPanelHSV")
        .Link("HImage", &ColorPanelHSV::HImage)
        .Link("SVImage", &ColorPanelHSV::SVImage)
        .Link("HMark", &ColorPanelHSV::HMark)
        .Link("SVMark", &ColorPanelHSV::SVMark);
    ComponentType<ColorPanelRGBA>("ColorPanelRGBA").Link("m_HexInput", &ColorPanelRGBA::m_HexInput);
    // The picker takes links only; a layout gives it no values of its own, such as a starting
    // colour.
    ComponentType<UIColorPick>("UIColorPick")
        .Link("PanelHSV", &UIColorPick::PanelHSV)
        .Link("PanelRGBA", &UIColorPick::PanelRGBA)
        .Link("ColorBackImage", &UIColorPick::ColorBackImage)
        .Link("CurColorImage", &UIColorPick::CurColorImage)
        .Link("NewColorImage", &UIColorPick::NewColorImage);
}

}  // namespace TesselFrameWork
