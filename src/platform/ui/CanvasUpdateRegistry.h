// The canvas update: once a frame after LateUpdate (the render step's canvas
// stage) and on Canvas::ForceUpdateCanvases, elements registered for a layout
// rebuild get Rebuild(PreLayout), Rebuild(Layout), Rebuild(PostLayout) — parents
// before children — then LayoutComplete; then elements registered for a graphic
// rebuild get Rebuild(PreRender), Rebuild(LatePreRender), then
// GraphicUpdateComplete. An element registers at most once per queue; one that
// registers during the update waits for the next one. Elements that are engine
// objects are dropped from the queues once destroyed. Main thread only.
#pragma once

#include <vector>

#include "platform/scene/Ref.h"

namespace Engine {

class Transform;

enum class CanvasUpdate { Prelayout = 0, Layout = 1, PostLayout = 2, PreRender = 3, LatePreRender = 4 };

class ICanvasElement {
  public:
    virtual ~ICanvasElement() = default;
    virtual void Rebuild(CanvasUpdate executing) = 0;
    // Its place in the hierarchy (parents rebuild their layout first); may be null.
    virtual Transform* elementTransform() const = 0;
    virtual void LayoutComplete() {}
    virtual void GraphicUpdateComplete() {}
    virtual bool IsDestroyed() const { return false; }
};

class CanvasUpdateRegistry {
  public:
    static bool RegisterCanvasElementForLayoutRebuild(ICanvasElement* element);
    static bool RegisterCanvasElementForGraphicRebuild(ICanvasElement* element);
    static void UnRegisterCanvasElementForRebuild(ICanvasElement* element);
    static bool IsRebuildingLayout();
    static bool IsRebuildingGraphics();
    // Runs both queues now.
    static void PerformUpdate();
    static void Reset();

    struct Entry {
        ICanvasElement* element = nullptr;
        Ref<Object> life;  // set for elements that are engine objects
        bool object = false;
        bool Valid() const;
    };
};

}  // namespace Engine
