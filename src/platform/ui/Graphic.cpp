/*
 * Turns a UI component's colour, rectangle and material into a mesh and render state on the
 * CanvasRenderer of its object. Setters, enabling and rectangle changes only set a dirty mark and,
 * while the graphic is active, queue it with CanvasUpdateRegistry. Rebuild later consumes the
 * marks in the PreRender stage, geometry first and material second. Mesh effects take part twice:
 * they mark the graphic when switched on or off, and they edit the vertex helper during the
 * geometry step. Raycast stands apart from this cycle and asks the filters up the hierarchy.
 */
#include "platform/ui/Graphic.h"

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Shader.h"
#include "platform/scene/GameObject.h"

namespace Engine::UI {

void IMeshModifier::ModifyMesh(Mesh& mesh) {
    VertexHelper helper(mesh);
    ModifyMesh(helper);
    helper.FillMesh(mesh);
}

Graphic::Graphic() = default;

// The material is shared with the source, not cloned. The dirty marks and the cached renderer are
// left at their defaults, so a copy starts fully dirty and looks up the renderer of its own
// object.
Graphic::Graphic(const Graphic& other)
    : Component(other),
      ICanvasElement(other),
      IRectTransformDimensionsListener(other),
      color_(other.color_),
      raycastTarget_(other.raycastTarget_),
      material_(other.material_) {}

void Graphic::Awake() {
    if (GameObject* object = gameObject()) {
        RectTransform::Ensure(*object);
        if (!object->GetComponent<CanvasRenderer>())
            object->AddComponent<CanvasRenderer>();
    }
}

void Graphic::OnEnable() {
    SetAllDirty();
}

// The cleared renderer is filled again because OnEnable marks both geometry and material dirty.
void Graphic::OnDisable() {
    CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(this);
    if (CanvasRenderer* renderer = canvasRenderer())
        renderer->Clear();
}

void Graphic::OnDestroy() {
    CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(this);
}

void Graphic::OnRectTransformDimensionsChange() {
    SetVerticesDirty();
}

void Graphic::SetColor(Color color) {
    if (color == color_)
        return;
    color_ = color;
    SetVerticesDirty();
}

Material* Graphic::material() const {
    return material_ ? material_.get() : defaultMaterial();
}

// Compares pointers only, so editing properties inside the same material does not mark anything.
// Null returns the graphic to defaultMaterial.
void Graphic::SetMaterial(std::shared_ptr<Material> material) {
    if (material == material_)
        return;
    material_ = std::move(material);
    SetMaterialDirty();
}

Material* Graphic::defaultMaterial() const {
    return defaultGraphicMaterial().get();
}

const std::shared_ptr<Material>& Graphic::defaultGraphicMaterial() {
    static const std::shared_ptr<Material> material = [] {
        auto m = Material::Create(Shader::Find(Shaders::kUIDefault));
        m->SetName("Default UI Material");
        return m;
    }();
    return material;
}

CanvasRenderer* Graphic::canvasRenderer() const {
    CanvasRenderer* renderer = renderer_.Get();
    // The cached reference is looked up again when the renderer is gone or belongs to another
    // object.
    if (!renderer || renderer->gameObject() != gameObject()) {
        renderer = GetComponent<CanvasRenderer>();
        renderer_ = Ref<CanvasRenderer>(renderer);
    }
    return renderer;
}

RectTransform* Graphic::rectTransform() const {
    return dynamic_cast<RectTransform*>(transform());
}

Canvas* Graphic::canvas() const {
    return Canvas::FindNearest(transform());
}

int Graphic::depth() const {
    CanvasRenderer* renderer = canvasRenderer();
    return renderer ? renderer->absoluteDepth() : -1;
}

void Graphic::SetAllDirty() {
    SetLayoutDirty();
    SetVerticesDirty();
    SetMaterialDirty();
}

void Graphic::SetVerticesDirty() {
    // The mark is kept even while inactive; only the registration is skipped, and OnEnable makes
    // up for it.
    verticesDirty_ = true;
    if (IsActive())
        CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(this);
}

void Graphic::SetMaterialDirty() {
    materialDirty_ = true;
    if (IsActive())
        CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(this);
}

void Graphic::Rebuild(CanvasUpdate executing) {
    if (executing != CanvasUpdate::PreRender || !canvasRenderer())
        return;
    if (verticesDirty_) {
        // Cleared before the update, so a mark set again by OnPopulateMesh or a modifier is not
        // lost.
        verticesDirty_ = false;
        UpdateGeometry();
    }
    if (materialDirty_) {
        materialDirty_ = false;
        UpdateMaterial();
    }
}

void Graphic::OnPopulateMesh(VertexHelper& vh) {
    const Rect r = GetPixelAdjustedRect();
    const Color32 c = vertexColor();
    UIVertex quad[4];
    // Corners run lower left, upper left, upper right, lower right, and uvs must keep that order.
    // A rectangle from (-50, -20) to (50, 20) gives (-50, -20), (-50, 20), (50, 20), (50, -20).
    const Vector2 corners[4] = {
        {r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
    const Vector2 uvs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int i = 0; i < 4; ++i) {
        quad[i].position = {corners[i].x, corners[i].y, 0};
        quad[i].color = c;
        quad[i].uv0 = uvs[i];
    }
    vh.AddUIVertexQuad(quad);
}

void Graphic::UpdateGeometry() {
    CanvasRenderer* renderer = canvasRenderer();
    GameObject* object = gameObject();
    if (!renderer || !object)
        return;
    // A modifier may destroy this graphic, so the reference is tested after each call before going
    // on.
    Ref<Graphic> self(this);
    VertexHelper vh;
    const RectTransform* rt = rectTransform();
    // A zero size still populates. With a negative size the helper stays empty, yet the modifiers
    // run and the mesh is overwritten, which removes the old geometry.
    if (rt && rt->rect().width >= 0 && rt->rect().height >= 0)
        OnPopulateMesh(vh);
    // Every modifier of the object, in component order, enabled or not.
    for (IMeshModifier* modifier : object->GetComponents<IMeshModifier>()) {
        modifier->ModifyMesh(vh);
        if (!self)
            return;
    }
    vh.FillMesh(renderer->EditMesh());
}

void Graphic::UpdateMaterial() {
    CanvasRenderer* renderer = canvasRenderer();
    if (!renderer)
        return;
    Material* m = materialForRendering();
    renderer->SetMaterialCount(1);
    // The renderer shares the material (held by this graphic or the default).
    if (m == defaultGraphicMaterial().get())
        renderer->SetMaterial(defaultGraphicMaterial(), 0);
    else if (m && material_ && m == material_.get())
        renderer->SetMaterial(material_, 0);
    else if (m) {
        auto owner = m->weak_from_this().lock();  // null for a material nobody shares
        // The aliasing constructor points at m while sharing the owner's reference count, so the
        // renderer keeps the material alive.
        renderer->SetMaterial(owner ? std::shared_ptr<Material>(owner, m) : nullptr, 0);
    } else {
        renderer->SetMaterial(nullptr, 0);
    }
    renderer->SetTexture(mainTexture());
}

Rect Graphic::GetPixelAdjustedRect() const {
    const RectTransform* rt = rectTransform();
    return rt ? rt->rect() : Rect{};
}

// Neither the rectangle nor raycastTarget is tested here; only enabled filters can reject the
// point.
bool Graphic::Raycast(Vector2 screenPoint, const Camera* eventCamera) const {
    if (!IsActive())
        return false;
    // Every filter up to the root decides; a group that ignores its parent
    // groups ends the walk for groups only (masks above it still clip).
    bool groupsIgnored = false;
    for (const Transform* t = transform(); t; t = t->Parent()) {
        const GameObject* object = t->gameObject();
        if (!object)
            break;
        bool ignoreParents = false;
        for (int i = 0, n = object->ComponentCount(); i < n; ++i) {
            Component* c = object->GetComponentAt(i);
            if (!c || !c->IsAlive() || !c->IsActiveAndEnabled())
                continue;
            auto* group = dynamic_cast<CanvasGroup*>(c);
            if (group && groupsIgnored)
                continue;
            if (group && group->ignoreParentGroups())
                ignoreParents = true;
            auto* filter = dynamic_cast<ICanvasRaycastFilter*>(c);
            if (filter && !filter->IsRaycastLocationValid(screenPoint, eventCamera))
                return false;
        }
        // Merged after the object's components are done, so other groups on the same object still
        // count. If a child's group ignores its parents, the parent's CanvasGroup is skipped but
        // its mask is still asked.
        groupsIgnored = groupsIgnored || ignoreParents;
    }
    return true;
}

Graphic* BaseMeshEffect::graphic() const {
    return GetComponent<Graphic>();
}

void BaseMeshEffect::OnEnable() {
    if (Graphic* g = graphic())
        g->SetVerticesDirty();
}

// Repopulating from scratch is what removes the effect's earlier changes.
void BaseMeshEffect::OnDisable() {
    if (Graphic* g = graphic())
        g->SetVerticesDirty();
}

}  // namespace Engine::UI
