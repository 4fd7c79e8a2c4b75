// Memory accounting of loaded things (sizes in single-precision MB) and of
// cached scene instances. The asset-archive cache and the web content cache
// unload what these report as disposable; pooled scene objects implement both.
#pragma once

#include <string>

namespace Engine {
class GameObject;
class Transform;
}  // namespace Engine

namespace TesselFrameWork {

class IAsset {
  public:
    virtual ~IAsset() = default;
    virtual float size() const = 0;
    virtual void size(float megabytes) = 0;
    // Releases what may be released; returns the MB freed.
    virtual float Unload() = 0;
    virtual const std::string& model() const = 0;
    virtual void model(const std::string& text) = 0;
    virtual bool disposable() const = 0;
    virtual void disposable(bool flag) = 0;
    virtual bool IsUsed() const = 0;
    // Something else still refers to it.
    virtual bool isCitedBy() const = 0;
};

class IInstanceAsset : public virtual IAsset {
  public:
    virtual int instanceId() const = 0;
    virtual void instanceId(int id) = 0;
    virtual Engine::GameObject* asset() const = 0;
    virtual void asset(Engine::GameObject* object) = 0;
    // Marks not in use; with `setParent`, parks the object under the view
    // manager's hidden root.
    virtual bool Hide(bool setParent) = 0;
    virtual bool Show() = 0;
    virtual bool Show(Engine::Transform* parent) = 0;
    // Destroys the scene object; returns its size.
    virtual float Destroy() = 0;
    virtual bool IsDispos() const = 0;
};

}  // namespace TesselFrameWork
