// The members the loop-list package's three views share on their script
// records: the pointer handlers and the container, scroll rectangle, drag and
// viewport facts.
#pragma once

#include "scripting/bindings/ListEvents.h"
#include "scripting/bindings/SelfVar.h"
#include "widgets/lists/loop/LoopViewBase.h"

namespace TesselFrameWork::ListBindings {

// Turns a view's methods into static functions taking the view as C*, the form the binder's glue
// needs, so the same code serves each view class C. A view's binding passes its own class binder
// to AddHandlers and AddFacts, which are separate so that it can place other members between them.
template <class C>
struct LoopViewGlue {
    using Pointer = Engine::EventSystems::PointerEventData;

    // Need throws on a nil event, so the view's handler isn't entered without one.
    static void OnBeginDrag(C* c, Pointer* e) { c->OnBeginDrag(Need(e)); }
    static void OnEndDrag(C* c, Pointer* e) { c->OnEndDrag(Need(e)); }
    static void OnDrag(C* c, Pointer* e) { c->OnDrag(Need(e)); }
    static int32_t ItemTotalCount(C* c) { return c->ItemTotalCount(); }
    static Engine::RectTransform* ContainerTrans(C* c) { return c->ContainerTrans(); }
    static Quillmere::QuillmereRect* ScrollRect(C* c) { return c->ScrollRect(); }
    static bool IsDraging(C* c) { return c->IsDraging(); }
    static float ViewPortWidth(C* c) { return c->ViewPortWidth(); }
    static float ViewPortHeight(C* c) { return c->ViewPortHeight(); }

    template <class Binder>
    static void AddHandlers(Binder& b) {
        // The binder's type is a template parameter, so `template` is required for the compiler to
        // read `<` as the start of an argument list.
        b.template Function<&OnBeginDrag>("OnBeginDrag")
            .template Function<&OnEndDrag>("OnEndDrag")
            .template Function<&OnDrag>("OnDrag");
    }
    template <class Binder>
    static void AddFacts(Binder& b) {
        // Each read asks the view again through its getter; the null setter leaves the fact
        // read-only.
        b.VarGlue("ItemTotalCount", &SelfGet<C, &ItemTotalCount>, nullptr)
            .VarGlue("ContainerTrans", &SelfGet<C, &ContainerTrans>, nullptr)
            .VarGlue("ScrollRect", &SelfGet<C, &ScrollRect>, nullptr)
            .VarGlue("IsDraging", &SelfGet<C, &IsDraging>, nullptr)
            .VarGlue("ViewPortWidth", &SelfGet<C, &ViewPortWidth>, nullptr)
            .VarGlue("ViewPortHeight", &SelfGet<C, &ViewPortHeight>, nullptr);
    }
};

}  // namespace TesselFrameWork::ListBindings
