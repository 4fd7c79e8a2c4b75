// The tween object every animation of the user interface runs through: it
// drives at most one library tween at a time, takes explicit start values,
// reuses idle tweens by id (on the same target, or across objects through
// MavrelTool::allActiveTweens), and backs each call's callback with a
// guarantee timer ("MavrelCallback" on the root's delayed calls, duration +
// 0.2 s) so the callback comes even when the tween never completes. Each call
// delivers its callback once, from whichever comes first: the completion or
// the timer. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/scheduler/IMessage.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"
#include "platform/tween/Tween.h"

namespace Engine {
class Camera;
class CanvasGroup;
class Material;
class RectTransform;
class SpriteRenderer;
class WorldText;
namespace UI {
class CanvasText;
class Graphic;
class Image;
class RawImage;
class Text;
}  // namespace UI
}  // namespace Engine

namespace TesselFrameWork {

class TextReveal;

using TweenAction = std::function<void()>;
using TweenFloatAction = std::function<void(float)>;
using TweenVector3Action = std::function<void(const Engine::Vector3&)>;

class TweenAnim : public std::enable_shared_from_this<TweenAnim> {
  public:
    explicit TweenAnim(std::string id = "");

    std::string id;
    bool autoKill = true;
    bool autoPlay = true;
    Engine::Tweening::TweenPtr tweener;
    bool isGlobal = false;
    // Set by Kill, OnDestroy, Complete(withCallbacks) and Parse; cleared by Play.
    // While set, a pending guarantee timer of this object stays quiet.
    bool isKill() const { return flags_->isKill; }

    // Controls of the current tween; nothing without one (the flags still change).
    void Play();
    void Parse();
    void Kill(bool complete = false);
    void OnDestroy();
    void Complete(bool withCallbacks);
    void Complete();
    void Restart(bool includeDelay = true, float changeDelayTo = -1);
    void Rewind(bool includeDelay = true);
    void SmoothRewind();
    void Goto(float to, bool andPlay = false);
    void PlayBackwards();
    void PlayForward();
    // New start and end values of the tween's own kind; another kind is refused
    // with a warning and changes nothing.
    void ChangeValues(const Engine::Tweening::TweenValue& start, const Engine::Tweening::TweenValue& end,
                      float duration);
    void SetAutoKill();
    void SetRelative(bool relative);
    void SetRecyclable(bool recyclable);
    void SetCallback(TweenAction callback);
    void AppendCallback(TweenAction callback);
    void SetUpdate(TweenAction callback);
    void SetId();
    bool TweenIsPlaying() const;
    void SetSpeed(float speed);
    void SetTweenerEase(Engine::Tweening::Ease ease);
    void SetLoops(int loops);
    void SetLoopsAndType(int loops, Engine::Tweening::LoopType type);

    Engine::Tweening::TweenPtr GetTweenById();
    Engine::Tweening::TweenPtr GetTweenByTarget(Engine::Object* target);
    // The guarantee timer: "MavrelCallback" after delay + 0.2 s, running the
    // callback unless this object's isKill is set then. None for no callback.
    MessagePtr AddCallBackEvent(float delay, TweenAction callback);

    // Animating operations: from, end, duration, options, callback.
    void DOAnchorPos3D(Engine::RectTransform* rect, Engine::Vector3 fromValue, Engine::Vector3 endValue,
                       float duration, bool snaping = false, TweenAction callback = nullptr);
    void DOAnchorPos(Engine::RectTransform* rect, Engine::Vector2 fromValue, Engine::Vector2 endValue,
                     float duration, bool snaping = false, TweenAction callback = nullptr);
    void DOMove(Engine::Transform* target, Engine::Vector3 fromValue, Engine::Vector3 endValue,
                float duration, bool snaping = false, TweenAction callback = nullptr);
    void DOMoveX(Engine::Transform* target, float fromValue, float endValue, float duration,
                 bool snaping = false, TweenAction callback = nullptr);
    void DOMoveY(Engine::Transform* target, float fromValue, float endValue, float duration,
                 bool snaping = false, TweenAction callback = nullptr);
    void DOLocalMove(Engine::Transform* target, Engine::Vector3 fromValue, Engine::Vector3 endValue,
                     float duration, bool snaping = false, TweenAction callback = nullptr);
    void DORotate(Engine::Transform* target, Engine::Vector3 fromValue, Engine::Vector3 endValue,
                  float duration,
                  Engine::Tweening::RotateMode rotateMode = Engine::Tweening::RotateMode::Fast,
                  TweenAction callback = nullptr);
    void DOLocalRotate(Engine::Transform* target, Engine::Vector2 fromValue, Engine::Vector2 endValue,
                       float duration,
                       Engine::Tweening::RotateMode rotateMode = Engine::Tweening::RotateMode::Fast,
                       TweenAction callback = nullptr);
    void DOScale(Engine::Transform* target, Engine::Vector3 fromValue, Engine::Vector3 endValue,
                 float duration, TweenAction callback = nullptr);
    // Cameras, sprite renderers and materials.
    void DoLensShift(Engine::Camera* camera, Engine::Vector2 fromValue, Engine::Vector2 endValue,
                     float duration, TweenAction callback = nullptr);
    void DOFocalLength(Engine::Camera* camera, float fromValue, float endValue, float duration,
                       TweenAction callback = nullptr);
    void DOAspect(Engine::Camera* camera, float fromValue, float endValue, float duration,
                  TweenAction callback = nullptr);
    void DOFieldOfView(Engine::Camera* camera, float fromValue, float endValue, float duration,
                       TweenAction callback = nullptr);
    void DOOrthoSize(Engine::Camera* camera, float fromValue, float endValue, float duration,
                     TweenAction callback = nullptr);
    void DOPixelRect(Engine::Camera* camera, Engine::Rect fromValue, Engine::Rect endValue, float duration,
                     TweenAction callback = nullptr);
    void DORect(Engine::Camera* camera, Engine::Rect fromValue, Engine::Rect endValue, float duration,
                TweenAction callback = nullptr);
    void DoClorCamera(Engine::Camera* camera, Engine::Color fromValue, Engine::Color endValue, float duration,
                      TweenAction callback = nullptr);
    void DoClorSpriteRenderer(Engine::SpriteRenderer* renderer, Engine::Color fromValue,
                              Engine::Color endValue, float duration, TweenAction callback = nullptr);
    void DoClorMaterial(Engine::Material* material, Engine::Color fromValue, Engine::Color endValue,
                        float duration, TweenAction callback = nullptr);
    void DOFadeSpriteRenderer(Engine::SpriteRenderer* renderer, float fromValue, float endValue,
                              float duration, TweenAction callback = nullptr);
    void DOFadeMaterial(Engine::Material* material, float fromValue, float endValue, float duration,
                        TweenAction callback = nullptr);
    // UI graphics and canvas groups.
    void DoClorImage(Engine::UI::Image* image, Engine::Color fromValue, Engine::Color endValue,
                     float duration, TweenAction callback = nullptr);
    void DoClorRawImage(Engine::UI::RawImage* image, Engine::Color fromValue, Engine::Color endValue,
                        float duration, TweenAction callback = nullptr);
    void DOFadeGraphic(Engine::UI::Graphic* graphic, float fromValue, float endValue, float duration,
                       TweenAction callback = nullptr);
    void DOFadeRawImage(Engine::UI::RawImage* image, float fromValue, float endValue, float duration,
                        TweenAction callback = nullptr);
    void DOFadeCanvasGroup(Engine::CanvasGroup* group, float fromValue, float endValue, float duration,
                           TweenAction callback = nullptr);
    // The duration comes before the two fill values.
    void DOFillAmount(Engine::UI::Image* image, float duration, float fromValue, float endValue,
                      TweenAction callback = nullptr);
    // Texts: the plain UI text, the rich canvas text and the world text.
    void DoClorText(Engine::UI::Text* text, Engine::Color fromValue, Engine::Color endValue, float duration,
                    TweenAction callback = nullptr);
    void DoClorLettrane(Engine::UI::CanvasText* text, Engine::Color fromValue, Engine::Color endValue,
                        float duration, TweenAction callback = nullptr);
    void DoClorLettrix(Engine::WorldText* text, Engine::Color fromValue, Engine::Color endValue,
                       float duration, TweenAction callback = nullptr);
    void DOFadeText(Engine::UI::Text* text, float fromValue, float endValue, float duration,
                    TweenAction callback = nullptr);
    void DOFadeLettrane(Engine::UI::CanvasText* text, float fromValue, float endValue, float duration,
                        TweenAction callback = nullptr);
    void DOFadeLettrix(Engine::WorldText* text, float fromValue, float endValue, float duration,
                       TweenAction callback = nullptr);
    // Reveals the end text over the duration from the from text (rich-text
    // tags kept whole when richTextEnabled; placeholders by the scramble mode).
    void DOText(Engine::UI::Text* text, std::string fromValue, std::string endValue, float duration,
                bool richTextEnabled = true,
                Engine::Tweening::ScrambleMode mode = Engine::Tweening::ScrambleMode::None,
                std::string scrambleChars = "", TweenAction callback = nullptr);
    // Shows the fraction fromValue .. endValue of the text's characters; with a
    // TextReveal on the text's parent the mask's rate runs instead (all characters
    // shown), and the completion leaves the rate at 1 and the mask disabled. The
    // guarantee timer runs the callback alone: a timer that fires leaves the mask
    // as it is.
    void DOTypewriteText(Engine::UI::CanvasText* text, float fromValue, float endValue, float duration,
                         TweenAction callback = nullptr, TweenFloatAction update = nullptr);
    // The punch is the end value's x and y.
    void DOPunchAnchorPos(Engine::RectTransform* rect, Engine::Vector3 fromValue, Engine::Vector3 endValue,
                          float duration, int vibrato = 10, float elasticity = 1, bool snapping = false,
                          TweenAction callback = nullptr);
    void DOShakeAnchorPos(Engine::RectTransform* rect, float duration, float strength = 100, int vibrato = 10,
                          float randomness = 90, bool snapping = false, bool fadeOut = true,
                          TweenAction callback = nullptr);
    void DOPunchPosition(Engine::Transform* target, Engine::Vector3 fromValue, Engine::Vector3 endValue,
                         float duration, int vibrato = 10, float elasticity = 1, bool snapping = false,
                         TweenAction callback = nullptr);
    void DOPunchScale(Engine::Transform* target, Engine::Vector3 fromValue, Engine::Vector3 endValue,
                      float duration, int vibrato = 10, float elasticity = 1, TweenAction callback = nullptr);
    void DOPunchRotation(Engine::Transform* target, Engine::Vector3 fromValue, Engine::Vector3 endValue,
                         float duration, int vibrato = 10, float elasticity = 1,
                         TweenAction callback = nullptr);
    void DOShakePosition(Engine::Transform* target, float duration, float strength = 100, int vibrato = 10,
                         float randomness = 90, bool snapping = false, bool fadeOut = true,
                         TweenAction callback = nullptr);
    void DOShakeScale(Engine::Transform* target, float duration, float strength = 1, int vibrato = 10,
                      float randomness = 90, bool fadeOut = true, TweenAction callback = nullptr);
    void DOShakeRotation(Engine::Transform* target, float duration, float strength = 1, int vibrato = 10,
                         float randomness = 90, bool fadeOut = true, TweenAction callback = nullptr);
    void DoTo(TweenFloatAction update, float from, float to, float duration, TweenAction callback = nullptr);
    void DoToVector3(TweenVector3Action update, Engine::Vector3 from, Engine::Vector3 to, float duration,
                     TweenAction callback = nullptr);
    void DoPath2D(Engine::Transform* target, std::vector<Engine::Vector3> waypoints, float duration,
                  TweenAction callback = nullptr);
    void DoLocalPath2D(Engine::Transform* target, std::vector<Engine::Vector3> waypoints, float duration,
                       TweenAction callback = nullptr);

  private:
    struct Flags {
        bool isKill = false;
    };
    struct CallRecord;

    // The shared steps of every animating operation.
    // `reuse` changes a found tween and says whether it restarts instead of playing.
    // `finish` runs at the completion, before the callback is delivered.
    void Animate(Engine::Object* lookupTarget, bool byId, float duration, TweenAction callback,
                 const std::function<bool(Engine::Tweening::Tween&)>& reuse,
                 const std::function<Engine::Tweening::TweenPtr()>& create, TweenAction finish = nullptr);
    void AnimateValues(Engine::Object* lookupTarget, bool byId, const Engine::Tweening::TweenValue& from,
                       const Engine::Tweening::TweenValue& end, float duration, TweenAction callback,
                       const std::function<Engine::Tweening::TweenPtr()>& create);
    void Shake(Engine::Transform* target, float duration, Engine::Vector3 strength, int vibrato,
               float randomness, bool snapping, bool fadeOut, bool shakeZ, int channel, bool restartFound,
               TweenAction callback);
    void Path(Engine::Transform* target, std::vector<Engine::Vector3> waypoints, float duration, bool local,
              TweenAction callback);
    MessagePtr ScheduleGuarantee(float duration, const std::shared_ptr<CallRecord>& record);

    std::shared_ptr<Flags> flags_;
};

// The two process-wide slots the global tweens use: the transform the global
// scale tween scales and the text the global typewriter writes to (each read
// at every step, so linking another object redirects every global tween of
// that slot).
class MavrelExtension {
  public:
    static void LinkTweener(Engine::Transform* transform);
    static void LinkTweener(Engine::UI::CanvasText* text);
    static Engine::Transform* LinkedTransform();
    static Engine::UI::CanvasText* LinkedText();
    // Float tween from -> to with the text as target; each step applies the
    // typewriter rule to that text.
    static std::shared_ptr<Engine::Tweening::Tweener<float>> DOTypewrite(Engine::UI::CanvasText* text,
                                                                         float from, float to, float duration,
                                                                         TweenFloatAction update);
    // Links the text, then a float tween without target applying the
    // typewriter rule to the text linked at each step.
    static std::shared_ptr<Engine::Tweening::Tweener<float>> DoGlobalTypewrite(Engine::UI::CanvasText* text,
                                                                               float from, float to,
                                                                               float duration,
                                                                               TweenFloatAction update);
    // Shows every character of the text, then a float tween without target
    // applying the mask rule.
    static std::shared_ptr<Engine::Tweening::Tweener<float>> DoMask(Engine::UI::CanvasText* text,
                                                                    TextReveal* mask, float from, float to,
                                                                    float duration, TweenFloatAction update);
    // The typewriter rule: the text shows floor(count x value) characters,
    // value clamped to 0..1; then update(value).
    static void OnTypewriteUpdate(Engine::UI::CanvasText* text, float value, const TweenFloatAction& update);
    // The mask rule: the mask's rate becomes value; then update(value).
    static void OnMaskUpdate(TextReveal* mask, float value, const TweenFloatAction& update);
    // A 3-vector tween towards `to` without target, scaling the linked transform.
    static std::shared_ptr<Engine::Tweening::Tweener<Engine::Vector3>> DoGlobalScale(
        Engine::Transform* transform, Engine::Vector3 to, float duration);
    // The camera's lens shift and focal length, target the camera.
    static std::shared_ptr<Engine::Tweening::Tweener<Engine::Vector2>> DoLensShift(Engine::Camera* camera,
                                                                                   Engine::Vector2 to,
                                                                                   float duration);
    static std::shared_ptr<Engine::Tweening::Tweener<float>> DoFocalLength(Engine::Camera* camera, float to,
                                                                           float duration);
};

}  // namespace TesselFrameWork
