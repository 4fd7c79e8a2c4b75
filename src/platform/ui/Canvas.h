// Canvases and what they draw.
//
// - Canvas: the root of a UI tree. A root canvas in ScreenSpaceOverlay (or
//   ScreenSpaceCamera without a camera) covers the screen: its rectangle is the
//   screen's size ÷ scaleFactor, centred on the screen, scaled by scaleFactor,
//   so world x, y are screen pixels. ScreenSpaceCamera stands `planeDistance`
//   in front of `worldCamera`, facing it, scaled to fill its view. WorldSpace
//   keeps the placement it is given. A nested canvas draws within its root's
//   order unless `overrideSorting`, which gives it its own `sortingOrder`.
// - CanvasGroup: alpha multiplied into every graphic below at draw time;
//   `interactable` and `blocksRaycasts` for the event system; `ignoreParentGroups`.
// - CanvasRenderer: what one object draws — a mesh, materials, a texture, a
//   colour and an alpha — handed to the render step's canvas batches.
//
// Every frame, after LateUpdate, the canvas stage runs: canvas scalers, root
// canvas sizes, the will-render event (whose first listener is the canvas
// update, CanvasUpdateRegistry), then each enabled root canvas walks its tree
// in sibling order (depth first) and submits one batch per drawing renderer.
// Masks (Mask.h) draw with the stencil; graphics get their `depth`, the draw
// position within their canvas. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/math/Color.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/ui/RectTransform.h"

namespace Engine {

class Camera;
class Material;
class Mesh;
class Texture;

namespace UI {
// Components that limit where a raycast may hit a graphic on their object or below it.
class ICanvasRaycastFilter {
  public:
    virtual ~ICanvasRaycastFilter() = default;
    virtual bool IsRaycastLocationValid(Vector2 screenPoint, const Camera* eventCamera) const = 0;
};
}  // namespace UI

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

class Canvas : public Component {
  public:
    Canvas();
    Canvas(const Canvas& other);

    RenderMode renderMode() const { return renderMode_; }
    void SetRenderMode(RenderMode mode) { renderMode_ = mode; }
    Camera* worldCamera() const { return worldCamera_.Get(); }
    void SetWorldCamera(Camera* camera);
    float planeDistance() const { return planeDistance_; }
    void SetPlaneDistance(float distance) { planeDistance_ = distance; }
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }
    bool overrideSorting() const { return overrideSorting_; }
    void SetOverrideSorting(bool value) { overrideSorting_ = value; }
    int sortingLayerID() const { return sortingLayerID_; }
    void SetSortingLayerID(int id) { sortingLayerID_ = id; }
    float scaleFactor() const { return scaleFactor_; }
    // Above 0; other values are ignored.
    void SetScaleFactor(float factor);
    float referencePixelsPerUnit() const { return referencePixelsPerUnit_; }
    void SetReferencePixelsPerUnit(float ppu) { referencePixelsPerUnit_ = ppu; }

    // No enabled, active canvas above it.
    bool isRootCanvas() const;
    Canvas* rootCanvas() const;
    // The camera the canvas is seen through for input: null for an overlay
    // (screen pixels), else worldCamera (or the main camera for WorldSpace without one).
    Camera* eventCamera() const;
    // Sorting order as drawn (the root's unless overridden).
    int EffectiveSortingOrder() const;

    // The nearest enabled canvas on this object or its parents (active objects only).
    static Canvas* FindNearest(const Transform* from);
    // Runs the canvas stage now, without drawing.
    static void ForceUpdateCanvases();
    // The will-render event: every frame before the canvases draw, after the canvas update.
    static int AddWillRenderCanvases(std::function<void()> listener);
    static void RemoveWillRenderCanvases(int id);

    // Enabled canvases, oldest first.
    static std::vector<Canvas*> AllCanvases();

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    friend void CanvasStage(bool draw);
    void PlaceRoot();
    void Submit();

    RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> worldCamera_;
    float planeDistance_ = 100;
    int sortingOrder_ = 0;
    bool overrideSorting_ = false;
    int sortingLayerID_ = 0;
    float scaleFactor_ = 1;
    float referencePixelsPerUnit_ = 100;
};

class CanvasGroup : public Component, public UI::ICanvasRaycastFilter {
  public:
    // Raycasts pass through a group that does not block them.
    bool IsRaycastLocationValid(Vector2, const Camera*) const override { return blocksRaycasts_; }

    float alpha() const { return alpha_; }
    void SetAlpha(float alpha) { alpha_ = alpha; }
    bool interactable() const { return interactable_; }
    void SetInteractable(bool value) { interactable_ = value; }
    bool blocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool value) { blocksRaycasts_ = value; }
    bool ignoreParentGroups() const { return ignoreParentGroups_; }
    void SetIgnoreParentGroups(bool value) { ignoreParentGroups_ = value; }

    // The groups on `from` and its parents, up to the first that ignores its parents.
    static float EffectiveAlpha(const Transform* from);
    static bool EffectiveInteractable(const Transform* from);
    static bool EffectiveBlocksRaycasts(const Transform* from);

  private:
    float alpha_ = 1;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
    bool ignoreParentGroups_ = false;
};

class CanvasRenderer : public Component {
  public:
    CanvasRenderer();
    CanvasRenderer(const CanvasRenderer& other);

    // Copies the mesh's geometry (null: draws nothing).
    void SetMesh(const Mesh* mesh);
    // The renderer's own mesh, for graphics that fill it in place.
    Mesh& EditMesh() { return *mesh_; }
    const Mesh& mesh() const { return *mesh_; }

    int materialCount() const { return static_cast<int>(materials_.size()); }
    void SetMaterialCount(int count);
    // Grows the material list to hold `index`.
    void SetMaterial(std::shared_ptr<Material> material, int index = 0);
    Material* GetMaterial(int index = 0) const;
    void SetTexture(std::shared_ptr<Texture> texture) { texture_ = std::move(texture); }
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    void SetColor(Color color) { color_ = color; }
    Color GetColor() const { return color_; }
    void SetAlpha(float alpha) { color_.a = alpha; }
    float GetAlpha() const { return color_.a; }
    // Drops the mesh, materials and texture.
    void Clear();
    bool cull() const { return cull_; }
    void SetCull(bool cull) { cull_ = cull; }
    // Its draw position in its canvas at the last draw (-1: not drawn).
    int absoluteDepth() const { return depth_; }

  private:
    friend class CanvasDraw;
    std::shared_ptr<Mesh> mesh_;
    std::vector<std::shared_ptr<Material>> materials_;
    std::shared_ptr<Texture> texture_;
    Color color_ = Color::White();
    bool cull_ = false;
    int depth_ = -1;
};

// The canvas stage the render step runs (installed when a canvas is enabled).
void CanvasStage(bool draw);

namespace UI {
// Back to a fresh process: update queues, will-render listeners, canvas and
// raycaster lists, the current event system (tests).
void ResetUI();
}  // namespace UI

}  // namespace Engine
