// What a scene-object pool requires of the components it holds.
#pragma once

#include <optional>
#include <string>

#include "core/pool/IAsset.h"
#include "core/pool/IRegenerant.h"

namespace TesselFrameWork {

class IRegMono : public virtual IInstanceAsset, public virtual IReg {
  public:
    virtual void Dispos() = 0;
};

template <typename T>
class IRegenerantMono : public virtual IRegMono {
  public:
    virtual Engine::GameObject* getGo() const = 0;
    // Null once disposed.
    virtual Engine::Transform* getTrans() const = 0;
    // Re-parents under `parent` keeping the local placement and sets the layer
    // of the component's own object (not of its children).
    virtual void Revert(Engine::Transform* parent, int layer) = 0;
    virtual void PutOut(Engine::Transform* parent, int layer) = 0;
    virtual void InitMono(const std::string& regId) = 0;
};

}  // namespace TesselFrameWork
