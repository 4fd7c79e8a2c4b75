/*
 * Keeps the registry of living cameras and converts points between world, view, viewport and
 * screen space. World points go through the view matrix and the projection to viewport
 * coordinates, then through the pixel rectangle to the screen; the reverse path undoes the same
 * steps by formula instead of inverting the projection. Both directions carry the distance in
 * front of the camera in z, so a point survives the round trip. A change to the projection
 * therefore has to be made in ViewportToWorldPoint as well.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/device/DeviceFacts.h"
#include "platform/render/Graphics.h"
#include "platform/render/RenderTexture.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace Engine {

namespace {

// Constant-initialized, like the renderer list: it outlives the scene store,
// which may still own cameras at exit.
constinit std::vector<Camera*> gCameras;

std::vector<Camera*>& Registry() {
    return gCameras;
}

constexpr float kDegrees = 180.0f / std::numbers::pi_v<float>;

bool Usable(const Camera* c) {
    return c->IsAlive() && c->IsActiveAndEnabled();
}

}  // namespace

Camera::Camera() {
    Registry().push_back(this);
}

// The main mark is not copied, so cloning the main camera does not leave two marked. The target
// texture is shared, so the clone renders into the same one.
Camera::Camera(const Camera& other)
    : Behaviour(other),
      orthographic_(other.orthographic_),
      orthographicSize_(other.orthographicSize_),
      fieldOfView_(other.fieldOfView_),
      aspect_(other.aspect_),
      near_(other.near_),
      far_(other.far_),
      physical_(other.physical_),
      sensorSize_(other.sensorSize_),
      lensShift_(other.lensShift_),
      clearFlags_(other.clearFlags_),
      background_(other.background_),
      cullingMask_(other.cullingMask_),
      depth_(other.depth_),
      rect_(other.rect_),
      target_(other.target_) {
    Registry().push_back(this);
}

Camera::~Camera() {
    auto& all = Registry();
    // Erasing this way keeps the others in creation order, on which main() and the ties in
    // allCameras() depend.
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

const std::vector<Camera*>& Camera::Registered() {
    return Registry();
}

int Camera::TargetWidth() const {
    return target_ && target_->IsAlive() ? target_->width() : Screen::Width();
}

int Camera::TargetHeight() const {
    return target_ && target_->IsAlive() ? target_->height() : Screen::Height();
}

float Camera::aspect() const {
    if (aspect_ > 0)
        return aspect_;
    const Rect r = pixelRect();
    return r.height > 0 ? r.width / r.height : 1.0f;
}

// Clamps the edges, not the size, so a rectangle that hangs over the target loses just the outside
// part: x -0.25 and width 0.5 on 800 pixels give 0 and 200.
Rect Camera::pixelRect() const {
    const float w = static_cast<float>(TargetWidth()), h = static_cast<float>(TargetHeight());
    const float x0 = std::clamp(rect_.x, 0.0f, 1.0f), y0 = std::clamp(rect_.y, 0.0f, 1.0f);
    const float x1 = std::clamp(rect_.xMax(), 0.0f, 1.0f), y1 = std::clamp(rect_.yMax(), 0.0f, 1.0f);
    return {x0 * w, y0 * h, std::max(0.0f, x1 - x0) * w, std::max(0.0f, y1 - y0) * h};
}

void Camera::SetPixelRect(Rect pixels) {
    const float w = static_cast<float>(TargetWidth()), h = static_cast<float>(TargetHeight());
    // Stored as fractions of the current target, so a later change of target or screen size
    // rescales the viewport.
    rect_ = {pixels.x / w, pixels.y / h, pixels.width / w, pixels.height / h};
}

int Camera::pixelWidth() const {
    return static_cast<int>(std::lround(pixelRect().width));
}

int Camera::pixelHeight() const {
    return static_cast<int>(std::lround(pixelRect().height));
}

float Camera::focalLength() const {
    // A sensor 24 high at 60 degrees gives 24 / (2 * 0.577), about 20.8.
    return sensorSize_.y / (2.0f * std::tan(fieldOfView_ / kDegrees * 0.5f));
}

void Camera::SetFocalLength(float millimetres) {
    // The angle is what is stored, so a later change of sensor size keeps the view and alters the
    // focal length reported.
    if (millimetres > 0)
        fieldOfView_ = 2.0f * std::atan(sensorSize_.y / (2.0f * millimetres)) * kDegrees;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    const Transform* t = transform();
    if (!t)
        return {};
    // Unit scale keeps the object's own scale out of the view. ViewportToWorldPoint builds the
    // same matrix without the inverse, and the two must agree.
    return Matrix4x4::TRS(t->Position(), t->Rotation(), Vector3::One()).Inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
    Matrix4x4 p;
    const float n = near_, f = far_;
    // Depth maps near to -1 and far to 1 after the division by w; equal planes get a tiny range
    // instead of a division by zero.
    const float depthRange = f - n != 0 ? f - n : 1e-6f;
    if (orthographic_) {
        const float size = orthographicSize_ != 0 ? orthographicSize_ : 1e-6f;
        p.m[0][0] = 1.0f / (size * aspect());
        p.m[1][1] = 1.0f / size;
        p.m[2][2] = 2.0f / depthRange;
        p.m[2][3] = -(f + n) / depthRange;
        return p;
    }
    const float t = std::tan(fieldOfView_ / kDegrees * 0.5f);
    p.m[0][0] = 1.0f / (t * aspect());
    // This term is multiplied by z and later divided by w, which equals z, so the shift is the
    // same at every distance: 0.1 moves the picture by 0.1 of the viewport.
    p.m[0][2] = 2.0f * lensShift_.x;
    p.m[1][1] = 1.0f / t;
    p.m[1][2] = 2.0f * lensShift_.y;
    p.m[2][2] = (f + n) / depthRange;
    p.m[2][3] = -2.0f * f * n / depthRange;
    p.m[3][2] = 1;
    p.m[3][3] = 0;
    return p;
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    const Vector3 view = worldToCameraMatrix().MultiplyPoint3x4(world);
    const Vector4 clip = projectionMatrix() * Vector4{view.x, view.y, view.z, 1};
    const float w = clip.w != 0 ? clip.w : 1e-20f;
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 viewport) const {
    const Rect r = pixelRect();
    return {r.x + viewport.x * r.width, r.y + viewport.y * r.height, viewport.z};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 screen) const {
    const Rect r = pixelRect();
    return {r.width != 0 ? (screen.x - r.x) / r.width : 0, r.height != 0 ? (screen.y - r.y) / r.height : 0,
            screen.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
    const float nx = viewport.x * 2 - 1, ny = viewport.y * 2 - 1, z = viewport.z;
    Vector3 view;
    if (orthographic_) {
        // With size 5 and aspect 2, viewport (1, 0.5) becomes nx 1, ny 0 and so view x 10, y 0.
        view = {nx * orthographicSize_ * aspect(), ny * orthographicSize_, z};
    } else {
        const float t = std::tan(fieldOfView_ / kDegrees * 0.5f);
        view = {(nx - 2 * lensShift_.x) * t * aspect() * z, (ny - 2 * lensShift_.y) * t * z, z};
    }
    const Transform* tr = transform();
    if (!tr)
        return view;
    return Matrix4x4::TRS(tr->Position(), tr->Rotation(), Vector3::One()).MultiplyPoint3x4(view);
}

Ray Camera::ViewportPointToRay(Vector3 viewport) const {
    const Vector3 origin = ViewportToWorldPoint({viewport.x, viewport.y, near_});
    Vector3 direction;
    if (orthographic_) {
        const Transform* tr = transform();
        direction = tr ? tr->TransformDirection({0, 0, 1}) : Vector3{0, 0, 1};
    } else {
        // A second point one unit deeper gives the direction, which works even when the near plane
        // is 0 and the origin sits at the camera itself.
        const Vector3 far = ViewportToWorldPoint({viewport.x, viewport.y, near_ + 1});
        direction = far - origin;
    }
    const float len = direction.Magnitude();
    return {origin, len > 0 ? direction / len : Vector3{0, 0, 1}};
}

Ray Camera::ScreenPointToRay(Vector3 screen) const {
    return ViewportPointToRay(ScreenToViewportPoint(screen));
}

void Camera::Render() {
    RenderPipeline::RenderCamera(*this);
}

Camera* Camera::main() {
    Camera* first = nullptr;
    for (Camera* c : Registry()) {
        if (!Usable(c))
            continue;
        if (c->main_)
            return c;
        if (!first)
            first = c;
    }
    return first;
}

void Camera::SetMain(bool value) {
    if (value) {
        // Clearing every mark first leaves at most one; passing false touches this camera alone.
        for (Camera* c : Registry())
            c->main_ = false;
    }
    main_ = value;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    for (Camera* c : Registry()) {
        if (Usable(c))
            out.push_back(c);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const Camera* a, const Camera* b) { return a->depth() < b->depth(); });
    return out;
}

}  // namespace Engine
