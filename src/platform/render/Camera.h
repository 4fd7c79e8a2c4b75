// Cameras: an orthographic or perspective view from a scene object (looking
// along its local +z, up along +y) onto a viewport of its target texture or of
// the screen. Screen and pixel coordinates have their origin at the lower-left
// corner; viewport coordinates run 0..1 across the camera's rectangle. The
// near plane of an orthographic camera may be negative.
//
// The frame's render (Graphics.h) renders enabled cameras in depth order when
// something asks for their pixels: a target texture, or a screen capture.
// Rendering runs, on the camera's object, each ICameraRenderHook's
// OnPreRender, then clears by the clear flags, draws, and runs OnPostRender.
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Behaviour.h"

namespace Engine {

class RenderTexture;

// The numbers are the engine's.
enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

// Components on a camera's object that take part in its renders. A pre-render
// call is always followed by the post-render call of the same render.
class ICameraRenderHook {
  public:
    virtual ~ICameraRenderHook() = default;
    virtual void OnPreRender() {}
    virtual void OnPostRender() {}
};

struct Ray {
    Vector3 origin;
    Vector3 direction;  // unit length
};

class Camera : public Behaviour {
  public:
    Camera();
    Camera(const Camera& other);
    ~Camera() override;

    bool orthographic() const { return orthographic_; }
    void SetOrthographic(bool value) { orthographic_ = value; }
    // Half the view's height in units.
    float orthographicSize() const { return orthographicSize_; }
    void SetOrthographicSize(float size) { orthographicSize_ = size; }
    // Vertical, in degrees.
    float fieldOfView() const { return fieldOfView_; }
    void SetFieldOfView(float degrees) { fieldOfView_ = degrees; }
    // Width / height; follows the pixel rectangle unless set.
    float aspect() const;
    void SetAspect(float aspect) { aspect_ = aspect; }
    void ResetAspect() { aspect_ = 0; }
    float nearClipPlane() const { return near_; }
    void SetNearClipPlane(float v) { near_ = v; }
    float farClipPlane() const { return far_; }
    void SetFarClipPlane(float v) { far_ = v; }

    // Physical lens: a focal length (mm) sets the field of view from the sensor height.
    bool usePhysicalProperties() const { return physical_; }
    void SetUsePhysicalProperties(bool value) { physical_ = value; }
    float focalLength() const;
    void SetFocalLength(float millimetres);
    Vector2 sensorSize() const { return sensorSize_; }
    void SetSensorSize(Vector2 millimetres) { sensorSize_ = millimetres; }
    Vector2 lensShift() const { return lensShift_; }
    void SetLensShift(Vector2 shift) { lensShift_ = shift; }

    CameraClearFlags clearFlags() const { return clearFlags_; }
    void SetClearFlags(CameraClearFlags flags) { clearFlags_ = flags; }
    Color backgroundColor() const { return background_; }
    void SetBackgroundColor(Color color) { background_ = color; }
    // One bit per object layer.
    int cullingMask() const { return cullingMask_; }
    void SetCullingMask(int mask) { cullingMask_ = mask; }
    float depth() const { return depth_; }
    void SetDepth(float depth) { depth_ = depth; }

    // The viewport as a part (0..1) of the target, and in pixels.
    Rect rect() const { return rect_; }
    void SetRect(Rect viewport) { rect_ = viewport; }
    Rect pixelRect() const;
    void SetPixelRect(Rect pixels);
    int pixelWidth() const;
    int pixelHeight() const;

    // Null: the screen.
    const std::shared_ptr<RenderTexture>& targetTexture() const { return target_; }
    void SetTargetTexture(std::shared_ptr<RenderTexture> target) { target_ = std::move(target); }

    // Renders now into the target (or the screen), hooks included.
    void Render();

    // World to view space (camera at the origin looking along +z), and view to clip space.
    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 projectionMatrix() const;

    // Screen points are pixels with z the distance in front of the camera;
    // viewport points are 0..1 with the same z.
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;
    Ray ScreenPointToRay(Vector3 screen) const;
    Ray ViewportPointToRay(Vector3 viewport) const;

    // The camera marked main (SetMain) when it is enabled and active, else the
    // first such camera in creation order; null when none.
    static Camera* main();
    void SetMain(bool value);
    // Enabled cameras on active objects, in depth order (creation order on ties).
    static std::vector<Camera*> allCameras();
    static const std::vector<Camera*>& Registered();

    // Callbacks for every camera's renders: before culling, before drawing (after
    // the camera's own pre-render hooks) and after drawing (after its post-render
    // hooks). The id removes it.
    enum class RenderEvent { PreCull, PreRender, PostRender };
    static int AddRenderCallback(RenderEvent event, std::function<void(Camera&)> callback);
    static void RemoveRenderCallback(int id);
    // One replaceable delegate per event (the scripts' onPreCull, onPreRender,
    // onPostRender), called after that event's callbacks; null: none. Cleared
    // with the rendering state.
    using CameraCallback = std::function<void(Camera*)>;
    static const CameraCallback& RenderDelegate(RenderEvent event);
    static void SetRenderDelegate(RenderEvent event, CameraCallback callback);

    // The target's size in pixels (the screen's without a target).
    int TargetWidth() const;
    int TargetHeight() const;

  private:
    bool orthographic_ = false;
    float orthographicSize_ = 5;
    float fieldOfView_ = 60;
    float aspect_ = 0;
    float near_ = 0.3f;
    float far_ = 1000;
    bool physical_ = false;
    Vector2 sensorSize_{36, 24};
    Vector2 lensShift_;
    CameraClearFlags clearFlags_ = CameraClearFlags::Skybox;
    Color background_{0.19215687f, 0.3019608f, 0.4745098f, 0};
    int cullingMask_ = -1;
    float depth_ = 0;
    Rect rect_{0, 0, 1, 1};
    std::shared_ptr<RenderTexture> target_;
    bool main_ = false;
};

}  // namespace Engine
