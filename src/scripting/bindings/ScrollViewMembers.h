// The engine scroll view's members on the script record of a class derived
// from it (the framework's LoopScrollRect, the loop lists' QuillmereRect):
// the pointer handlers, the settings, the velocity and the normalized
// positions, and (AddLayoutMembers) the canvas-element and layout members,
// the bars and the value-changed event.
#pragma once

#include <memory>
#include <stdexcept>

#include "platform/ui/ScrollRect.h"
#include "scripting/bindings/ListEvents.h"
#include "scripting/bindings/SelfVar.h"

namespace TesselFrameWork::ListBindings {

// Supplies the script members that scroll view classes have in common, as static adapters that
// take the view first. C is the concrete view class, so one template serves unrelated
// registrations without a shared script base. A Register function creates its binder and passes it
// to AddHandlers, AddSettings and, where wanted, AddLayoutMembers, which append to it in place.
// The adapters hold no state; reads and writes go straight to the view, or to the event object
// inside it.
template <class C>
struct ScrollViewGlue {
    using Pointer = Engine::EventSystems::PointerEventData;

    static bool IsActive(C* c) { return c->IsActive(); }
    static void StopMovement(C* c) { c->StopMovement(); }
    // The five pointer handlers pass the script's event through Need before the view sees it, so
    // the nil rule for events is kept in one place.
    static void OnScroll(C* c, Pointer* e) { c->OnScroll(Need(e)); }
    static void OnInitializePotentialDrag(C* c, Pointer* e) { c->OnInitializePotentialDrag(Need(e)); }
    static void OnBeginDrag(C* c, Pointer* e) { c->OnBeginDrag(Need(e)); }
    static void OnEndDrag(C* c, Pointer* e) { c->OnEndDrag(Need(e)); }
    static void OnDrag(C* c, Pointer* e) { c->OnDrag(Need(e)); }
    static Engine::RectTransform* Content(C* c) { return c->content(); }
    // Content and viewport are passed as raw pointers in both directions, and a nil from the
    // script is forwarded to the view's setter without a check here.
    static void SetContent(C* c, Engine::RectTransform* r) { c->SetContent(r); }
    static Engine::RectTransform* Viewport(C* c) { return c->viewport(); }
    static void SetViewport(C* c, Engine::RectTransform* r) { c->SetViewport(r); }
    static Engine::Vector2 Velocity(C* c) { return c->velocity(); }
    static void SetVelocity(C* c, Engine::Vector2 v) { c->SetVelocity(v); }
    static Engine::Vector2 Normalized(C* c) { return c->normalizedPosition(); }
    // Goes through the view's setter and not a stored field, so whatever the view does to move its
    // content also happens for a script's assignment. The horizontal and vertical forms below do
    // the same for one axis.
    static void SetNormalized(C* c, Engine::Vector2 v) { c->SetNormalizedPosition(v); }
    static float Horizontal(C* c) { return c->horizontalNormalizedPosition(); }
    static void SetHorizontal(C* c, float v) { c->SetHorizontalNormalizedPosition(v); }
    static float Vertical(C* c) { return c->verticalNormalizedPosition(); }
    static void SetVertical(C* c, float v) { c->SetVerticalNormalizedPosition(v); }

    // From here to LayoutPriority, the adapters are used by AddLayoutMembers alone. Member
    // functions of a class template are instantiated when used, so a C without these methods can
    // still use the other two groups.
    static void Rebuild(C* c, Engine::CanvasUpdate stage) { c->Rebuild(stage); }
    static void LayoutComplete(C* c) { c->LayoutComplete(); }
    static void GraphicUpdateComplete(C* c) { c->GraphicUpdateComplete(); }
    static void CalculateLayoutInputHorizontal(C* c) { c->CalculateLayoutInputHorizontal(); }
    static void CalculateLayoutInputVertical(C* c) { c->CalculateLayoutInputVertical(); }
    static void SetLayoutHorizontal(C* c) { c->SetLayoutHorizontal(); }
    static void SetLayoutVertical(C* c) { c->SetLayoutVertical(); }
    static Engine::UI::Scrollbar* HorizontalBar(C* c) { return c->horizontalScrollbar(); }
    // A null bar is handed on to the view as it is, unlike a null event in SetOnValueChanged,
    // which throws.
    static void SetHorizontalBar(C* c, Engine::UI::Scrollbar* bar) { c->SetHorizontalScrollbar(bar); }
    static Engine::UI::Scrollbar* VerticalBar(C* c) { return c->verticalScrollbar(); }
    static void SetVerticalBar(C* c, Engine::UI::Scrollbar* bar) { c->SetVerticalScrollbar(bar); }
    // The event shares the view's ownership: a script holding it after the view
    // is destroyed still holds live memory.
    static std::shared_ptr<Engine::UI::ScrollRect::ScrollRectEvent> OnValueChanged(C* c) {
        // This is the aliasing form of shared_ptr: it counts as an owner of the view but points at
        // the event inside it. The view must itself be owned by a shared_ptr, because lock gets
        // the owner from there. Returning a plain pointer would tie the script to memory that ends
        // with the view.
        return {c->weak_from_this().lock(), &c->onValueChanged()};
    }
    // Assigning takes the other event's listeners.
    static void SetOnValueChanged(C* c, Engine::UI::ScrollRect::ScrollRectEvent* e) {
        // The event is dereferenced below, so nil has to be refused first; the view's present
        // listeners then stay as they were.
        if (!e)
            throw std::invalid_argument("the event is nil");
        // Assigns into the existing event object instead of replacing it, so an event that a
        // script fetched earlier through OnValueChanged remains the view's event and shows the new
        // content.
        c->onValueChanged() = *e;
    }
    // The seven layout figures are read from the view at the time of the call and have no setters
    // in the binding.
    static float MinWidth(C* c) { return c->minWidth(); }
    static float PreferredWidth(C* c) { return c->preferredWidth(); }
    static float FlexibleWidth(C* c) { return c->flexibleWidth(); }
    static float MinHeight(C* c) { return c->minHeight(); }
    static float PreferredHeight(C* c) { return c->preferredHeight(); }
    static float FlexibleHeight(C* c) { return c->flexibleHeight(); }
    static int32_t LayoutPriority(C* c) { return c->layoutPriority(); }

    // Binder is a template parameter so that the exact binder type, with its class and base, need
    // not be spelled out here. Nothing is returned: the caller goes on using the binder it passed
    // in.
    template <class Binder>
    static void AddHandlers(Binder& b) {
        // Because the type of b depends on a template parameter, the word template is needed
        // before Function; without it the < would be parsed as less-than.
        b.template Function<&IsActive>("IsActive")
            .template Function<&StopMovement>("StopMovement")
            .template Function<&OnScroll>("OnScroll")
            .template Function<&OnInitializePotentialDrag>("OnInitializePotentialDrag")
            .template Function<&OnBeginDrag>("OnBeginDrag")
            .template Function<&OnEndDrag>("OnEndDrag")
            .template Function<&OnDrag>("OnDrag");
    }
    // Kept apart from AddHandlers so that a registration can add members of its own in between, as
    // the one for QuillmereRect does with CalculateOverflow.
    template <class Binder>
    static void AddSettings(Binder& b) {
        // Plain settings such as elasticity are bound as data members of C, so a script's write
        // bypasses any setter. Content, viewport, velocity and the positions use adapter pairs,
        // because the view exposes them through accessor methods.
        b.VarGlue("content", &SelfGet<C, &Content>, &SelfSetOf<C, &SetContent>)
            .template Var<&C::horizontal>("horizontal")
            .template Var<&C::vertical>("vertical")
            .template Var<&C::movementType>("movementType")
            .template Var<&C::elasticity>("elasticity")
            .template Var<&C::inertia>("inertia")
            .template Var<&C::decelerationRate>("decelerationRate")
            .template Var<&C::scrollSensitivity>("scrollSensitivity")
            .VarGlue("viewport", &SelfGet<C, &Viewport>, &SelfSetOf<C, &SetViewport>)
            .template Var<&C::horizontalScrollbarVisibility>("horizontalScrollbarVisibility")
            .template Var<&C::verticalScrollbarVisibility>("verticalScrollbarVisibility")
            .template Var<&C::horizontalScrollbarSpacing>("horizontalScrollbarSpacing")
            .template Var<&C::verticalScrollbarSpacing>("verticalScrollbarSpacing")
            .VarGlue("velocity", &SelfGet<C, &Velocity>, &SelfSetOf<C, &SetVelocity>)
            .VarGlue("normalizedPosition", &SelfGet<C, &Normalized>, &SelfSetOf<C, &SetNormalized>)
            .VarGlue("horizontalNormalizedPosition", &SelfGet<C, &Horizontal>, &SelfSetOf<C, &SetHorizontal>)
            .VarGlue("verticalNormalizedPosition", &SelfGet<C, &Vertical>, &SelfSetOf<C, &SetVertical>);
    }
    // Optional for a view class: one that should not show its layout and canvas steps, scrollbars
    // or change event to scripts leaves this call out.
    template <class Binder>
    static void AddLayoutMembers(Binder& b) {
        // Methods are bound under their C++ names, while the adapters HorizontalBar and
        // VerticalBar appear as horizontalScrollbar and verticalScrollbar. Setting onValueChanged
        // copies from the given event, so reading it back gives the view's own event object and
        // not the one assigned.
        b.template Function<&Rebuild>("Rebuild")
            .template Function<&LayoutComplete>("LayoutComplete")
            .template Function<&GraphicUpdateComplete>("GraphicUpdateComplete")
            .template Function<&CalculateLayoutInputHorizontal>("CalculateLayoutInputHorizontal")
            .template Function<&CalculateLayoutInputVertical>("CalculateLayoutInputVertical")
            .template Function<&SetLayoutHorizontal>("SetLayoutHorizontal")
            .template Function<&SetLayoutVertical>("SetLayoutVertical")
            .VarGlue("horizontalScrollbar", &SelfGet<C, &HorizontalBar>, &SelfSetOf<C, &SetHorizontalBar>)
            .VarGlue("verticalScrollbar", &SelfGet<C, &VerticalBar>, &SelfSetOf<C, &SetVerticalBar>)
            .VarGlue("onValueChanged", &SelfGet<C, &OnValueChanged>, &SelfSetOf<C, &SetOnValueChanged>)
            .VarGlue("minWidth", &SelfGet<C, &MinWidth>, nullptr)
            .VarGlue("preferredWidth", &SelfGet<C, &PreferredWidth>, nullptr)
            .VarGlue("flexibleWidth", &SelfGet<C, &FlexibleWidth>, nullptr)
            .VarGlue("minHeight", &SelfGet<C, &MinHeight>, nullptr)
            .VarGlue("preferredHeight", &SelfGet<C, &PreferredHeight>, nullptr)
            .VarGlue("flexibleHeight", &SelfGet<C, &FlexibleHeight>, nullptr)
            .VarGlue("layoutPriority", &SelfGet<C, &LayoutPriority>, nullptr);
    }
};

}  // namespace TesselFrameWork::ListBindings
