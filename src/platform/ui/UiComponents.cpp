/*
 * Ties the names used in scene-object templates to UI component types and to the members that
 * receive their values. Each ComponentType chain names one type, then pairs field names with a
 * setter (Property) or with a public data member (Field). The strings are the contract with the
 * templates and the member pointers are the contract with the C++ classes, so either side can be
 * renamed only if the pairing here stays right. RegisterUIComponents is the single entry point: it
 * registers the types listed here and then calls the functions that add the widgets and the scroll
 * view.
 */
#include "platform/ui/UiComponents.h"

#include "platform/archive/ComponentRegistry.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/CanvasText.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Mask.h"
#include "platform/ui/ScrollRect.h"

namespace Engine::UI {

namespace {

// Registers a row or column group under `name`. The six setters are named through the shared base
// class, so one list serves both groups and a field added here reaches both at once. Group must
// derive from HorizontalOrVerticalLayoutGroup for these member pointers to apply to it.
template <class Group>
void RegisterStackGroup(const char* name) {
    using Stack = HorizontalOrVerticalLayoutGroup;
    // Group, not the base, is the type registered, so the name stands for the concrete group while
    // the setters come from the base.
    ComponentType<Group>(name)
        .Property("spacing", &Stack::SetSpacing)
        .Property("childAlignment", &Stack::SetChildAlignment)
        .Property("childControlWidth", &Stack::SetChildControlWidth)
        .Property("childControlHeight", &Stack::SetChildControlHeight)
        .Property("childForceExpandWidth", &Stack::SetChildForceExpandWidth)
        .Property("childForceExpandHeight", &Stack::SetChildForceExpandHeight);
}

}  // namespace

// A caller needs this one call only, as the widget and scroll view registrations run from its end.
// A component's template name need not match its C++ scope: the event system types below are
// registered without their namespace.
void RegisterUIComponents() {
    // The factory swaps the object's transform; the rectangle's fields in the
    // order a template lists them (anchors and pivot before the position).
    ComponentType<RectTransform>(
        "RectTransform", [](GameObject& object) -> Component* { return RectTransform::Ensure(object); })
        .Property("anchorMin", &RectTransform::SetAnchorMin)
        .Property("anchorMax", &RectTransform::SetAnchorMax)
        .Property("pivot", &RectTransform::SetPivot)
        .Property("sizeDelta", &RectTransform::SetSizeDelta)
        .Property("anchoredPosition", &RectTransform::SetAnchoredPosition)
        .Property("offsetMin", &RectTransform::SetOffsetMin)
        .Property("offsetMax", &RectTransform::SetOffsetMax);
    // All canvas values go through setters, so the canvas's own code runs for each value and can
    // react to it.
    ComponentType<Canvas>("Canvas")
        .Property("renderMode", &Canvas::SetRenderMode)
        .Property("planeDistance", &Canvas::SetPlaneDistance)
        .Property("sortingOrder", &Canvas::SetSortingOrder)
        .Property("overrideSorting", &Canvas::SetOverrideSorting)
        .Property("sortingLayerID", &Canvas::SetSortingLayerID)
        .Property("referencePixelsPerUnit", &Canvas::SetReferencePixelsPerUnit);
    // These are bound as plain data members: a value is written straight into the scaler and none
    // of its code runs. Whatever the scaler derives from them has to be worked out later, when it
    // reads them. If one of them gains a setter that must run, change its Field to Property.
    ComponentType<CanvasScaler>("CanvasScaler")
        .Field("uiScaleMode", &CanvasScaler::uiScaleMode)
        .Field("scaleFactor", &CanvasScaler::scaleFactor)
        .Field("referenceResolution", &CanvasScaler::referenceResolution)
        .Field("screenMatchMode", &CanvasScaler::screenMatchMode)
        .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
        .Field("referencePixelsPerUnit", &CanvasScaler::referencePixelsPerUnit);
    // The four values are set one by one, so a group passes through partly set states while a
    // template is applied.
    ComponentType<CanvasGroup>("CanvasGroup")
        .Property("alpha", &CanvasGroup::SetAlpha)
        .Property("interactable", &CanvasGroup::SetInteractable)
        .Property("blocksRaycasts", &CanvasGroup::SetBlocksRaycasts)
        .Property("ignoreParentGroups", &CanvasGroup::SetIgnoreParentGroups);
    ComponentType<CanvasRenderer>("CanvasRenderer").Property("cull", &CanvasRenderer::SetCull);
    // This chain holds plain values only. There is no entry for a sprite or a material, so an
    // image gets those by another way than these fields.
    ComponentType<Image>("Image")
        .Property("color", &Image::SetColor)
        .Property("raycastTarget", &Image::SetRaycastTarget)
        .Property("maskable", &Image::SetMaskable)
        .Property("type", &Image::SetType)
        .Property("fillCenter", &Image::SetFillCenter)
        .Property("fillMethod", &Image::SetFillMethod)
        .Property("fillOrigin", &Image::SetFillOrigin)
        .Property("fillAmount", &Image::SetFillAmount)
        .Property("fillClockwise", &Image::SetFillClockwise)
        .Property("pixelsPerUnitMultiplier", &Image::SetPixelsPerUnitMultiplier);
    // Colour, raycastTarget and maskable repeat the image's names but are bound to RawImage's own
    // setters. The texture has no entry in this chain.
    ComponentType<RawImage>("RawImage")
        .Property("color", &RawImage::SetColor)
        .Property("raycastTarget", &RawImage::SetRaycastTarget)
        .Property("maskable", &RawImage::SetMaskable);
    // The names here differ from those of Text below even where the two overlap: rich text is
    // "richText" here and "supportRichText" there. Fields written for one component therefore
    // can't be moved to the other unchanged.
    ComponentType<CanvasText>("CanvasText")
        .Property("text", &CanvasText::SetText)
        .Property("color", &CanvasText::SetColor)
        .Property("fontSize", &CanvasText::SetFontSize)
        .Property("alignment", &CanvasText::SetAlignment)
        .Property("richText", &CanvasText::SetRichText)
        .Property("enableWordWrapping", &CanvasText::SetEnableWordWrapping)
        .Property("overflowMode", &CanvasText::SetOverflowMode)
        .Property("maxVisibleCharacters", &CanvasText::SetMaxVisibleCharacters)
        .Property("raycastTarget", &CanvasText::SetRaycastTarget);
    // Overflow is given as two fields, one for each direction, where CanvasText takes one
    // overflowMode and a wrapping switch. Text also has fontStyle and lineSpacing entries, which
    // the CanvasText chain lacks.
    ComponentType<Text>("Text")
        .Property("text", &Text::SetText)
        .Property("color", &Text::SetColor)
        .Property("fontSize", &Text::SetFontSize)
        .Property("fontStyle", &Text::SetFontStyle)
        .Property("alignment", &Text::SetAlignment)
        .Property("lineSpacing", &Text::SetLineSpacing)
        .Property("supportRichText", &Text::SetSupportRichText)
        .Property("horizontalOverflow", &Text::SetHorizontalOverflow)
        .Property("verticalOverflow", &Text::SetVerticalOverflow)
        .Property("raycastTarget", &Text::SetRaycastTarget);
    // Minimum, preferred and flexible sizes are separate entries for width and height, so a
    // template can give one axis and leave the other at the component's own default.
    ComponentType<LayoutElement>("LayoutElement")
        .Property("ignoreLayout", &LayoutElement::SetIgnoreLayout)
        .Property("minWidth", &LayoutElement::SetMinWidth)
        .Property("minHeight", &LayoutElement::SetMinHeight)
        .Property("preferredWidth", &LayoutElement::SetPreferredWidth)
        .Property("preferredHeight", &LayoutElement::SetPreferredHeight)
        .Property("flexibleWidth", &LayoutElement::SetFlexibleWidth)
        .Property("flexibleHeight", &LayoutElement::SetFlexibleHeight)
        .Property("layoutPriority", &LayoutElement::SetLayoutPriority);
    // Both groups accept the same six fields; only the registered name and the type differ.
    RegisterStackGroup<HorizontalLayoutGroup>("HorizontalLayoutGroup");
    RegisterStackGroup<VerticalLayoutGroup>("VerticalLayoutGroup");
    // The grid has its own list because it shares only the names childAlignment and spacing with
    // the stack groups, and both go to the grid's own setters. The childControl and
    // childForceExpand fields aren't registered for it.
    ComponentType<GridLayoutGroup>("GridLayoutGroup")
        .Property("childAlignment", &GridLayoutGroup::SetChildAlignment)
        .Property("cellSize", &GridLayoutGroup::SetCellSize)
        .Property("spacing", &GridLayoutGroup::SetSpacing)
        .Property("startCorner", &GridLayoutGroup::SetStartCorner)
        .Property("startAxis", &GridLayoutGroup::SetStartAxis)
        .Property("constraint", &GridLayoutGroup::SetConstraint)
        .Property("constraintCount", &GridLayoutGroup::SetConstraintCount);
    ComponentType<ContentSizeFitter>("ContentSizeFitter")
        .Property("horizontalFit", &ContentSizeFitter::SetHorizontalFit)
        .Property("verticalFit", &ContentSizeFitter::SetVerticalFit);
    ComponentType<Mask>("Mask").Property("showMaskGraphic", &Mask::SetShowMaskGraphic);
    // The event system and the two raycasters below expose data members, so their values are
    // stored directly without a setter call.
    ComponentType<EventSystems::EventSystem>("EventSystem")
        .Field("pixelDragThreshold", &EventSystems::EventSystem::pixelDragThreshold);
    ComponentType<EventSystems::GraphicRaycaster>("GraphicRaycaster")
        .Field("ignoreReversedGraphics", &EventSystems::GraphicRaycaster::ignoreReversedGraphics);
    ComponentType<EventSystems::Physics2DRaycaster>("Physics2DRaycaster")
        .Field("eventMask", &EventSystems::Physics2DRaycaster::eventMask);
    // No fields are bound here, only the name. A template can hold the component, but its triggers
    // don't come from this chain.
    ComponentType<EventSystems::EventTrigger>("EventTrigger");
    // These two functions keep the lists for the interactive widgets and the scroll view. Removing
    // either call leaves its types out of this registration.
    RegisterWidgetComponents();
    RegisterScrollRect();
}

}  // namespace Engine::UI
