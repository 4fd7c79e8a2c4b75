// The tweening library: value tweens and sequences stepped once per frame on
// scaled time, after Update (Player). Tweens are held as shared handles; the
// library keeps every live tween in creation order and ends their life
// (auto-kill, Kill, the global kills). A killed tween ignores every control.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Object.h"
#include "platform/scene/Ref.h"
#include "platform/tween/Ease.h"

namespace Engine::Tweening {

enum class LoopType : int { Restart = 0, Yoyo = 1, Incremental = 2 };
enum class RotateMode : int { Fast = 0, FastBeyond360 = 1, WorldAxisAdd = 2, LocalAxisAdd = 3 };
enum class ScrambleMode : int { None = 0, All = 1, Uppercase = 2, Lowercase = 3, Numerals = 4, Custom = 5 };

using TweenCallback = std::function<void()>;

// The value kinds a tween animates, for the operations that take "any value".
using TweenValue = std::variant<float, Vector2, Vector3, Color, Rect, std::string, std::vector<Vector3>>;
const char* ValueKindName(const TweenValue& value);

class Sequence;

class Tween : public std::enable_shared_from_this<Tween> {
  public:
    enum class Kind { Tweener, Sequence };

    virtual ~Tween() = default;
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    Kind GetKind() const { return kind_; }
    bool IsSequence() const { return kind_ == Kind::Sequence; }

    // Settings.
    std::string id;
    float timeScale = 1;
    // Sets the time scale; a negative or non-finite one is refused (logged, the
    // old one kept), so that no tween stands "playing" for ever.
    bool SetTimeScale(float scale);
    bool autoKill = true;
    bool isRecyclable = false;
    Ease ease = Ease::Unset;
    float overshootOrAmplitude = kDefaultOvershoot;
    float period = kDefaultPeriod;
    EaseFunction customEase;
    TweenCallback onComplete;
    TweenCallback onUpdate;

    // The object animated, or none (a getter/setter tween). Weakly held.
    Object* Target() const { return target_.Get(); }
    bool HasTarget() const { return hasTarget_; }
    void SetTarget(Object* target);

    void SetEase(Ease e, float overshoot = kDefaultOvershoot, float p = kDefaultPeriod);
    void SetLoops(int loops, LoopType type = LoopType::Restart);
    int Loops() const { return loops_; }
    LoopType GetLoopType() const { return loopType_; }
    void SetDelay(float seconds) { delay_ = seconds > 0 ? seconds : 0; }
    float Delay() const { return delay_; }
    virtual void SetRelative(bool relative) { isRelative_ = relative; }
    bool IsRelative() const { return isRelative_; }
    void SetAutoKill(bool value) { autoKill = value; }
    // One loop's length, and the whole (infinity for endless loops).
    float Duration() const { return duration_; }
    float FullDuration() const;
    // Time inside the tween from its start, loops included, delay excluded.
    double Elapsed() const { return completedLoops_ * static_cast<double>(duration_) + position_; }
    // Time inside the current loop.
    double LoopPosition() const { return position_; }
    int CompletedLoops() const { return completedLoops_; }

    // State.
    bool IsActive() const { return active_; }
    bool IsPlaying() const { return active_ && playing_; }
    bool IsComplete() const { return active_ && complete_; }
    bool IsBackwards() const { return backwards_; }
    bool IsInSequence() const { return !parent_.expired(); }

    // Controls; a killed tween ignores all of them.
    void Play();
    void Pause();
    void Restart(bool includeDelay = true, float changeDelayTo = -1);
    void Rewind(bool includeDelay = true);
    void SmoothRewind();
    void Goto(float seconds, bool andPlay = false);
    void PlayBackwards();
    void PlayForward();
    // Moves to the end; onComplete runs (for sequences `withCallbacks` says
    // whether the nested callbacks run on the way). Auto-kill then kills it.
    void Complete(bool withCallbacks = true);
    // Kills the tween, completing it first when asked.
    void Kill(bool complete = false);

    // One frame of `deltaSeconds` (already scaled by the frame's time scale).
    void Step(float deltaSeconds);

  protected:
    explicit Tween(Kind kind) : kind_(kind) {}
    void SetDuration(float seconds) { duration_ = seconds > 0 ? seconds : 0; }

    // Applies the value at `loopPosition` seconds into loop `loop`.
    virtual void Apply(int loop, float loopPosition, bool withCallbacks) = 0;
    // Reads start values before the first application; false when the target is gone.
    virtual bool Startup() { return true; }
    virtual void OnRewound() {}
    void ResetStartup() { started_ = false; }
    bool StartedUp() const { return started_; }
    float EaseAt(float loopPosition) const;
    // Moves to `elapsed` seconds (clamped); runs completion when the end is reached.
    // Returns true when this move reached the end (the caller then finishes).
    bool MoveTo(double elapsed, bool withCallbacks);
    // The same from a loop number and a position inside it, each kept apart so
    // that endless loops neither drift nor overflow the loop count.
    bool MoveToPlace(double loop, double position, bool withCallbacks);
    // Marks the tween complete; runs onComplete when `runCallback`; auto-kills a top-level tween.
    void Finish(bool runCallback);

    friend class Sequence;
    friend class Manager;

    Kind kind_;
    Ref<Object> target_;
    bool hasTarget_ = false;
    bool isRelative_ = false;
    int loops_ = 1;
    LoopType loopType_ = LoopType::Restart;
    float delay_ = 0;
    float delayElapsed_ = 0;
    float duration_ = 0;
    double position_ = 0;  // inside the current loop, 0..duration
    int completedLoops_ = 0;
    bool active_ = true;
    bool playing_ = true;
    bool complete_ = false;
    bool backwards_ = false;
    bool started_ = false;
    std::weak_ptr<Sequence> parent_;
};

using TweenPtr = std::shared_ptr<Tween>;

// A tween of one value of kind T through a getter and a setter.
template <class T>
class Tweener : public Tween {
  public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(const T&)>;
    // How the value is formed from the start, the end and the eased fraction
    // (plain interpolation when empty). Punches, shakes, paths and texts use their own.
    using Shape = std::function<T(const T& start, const T& end, float eased)>;

    Tweener(Getter getter, Setter setter, T end, float duration)
        : Tween(Kind::Tweener),
          getter_(std::move(getter)),
          setter_(std::move(setter)),
          endInput_(std::move(end)) {
        SetDuration(duration);
    }

    // The tween starts from `value` instead of the value read at its start.
    void ChangeStartValue(const T& value, float duration = -1);
    // New start, end and duration (0 or less keeps it); back to the start with
    // the playing state kept; a complete tween is complete no more.
    void ChangeValues(const T& start, const T& end, float duration = -1);
    void ChangeEndValue(const T& end, float duration = -1);
    // The same for values of any kind: a value of another kind is refused with a
    // warning in the log and changes nothing.
    bool ChangeStartValue(const TweenValue& value, float duration = -1);
    bool ChangeValues(const TweenValue& start, const TweenValue& end, float duration = -1);

    void SetShape(Shape shape) { shape_ = std::move(shape); }
    // Every written value rounded to whole numbers.
    void SetSnapping(bool snapping) { snapping_ = snapping; }
    // A hook run on the start and end values when the tween starts.
    void SetOnStartup(std::function<void(T& start, T& end)> hook) { onStartup_ = std::move(hook); }
    // The start is read from the getter at every start, whatever start value was
    // given (punches and shakes move around the current value).
    void SetReadsStartAlways(bool value) { readsStartAlways_ = value; }

    const T& StartValue() const { return start_; }
    const T& EndValue() const { return end_; }
    Setter& SetterFunction() { return setter_; }
    Getter& GetterFunction() { return getter_; }

  protected:
    bool Startup() override;
    void Apply(int loop, float loopPosition, bool withCallbacks) override;
    void OnRewound() override;

  private:
    void Write(const T& value);

    Getter getter_;
    Setter setter_;
    T endInput_;
    T start_{};
    T end_{};
    bool hasStart_ = false;
    bool snapping_ = false;
    bool readsStartAlways_ = false;
    Shape shape_;
    std::function<void(T&, T&)> onStartup_;
};

// A timeline of tweens, intervals and callbacks played as one tween.
class Sequence : public Tween {
  public:
    Sequence() : Tween(Kind::Sequence) {}
    ~Sequence() override;

    Sequence& Append(const TweenPtr& tween);
    Sequence& Prepend(const TweenPtr& tween);
    Sequence& Join(const TweenPtr& tween);
    Sequence& Insert(float atPosition, const TweenPtr& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& PrependInterval(float seconds);
    Sequence& AppendCallback(TweenCallback callback);
    Sequence& PrependCallback(TweenCallback callback);
    Sequence& InsertCallback(float atPosition, TweenCallback callback);

    void SetRelative(bool relative) override;
    // The nested tweens, in the order they were added.
    std::vector<TweenPtr> Children() const;
    void KillChildren();

  protected:
    void Apply(int loop, float loopPosition, bool withCallbacks) override;
    void OnRewound() override;

  private:
    struct Item {
        float start = 0;
        TweenPtr tween;          // or none for a callback
        TweenCallback callback;  // a callback at `start`
    };
    bool Adopt(const TweenPtr& tween);
    void Grow(float end);
    // Moves the timeline to `t` seconds from the previous position.
    void ApplyAt(float t, bool withCallbacks);

    std::vector<Item> items_;
    float lastAppendStart_ = 0;
    float lastPosition_ = 0;
    int lastLoop_ = 0;
    bool anyApplied_ = false;
};

using SequencePtr = std::shared_ptr<Sequence>;

// A tween along a Catmull-Rom path from the value read at its start through
// the waypoints, sampled `subdivisions` times a segment, at constant speed.
class PathTweener : public Tweener<Vector3> {
  public:
    PathTweener(Getter getter, Setter setter, std::vector<Vector3> waypoints, float duration,
                int subdivisions);
    // A new path of the same kind through new waypoints (duration 0 or less keeps it).
    void ChangeWaypoints(std::vector<Vector3> waypoints, float duration);
    const std::vector<Vector3>& Waypoints() const { return waypoints_; }
    // The sampled path of the last start (start point first).
    const std::vector<Vector3>& Samples() const { return samples_; }

  private:
    void Build(const Vector3& start);
    Vector3 At(float fraction) const;

    std::vector<Vector3> waypoints_;
    int subdivisions_;
    std::vector<Vector3> samples_;
    std::vector<float> lengths_;  // cumulative, one per sample
};

// The library's global state and factories.
class Tweens {
  public:
    // Sets the library up: default recycling of new tweens, safe mode (a tween
    // whose target was destroyed dies silently; without it the death is
    // logged), then the capacities. The first tween sets it up with the
    // defaults (no recycling, safe mode) when nobody has.
    static void Init(bool recycleAllByDefault = false, bool useSafeMode = true, int tweensCapacity = 200,
                     int sequencesCapacity = 50);
    static void SetTweensCapacity(int tweens, int sequences);
    static bool IsInitialized();
    static bool SafeMode();
    static bool RecycleByDefault();
    static int TweensCapacity();
    static int SequencesCapacity();

    static void KillAll(bool complete = false);
    static void CompleteAll(bool withCallbacks = false);
    static void ClearCachedTweens();
    // Kills every tween without callbacks; with `destroy` the settings go too
    // and the library must be set up again (the next tween does it).
    static void Clear(bool destroy = false);

    // Live tweens whose target is `target`, in creation order.
    static std::vector<TweenPtr> TweensByTarget(const Object* target, bool playingOnly = false);
    static std::vector<TweenPtr> TweensById(const std::string& id, bool playingOnly = false);
    static int TotalActiveTweens();

    // Advances every playing top-level tween; the player calls it after Update.
    static void Step(float deltaSeconds);

    // Seeds the shakes' random numbers (the same seed gives the same shakes).
    // True for a usable time scale or speed (finite, not negative); otherwise
    // logs that `what` was refused and returns false.
    static bool AcceptsTimeScale(float scale, const char* what);

    static void SetRandomSeed(uint64_t seed);
    static float RandomRange(float min, float max);

    // Factories: a new tween, playing, registered with the library.
    template <class T>
    static std::shared_ptr<Tweener<T>> To(typename Tweener<T>::Getter getter,
                                          typename Tweener<T>::Setter setter, T end, float duration) {
        auto tween =
            std::make_shared<Tweener<T>>(std::move(getter), std::move(setter), std::move(end), duration);
        Register(tween);
        return tween;
    }
    // Alpha only: the colour's RGB stays as the getter gives it.
    static std::shared_ptr<Tweener<Color>> ToAlpha(std::function<Color()> getter,
                                                   std::function<void(const Color&)> setter, float endAlpha,
                                                   float duration);
    static SequencePtr CreateSequence();

    // Punch: oscillates around the value read at the start and comes back to it;
    // `vibrato` half-waves, `elasticity` 0..1 how far it swings back past the start.
    static std::shared_ptr<Tweener<Vector3>> Punch(std::function<Vector3()> getter,
                                                   std::function<void(const Vector3&)> setter, Vector3 punch,
                                                   float duration, int vibrato = 10, float elasticity = 1);
    // Shake: random offsets of at most `strength` per axis (z stays when
    // `shakeZ` is false), `vibrato` shakes a second, each direction within
    // `randomness` degrees of turning back; fading out shrinks them to 0. Ends
    // at the value read at the start.
    static std::shared_ptr<Tweener<Vector3>> Shake(std::function<Vector3()> getter,
                                                   std::function<void(const Vector3&)> setter, float duration,
                                                   Vector3 strength, int vibrato = 10, float randomness = 90,
                                                   bool fadeOut = true, bool shakeZ = false);
    // Catmull-Rom path from the value read at the start through `waypoints`,
    // `subdivisions` samples a segment, at constant speed along the path.
    static std::shared_ptr<PathTweener> Path(std::function<Vector3()> getter,
                                             std::function<void(const Vector3&)> setter,
                                             std::vector<Vector3> waypoints, float duration,
                                             int subdivisions = 10);
    // Text reveal from `from` to `to`: the first part of `to` and then the rest
    // of `from` (or scrambled characters). With `richText` tags count as
    // nothing and are copied whole.
    static std::shared_ptr<Tweener<std::string>> Text(std::function<std::string()> getter,
                                                      std::function<void(const std::string&)> setter,
                                                      std::string to, float duration, bool richText = true,
                                                      ScrambleMode scramble = ScrambleMode::None,
                                                      std::string scrambleChars = "");

  private:
    friend class Tween;
    friend class Sequence;
    static void Register(const TweenPtr& tween);
    static void Unregister(Tween* tween);
};

// New start and end values for a value tween of any kind (paths take a
// waypoint list as the end); a value of another kind, or a sequence, is
// refused with a warning and nothing changes.
bool ChangeTweenValues(Tween& tween, const TweenValue& start, const TweenValue& end, float duration);

// The text shown at `fraction` of a reveal (the text tween's rule; exposed for tests).
std::string RevealText(const std::string& from, const std::string& to, float fraction, bool richText,
                       ScrambleMode scramble, const std::string& scrambleChars);

// Rotations: the Euler end angles a rotate mode turns towards from `start`.
Vector3 FastEulerTarget(Vector3 start, Vector3 end);

}  // namespace Engine::Tweening

#include "platform/tween/TweenerImpl.h"
