// Finding the parts of a view's template: the component of a child named by
// its path below a transform ("Root/Bg/Content"), held weakly; none when the
// child or its component is missing. Main thread.
#pragma once

#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"

namespace TesselFrameWork::View {

template <typename T>
Engine::Ref<T> PartAt(Engine::Transform* from, const char* path) {
    Engine::Transform* found = from ? from->Find(path) : nullptr;
    return Engine::Ref<T>(found ? found->gameObject()->GetComponent<T>() : nullptr);
}

}  // namespace TesselFrameWork::View
