// What an asset archive hands out: assets by name, held by shared pointer. An
// asset stays usable until its archive is unloaded together with its loaded
// assets (AssetBundle::Unload(true)) or it is unloaded on its own; it then
// tests as gone (IsAlive false), like a destroyed scene object.
//
// Kinds built here: text assets (text and byte assets; scripts are text assets
// whose name ends in ".lua.bytes") and scene-object templates (a tree of
// objects with components and their fields, instantiated through the
// component registry). Other kinds join through AssetKinds (AssetKinds.h).
// Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/math/Vector3.h"

namespace Engine {

class GameObject;
class Transform;

class Asset {
  public:
    explicit Asset(std::string name) : name_(std::move(name)) {}
    virtual ~Asset() = default;
    Asset(const Asset&) = delete;
    Asset& operator=(const Asset&) = delete;

    const std::string& Name() const { return name_; }
    bool IsAlive() const { return alive_; }
    // Frees what the asset holds; it tests as gone afterwards.
    void Unload() {
        alive_ = false;
        Release();
    }

  protected:
    virtual void Release() {}

  private:
    std::string name_;
    bool alive_ = true;
};

// A text or byte asset: the stored bytes as they are.
class TextAsset final : public Asset {
  public:
    TextAsset(std::string name, std::string bytes) : Asset(std::move(name)), bytes_(std::move(bytes)) {}
    const std::string& text() const { return bytes_; }
    const std::string& bytes() const { return bytes_; }

  protected:
    void Release() override { std::string().swap(bytes_); }

  private:
    std::string bytes_;
};

// A component field's value in a template: a JSON scalar or an array of numbers.
using FieldValue = std::variant<bool, double, std::string, std::vector<double>>;

struct ComponentSpec {
    std::string type;  // the name the component type is registered under
    std::vector<std::pair<std::string, FieldValue>> fields;
};

struct TemplateNode {
    std::string name = "GameObject";
    bool active = true;
    int layer = 0;
    Vector3 position;
    Vector3 euler;  // local rotation, Euler degrees
    Vector3 scale = Vector3::One();
    std::vector<ComponentSpec> components;
    std::vector<TemplateNode> children;
};

// A scene-object template. Instantiating builds the tree inactive, adds the
// components (unknown types are logged as warnings and left out), sets their
// fields, then applies the active flags, so components wake with their fields set.
class GameObjectTemplate final : public Asset {
  public:
    GameObjectTemplate(std::string name, TemplateNode root)
        : Asset(std::move(name)), root_(std::move(root)) {}
    const TemplateNode& Root() const { return root_; }
    // The new tree under `parent` (local placement kept), or at the root of the
    // active scene. Null once the template is gone.
    GameObject* Instantiate(Transform* parent = nullptr) const;

    // Reads the template description (docs/archives.md); an error text on failure.
    static std::variant<TemplateNode, std::string> Parse(std::string_view json);

  protected:
    void Release() override { root_ = TemplateNode{}; }

  private:
    TemplateNode root_;
};

}  // namespace Engine
