// The view layers, the kinds of view transition and the open animation's face.
#pragma once

#include <cstdint>
#include <functional>

namespace Engine {
class GameObject;
}

namespace TesselFrameWork {

// The layer whose root receives a view part: Bottom the view root, Upper the
// window root, Highest the prompt root.
enum class LayerType : int32_t { Bottom = 0, Upper = 1, Highest = 2 };

// How the last view change was asked for (PopWithBg is never set).
enum class ChangeType : int32_t { Pop = 1, PopWithBg = 2, Trans = 3, Back = 4 };

namespace View {

// A one-shot open animation: plays on a view's object, then completes.
class IAnim {
  public:
    virtual ~IAnim() = default;
    std::function<void(Engine::GameObject*)> onBeforePlay;
    virtual void DoAnim(Engine::GameObject* view, std::function<void()> completion) = 0;
};

}  // namespace View

}  // namespace TesselFrameWork
