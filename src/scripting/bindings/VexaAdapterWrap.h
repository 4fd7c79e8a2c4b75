// The script face of the recycling adapter base, generic over its parameter
// and holder types: each instantiation registers the same members in the same
// order under its own script name and message type name
// ("Com.Carrowin.Vexa.Core.Vexa<P,H>").
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/ListEvents.h"
#include "widgets/lists/vexa/Vexa.h"

namespace TesselFrameWork::ListBindings {

// Turns script calls into calls on one concrete recycling adapter. Each static function takes the
// adapter first and forwards to it, adapting what differs between the two sides: holders leave as
// shared pointers, pointer events pass through Need, and a nil spacing becomes zero. Register is
// the way in: it binds these functions, the core's properties and the three events under the given
// script name, and its Form lists hold the defaults for arguments a script leaves out. The struct
// keeps no state of its own; everything a call reads or changes lives in the adapter.
template <class TAdapter, class TParams, class THolder>
struct VexaAdapterGlue {
    using C = TAdapter;
    using Core = Com::Carrowin::Vexa::Core::VexaCore;
    using Pointer = Engine::EventSystems::PointerEventData;
    using Progress = std::function<bool(float)>;
    using Holder = std::shared_ptr<THolder>;

    // The core's lookups yield a bare pointer to the base holder, while scripts need an owning
    // pointer. The adapter exchanges one for the other, so every lookup below that returns a
    // holder ends here.
    static Holder Shared(C* c, Com::Carrowin::Vexa::Core::BaseItemViewsHolder* vh) {
        return c->SharedHolder(vh);
    }

    static void SetNormalizedPosition(C* c, double p) { c->SetNormalizedPosition(p); }
    static double GetNormalizedPosition(C* c) { return c->GetNormalizedPosition(); }
    static double GetContentSize(C* c) { return c->GetContentSize(); }
    static double GetViewportSize(C* c) { return c->GetViewportSize(); }
    // Scripts deliver the event data as a pointer. This handler and the four after it run it
    // through Need before the adapter receives it.
    static void OnInitializePotentialDrag(C* c, Pointer* e) { c->OnInitializePotentialDrag(Need(e)); }
    static void OnBeginDrag(C* c, Pointer* e) { c->OnBeginDrag(Need(e)); }
    static void OnDrag(C* c, Pointer* e) { c->OnDrag(Need(e)); }
    static void OnEndDrag(C* c, Pointer* e) { c->OnEndDrag(Need(e)); }
    static void OnScroll(C* c, Pointer* e) { c->OnScroll(Need(e)); }
    static void HandRivseVexa(C* c, bool isUp) { c->HandRivseVexa(isUp); }
    static void Init(C* c) { c->Init(); }
    // Both flags may be left out by a script. Register supplies false for each, so Refresh()
    // arrives as Refresh(false, false); ResetItems, InsertItems and RemoveItems fill in their last
    // two flags the same way.
    static void Refresh(C* c, bool endEdge, bool keepVelocity) { c->Refresh(endEdge, keepVelocity); }
    static void ResetItems(C* c, int32_t count, bool endEdge, bool keepVelocity) {
        c->ResetItems(count, endEdge, keepVelocity);
    }
    static void InsertItems(C* c, int32_t index, int32_t count, bool endEdge, bool keepVelocity) {
        c->InsertItems(index, count, endEdge, keepVelocity);
    }
    static void RemoveItems(C* c, int32_t index, int32_t count, bool endEdge, bool keepVelocity) {
        c->RemoveItems(index, count, endEdge, keepVelocity);
    }
    // Only the mode and the count are required. ChangeItemsCount(mode, 5) reaches the adapter as
    // mode, 5, -1, false, false: the index comes after the count here, the reverse of InsertItems
    // and RemoveItems.
    static void ChangeItemsCount(C* c, Com::Carrowin::Vexa::Core::ItemCountChangeMode mode, int32_t count,
                                 int32_t index, bool endEdge, bool keepVelocity) {
        c->ChangeItemsCount(mode, count, index, endEdge, keepVelocity);
    }
    static int32_t GetItemsCount(C* c) { return c->GetItemsCount(); }
    // The Core:: qualifier calls the core's own function, past any function of the same name in
    // the adapter that would hide it, and without virtual dispatch. The two visible-item lookups
    // below do the same.
    static Holder GetItemViewsHolder(C* c, int32_t i) { return Shared(c, c->Core::GetItemViewsHolder(i)); }
    // ByIndex and ByRoot share the script name GetItemViewsHolderIfVisible. Each takes one
    // argument, so its type alone, a number or a RectTransform, tells the two apart.
    static Holder ByIndex(C* c, int32_t index) {
        return Shared(c, c->Core::GetItemViewsHolderIfVisible(index));
    }
    static Holder ByRoot(C* c, Engine::RectTransform* root) {
        return Shared(c, c->Core::GetItemViewsHolderIfVisible(root));
    }
    // ClosestToPoint makes this same conversion before its search. A script that converts a point
    // here and passes the result to the normalized search, with the same item point, therefore
    // asks the same question in two steps.
    static float ToLongitudinal(C* c, Engine::Vector2 local) {
        return c->ConvertViewportLocalPointToViewportLongitudinalPointStart0End1(local);
    }
    // Closest to a local point of the viewport (the canvas arguments are not needed headless).
    static Holder ClosestToPoint(C* c, Engine::Canvas*, Engine::RectTransform*, Engine::Vector2 local,
                                 float itemPoint, float& distance) {
        // The local point is first reduced to one number along the scrolling axis, 0 at the
        // viewport's start and 1 at its end, because the search compares positions on that axis
        // only. The distance reference goes straight to the search, which makes it a second result
        // for the script.
        auto* vh = c->GetViewsHolderClosestToViewportLongitudinalNormalizedAbstractPoint(
            c->ConvertViewportLocalPointToViewportLongitudinalPointStart0End1(local), itemPoint, distance);
        // The cast brings the found holder to the type Shared accepts. A static_cast has no
        // run-time check, so it relies on the adapter's holders deriving from BaseItemViewsHolder;
        // a null pointer stays null and is passed on.
        return Shared(c, static_cast<Com::Carrowin::Vexa::Core::BaseItemViewsHolder*>(vh));
    }
    // The same search for a caller that already has a normalized viewport point, so no conversion
    // happens here. The holder still comes from Shared, but is returned as the abstract type,
    // unlike the THolder pointer of ClosestToPoint.
    static std::shared_ptr<Com::Carrowin::Vexa::Core::AbstractViewsHolder> ClosestToNormalized(
        C* c, Engine::Canvas*, Engine::RectTransform*, float viewportPoint, float itemPoint,
        float& distance) {
        auto* vh = c->GetViewsHolderClosestToViewportLongitudinalNormalizedAbstractPoint(viewportPoint,
                                                                                         itemPoint, distance);
        return Shared(c, static_cast<Com::Carrowin::Vexa::Core::BaseItemViewsHolder*>(vh));
    }
    // The adapter gets a bare pointer, while the by-value shared pointer keeps the holder alive
    // until the call returns, even if the adapter lets go of its own reference during the removal.
    static void RemoveWithHolder(C* c, Holder vh, bool steal, bool endEdge) {
        c->RemoveItemWithViewsHolder(vh.get(), steal, endEdge);
    }
    // Here the shared pointer itself is handed over, not the bare one as in RemoveWithHolder, so
    // the adapter can keep a share in the ownership after the script drops its handle.
    static void InsertWithHolder(C* c, Holder vh, int32_t at, bool endEdge) {
        c->InsertItemWithViewsHolder(vh, at, endEdge);
    }
    static bool ScrollByAbstractDelta(C* c, float d) { return c->ScrollByAbstractDelta(d); }
    static void ScrollTo(C* c, int32_t index, float offset, float pivot) {
        c->ScrollTo(index, offset, pivot);
    }
    // A script must give the index and the duration. SmoothScrollTo(7, 0.5) arrives with offset 0,
    // pivot 0, an empty progress function and override false.
    static bool SmoothScrollTo(C* c, int32_t index, float duration, float offset, float pivot,
                               Progress progress, bool override) {
        return c->SmoothScrollTo(index, duration, offset, pivot, std::move(progress), override);
    }
    // Brings the item into view with `spacing` (nil: none) from the nearer viewport edge.
    static bool SmoothBringToView(C* c, int32_t index, float duration, std::optional<double> spacing,
                                  Progress progress, bool override) {
        const double viewport = c->GetViewportSize();
        const double space = spacing.value_or(0);
        // The sign of this inset alone chooses the edge: a negative value aims at the viewport's
        // start, zero or more at its end. The item's size plays no part in the choice.
        const double start = c->GetItemVirtualInsetFromParentStart(index);
        // The offset is a fraction of the viewport. With a viewport of 800 and a spacing of 40, a
        // start of -120 gives 40 / 800 = 0.05, and a start of 900 gives (800 - 40) / 800 = 0.95. A
        // viewport of zero size gives 0, which avoids the division.
        const float offset =
            viewport > 0 ? static_cast<float>((start < 0 ? space : viewport - space) / viewport) : 0;
        // The pivot repeats the test on start: 0 goes with the offset near the start edge, 1 with
        // the one near the end edge. The two conditions must change together, or the offset would
        // be applied to the wrong end of the item.
        return c->SmoothScrollTo(index, duration, offset, start < 0 ? 0.0f : 1.0f, std::move(progress),
                                 override);
    }
    static void CancelAnimationsIfAny(C* c) { c->CancelAnimationsIfAny(); }
    // SizeByHolder and SizeByIndex are two forms of one script function, told apart by the first
    // argument. In both, endEdge defaults to false and visibility to true, so a call with an index
    // and 120 arrives as index, 120, false, true. The float returned is the adapter's answer,
    // passed back unchanged.
    static float SizeByHolder(C* c, Holder vh, float size, bool endEdge, bool visibility) {
        return c->RequestChangeItemSizeAndUpdateLayout(vh.get(), size, endEdge, visibility);
    }
    static float SizeByIndex(C* c, int32_t index, float size, bool endEdge, bool visibility) {
        return c->RequestChangeItemSizeAndUpdateLayout(index, size, endEdge, visibility);
    }
    // The virtual inset is asked for by item index and is a double, so no root transform is
    // needed. The real insets below are asked for by the item's root and are floats.
    // SmoothBringToView uses this same virtual value.
    static double VirtualInset(C* c, int32_t index) { return c->GetItemVirtualInsetFromParentStart(index); }
    static float RealStart(C* c, Engine::RectTransform* root) {
        return c->GetItemRealInsetFromParentStart(root);
    }
    static float RealEnd(C* c, Engine::RectTransform* root) { return c->GetItemRealInsetFromParentEnd(root); }
    static double GetVirtualPosition(C* c) { return c->GetVirtualAbstractNormalizedScrollPosition(); }
    // The double comes back as the result and looped as a second one, since the adapter receives
    // it by reference. A script may leave out keepVelocity, which is then false.
    static double SetVirtualPosition(C* c, double pos, bool now, bool& looped, bool keepVelocity) {
        return c->SetVirtualAbstractNormalizedScrollPosition(pos, now, looped, keepVelocity);
    }
    static void StopMovement(C* c) { c->StopMovement(); }
    // The form with the holder alone means enabled; the form with a flag passes the flag on.
    // Disable below goes to the adapter's own disabling function and does not pass through this
    // one with false.
    static void EnableOne(C* c, Holder vh) { c->SetViewsHolderEnabled(vh.get(), true); }
    static void Enable(C* c, Holder vh, bool enabled) { c->SetViewsHolderEnabled(vh.get(), enabled); }
    static bool IsEnabled(C* c, Holder vh) { return c->IsViewsHolderEnabled(vh.get()); }
    static void Disable(C* c, Holder vh) { c->SetViewsHolderDisabled(vh.get()); }

    // Register passes this function and its remover to Event as a pair, so both must name the same
    // event of the adapter. The callback's signature has to match in both as well; the two pairs
    // below follow the same rule.
    static void AddScrollPositionChanged(C* c, const std::function<void(double)>& cb) {
        AddToEvent(c->ScrollPositionChanged, cb);
    }
    static void RemoveScrollPositionChanged(C* c, const std::function<void(double)>& cb) {
        RemoveFromEvent(c->ScrollPositionChanged, cb);
    }
    static void AddInitialized(C* c, const std::function<void()>& cb) { AddToEvent(c->Initialized, cb); }
    static void RemoveInitialized(C* c, const std::function<void()>& cb) {
        RemoveFromEvent(c->Initialized, cb);
    }
    static void AddItemsRefreshed(C* c, const std::function<void(int32_t, int32_t)>& cb) {
        AddToEvent(c->ItemsRefreshed, cb);
    }
    static void RemoveItemsRefreshed(C* c, const std::function<void(int32_t, int32_t)>& cb) {
        RemoveFromEvent(c->ItemsRefreshed, cb);
    }

    // Binds one instantiation. The strings are the names scripts use, so a glue function can be
    // renamed freely while its string cannot. Overloads entries carry defaults for the trailing
    // parameters, in the order of the function's signature; adding a parameter at the end of a
    // function means extending its list too.
    static void Register(lua_State* L, const char* scriptName, const char* typeName) {
        using namespace Engine::Binding;
        using G = VexaAdapterGlue;
        // The position counts the arguments after the adapter from 1. In both closest-holder
        // functions distance follows two canvas arguments, the point and the item point, which
        // makes it the fifth. Moving a parameter means changing this number; looped in
        // SetVirtualPosition is the third by the same count.
        constexpr unsigned kDistance = OutArg(5);
        ListBindings::PrepareVisibleItems(L);
        // The binder's type depends on the template parameters, so member templates called with
        // explicit arguments need the word template before them; otherwise the < would be read as
        // less-than. Overloads takes none and goes without. Most properties come from Core, but
        // Parameters is read through C, beside the core's own BaseParameters.
        ClassBinder<C, Engine::Component>(L, scriptName, typeName)
            .template Function<&G::SetNormalizedPosition>("SetNormalizedPosition")
            .template Function<&G::GetNormalizedPosition>("GetNormalizedPosition")
            .template Function<&G::GetContentSize>("GetContentSize")
            .template Function<&G::GetViewportSize>("GetViewportSize")
            .template Function<&G::OnInitializePotentialDrag>("OnInitializePotentialDrag")
            .template Function<&G::OnBeginDrag>("OnBeginDrag")
            .template Function<&G::OnDrag>("OnDrag")
            .template Function<&G::OnEndDrag>("OnEndDrag")
            .template Function<&G::OnScroll>("OnScroll")
            .template Function<&G::HandRivseVexa>("HandRivseVexa")
            .template Function<&VisibleItems<C>>("GetVisibleItems")
            .template Function<&G::Init>("Init")
            .Overloads("Refresh", Form<&G::Refresh>(false, false))
            .Overloads("ResetItems", Form<&G::ResetItems>(false, false))
            .Overloads("InsertItems", Form<&G::InsertItems>(false, false))
            .Overloads("RemoveItems", Form<&G::RemoveItems>(false, false))
            .Overloads("ChangeItemsCount", Form<&G::ChangeItemsCount>(int32_t(-1), false, false))
            .template Function<&G::GetItemsCount>("GetItemsCount")
            .template Function<&G::GetItemViewsHolder>("GetItemViewsHolder")
            .Overloads("GetItemViewsHolderIfVisible", Form<&G::ByIndex>(), Form<&G::ByRoot>())
            .template Function<&G::ToLongitudinal>(
                "ConvertViewportLocalPointToViewportLongitudinalPointStart0End1")
            .template Function<&G::ClosestToPoint, kDistance>("GetViewsHolderClosestToViewportPoint")
            .template Function<&G::ClosestToNormalized, kDistance>(
                "GetViewsHolderClosestToViewportLongitudinalNormalizedAbstractPoint")
            .template Function<&G::RemoveWithHolder>("RemoveItemWithViewsHolder")
            .template Function<&G::InsertWithHolder>("InsertItemWithViewsHolder")
            .template Function<&G::ScrollByAbstractDelta>("ScrollByAbstractDelta")
            .Overloads("ScrollTo", Form<&G::ScrollTo>(0.0f, 0.0f))
            .Overloads("SmoothScrollTo", Form<&G::SmoothScrollTo>(0.0f, 0.0f, Progress(), false))
            .Overloads("SmoothBringToView",
                       Form<&G::SmoothBringToView>(std::optional<double>(), Progress(), false))
            .template Function<&G::CancelAnimationsIfAny>("CancelAnimationsIfAny")
            .Overloads("RequestChangeItemSizeAndUpdateLayout", Form<&G::SizeByHolder>(false, true),
                       Form<&G::SizeByIndex>(false, true))
            .template Function<&G::VirtualInset>("GetItemVirtualInsetFromParentStart")
            .template Function<&G::RealStart>("GetItemRealInsetFromParentStart")
            .template Function<&G::RealEnd>("GetItemRealInsetFromParentEnd")
            .template Function<&G::GetVirtualPosition>("GetVirtualAbstractNormalizedScrollPosition")
            .Overloads("SetVirtualAbstractNormalizedScrollPosition",
                       OutForm<&G::SetVirtualPosition, OutArg(3)>(false))
            .template Function<&G::StopMovement>("StopMovement")
            .Overloads("SetViewsHolderEnabled", Form<&G::EnableOne>(), Form<&G::Enable>())
            .template Function<&G::IsEnabled>("IsViewsHolderEnabled")
            .template Function<&G::Disable>("SetViewsHolderDisabled")
            .template Var<&Core::_IsDragging>("_IsDragging")
            .template ReadOnly<&Core::IsInitialized>("IsInitialized")
            .template Var<&Core::Velocity, &Core::SetVelocity>("Velocity")
            .template ReadOnly<&Core::IsHorizontal>("IsHorizontal")
            .template ReadOnly<&Core::IsVertical>("IsVertical")
            .template ReadOnly<&Core::Content>("Content")
            .template ReadOnly<&Core::Viewport>("Viewport")
            .template ReadOnly<&Core::BaseParametersPtr>("BaseParameters")
            .template ReadOnly<&Core::AsMonoBehaviour>("AsMonoBehaviour")
            .template ReadOnly<&Core::ContentVirtualInsetFromViewportStart>(
                "ContentVirtualInsetFromViewportStart")
            .template ReadOnly<&Core::ContentVirtualInsetFromViewportEnd>(
                "ContentVirtualInsetFromViewportEnd")
            .template ReadOnly<&Core::VisibleItemsCount>("VisibleItemsCount")
            .template ReadOnly<&Core::RecyclableItemsCount>("RecyclableItemsCount")
            .template ReadOnly<&Core::IsDragging>("IsDragging")
            .template ReadOnly<&Core::InsertAtIndexSupported>("InsertAtIndexSupported")
            .template ReadOnly<&Core::RemoveFromIndexSupported>("RemoveFromIndexSupported")
            .template ReadOnly<&C::ParametersPtr>("Parameters")
            .template ReadOnly<&Core::ItemsDesc>("ItemsDesc")
            .template Event<&G::AddScrollPositionChanged, &G::RemoveScrollPositionChanged>(
                "ScrollPositionChanged")
            .template Event<&G::AddInitialized, &G::RemoveInitialized>("Initialized")
            .template Event<&G::AddItemsRefreshed, &G::RemoveItemsRefreshed>("ItemsRefreshed");
    }
};

}  // namespace TesselFrameWork::ListBindings
