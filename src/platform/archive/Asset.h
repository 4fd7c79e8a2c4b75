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

class AssetBundle;
class GameObject;
class Object;
class Transform;

class Asset {
  public:
    explicit Asset(std::string name) : name_(std::move(name)) {}
    virtual ~Asset() = default;
    Asset(const Asset&) = delete;
    Asset& operator=(const Asset&) = delete;

    const std::string& Name() const { return name_; }
    bool IsAlive() const { return alive_; }
    // The engine object the asset wraps (a sprite, texture, material or clip),
    // or null; what a link to the asset gives a field that takes that object.
    virtual std::shared_ptr<Object> Held() const { return nullptr; }
    // Called once the archive has stored the asset, while it is open: a kind
    // that needs sibling assets takes them here.
    virtual void BindSiblings(AssetBundle& /*bundle*/) {}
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

// A link to an object of the same template: its path from the template's root
// ("" is the root itself, "Viewport/Content" the first child "Viewport"'s first
// child "Content"), optionally a component of it by registered type name.
struct ObjectLink {
    std::string path;
    std::string component;
    bool operator==(const ObjectLink&) const = default;
};
// A link to an asset of the template's own archive, by name.
struct AssetLink {
    std::string name;
    bool operator==(const AssetLink&) const = default;
};

// One record of a record list: its members (name, text) in template order.
using TextRecord = std::vector<std::pair<std::string, std::string>>;

// A component field's value in a template: a JSON scalar, an array of numbers,
// a list of records of texts ([{"slot": "hat", "region": "hat-red"}, ...]), or a
// link ({"link": path, "component": type}, a list of those, {"asset": name}, a
// list of those).
using FieldValue =
    std::variant<bool, double, std::string, std::vector<double>, ObjectLink, std::vector<ObjectLink>,
                 AssetLink, std::vector<AssetLink>, std::vector<TextRecord>>;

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
// fields, resolves their links, then applies the active flags, so components
// wake with their fields and links set. A link that names nothing leaves its
// field unset with one warning; links never reach outside the template's tree
// or its archive.
class GameObjectTemplate final : public Asset {
  public:
    GameObjectTemplate(std::string name, TemplateNode root)
        : Asset(std::move(name)), root_(std::move(root)) {}
    ~GameObjectTemplate() override;
    const TemplateNode& Root() const { return root_; }
    // The new tree under `parent` (local placement kept), or at the root of the
    // active scene. Null once the template is gone.
    GameObject* Instantiate(Transform* parent = nullptr) const;

    // Reads the template description (docs/archives.md); an error text on failure.
    static std::variant<TemplateNode, std::string> Parse(std::string_view json);

    // The asset names the template's links name, each once.
    std::vector<std::string> LinkedAssetNames() const;
    // Takes the linked assets from the archive while it is open, so the
    // template still resolves them once the archive is closed. Other templates
    // are held weakly (two templates naming each other keep no cycle).
    void BindSiblings(AssetBundle& bundle) override;

  protected:
    void Release() override;

  private:
    std::shared_ptr<Asset> LinkedAsset(const std::string& name) const;

    TemplateNode root_;
    std::vector<std::pair<std::string, std::shared_ptr<Asset>>> heldAssets_;
    std::vector<std::pair<std::string, std::weak_ptr<Asset>>> heldTemplates_;
};

}  // namespace Engine
