// A part of a view that knows its own transform, its first parent, a layer
// and a depth. OnCanvasRender moves it under its layer's root (keeping its
// world placement) at the sibling place its depth gives: below -999 first,
// -999..999 that index, 1000 and above last. OnReset puts it back under the
// parent it had at start. Main thread.
#pragma once

#include <cstdint>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"
#include "views/ViewTypes.h"

namespace TesselFrameWork {

class ViewComponent : public Engine::Component {
  public:
    static constexpr int32_t kHighestDepth = 1000;
    static constexpr int32_t kLowestDepth = -1000;

    // The parent last given by OnCanvasRender or Show.
    Engine::Ref<Engine::Transform> view_parent;
    LayerType layer = LayerType::Bottom;
    int32_t depth = 0;

    // The first parent and the own transform, captured by OnStart.
    Engine::Transform* fromParent() const { return fromParent_.Get(); }
    Engine::Transform* _transform() const { return transform_.Get(); }

    // Captures the own transform and its parent once; later calls change nothing.
    void OnStart();
    // Under `canvasView`, else the layer's root, at the depth's sibling place.
    void OnCanvasRender(Engine::Transform* canvasView = nullptr);
    // Back under the first parent, keeping the world placement. Under a
    // parent whose accumulated scale has a zero axis (a view parked under the
    // hidden root) the world placement cannot be kept: the local placement
    // taken at capture comes back instead, so the part shows again later.
    void OnReset();
    void SetDepth(LayerType layer, int32_t depth);
    void SetHighestDepth(LayerType layer) { SetDepth(layer, kHighestDepth); }
    void SetLowestDepth(LayerType layer) { SetDepth(layer, kLowestDepth); }

  protected:
    bool Captured() const { return static_cast<bool>(transform_); }

  private:
    Engine::Ref<Engine::Transform> fromParent_;
    Engine::Ref<Engine::Transform> transform_;
    Engine::Vector3 startPosition_;
    Engine::Quaternion startRotation_;
    Engine::Vector3 startScale_;
};

}  // namespace TesselFrameWork
