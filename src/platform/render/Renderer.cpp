/*
 * Keeps the list of live renderers and turns each one's state into draw calls. Constructors add to
 * the list and the destructor removes, so it stays in creation order. CollectDraws in the derived
 * classes picks mesh and material, then FillSorting adds property blocks, sorting values and the
 * world matrix. Draw calls carry raw pointers into renderers, meshes and materials, so they must
 * be used before any of these change or go away. Materials are shared until material() or
 * materials() is read, which swaps in private copies.
 */
#include "platform/render/Renderer.h"

#include <algorithm>

#include "platform/render/Mesh.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace Engine {

namespace {

// Constant-initialized: the list exists before any object is made and is
// destroyed after every store made on first use, the scene store included, so
// renderers the store still owns at exit leave it while it is alive.
constinit std::vector<Renderer*> gRenderers;

std::vector<Renderer*>& Registry() {
    return gRenderers;
}

// Starts at 1 and never repeats, which gives draws that tie on everything else a fixed order.
uint64_t NextSequence() {
    static uint64_t next = 0;
    return ++next;
}

std::vector<std::string>& LayerNames() {
    static std::vector<std::string> names = {"Default"};
    return names;
}

}  // namespace

// ---- sorting layers

void SortingLayer::Define(const std::vector<std::string>& namesAfterDefault) {
    // Define({"Back", "Front"}) gives Default 0, Back 1 and Front 2. Renderers store the id, not
    // the name, so redefining the list changes what a stored id refers to.
    auto& names = LayerNames();
    names.assign(1, "Default");
    names.insert(names.end(), namesAfterDefault.begin(), namesAfterDefault.end());
}

// With duplicate names the first one wins. A result of 0 can mean either "Default" or an unknown
// name.
int SortingLayer::NameToID(std::string_view name) {
    const auto& names = LayerNames();
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name)
            return static_cast<int>(i);
    }
    return 0;
}

std::string SortingLayer::IDToName(int id) {
    const auto& names = LayerNames();
    return id >= 0 && static_cast<size_t>(id) < names.size() ? names[static_cast<size_t>(id)] : std::string();
}

int SortingLayer::GetLayerValueFromID(int id) {
    return id >= 0 && static_cast<size_t>(id) < LayerNames().size() ? id : 0;
}

// All eight corners are needed, because under rotation any of them can become the outermost on
// some axis.
Bounds TransformBounds(const Matrix4x4& m, const Bounds& local) {
    const Vector3 lo = local.min(), hi = local.max();
    Bounds out;
    bool first = true;
    for (int i = 0; i < 8; ++i) {
        // Each bit of i picks one axis: i = 5 (binary 101) takes hi.x, lo.y and hi.z.
        const Vector3 corner{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
        const Vector3 w = m.MultiplyPoint3x4(corner);
        // The box starts as a point at the first corner, so the default value of `out` never
        // widens the result.
        if (first) {
            out.SetMinMax(w, w);
            first = false;
        } else {
            out.Encapsulate(w);
        }
    }
    return out;
}

// ---- Renderer

Renderer::Renderer() : sequence_(NextSequence()) {
    Registry().push_back(this);
}

// The copy shares the other's materials, private instances included, so instanced_ starts all
// false and the next materials() call copies them again. It gets its own sequence and its own
// place in the list, and visibility starts as false.
Renderer::Renderer(const Renderer& other)
    : Component(other),
      materials_(other.materials_),
      instanced_(other.materials_.size(), false),
      sortingLayerID_(other.sortingLayerID_),
      sortingOrder_(other.sortingOrder_),
      priority_(other.priority_),
      block_(other.block_),
      slotBlocks_(other.slotBlocks_),
      sequence_(NextSequence()) {
    Registry().push_back(this);
}

Renderer::~Renderer() {
    auto& all = Registry();
    // std::remove keeps the others in order, which All() relies on.
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

const std::vector<Renderer*>& Renderer::All() {
    return Registry();
}

// Replaces slot 0 only. Clearing its flag makes the next material() call copy the new material
// instead of treating it as private.
void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    if (materials_.empty()) {
        materials_.push_back(std::move(material));
        instanced_.push_back(false);
    } else {
        materials_[0] = std::move(material);
        instanced_[0] = false;
    }
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    materials_ = std::move(materials);
    instanced_.assign(materials_.size(), false);
}

// Goes through materials(), so reading the first material gives every filled slot its own copy.
Material* Renderer::material() {
    if (materials_.empty() || !materials_[0])
        return nullptr;
    return materials()[0];
}

// The result has one entry per slot, null for an empty one, so indices match the slots. The
// pointers stay owned by this renderer and last until the slot is set again.
std::vector<Material*> Renderer::materials() {
    std::vector<Material*> out;
    for (size_t i = 0; i < materials_.size(); ++i) {
        // The flag makes the copy happen once; without it each read would replace the material and
        // lose changes made to the earlier copy.
        if (materials_[i] && !instanced_[i]) {
            auto copy = Material::Copy(*materials_[i]);
            copy->SetName(materials_[i]->Name() + " (Instance)");
            materials_[i] = std::move(copy);
            instanced_[i] = true;
        }
        out.push_back(materials_[i].get());
    }
    return out;
}

void Renderer::SetPropertyBlock(const MaterialPropertyBlock* block) {
    block_.set = block && !block->isEmpty();
    if (block_.set)
        block_.block = *block;
    else
        block_.block.Clear();
}

void Renderer::SetPropertyBlock(const MaterialPropertyBlock* block, int materialIndex) {
    if (materialIndex < 0)
        return;
    const bool set = block && !block->isEmpty();
    const auto index = static_cast<size_t>(materialIndex);
    // Removing a block that was never there must not grow the list.
    if (!set && index >= slotBlocks_.size())
        return;
    // Setting slot 3 on an empty list makes four entries, with 0 to 2 unset. Growing can move the
    // blocks, so slotBlock pointers in draw calls collected earlier become invalid.
    if (index >= slotBlocks_.size())
        slotBlocks_.resize(index + 1);
    HeldBlock& held = slotBlocks_[index];
    held.set = set;
    if (set)
        held.block = *block;
    else
        held.block.Clear();
}

void Renderer::GetPropertyBlock(MaterialPropertyBlock& out) const {
    if (block_.set)
        out = block_.block;
    else
        out.Clear();
}

// Gives the slot's block alone; the renderer-wide block is not mixed in.
void Renderer::GetPropertyBlock(MaterialPropertyBlock& out, int materialIndex) const {
    if (const HeldBlock* held = SlotBlock(materialIndex))
        out = held->block;
    else
        out.Clear();
}

bool Renderer::HasPropertyBlock() const {
    // Removed slot blocks stay in the list with `set` false, so the size of the list says nothing.
    return block_.set || std::any_of(slotBlocks_.begin(), slotBlocks_.end(),
                                     [](const HeldBlock& held) { return held.set; });
}

// A negative index, one past the list and a removed block all give null, so callers need a single
// test.
const Renderer::HeldBlock* Renderer::SlotBlock(int materialIndex) const {
    if (materialIndex < 0 || static_cast<size_t>(materialIndex) >= slotBlocks_.size())
        return nullptr;
    const HeldBlock& held = slotBlocks_[static_cast<size_t>(materialIndex)];
    return held.set ? &held : nullptr;
}

// The call points at the blocks instead of copying them, and leaves the choice between the two to
// whoever draws it.
void Renderer::FillSorting(DrawCall& call, int materialIndex) const {
    call.rendererBlock = block_.set ? &block_.block.values() : nullptr;
    const HeldBlock* held = SlotBlock(materialIndex);
    call.slotBlock = held ? &held->block.values() : nullptr;
    call.sortingLayerID = sortingLayerID_;
    call.sortingOrder = sortingOrder_;
    call.priority = priority_;
    call.sequence = sequence_;
    if (const Transform* t = transform())
        call.localToWorld = Matrix4x4::TRS(t->Position(), t->Rotation(), t->LossyScale());
}

// ---- MeshFilter / MeshRenderer

std::shared_ptr<Mesh> MeshFilter::mesh() {
    // The new mesh is stored, so later calls and sharedMesh() give the same one.
    if (!mesh_)
        mesh_ = Mesh::Create();
    return mesh_;
}

Bounds MeshRenderer::bounds() const {
    const MeshFilter* filter = GetComponent<MeshFilter>();
    const Transform* t = transform();
    // With nothing to draw, the box has no size and sits at the object's position, or at the
    // origin without a transform.
    if (!filter || !filter->sharedMesh() || !t)
        return Bounds(t ? t->Position() : Vector3{}, {});
    return TransformBounds(Matrix4x4::TRS(t->Position(), t->Rotation(), t->LossyScale()),
                           filter->sharedMesh()->bounds());
}

void MeshRenderer::CollectDraws(std::vector<DrawCall>& out) const {
    const MeshFilter* filter = GetComponent<MeshFilter>();
    if (!filter || !filter->sharedMesh() || !filter->sharedMesh()->IsAlive())
        return;
    const Mesh* mesh = filter->sharedMesh().get();
    const auto& mats = sharedMaterials();
    // A mesh of three submeshes with two materials draws submeshes 0 and 1 only.
    const int count = std::min<int>(mesh->subMeshCount(), static_cast<int>(mats.size()));
    for (int i = 0; i < count; ++i) {
        // A missing material skips its own submesh; later ones keep their pairing, since i still
        // indexes both.
        if (!mats[static_cast<size_t>(i)] || !mats[static_cast<size_t>(i)]->IsAlive())
            continue;
        DrawCall call;
        call.mesh = mesh;
        call.submesh = i;
        call.material = mats[static_cast<size_t>(i)].get();
        FillSorting(call, i);
        out.push_back(call);
    }
}

// ---- SpriteRenderer

std::shared_ptr<Material> SpriteRenderer::DefaultMaterial() {
    // Find builds the shader table before this static is finished, so the table is destroyed after
    // the material. Changing this material affects every sprite renderer that still shares it.
    static std::shared_ptr<Material> material = [] {
        auto m = Material::Create(Shader::Find(Shaders::kSprite));
        m->SetName("Sprites-Default");
        return m;
    }();
    return material;
}

SpriteRenderer::SpriteRenderer() {
    SetSharedMaterial(DefaultMaterial());
}

SpriteRenderer::SpriteRenderer(const SpriteRenderer& other)
    : Renderer(other),
      sprite_(other.sprite_),
      color_(other.color_),
      flipX_(other.flipX_),
      flipY_(other.flipY_) {
    // quad_ is deliberately not copied: Rebuild makes a separate mesh, otherwise flipping one
    // renderer would rewrite the other's corners.
    Rebuild();
}

void SpriteRenderer::SetSprite(std::shared_ptr<Sprite> sprite) {
    sprite_ = std::move(sprite);
    Rebuild();
}

void SpriteRenderer::SetFlipX(bool flip) {
    flipX_ = flip;
    Rebuild();
}

void SpriteRenderer::SetFlipY(bool flip) {
    flipY_ = flip;
    Rebuild();
}

// Must run after any change to the sprite or a flip, as the quad holds computed corners. Colour
// needs no rebuild because it travels as the draw's tint.
void SpriteRenderer::Rebuild() {
    if (!sprite_) {
        quad_.reset();
        return;
    }
    if (!quad_)
        quad_ = Mesh::Create();
    const Bounds b = sprite_->bounds();
    // With x from -1 to 3, a flip gives lo.x = 1 and hi.x = -3, so lo is no longer the smaller
    // one. The texture's left edge then lands at x = 1.
    Vector3 lo = b.min(), hi = b.max();
    // Flipping mirrors the corners around the pivot; each keeps its texture corner.
    if (flipX_)
        lo.x = -lo.x, hi.x = -hi.x;
    if (flipY_)
        lo.y = -lo.y, hi.y = -hi.y;
    const Vector2 u0 = sprite_->uvMin(), u1 = sprite_->uvMax();
    quad_->Clear();
    // Unflipped, the order is bottom left, top left, top right, bottom right. The UVs below must
    // follow the same order.
    quad_->SetVertices({{lo.x, lo.y, 0}, {lo.x, hi.y, 0}, {hi.x, hi.y, 0}, {hi.x, lo.y, 0}});
    quad_->SetUVs(0, {{u0.x, u0.y}, {u0.x, u1.y}, {u1.x, u1.y}, {u1.x, u0.y}});
    // Two triangles that share the diagonal from corner 0 to corner 2.
    quad_->SetTriangles({0, 1, 2, 2, 3, 0}, 0);
    quad_->RecalculateBounds();
}

Bounds SpriteRenderer::bounds() const {
    const Transform* t = transform();
    if (!sprite_ || !t)
        return Bounds(t ? t->Position() : Vector3{}, {});
    return TransformBounds(Matrix4x4::TRS(t->Position(), t->Rotation(), t->LossyScale()), sprite_->bounds());
}

void SpriteRenderer::CollectDraws(std::vector<DrawCall>& out) const {
    const Material* mat = sharedMaterial();
    if (!sprite_ || !quad_ || !mat || !mat->IsAlive() || !sprite_->IsAlive())
        return;
    DrawCall call;
    call.mesh = quad_.get();
    call.material = mat;
    // Texture and tint go in the call, so sprites with different pictures and colours can share
    // one material.
    call.mainTexture = sprite_->texture().get();
    call.tint = color_;
    FillSorting(call, 0);
    out.push_back(call);
}

}  // namespace Engine
