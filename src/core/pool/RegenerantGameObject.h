// The accounting record of a plain instantiated scene object without a pooled
// component; the asset-archive cache keeps one per cached instance.
#pragma once

#include <string>

#include "core/pool/IAsset.h"
#include "platform/scene/Ref.h"

namespace TesselFrameWork {

class RegenerantGameObject : public IInstanceAsset {
  public:
    // Not in use, disposable, model = the current scene's name, instance id 0.
    RegenerantGameObject(Engine::GameObject* instance, float size);

    int instanceId() const override { return _instanceId; }
    void instanceId(int id) override { _instanceId = id; }
    Engine::GameObject* asset() const override;
    // Also takes the new object's transform.
    void asset(Engine::GameObject* instance) override;
    bool Hide(bool setParent) override;
    bool Show() override;
    // Under `parent`, or under the view manager's hidden root when it is null.
    bool Show(Engine::Transform* parent) override;
    float Destroy() override;
    bool IsDispos() const override { return isDispos; }

    float size() const override { return _size; }
    void size(float megabytes) override { _size = megabytes; }
    // Above 0.2 MB, disposable and idle: destroyed, size returned; else a size
    // below 0.2 grows by 0.05 (a size of 0 stops at exactly 0.2).
    float Unload() override;
    const std::string& model() const override { return _model; }
    void model(const std::string& text) override { _model = text; }
    bool disposable() const override;
    void disposable(bool flag) override { _disposable = flag; }
    bool IsUsed() const override { return mIsUsed; }
    bool isCitedBy() const override { return mIsUsed || !_disposable; }

    bool mIsUsed = false;

  private:
    Engine::Ref<Engine::Transform> trans;
    float _size = 0;
    std::string _model;
    bool _disposable = true;
    Engine::Ref<Engine::GameObject> object;
    int _instanceId = 0;
    bool isDispos = false;
};

}  // namespace TesselFrameWork
