// The scripts' handle on a story camera: the colour-filter and mask passes of
// its pipeline, the blur settings of its NebrixFast, captures of what it sees
// (held until released, all released when the component goes), its place
// and its shake. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Rect.h"
#include "platform/render/Camera.h"
#include "platform/routine/Routine.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"

namespace Engine {
class GameObject;
class Material;
class RenderTexture;
class Sprite;
class Texture;
class Texture2D;
class Transform;
}  // namespace Engine

namespace TesselFrameWork {

class CameraPostPipeline;
class NebrixFast;

class CameraUtility : public Engine::Behaviour {
  public:
    using TextureCallback = std::function<void(const std::shared_ptr<Engine::RenderTexture>&)>;
    using SpriteCallback = std::function<void(const std::shared_ptr<Engine::Sprite>&)>;

    // The colour filter's private copy (script-visible).
    std::shared_ptr<Engine::Material> m_colorFilterMat;

    // A copy of the material (the old copy destroyed) drawn as the colour
    // filter. Without a pipeline or material: std::runtime_error /
    // std::invalid_argument before anything changes.
    void SetFilter(Engine::Material* material);
    // Nothing without a pipeline; else the filter off, its copy destroyed, its pass removed.
    void CloseColorFilter();
    void EnableFilter();
    void DisableFilter();
    // Does nothing.
    void SetColorFilter(const std::string& colorHex, float alpha, float decolor) {
        (void)colorHex, (void)alpha, (void)decolor;
    }
    // The other gets a copy of this filter while one is on, else closes its own.
    void CopyTo(CameraUtility* other);
    // The same for the CameraUtility on that camera's object, when there is one.
    void CopyTo(Engine::Camera* camera);

    // A copy of the material with "_XOffset" = uo and "_YOffset" = vo as the
    // mask pass. Without a pipeline or material: an error before any change.
    void SetMask(Engine::Material* material, float uo, float vo);
    void UpdateMaskOffset(float uo, float vo);
    void CloseMask();
    void EnableMask();
    void DisableMask();

    // The NebrixFast on this object, when there is one.
    void SetBlur(bool fastBlur);
    void SetDownSample(int32_t sample);
    void SetBlurValue(float value);

    // The next frame rendered into a new temporary of the camera's pixel size
    // (its viewport widened, then restored), handed to `callback`; nothing
    // for an empty callback. Held until released. Captures asked for while
    // one runs follow it, one per frame. A capture cut short (the object
    // switched off, the component destroyed) gives the camera its viewport
    // and target back and its texture to the pool, without a callback.
    void GetTemporaryRenderTexture(TextureCallback callback);
    // Renders now into a new temporary (the pipeline keeping the viewport); held until released.
    std::shared_ptr<Engine::RenderTexture> GetCurRenderTexture();
    // Renders now and reads the picture into a new ARGB32 texture; the
    // capture is released. The sprite covers it, pivot in the centre, 100
    // pixels per unit.
    std::shared_ptr<Engine::Sprite> GetCurSprite();
    std::shared_ptr<Engine::Texture2D> GetCurTexture2D();
    // The next frame's picture as a sprite of `rect` (clipped to the
    // picture; nothing left calls back with null), pivot at its corner. The
    // capture is released once read: the sprite holds its own texture.
    void GetTemporarySprite(Engine::Rect rect, SpriteCallback callback);
    // Releases a capture this component handed out; nothing for others.
    void ReleaseTemporaryRenderTexture(Engine::RenderTexture* temp);
    std::size_t HeldCaptures() const { return m_temps.size(); }

    // The main texture of the object's mesh renderer material; nothing without either.
    static void SetTextureShow(Engine::GameObject* obj, Engine::Texture* tex);
    // The world position; a CameraShakeEffect on the object takes the new local position as rest.
    static void SetCameraPosition(Engine::Transform* trs, float x, float y, float z);
    // The object's shake; without one the callback runs at once.
    void PlayShakeEffect(float scale, std::function<void()> callback);
    void StopShakeEffect(bool complete);

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    CameraPostPipeline& RequirePipeline(const char* operation);
    NebrixFast* Blur() const;
    Engine::Routine CaptureNextFrame(std::function<void(std::shared_ptr<Engine::RenderTexture>)> done);
    std::shared_ptr<Engine::Texture2D> ReadBack(Engine::RenderTexture& capture) const;

    Engine::Ref<Engine::Camera> m_camera;
    std::vector<std::shared_ptr<Engine::RenderTexture>> m_temps;
    bool m_colorFilter = false;
    // What a next-frame capture changed on the camera, undone once.
    struct PendingCapture {
        Engine::Ref<Engine::Camera> camera;
        Engine::Rect viewport;
        std::shared_ptr<Engine::RenderTexture> target;
        std::shared_ptr<Engine::RenderTexture> capture;
        bool open = false;
        void Undo();
    };
    // A next-frame capture has the camera's target; later ones wait for it.
    bool m_capturing = false;
    std::shared_ptr<PendingCapture> m_pending;
    Engine::Ref<CameraPostPipeline> m_pipeline;
    std::shared_ptr<Engine::Material> m_MaskMat;
};

}  // namespace TesselFrameWork
