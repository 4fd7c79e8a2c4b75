// Renderers: components that draw meshes with materials. The base holds the
// materials, the sorting facts, property blocks and visibility; MeshRenderer
// draws its MeshFilter's mesh (submesh i with material i) and SpriteRenderer a
// sprite's rectangle. Main thread only.
//
// Sorting (per camera): opaque queues (<= 2500) before the rest, then sorting
// layer, sorting order, renderer priority and render queue, then back to front
// by distance along the camera's view, then creation order.
//
// Visibility: every frame, each enabled camera tests every enabled renderer's
// bounds against its view and culling mask, whether or not it draws pixels.
// When a renderer's visibility changes, the components of its object that
// implement IVisibilityListener hear of it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Rect.h"
#include "platform/render/Material.h"
#include "platform/render/Rasterizer.h"
#include "platform/scene/Component.h"

namespace Engine {

class Mesh;
class Sprite;
class Texture;

// Components on a renderer's object that want to hear when it becomes visible
// to some camera, or stops being visible to every camera.
class IVisibilityListener {
  public:
    virtual ~IVisibilityListener() = default;
    virtual void OnBecameVisible() {}
    virtual void OnBecameInvisible() {}
};

// Named sorting layers in drawing order; "Default" (id 0) always exists.
class SortingLayer {
  public:
    // Replaces the list of layers after "Default"; ids are their positions + 1.
    static void Define(const std::vector<std::string>& namesAfterDefault);
    // 0 (Default) for an unknown name.
    static int NameToID(std::string_view name);
    // "" for an unknown id.
    static std::string IDToName(int id);
    // Drawing position of a layer; Default's for an unknown id.
    static int GetLayerValueFromID(int id);
};

// One draw the frame's render collects: a submesh of a mesh with a material.
struct DrawCall {
    const Mesh* mesh = nullptr;
    int submesh = 0;
    Matrix4x4 localToWorld;
    const Material* material = nullptr;
    const PropertyValues* rendererBlock = nullptr;
    const PropertyValues* slotBlock = nullptr;
    const Texture* mainTexture = nullptr;  // replaces the material's "_MainTex" when set
    Color tint = Color::White();           // multiplies the vertex colours
    bool clip = false;
    Rect clipRect;                        // in the mesh's local x/y
    std::optional<StencilState> stencil;  // else from the material's stencil properties
    std::optional<uint8_t> colorMask;     // else from the material's "_ColorMask"
    // Sorting facts.
    int sortingLayerID = 0;
    int sortingOrder = 0;
    int priority = 0;
    uint64_t sequence = 0;
};

class Renderer : public Component {
  public:
    ~Renderer() override;

    Material* sharedMaterial() const { return materials_.empty() ? nullptr : materials_[0].get(); }
    std::shared_ptr<Material> sharedMaterialPtr() const {
        return materials_.empty() ? nullptr : materials_[0];
    }
    void SetSharedMaterial(std::shared_ptr<Material> material);
    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
    // This renderer's own copy of the first (or every) material, made on the first
    // read and named "<name> (Instance)"; later reads give the same copy.
    Material* material();
    std::vector<Material*> materials();

    int sortingLayerID() const { return sortingLayerID_; }
    void SetSortingLayerID(int id) { sortingLayerID_ = id; }
    std::string sortingLayerName() const { return SortingLayer::IDToName(sortingLayerID_); }
    void SetSortingLayerName(std::string_view name) { sortingLayerID_ = SortingLayer::NameToID(name); }
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }
    int rendererPriority() const { return priority_; }
    void SetRendererPriority(int priority) { priority_ = priority; }

    // The renderer-wide block, and blocks per material slot (a null or empty
    // block removes it). Get copies the block in (empty when none). A removed
    // block keeps its storage for the next one, so that blocks rewritten every
    // frame allocate nothing.
    void SetPropertyBlock(const MaterialPropertyBlock* block);
    void SetPropertyBlock(const MaterialPropertyBlock* block, int materialIndex);
    void GetPropertyBlock(MaterialPropertyBlock& out) const;
    void GetPropertyBlock(MaterialPropertyBlock& out, int materialIndex) const;
    bool HasPropertyBlock() const;

    // World-space box around what it draws.
    virtual Bounds bounds() const = 0;
    // Seen by some camera in this frame's culling.
    bool isVisible() const { return visible_; }

    // The draws of this renderer for the coming render (none when it draws nothing).
    virtual void CollectDraws(std::vector<DrawCall>& out) const = 0;

    // Every renderer alive, in creation order (for the frame's render).
    static const std::vector<Renderer*>& All();

  protected:
    Renderer();
    Renderer(const Renderer& other);
    void FillSorting(DrawCall& call, int materialIndex) const;

  private:
    friend class RenderPipeline;
    std::vector<std::shared_ptr<Material>> materials_;
    std::vector<bool> instanced_;
    int sortingLayerID_ = 0;
    int sortingOrder_ = 0;
    int priority_ = 0;
    struct HeldBlock {
        bool set = false;
        MaterialPropertyBlock block;
    };
    const HeldBlock* SlotBlock(int materialIndex) const;
    HeldBlock block_;
    std::vector<HeldBlock> slotBlocks_;  // by material index
    uint64_t sequence_;
    bool visible_ = false;
    bool visibleThisFrame_ = false;
};

// Holds the mesh a MeshRenderer on the same object draws.
class MeshFilter : public Component {
  public:
    const std::shared_ptr<Mesh>& sharedMesh() const { return mesh_; }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh) { mesh_ = std::move(mesh); }
    // The same mesh; a new empty one when none is set.
    std::shared_ptr<Mesh> mesh();
    void SetMesh(std::shared_ptr<Mesh> mesh) { mesh_ = std::move(mesh); }

  private:
    std::shared_ptr<Mesh> mesh_;
};

class MeshRenderer : public Renderer {
  public:
    Bounds bounds() const override;
    void CollectDraws(std::vector<DrawCall>& out) const override;
};

// Draws a sprite's rectangle around its pivot, in units, tinted by `color`,
// with the default sprite material unless another is set.
class SpriteRenderer : public Renderer {
  public:
    SpriteRenderer();
    SpriteRenderer(const SpriteRenderer& other);

    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<Sprite> sprite);
    Color color() const { return color_; }
    void SetColor(Color color) { color_ = color; }
    bool flipX() const { return flipX_; }
    void SetFlipX(bool flip);
    bool flipY() const { return flipY_; }
    void SetFlipY(bool flip);

    Bounds bounds() const override;
    void CollectDraws(std::vector<DrawCall>& out) const override;

    // The material sprite renderers start with (shared by all of them).
    static std::shared_ptr<Material> DefaultMaterial();

  private:
    void Rebuild();
    std::shared_ptr<Sprite> sprite_;
    std::shared_ptr<Mesh> quad_;
    Color color_ = Color::White();
    bool flipX_ = false;
    bool flipY_ = false;
};

// World box of a local box under a matrix.
Bounds TransformBounds(const Matrix4x4& m, const Bounds& local);

}  // namespace Engine
