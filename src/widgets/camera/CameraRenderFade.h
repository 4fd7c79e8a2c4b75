// The cross fade between the main camera (this component's) and a second
// camera, the fade-out camera: scene objects are moved onto fade layers that
// the two cameras' layer masks pick up, and each camera's picture is blended
// through a private copy of a fade material whose "_fade" a tween drives, as
// the FadePostRender pass of that camera's pipeline. Fades may overlap: each
// one's steps and end act on the copy and pass it installed, and every fade's
// callback runs once at its own end. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/render/Camera.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"
#include "platform/tween/Ease.h"

namespace Engine {
class GameObject;
class Material;
}  // namespace Engine

namespace TesselFrameWork {

class CameraPostPipeline;
class TweenAnim;

class CameraRenderFade : public Engine::Behaviour {
  public:
    // Each value is also the layer the objects go to.
    enum class FadeType : int32_t { FadeIn = 11, FadeOut = 12, FadeIn1 = 18, FadeOut1 = 19 };
    using Callback = std::function<void()>;

    Engine::Ref<Engine::Camera> fadeOutCamera;

    // Switches the fade-out camera on or off (nothing without one).
    void OnOffFadeCamera(bool isOpen);
    // Moves the object and its descendants (not below an object named
    // "Collider") to layer `type`, remembering their layers: types 11 and 18
    // in the fade-in table, others in the fade-out table. Nothing for null.
    void AddFadeGameObject(Engine::GameObject* gameObject, int32_t type);
    // The main camera to (x, y, z) in world space with orthographic size
    // `focalLength`; the lens shift is not applied.
    void SetFadeInCamera(float x, float y, float z, float focalLength, float lensShift_x, float lensShift_y);
    // The main camera's position, orthographic size and viewport to the fade-out camera.
    void SetFadeOutCamera();
    // FadeIn fades the main camera in (0 → 1) with the fade-out camera off;
    // other types fade the fade-out camera out (1 → 0), FadeOut switching it
    // off at the end. A null material calls back at once. Without the faded
    // camera's pipeline: std::runtime_error before anything changes.
    void StartFade(FadeType type, Engine::Material* fadeMaterial, float duration, Callback callback,
                   Engine::Tweening::Ease ease = Engine::Tweening::Ease::Linear);
    // Fades the main camera in and the fade-out camera out at once. Without
    // the fade-out camera or either pipeline: std::runtime_error, nothing changed.
    void StartFadeBoth(Engine::Material* inMat, Engine::Material* outMat, float inDur, float outDur,
                       Callback inCall, Callback outCall,
                       Engine::Tweening::Ease ease = Engine::Tweening::Ease::Linear);
    // Ends every fade now (their end steps and callbacks only when
    // `complete`), removes both fade passes, forgets the moved objects without
    // restoring them and switches the fade-out camera off. Without the
    // fade-out camera or either pipeline: std::runtime_error, nothing changed.
    void StopFade(bool complete);
    // Recorded objects that still exist get their layers back (fade-in ones
    // unless now on "NotBlur"); both tables emptied, the fade-out camera off.
    void ResetFadeObjects();

    // A moved object and the layer it had, by the object's instance id.
    struct Moved {
        Engine::Ref<Engine::GameObject> object;
        int layer = 0;
    };
    using MovedTable = std::map<int, Moved>;
    const MovedTable& fadeInObjects() const { return m_fadeInObjects; }
    const MovedTable& fadeOutObjects() const { return m_fadeOutObjects; }
    // The latest fade's material copies (null when none runs).
    Engine::Material* postFadeMat() const { return m_postFadeMat.get(); }
    Engine::Material* postFadeMat2() const { return m_postFadeMat2.get(); }
    // Fades running, displaced ones included.
    std::size_t RunningFades() const { return m_fades.size(); }

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    struct Fade;

    CameraPostPipeline* PipelineOf(Engine::Camera* camera) const;
    CameraPostPipeline& RequirePipeline(Engine::Camera* camera, const char* operation) const;
    // Copies the material, installs its pass on `pipeline` and tweens "_fade"
    // from `from` to `to`; `onEnd` runs at the end, after the pass and copy are gone.
    std::shared_ptr<Fade> Run(CameraPostPipeline& pipeline, Engine::Material& material, float from, float to,
                              float duration, Engine::Tweening::Ease ease, std::function<void()> onEnd,
                              Callback callback);
    void End(const std::shared_ptr<Fade>& fade);
    void Forget(const Fade& fade);

    Engine::Ref<Engine::Camera> m_camera;
    MovedTable m_fadeInObjects;
    MovedTable m_fadeOutObjects;
    std::shared_ptr<TweenAnim> m_tween;
    std::shared_ptr<TweenAnim> m_tween2;
    std::shared_ptr<Engine::Material> m_postFadeMat;
    std::shared_ptr<Engine::Material> m_postFadeMat2;
    std::vector<std::shared_ptr<Fade>> m_fades;
};

}  // namespace TesselFrameWork
