// The UI's transform: a rectangle placed against its parent's rectangle by
// anchors (fractions of the parent's rectangle), a pivot (a fraction of its
// own rectangle) and offsets. An object gets one with RectTransform::Ensure,
// which replaces its plain transform in place.
//
// The model:
//   width  = parent width  × (anchorMax.x − anchorMin.x) + sizeDelta.x (same for height);
//   rect   = (−pivot.x × width, −pivot.y × height, width, height) around the pivot;
//   localPosition = parent rect's lower-left + parent size × lerp(anchorMin, anchorMax, pivot)
//                   + anchoredPosition;
//   offsetMin = anchoredPosition − sizeDelta × pivot, offsetMax = anchoredPosition + sizeDelta × (1 − pivot).
// A parent that is not a rectangle transform counts as a zero rectangle at its origin.
// When a rectangle changes, the rectangle transforms below keep their anchored
// positions, and every one whose rectangle changed size tells its components
// that implement IRectTransformDimensionsListener (and the listeners added
// here). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/math/Matrix4x4.h"
#include "platform/math/Rect.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"

namespace Engine {

class Camera;

// Told after the rectangle transform of its object changed size, anchors or pivot.
class IRectTransformDimensionsListener {
  public:
    virtual ~IRectTransformDimensionsListener() = default;
    virtual void OnRectTransformDimensionsChange() = 0;
};

class RectTransform final : public Transform {
  public:
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Edge { Left = 0, Right = 1, Top = 2, Bottom = 3 };

    RectTransform() = default;

    // The object's rectangle transform, replacing its plain transform (same
    // parent, place among siblings, children and placement) when it has none.
    static RectTransform* Ensure(GameObject& object);
    // A new active object with a rectangle transform under `parent` (null: a root).
    static RectTransform* CreateObject(std::string name, Transform* parent = nullptr);

    Vector2 anchorMin() const { return anchorMin_; }
    void SetAnchorMin(Vector2 value);
    Vector2 anchorMax() const { return anchorMax_; }
    void SetAnchorMax(Vector2 value);
    Vector2 pivot() const { return pivot_; }
    void SetPivot(Vector2 value);
    Vector2 sizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(Vector2 value);
    Vector2 anchoredPosition() const;
    void SetAnchoredPosition(Vector2 value);
    Vector3 anchoredPosition3D() const;
    void SetAnchoredPosition3D(Vector3 value);
    Vector2 offsetMin() const;
    void SetOffsetMin(Vector2 value);
    Vector2 offsetMax() const;
    void SetOffsetMax(Vector2 value);
    // Stretched over the parent: anchors (0,0)–(1,1), offsets 0.
    void Stretch();

    // In local units around the pivot. Kept until this rectangle or one above
    // it changes size.
    Rect rect() const;
    // How many rectangles were computed afresh so far (a measure for tests).
    static uint64_t RectEvaluations();
    // Corners in local space: lower-left, upper-left, upper-right, lower-right.
    void GetLocalCorners(Vector3 corners[4]) const;
    void GetWorldCorners(Vector3 corners[4]) const;

    // Sets the size along `axis` keeping the anchors (the size delta absorbs the difference).
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors at one edge of the parent, `inset` from it, `size` long along that edge's axis.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);
    // Rectangles are always current; kept for callers that ask for it.
    void ForceUpdateRectTransforms() {}

    // Listeners told after a change of this rectangle's size (ids for removal).
    int AddDimensionsListener(std::function<void()> listener);
    void RemoveDimensionsListener(int id);

    // Local to world, through every parent.
    Matrix4x4 localToWorldMatrix() const;

  protected:
    std::shared_ptr<Transform> CloneKind() const override;
    void OnParentChanged() override;

  private:
    Rect ParentRect() const;
    // The rectangle this one has inside a parent of rectangle `parent`.
    Rect RectIn(Rect parent) const;
    // Forgets the kept rectangles of this one and every one below.
    void InvalidateRects();
    Vector2 AnchorReference(Rect parent) const;
    void PlaceAt(Vector3 anchored);
    template <typename Change>
    void ChangeRect(Change change);
    void NotifyDimensions();

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100, 100};
    mutable Rect rect_;
    mutable bool rectValid_ = false;
    std::vector<std::pair<int, std::function<void()>>> listeners_;
    int nextListener_ = 1;
};

// The local to world matrix of any transform.
Matrix4x4 LocalToWorldMatrix(const Transform& transform);

class RectTransformUtility {
  public:
    // The point of the rectangle's plane under a screen point, in the
    // rectangle's local space. `camera` null: the overlay's screen space
    // (world x, y = screen pixels). False when the ray misses the plane.
    static bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                   const Camera* camera, Vector2& localPoint);
    static bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                   const Camera* camera, Vector3& worldPoint);
    static bool RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint,
                                             const Camera* camera);
    // A world point on the screen; `camera` null: (x, y) as it is.
    static Vector2 WorldToScreenPoint(const Camera* camera, Vector3 worldPoint);
};

}  // namespace Engine
