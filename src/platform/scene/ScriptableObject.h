// Data assets made at run time: named objects that are neither scene objects
// nor components, held by shared pointer, destroyable like textures (they then
// test as gone). Subsystems derive their asset kinds from it. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/scene/Object.h"

namespace Engine {

class ScriptableObject : public Object {
  public:
    explicit ScriptableObject(std::string name = "") : Object(std::move(name)) {}
    ScriptableObject(const ScriptableObject&) = delete;
    // Makes an asset of kind T (named after nothing until named).
    template <typename T, typename... Args>
    static std::shared_ptr<T> CreateInstance(Args&&... args) {
        return std::make_shared<T>(std::forward<Args>(args)...);
    }
};

}  // namespace Engine
