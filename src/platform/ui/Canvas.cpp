/*
 * Places, updates and draws UI canvases. Enabled canvases register in one process-wide list, and
 * CanvasStage picks the roots from it: scalers run first, then PlaceRoot sizes the rectangles,
 * queued updates and will-render listeners follow, and last a CanvasDraw walk turns each tree into
 * batches. The order matters, since placement divides by the scale factor and the walk reads the
 * transforms and meshes the earlier steps leave behind. Group alpha, mask level and sorting pass
 * down the walk as arguments, while the draw position is one running counter per root. The shared
 * list has no lock.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <unordered_map>

#include "platform/device/DeviceFacts.h"
#include "platform/log/Logger.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Shader.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Mask.h"

namespace Engine {

namespace {

struct CanvasState {
    std::vector<Ref<Canvas>> canvases;  // enabled, oldest first
    // Pairs of id and callback, run in the order they were added. The id is what
    // RemoveWillRenderCanvases matches on, because std::function objects cannot be compared with
    // each other.
    std::vector<std::pair<int, std::function<void()>>> willRender;
    int nextListener = 1;
};

// Built on first use, so a canvas enabled during static initialisation still finds a constructed
// list.
CanvasState& S() {
    static CanvasState state;
    return state;
}

// Draws to the stencil without touching the colour buffer: a colour mask of 0 writes no channel.
// One instance is made on first use and shared by hidden masks and by the batches that undo a
// mask.
const Material* NoColourMaterial() {
    static const std::shared_ptr<Material> material = [] {
        auto m = Material::Create(Shader::Find(Shaders::kUIDefault));
        m->SetFloat("_ColorMask", 0);
        return m;
    }();
    return material.get();
}

// What the draw walk does with a component. It depends on the component's
// dynamic type alone, so it is worked out once per type: components the walk
// has no use for (scripts, effects, colliders) then cost one lookup a frame,
// not a chain of casts.
enum class DrawRole : uint8_t { None, Group, Graphic, Renderer, Mask, NestedCanvas };

// A type seen for the first time is entered as None and then upgraded by the first cast that fits,
// so types with no role are remembered too. The map is per thread and needs no lock.
DrawRole RoleOf(Component& c) {
    // Keyed by the type's record itself: no name hashing. Should one type have
    // two records, it only takes two entries of the same role.
    thread_local std::unordered_map<const std::type_info*, DrawRole> roles;
    auto [it, fresh] = roles.try_emplace(&typeid(c), DrawRole::None);
    if (fresh) {
        // The order decides for a type that is several of these at once.
        if (dynamic_cast<CanvasGroup*>(&c))
            it->second = DrawRole::Group;
        else if (dynamic_cast<UI::Graphic*>(&c))
            it->second = DrawRole::Graphic;
        else if (dynamic_cast<CanvasRenderer*>(&c))
            it->second = DrawRole::Renderer;
        else if (dynamic_cast<UI::Mask*>(&c))
            it->second = DrawRole::Mask;
        else if (dynamic_cast<Canvas*>(&c))
            it->second = DrawRole::NestedCanvas;
    }
    return it->second;
}

}  // namespace

// One root canvas's draw: a depth-first walk in sibling order.
class CanvasDraw {
  public:
    // Fills the batch fields that hold for the whole tree; Make copies them and adds the rest. A
    // ScreenSpaceCamera canvas without a camera stays in Overlay space, matching the screen-pixel
    // placement PlaceRoot gives it.
    explicit CanvasDraw(const Canvas& root) : root_(root) {
        base_.space = CanvasBatch::Space::Overlay;
        Camera* camera = root.worldCamera();
        if (root.renderMode() == RenderMode::ScreenSpaceCamera && camera) {
            base_.space = CanvasBatch::Space::Camera;
            base_.camera = camera;
        } else if (root.renderMode() == RenderMode::WorldSpace) {
            base_.space = CanvasBatch::Space::World;
        }
        base_.sortingLayerID = root.sortingLayerID();
        base_.sortingOrder = root.sortingOrder();
    }

    // With submit false the walk still assigns draw positions but sends no batches. The starting
    // matrix is that of the root's parent, because Walk multiplies in the root's own local
    // transform itself.
    void Run(bool submit) {
        submit_ = submit;
        const Transform* root = root_.transform();
        const Matrix4x4 parent = root->Parent() ? LocalToWorldMatrix(*root->Parent()) : Matrix4x4::Identity();
        Walk(*root_.transform(), parent, 1.0f, 0, base_.sortingOrder, base_.sortingLayerID);
    }

  private:
    // Draws one object, then its children, then undoes its mask. Alpha, order and layer are passed
    // by value, so a change made here reaches the subtree but not the siblings.
    void Walk(Transform& t, const Matrix4x4& parentToWorld, float groupAlpha, int maskLevel, int order,
              int sortingLayer) {
        GameObject* object = t.gameObject();
        // Leaving here skips the whole subtree, so its renderers take no draw position.
        if (!object || !object->ActiveInHierarchy())
            return;
        const Matrix4x4 localToWorld =
            parentToWorld * Matrix4x4::TRS(t.LocalPosition(), t.LocalRotation(), t.LocalScale());
        // One pass over the object's components (no lists made).
        const UI::Mask* mask = nullptr;
        const UI::Graphic* graphic = nullptr;
        CanvasRenderer* renderer = nullptr;
        // The pass over the components ends before anything is drawn, so a group or nested canvas
        // listed after the renderer still affects its batch. For graphics, renderers and masks the
        // first one found wins.
        for (int i = 0, n = object->ComponentCount(); i < n; ++i) {
            Component* c = object->GetComponentAt(i);
            if (!c || !c->IsAlive())
                continue;
            switch (RoleOf(*c)) {
                case DrawRole::None:
                    break;
                case DrawRole::Group:
                    // With 0.5 from above and an own alpha of 0.5 the subtree draws at 0.25; if
                    // the group ignores its parents it draws at 0.5.
                    if (auto* group = dynamic_cast<CanvasGroup*>(c); group->Enabled())
                        groupAlpha =
                            group->ignoreParentGroups() ? group->alpha() : groupAlpha * group->alpha();
                    break;
                case DrawRole::Graphic:
                    graphic = graphic ? graphic : dynamic_cast<UI::Graphic*>(c);
                    break;
                case DrawRole::Renderer:
                    renderer = renderer ? renderer : dynamic_cast<CanvasRenderer*>(c);
                    break;
                case DrawRole::Mask:
                    mask = mask ? mask : dynamic_cast<UI::Mask*>(c);
                    break;
                case DrawRole::NestedCanvas:
                    // The root is left out because its order and layer are already the walk's
                    // starting values. Without overrideSorting a nested canvas keeps what it
                    // inherits.
                    if (auto* nested = dynamic_cast<Canvas*>(c);
                        &t != root_.transform() && nested->Enabled() && nested->overrideSorting()) {
                        order = nested->sortingOrder();
                        sortingLayer = nested->sortingLayerID();
                    }
                    break;
            }
        }
        // The stencil reference is 8 bits wide and children test for one level more, so 254 is the
        // last level at which a mask can still raise it. Beyond that the mask's object is drawn
        // like an ordinary graphic.
        const bool masking = mask && mask->MaskEnabled() && maskLevel < 255;
        const auto* maskableGraphic = dynamic_cast<const UI::MaskableGraphic*>(graphic);
        // An object whose graphic is not a MaskableGraphic, or that has no graphic at all, counts
        // as maskable and is clipped by the masks above it.
        const bool maskable = !maskableGraphic || maskableGraphic->maskable();
        bool drewMask = false;
        if (renderer) {
            // Reset first, so a renderer that is culled or whose graphic is inactive reports -1
            // and not its position from an earlier draw.
            renderer->depth_ = -1;
            // A renderer without geometry takes its place in the order (an
            // invisible touch area is still hit) but submits nothing.
            const bool placed = !renderer->cull_ && (!graphic || graphic->IsActive());
            if (placed)
                renderer->depth_ = depth_++;
            if (placed && renderer->mesh_->vertexCount() > 0) {
                CanvasBatch batch = Make(*renderer, t, localToWorld, groupAlpha, order, sortingLayer);
                if (masking) {
                    // Example: an outermost mask has level 0, so it draws where the stencil is 0
                    // and raises it to 1. Its children then draw where the stencil is 1, and a
                    // mask among them raises the overlap to 2. Testing for the current level
                    // confines a nested mask to the area of its parents.
                    batch.stencil = StencilState{static_cast<uint8_t>(maskLevel), CompareFunction::Equal,
                                                 StencilOp::IncrementSaturate, 255, 255};
                    if (!mask->showMaskGraphic())
                        batch.materials = {NoColourMaterial()};
                    drewMask = true;
                } else if (maskLevel > 0 && maskable) {
                    // Content under a mask tests the level but keeps the stencil as it is, so
                    // siblings drawn later see the same mask.
                    batch.stencil = StencilState{static_cast<uint8_t>(maskLevel), CompareFunction::Equal,
                                                 StencilOp::Keep, 255, 0};
                }
                if (submit_)
                    Graphics::SubmitCanvasBatch(std::move(batch));
            }
        }
        // The level rises only if the mask's own batch was made. Otherwise the children would test
        // for a stencil value that nothing had written.
        const int childLevel = drewMask ? maskLevel + 1 : maskLevel;
        for (int i = 0; i < t.ChildCount(); ++i) {
            if (Transform* child = t.GetChild(i))
                Walk(*child, localToWorld, groupAlpha, childLevel, order, sortingLayer);
        }
        // Draws the mask's shape again after its children, lowering the stencil from childLevel
        // back to maskLevel. Without this, later siblings testing for maskLevel would be missing
        // wherever this mask had drawn.
        if (drewMask && submit_) {
            CanvasBatch pop = Make(*renderer, t, localToWorld, groupAlpha, order, sortingLayer);
            pop.materials = {NoColourMaterial()};
            pop.stencil = StencilState{static_cast<uint8_t>(childLevel), CompareFunction::Equal,
                                       StencilOp::DecrementSaturate, 255, 255};
            Graphics::SubmitCanvasBatch(std::move(pop));
        }
    }

    // The batch borrows raw pointers to the mesh, materials and texture; the renderer keeps its
    // shares in them. Group alpha travels apart from the renderer's colour and is not multiplied
    // into it here.
    CanvasBatch Make(const CanvasRenderer& renderer, const Transform& t, const Matrix4x4& localToWorld,
                     float groupAlpha, int order, int sortingLayer) const {
        CanvasBatch batch = base_;
        batch.mesh = renderer.mesh_.get();
        batch.materials.clear();
        for (const auto& m : renderer.materials_)
            batch.materials.push_back(m.get());
        batch.texture = renderer.texture_.get();
        batch.color = renderer.color_;
        batch.alpha = groupAlpha;
        batch.localToWorld = localToWorld;
        batch.layer = t.gameObject()->Layer();
        batch.sortingOrder = order;
        batch.sortingLayerID = sortingLayer;
        return batch;
    }

    const Canvas& root_;
    CanvasBatch base_;
    bool submit_ = true;
    int depth_ = 0;
};

// --- Canvas

Canvas::Canvas() = default;

// Copies settings only; the copy joins the canvas list through its own OnEnable. A new setting has
// to be added to this list, or copies will start with its default.
Canvas::Canvas(const Canvas& other)
    : Component(other),
      renderMode_(other.renderMode_),
      worldCamera_(other.worldCamera_),
      planeDistance_(other.planeDistance_),
      sortingOrder_(other.sortingOrder_),
      overrideSorting_(other.overrideSorting_),
      sortingLayerID_(other.sortingLayerID_),
      scaleFactor_(other.scaleFactor_),
      referencePixelsPerUnit_(other.referencePixelsPerUnit_) {}

void Canvas::SetWorldCamera(Camera* camera) {
    worldCamera_ = Ref<Camera>(camera);
}

// Zero, negative, infinite and NaN factors leave the previous one in place. PlaceRoot divides by
// this value, so it must stay above 0.
void Canvas::SetScaleFactor(float factor) {
    if (factor > 0 && std::isfinite(factor))
        scaleFactor_ = factor;
}

// PlaceRoot works only on a RectTransform, so one is ensured first. Erasing before appending keeps
// the canvas from being listed twice, moves it to the newest place and drops references to dead
// canvases.
void Canvas::OnEnable() {
    if (GameObject* object = gameObject())
        RectTransform::Ensure(*object);
    auto& list = S().canvases;
    std::erase_if(list, [this](const Ref<Canvas>& c) { return !c || c.Get() == this; });
    list.emplace_back(this);
    Graphics::SetCanvasUpdate([] { CanvasStage(true); });
}

void Canvas::OnDisable() {
    std::erase_if(S().canvases, [this](const Ref<Canvas>& c) { return !c || c.Get() == this; });
}

// An inactive object is passed over, not treated as the end, so the search goes on with its
// parents. A null start gives null.
Canvas* Canvas::FindNearest(const Transform* from) {
    for (const Transform* t = from; t; t = t->Parent()) {
        const GameObject* object = t->gameObject();
        if (!object || !object->ActiveInHierarchy())
            continue;
        if (Canvas* c = object->GetComponent<Canvas>(); c && c->Enabled())
            return c;
    }
    return nullptr;
}

// The search starts at the parent, since from its own transform the canvas would find itself. A
// canvas without a transform counts as a root.
bool Canvas::isRootCanvas() const {
    const Transform* t = transform();
    return !t || !FindNearest(t->Parent());
}

// Climbs from canvas to canvas until none is found above. For A over B over C, starting at C, root
// becomes C, B, then A. It returns the canvas itself if nothing is above it.
Canvas* Canvas::rootCanvas() const {
    Canvas* root = const_cast<Canvas*>(this);
    for (Canvas* c = root; c; c = c->transform() ? FindNearest(c->transform()->Parent()) : nullptr)
        root = c;
    return root;
}

// The root's mode decides, whatever mode a nested canvas has. ScreenSpaceCamera without a camera
// returns null, the same answer as for an overlay.
Camera* Canvas::eventCamera() const {
    const Canvas* root = rootCanvas();
    switch (root->renderMode()) {
        case RenderMode::ScreenSpaceOverlay:
            return nullptr;
        case RenderMode::ScreenSpaceCamera:
            return root->worldCamera();
        case RenderMode::WorldSpace:
        default:
            return root->worldCamera() ? root->worldCamera() : Camera::main();
    }
}

int Canvas::EffectiveSortingOrder() const {
    if (isRootCanvas() || overrideSorting_)
        return sortingOrder_;
    return rootCanvas()->sortingOrder();
}

// Sizes and places the rectangle from the current scale factor, so scalers have to run before it.
// WorldSpace canvases are left alone.
void Canvas::PlaceRoot() {
    auto* rt = dynamic_cast<RectTransform*>(transform());
    if (!rt)
        return;
    Camera* camera = worldCamera();
    if (renderMode_ == RenderMode::WorldSpace)
        return;
    const float s = scaleFactor_;
    if (renderMode_ == RenderMode::ScreenSpaceCamera && camera) {
        const float w = static_cast<float>(camera->pixelWidth());
        const float h = static_cast<float>(camera->pixelHeight());
        float unitsPerPixel = 0;
        // World units covered by one pixel at the canvas plane. Orthographic size 5 and 1000
        // pixels of height give 10 / 1000 = 0.01. In perspective, the visible height at
        // planeDistance is 2 * distance * tan(half the field of view). A height of 0 gives 0 and
        // avoids the division.
        if (camera->orthographic()) {
            unitsPerPixel = h > 0 ? 2 * camera->orthographicSize() / h : 0;
        } else {
            const float halfFov = camera->fieldOfView() * 0.5f * 3.14159265358979f / 180.0f;
            unitsPerPixel = h > 0 ? 2 * planeDistance_ * std::tan(halfFov) / h : 0;
        }
        rt->SetPivot({0.5f, 0.5f});
        rt->SetSizeDelta({w / s, h / s});
        const Transform* ct = camera->transform();
        rt->SetPosition(ct->Position() + ct->Rotation() * Vector3{0, 0, planeDistance_});
        rt->SetRotation(ct->Rotation());
        // The size was divided by s, so the scale multiplies it back. With 0.01 units per pixel,
        // height 1000 and s = 2, the rectangle is 500 high and k is 0.02, which fills the 10 units
        // in view.
        const float k = unitsPerPixel * s;
        rt->SetLocalScale({k, k, k});
        return;
    }
    const float w = static_cast<float>(Screen::Width());
    const float h = static_cast<float>(Screen::Height());
    // For a 1080 x 1920 screen and s = 1.5 the rectangle is 720 x 1280, centred at (540, 960);
    // scaled by 1.5 it covers the screen exactly.
    rt->SetPivot({0.5f, 0.5f});
    rt->SetSizeDelta({w / s, h / s});
    rt->SetPosition({w * 0.5f, h * 0.5f, 0});
    rt->SetRotation(Quaternion{});
    rt->SetLocalScale({s, s, s});
}

void Canvas::Submit() {
    CanvasDraw(*this).Run(true);
}

// Returns a snapshot, so callers may enable or disable canvases while going through it. The
// pointers are plain and do not keep a canvas alive.
std::vector<Canvas*> Canvas::AllCanvases() {
    std::vector<Canvas*> out;
    for (auto& c : S().canvases) {
        if (Canvas* live = c.Get())
            out.push_back(live);
    }
    return out;
}

// The tree walk still runs, so absoluteDepth is up to date afterwards even though nothing is
// submitted.
void Canvas::ForceUpdateCanvases() {
    CanvasStage(false);
}

// Keep the returned id, as it is the only handle for removal. Ids count up and are not reused
// until ResetUI.
int Canvas::AddWillRenderCanvases(std::function<void()> listener) {
    const int id = S().nextListener++;
    S().willRender.emplace_back(id, std::move(listener));
    return id;
}

void Canvas::RemoveWillRenderCanvases(int id) {
    std::erase_if(S().willRender, [id](const auto& e) { return e.first == id; });
}

void CanvasStage(bool draw) {
    // Held as Ref and not as plain pointers, because scalers, updates and listeners run arbitrary
    // code that may destroy a canvas before the later loops reach it.
    std::vector<Ref<Canvas>> roots;
    for (Canvas* c : Canvas::AllCanvases()) {
        if (c->IsActiveAndEnabled() && c->isRootCanvas())
            roots.emplace_back(c);
    }
    for (auto& root : roots) {
        if (Canvas* c = root.Get()) {
            // Scalers come before PlaceRoot, so a new scale factor shapes the rectangle in this
            // same stage.
            for (auto* scaler : c->gameObject()->GetComponents<UI::CanvasScaler>()) {
                if (scaler->IsActiveAndEnabled())
                    scaler->Handle();
            }
            c->PlaceRoot();
        }
    }
    CanvasUpdateRegistry::PerformUpdate();
    // Iterates over a copy, so listeners may add or remove entries while running. One added now
    // first runs in the next stage; one removed now may still run in this one.
    auto listeners = S().willRender;
    for (auto& [id, listener] : listeners) {
        // A listener that throws a std::exception is logged and the remaining ones still run.
        // Other thrown types pass through and end the stage.
        try {
            if (listener)
                listener();
        } catch (const std::exception& e) {
            Logger::Instance().Error(std::string("willRenderCanvases: ") + e.what());
        }
    }
    for (auto& root : roots) {
        // Checked again because a listener may have disabled the canvas since the roots were
        // collected.
        if (Canvas* c = root.Get(); c && c->IsActiveAndEnabled())
            CanvasDraw(*c).Run(draw);
    }
}

// --- CanvasGroup

float CanvasGroup::EffectiveAlpha(const Transform* from) {
    float alpha = 1;
    for (const Transform* t = from; t; t = t->Parent()) {
        const GameObject* object = t->gameObject();
        if (!object)
            break;
        bool stop = false;
        for (CanvasGroup* g : object->GetComponents<CanvasGroup>()) {
            if (!g->Enabled())
                continue;
            alpha *= g->alpha();
            stop |= g->ignoreParentGroups();
        }
        if (stop)
            break;
    }
    return alpha;
}

namespace {
// True unless an active group in reach fails the flag; with no groups at all it is true. The flag
// is tested before ignoreParentGroups, so a group that shuts out its parents still has its own
// say.
template <typename Flag>
bool AllGroups(const Transform* from, Flag flag) {
    for (const Transform* t = from; t; t = t->Parent()) {
        const GameObject* object = t->gameObject();
        if (!object)
            break;
        bool stop = false;
        for (CanvasGroup* g : object->GetComponents<CanvasGroup>()) {
            if (!g->IsActiveAndEnabled())
                continue;
            if (!flag(*g))
                return false;
            stop |= g->ignoreParentGroups();
        }
        if (stop)
            break;
    }
    return true;
}
}  // namespace

bool CanvasGroup::EffectiveInteractable(const Transform* from) {
    return AllGroups(from, [](const CanvasGroup& g) { return g.interactable(); });
}

bool CanvasGroup::EffectiveBlocksRaycasts(const Transform* from) {
    return AllGroups(from, [](const CanvasGroup& g) { return g.blocksRaycasts(); });
}

// --- CanvasRenderer

CanvasRenderer::CanvasRenderer() : mesh_(Mesh::Create()) {}

// The copy gets its own mesh, so editing one renderer's geometry does not alter the other's.
// Materials and texture are shared, and the draw position starts at -1.
CanvasRenderer::CanvasRenderer(const CanvasRenderer& other)
    : Component(other),
      mesh_(Mesh::Create()),
      materials_(other.materials_),
      texture_(other.texture_),
      color_(other.color_),
      cull_(other.cull_) {
    SetMesh(other.mesh_.get());
}

// Clearing first means that null leaves an empty mesh, which takes a draw position but submits
// nothing. The geometry is copied, so the source may change afterwards. Bounds are recalculated
// last, from the new vertices.
void CanvasRenderer::SetMesh(const Mesh* mesh) {
    mesh_->Clear();
    if (!mesh || mesh == mesh_.get())
        return;
    mesh_->SetVertices(mesh->vertices());
    for (int c = 0; c < 4; ++c) {
        if (!mesh->uv(c).empty())
            mesh_->SetUVs(c, mesh->uv(c));
    }
    mesh_->SetColors(mesh->colors());
    mesh_->SetNormals(mesh->normals());
    mesh_->SetTangents(mesh->tangents());
    for (int s = 0; s < mesh->subMeshCount(); ++s)
        mesh_->SetTriangles(mesh->GetTriangles(s), s);
    mesh_->RecalculateBounds();
}

// Shrinking drops materials from the end, growing adds null slots, and a negative count is taken
// as 0.
void CanvasRenderer::SetMaterialCount(int count) {
    materials_.resize(static_cast<size_t>(std::max(0, count)));
}

// Setting index 2 on an empty list makes three slots, the first two null. A negative index is
// ignored.
void CanvasRenderer::SetMaterial(std::shared_ptr<Material> material, int index) {
    if (index < 0)
        return;
    if (static_cast<size_t>(index) >= materials_.size())
        materials_.resize(static_cast<size_t>(index) + 1);
    materials_[static_cast<size_t>(index)] = std::move(material);
}

// Null for an index out of range as well as for an empty slot. The renderer keeps its share of the
// material.
Material* CanvasRenderer::GetMaterial(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= materials_.size())
        return nullptr;
    return materials_[static_cast<size_t>(index)].get();
}

// The mesh is emptied, not replaced, so a reference taken through EditMesh stays valid. Colour and
// cull flag are kept.
void CanvasRenderer::Clear() {
    mesh_->Clear();
    materials_.clear();
    texture_.reset();
}

namespace UI {

// Canvases that are still enabled drop out of the list and are not drawn until enabled again.
// Listener ids restart at 1, so an id kept from before may match a new listener.
void ResetUI() {
    CanvasUpdateRegistry::Reset();
    S() = CanvasState{};
    EventSystems::ResetEventSystems();
}

}  // namespace UI

}  // namespace Engine
