// Graphics: the UI components that draw through their object's CanvasRenderer.
//
// A graphic keeps two dirty marks. SetVerticesDirty / SetMaterialDirty (and
// SetAllDirty) register it for the next canvas update, whose PreRender stage
// rebuilds what is dirty:
//   geometry: the vertex helper is cleared, OnPopulateMesh fills it (not when
//             the rectangle is negative), then ModifyMesh of every mesh
//             modifier component of the object, in component order, enabled
//             or not (each effect tests IsActive itself), then the helper
//             fills the renderer's mesh;
//   material: the renderer gets materialForRendering and mainTexture.
// The graphic's colour goes into its vertex colours. Enabling a graphic marks
// everything dirty; disabling it clears its renderer. A change of its
// rectangle marks its vertices dirty. Adding a graphic gives its object a
// rectangle transform and a canvas renderer. Main thread only.
#pragma once

#include <memory>

#include "platform/math/Color.h"
#include "platform/scene/Component.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasUpdateRegistry.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/VertexHelper.h"

namespace Engine {

class Camera;
class Material;
class Mesh;
class Texture;

namespace UI {

// Components that change a graphic's geometry after it is populated.
class IMeshModifier {
  public:
    virtual ~IMeshModifier() = default;
    virtual void ModifyMesh(VertexHelper& vertices) = 0;
    // The older form: fills a helper from the mesh, modifies it and writes it back.
    virtual void ModifyMesh(Mesh& mesh);
};

class Graphic : public Component, public ICanvasElement, public IRectTransformDimensionsListener {
  public:
    Graphic();
    Graphic(const Graphic& other);

    Color color() const { return color_; }
    void SetColor(Color color);
    bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool value) { raycastTarget_ = value; }

    // The material set, else defaultMaterial.
    Material* material() const;
    void SetMaterial(std::shared_ptr<Material> material);
    virtual Material* defaultMaterial() const;
    virtual Material* materialForRendering() const { return material(); }
    // The shared "UI/Default" material.
    static const std::shared_ptr<Material>& defaultGraphicMaterial();
    // The texture drawn (null: white).
    virtual std::shared_ptr<Texture> mainTexture() const { return nullptr; }

    CanvasRenderer* canvasRenderer() const;
    RectTransform* rectTransform() const;
    // The nearest enabled canvas on this object or its parents.
    Canvas* canvas() const;
    // The draw position within its canvas at the last draw; -1 when not drawn.
    int depth() const;

    virtual void SetAllDirty();
    virtual void SetVerticesDirty();
    virtual void SetMaterialDirty();
    virtual void SetLayoutDirty() {}
    bool verticesDirty() const { return verticesDirty_; }

    void Rebuild(CanvasUpdate executing) override;
    Transform* elementTransform() const override { return transform(); }
    bool IsDestroyed() const override { return !IsAlive(); }
    // Rebuilds now what is dirty (outside the canvas update).
    void ForceRebuild() { Rebuild(CanvasUpdate::PreRender); }

    // Whether the point may hit this graphic: every raycast filter (Mask,
    // CanvasGroup, ...) on the object and its parents must accept it; a
    // CanvasGroup that ignores its parents ends the walk upwards.
    virtual bool Raycast(Vector2 screenPoint, const Camera* eventCamera) const;
    // Enabled and active in the hierarchy.
    bool IsActive() const { return IsActiveAndEnabled(); }
    // The rectangle, in local units.
    Rect GetPixelAdjustedRect() const;

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnRectTransformDimensionsChange() override;

    // Fills the helper with this graphic's geometry. The default: one quad over the rectangle.
    virtual void OnPopulateMesh(VertexHelper& vertices);
    virtual void UpdateGeometry();
    virtual void UpdateMaterial();

    Color32 vertexColor() const { return Color32::From(color_); }

  private:
    Color color_ = Color::White();
    bool raycastTarget_ = true;
    std::shared_ptr<Material> material_;
    bool verticesDirty_ = true;
    bool materialDirty_ = true;
    mutable Ref<CanvasRenderer> renderer_;  // found once
};

class MaskableGraphic : public Graphic {
  public:
    // Drawn only where the masks above it let it through.
    bool maskable() const { return maskable_; }
    void SetMaskable(bool value) {
        maskable_ = value;
        SetMaterialDirty();
    }

  private:
    bool maskable_ = true;
};

// The base of mesh effects: components that change the geometry of the
// graphic on their object.
class BaseMeshEffect : public Component, public IMeshModifier {
  public:
    using IMeshModifier::ModifyMesh;
    Graphic* graphic() const;
    // Enabled and active in the hierarchy; effects test it in ModifyMesh.
    virtual bool IsActive() const { return IsActiveAndEnabled(); }

  protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace UI
}  // namespace Engine
