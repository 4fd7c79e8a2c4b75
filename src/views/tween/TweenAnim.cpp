/*
 * Turns single animation calls on transforms, cameras, renderers, materials and UI objects into
 * library tweens, reusing an idle tween with the same id where one is found. A DO method gives
 * Animate, directly or through AnimateValues, one step that changes a found tween and one that
 * creates a new one. Animate wires the completion, starts or pauses the tween and makes it current
 * in MavrelTool. A delayed message backs up the completion, and a CallRecord shared by the two
 * lets the callback run once. The kill flag silences that message after Parse or Kill.
 */
#include "views/tween/TweenAnim.h"

#include <algorithm>
#include <cmath>

#include "core/root/GameCenter.h"
#include "core/scheduler/MessageHandle.h"
#include "core/singleton/Singleton.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasText.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/WorldText.h"
#include "views/tween/MavrelTool.h"
#include "views/tween/TextReveal.h"

namespace TesselFrameWork {

using namespace Engine::Tweening;
using Engine::Transform;
using Engine::Vector2;
using Engine::Vector3;

// One animating call: its callback, delivered once, and its guarantee timer.
struct TweenAnim::CallRecord {
    TweenAction callback;
    std::weak_ptr<IMessage> timer;  // weak: the timer's callback holds this record
    // Set by the timer itself, so CancelTimer knows the message is spent.
    bool fired = false;
    // Set by whichever comes first, the tween's completion or the timer; the later one then does
    // nothing.
    bool delivered = false;

    void Deliver() {
        if (delivered)
            return;
        // Marked before the call, so a callback that completes the same tween again cannot run
        // twice.
        delivered = true;
        if (callback) {
            // The copy keeps the function alive while it runs, even if the record is released by
            // what it does.
            const TweenAction run = callback;
            run();
        }
    }
    // Cancels the timer unless it fired (a fired message may already serve another call).
    void CancelTimer() {
        const MessagePtr message = timer.lock();
        if (message && !fired)
            if (MessageHandle* scheduler = Singleton<MessageHandle>::Instance())
                scheduler->RemoveEventHandle(message);
        timer.reset();
    }
};

// The flags live in a shared block of their own because pending timers hold them too and may
// outlive this object.
TweenAnim::TweenAnim(std::string id_) : id(std::move(id_)), flags_(std::make_shared<Flags>()) {}

void TweenAnim::Play() {
    flags_->isKill = false;
    if (tweener)
        tweener->Play();
}

// Pauses the tween and silences the pending timer, which would otherwise call back during the
// pause. If the timer runs out meanwhile it is spent without delivering; after Play the callback
// then comes from the tween's completion.
void TweenAnim::Parse() {
    flags_->isKill = true;
    if (tweener)
        tweener->Pause();
}

void TweenAnim::Kill(bool complete) {
    flags_->isKill = true;
    if (tweener) {
        // The member is emptied before the library call, so a callback run by Kill(true) sees no
        // tween, and a tween it starts is not wiped afterwards. The local keeps the old one alive.
        const TweenPtr tween = tweener;
        tweener.reset();
        tween->Kill(complete);
    }
}

void TweenAnim::OnDestroy() {
    Kill(false);
}

// Finishes and lets go of the tween, while the overload without arguments leaves the pointer and
// the kill flag as they are. Without callbacks the handler that delivers the call's callback is
// dropped first, and the kill flag keeps the timer from delivering it instead.
void TweenAnim::Complete(bool withCallbacks) {
    flags_->isKill = true;
    if (!tweener)
        return;
    const TweenPtr tween = tweener;
    tweener.reset();
    if (!withCallbacks)
        tween->onComplete = nullptr;
    tween->Complete();
    // Needed for a tween with auto-kill off, which would outlive its completion.
    tween->Kill(false);
}

void TweenAnim::Complete() {
    if (tweener)
        tweener->Complete();
}

void TweenAnim::Restart(bool includeDelay, float changeDelayTo) {
    if (tweener)
        tweener->Restart(includeDelay, changeDelayTo);
}

void TweenAnim::Rewind(bool includeDelay) {
    if (tweener)
        tweener->Rewind(includeDelay);
}

void TweenAnim::SmoothRewind() {
    if (tweener)
        tweener->SmoothRewind();
}

void TweenAnim::Goto(float to, bool andPlay) {
    if (tweener)
        tweener->Goto(to, andPlay);
}

void TweenAnim::PlayBackwards() {
    if (tweener)
        tweener->PlayBackwards();
}

void TweenAnim::PlayForward() {
    if (tweener)
        tweener->PlayForward();
}

void TweenAnim::ChangeValues(const TweenValue& start, const TweenValue& end, float duration) {
    if (tweener)
        ChangeTweenValues(*tweener, start, end, duration);
}

// Copies the object's setting to the tween, so it needs a tween first. Animate calls it for a new
// tween; a reused one keeps its own flag.
void TweenAnim::SetAutoKill() {
    if (tweener)
        tweener->autoKill = autoKill;
}

void TweenAnim::SetRelative(bool relative) {
    if (tweener)
        tweener->SetRelative(relative);
}

void TweenAnim::SetRecyclable(bool recyclable) {
    if (tweener)
        tweener->isRecyclable = recyclable;
}

// Replaces the whole handler, including the one Animate installs to cancel the timer and deliver
// the call's callback. AppendCallback keeps it.
void TweenAnim::SetCallback(TweenAction callback) {
    if (tweener)
        tweener->onComplete = [callback] {
            if (callback)
                callback();
        };
}

void TweenAnim::AppendCallback(TweenAction callback) {
    if (!tweener || !callback)
        return;
    if (!tweener->onComplete) {
        tweener->onComplete = callback;
        return;
    }
    // The capture copies the old handler before the assignment replaces it. Handlers nest and run
    // in the order added: appending B and then C to A gives A, B, C.
    tweener->onComplete = [first = tweener->onComplete, callback] {
        first();
        callback();
    };
}

void TweenAnim::SetUpdate(TweenAction callback) {
    if (tweener)
        tweener->onUpdate = [callback] {
            if (callback)
                callback();
        };
}

// An empty id is not written; such a tween cannot be found again, as both lookups refuse an empty
// id.
void TweenAnim::SetId() {
    if (tweener && !id.empty())
        tweener->id = id;
}

bool TweenAnim::TweenIsPlaying() const {
    return tweener && tweener->IsPlaying();
}

// Holds until the next animating call, when SetCurrentTween puts the global speed back on the
// tween.
void TweenAnim::SetSpeed(float speed) {
    if (tweener)
        tweener->SetTimeScale(speed);
}

void TweenAnim::SetTweenerEase(Ease ease) {
    if (tweener)
        tweener->ease = ease;
}

void TweenAnim::SetLoops(int loops) {
    if (tweener)
        tweener->SetLoops(loops, tweener->GetLoopType());
}

void TweenAnim::SetLoopsAndType(int loops, LoopType type) {
    if (tweener)
        tweener->SetLoops(loops, type);
}

// Looks through the registry for an idle tween with this id and takes it over, so two objects may
// then hold the same tween. If there is none, the object's own live tween serves, whatever its id
// or play state. Null tells Animate to create. An object joins the registry here on reusing its
// own tween, not when the tween is created: with no match, its first call creates and its second
// registers and reuses.
TweenPtr TweenAnim::GetTweenById() {
    if (id.empty())
        return nullptr;
    MavrelTool::Register(nullptr);  // drops the entries nothing else needs
    for (const std::shared_ptr<TweenAnim>& entry : MavrelTool::allActiveTweens) {
        // The conditional yields a temporary copy whose life the reference extends, so tween stays
        // valid while tweener, which may be the same member, is assigned.
        const TweenPtr& tween = entry ? entry->tweener : nullptr;
        // A playing tween is passed over, so a second call with its id does not take it from the
        // first. Paused ones qualify, as do finished ones kept because auto-kill is off.
        if (tween && tween->id == id && tween->IsActive() && !tween->IsPlaying()) {
            tweener = tween;
            tween->onComplete = nullptr;
            return tween;
        }
    }
    if (tweener && tweener->IsActive()) {
        // An object not held by a shared pointer cannot stand in the registry.
        if (std::shared_ptr<TweenAnim> self = weak_from_this().lock())
            MavrelTool::Register(self);
        tweener->onComplete = nullptr;
        return tweener;
    }
    return nullptr;
}

// Finds a tween by target and id, skipping those that play. The kind of tween is not compared: a
// DOMove and a DOScale with the same target and id find the same tween, so each kind needs its own
// id. Global objects go by id instead, since a tween that follows a link has no target to search
// for.
TweenPtr TweenAnim::GetTweenByTarget(Engine::Object* target) {
    if (id.empty())
        return nullptr;
    if (isGlobal)
        return GetTweenById();
    for (const TweenPtr& tween : Tweens::TweensByTarget(target, false)) {
        if (tween->id != id || tween->IsPlaying())
            continue;
        // A sequence is returned but not adopted: tweener is emptied, so Animate neither reuses
        // nor creates anything, and the call's callback is left to the guarantee timer.
        if (tween->IsSequence()) {
            tweener.reset();
        } else {
            tweener = tween;
            tween->onComplete = nullptr;
        }
        return tween;
    }
    return nullptr;
}

// Starts the backstop that delivers the callback if the completion has not done so. Null is
// returned when there is no callback or no GameCenter; then the completion alone can deliver. The
// margin puts the timer after the planned end: a duration of 0.5 gives a delay of 0.7.
MessagePtr TweenAnim::ScheduleGuarantee(float duration, const std::shared_ptr<CallRecord>& record) {
    if (!record->callback)
        return nullptr;
    GameCenter* root = GameCenter::Existing();
    if (!root)
        return nullptr;
    // The lambda takes the flags and not this, so the timer may run after the object is gone.
    auto flags = flags_;
    // The timer holds the record; the record holds the timer only as a handle to cancel.
    return root->AddDelayMainEvent("MavrelCallback", duration + 0.2f, false, [record, flags] {
        // Noted before the callback can run, so a CancelTimer reached from it leaves the spent
        // message alone.
        record->fired = true;
        record->timer.reset();
        if (flags->isKill)
            return;
        record->Deliver();
    });
}

// A delayed callback without a tween: it comes after delay plus the margin, so 1 gives 1.2, and
// not at all if the kill flag is set at that moment. The returned message is the handle to cancel
// it; null means nothing was scheduled.
MessagePtr TweenAnim::AddCallBackEvent(float delay, TweenAction callback) {
    if (!callback)
        return nullptr;
    auto record = std::make_shared<CallRecord>();
    record->callback = std::move(callback);
    MessagePtr timer = ScheduleGuarantee(delay, record);
    record->timer = timer;
    return timer;
}

// The core of the animating methods. It schedules the guarantee timer, looks for a tween to reuse,
// and either lets reuse change it or has create make one. reuse returns true to ask for a restart
// and false to play on; create must return a tween, as the result is used at once. Both are run
// before the method returns, which is why callers may capture their arguments by reference.
// completion outlives the call and holds the record and finish by value.
void TweenAnim::Animate(Engine::Object* lookupTarget, bool byId, float duration, TweenAction callback,
                        const std::function<bool(Tween&)>& reuse, const std::function<TweenPtr()>& create,
                        TweenAction finish) {
    auto record = std::make_shared<CallRecord>();
    record->callback = std::move(callback);
    record->timer = ScheduleGuarantee(duration, record);  // kept weakly
    const TweenCallback completion = [record, finish = std::move(finish)] {
        // The timer goes first, then finish brings the target to its end state, then the callback
        // runs and finds that state in place.
        record->CancelTimer();
        if (finish)
            finish();
        record->Deliver();
    };
    const TweenPtr found = byId ? GetTweenById() : GetTweenByTarget(lookupTarget);
    if (found) {
        if (tweener) {
            const bool restart = reuse(*tweener);
            tweener->onComplete = completion;
            if (autoPlay) {
                if (restart) {
                    // Play clears the kill flag itself; Restart on the tween does not, so it is
                    // done here.
                    flags_->isKill = false;
                    tweener->Restart();
                } else {
                    Play();
                }
            }
        }
    } else {
        // A tween held before is dropped here without being killed. The id written below lets
        // later lookups match the new one.
        tweener = create();
        SetAutoKill();
        SetId();
        tweener->onComplete = completion;
        // Pausing through Parse also sets the kill flag, so the timer stays silent until Play.
        if (!autoPlay)
            Parse();
    }
    MavrelTool::SetCurrentTween(tweener);
}

// The form for tweens defined by a start, an end and a duration. A found tween gets the three new
// values and plays on; create must build its tween from the same values, or a first call and a
// later one would differ.
void TweenAnim::AnimateValues(Engine::Object* lookupTarget, bool byId, const TweenValue& from,
                              const TweenValue& end, float duration, TweenAction callback,
                              const std::function<TweenPtr()>& create) {
    Animate(
        lookupTarget, byId, duration, std::move(callback),
        [&](Tween& tween) {
            ChangeTweenValues(tween, from, end, duration);
            return false;
        },
        create);
}

namespace {

// Getters and setters over a target held by handle: a destroyed target reads
// as zero and is never written.
template <class T, class Obj, class Get, class Set>
std::shared_ptr<Tweener<T>> TargetTween(Obj* target, const T& from, const T& end, float duration, Get get,
                                        Set set) {
    Engine::Ref<Obj> ref(target);
    auto tween = Tweens::To<T>(
        [ref, get]() -> T {
            Obj* t = ref.Get();
            return t ? get(*t) : T{};
        },
        [ref, set](const T& v) {
            if (Obj* t = ref.Get())
                set(*t, v);
        },
        end, duration);
    tween->SetTarget(target);
    // Makes the tween start from the given value and not from what the target has at that time.
    tween->ChangeStartValue(from);
    return tween;
}

template <class T, class Get, class Set>
std::shared_ptr<Tweener<T>> TransformTween(Transform* target, const T& from, const T& end, float duration,
                                           Get get, Set set) {
    return TargetTween<T, Transform>(target, from, end, duration, get, set);
}

}  // namespace

// Moves the world position. The methods below share this shape: create builds the tween, and a
// reused tween takes new start, end and duration but keeps the rest, such as snapping, from its
// creation.
void TweenAnim::DOMove(Transform* target, Vector3 fromValue, Vector3 endValue, float duration, bool snaping,
                       TweenAction callback) {
    AnimateValues(target, false, fromValue, endValue, duration, std::move(callback), [&]() -> TweenPtr {
        auto t = TransformTween<Vector3>(
            target, fromValue, endValue, duration, [](Transform& x) { return x.Position(); },
            [](Transform& x, const Vector3& v) { x.SetPosition(v); });
        t->SetSnapping(snaping);
        return t;
    });
}

void TweenAnim::DOMoveX(Transform* target, float fromValue, float endValue, float duration, bool snaping,
                        TweenAction callback) {
    AnimateValues(target, false, fromValue, endValue, duration, std::move(callback), [&]() -> TweenPtr {
        auto t = TransformTween<float>(
            target, fromValue, endValue, duration, [](Transform& x) { return x.Position().x; },
            [](Transform& x, const float& v) {
                // The whole position is read afresh at each step and just x replaced, so another
                // tween can drive y and z meanwhile.
                Vector3 p = x.Position();
                p.x = v;
                x.SetPosition(p);
            });
        t->SetSnapping(snaping);
        return t;
    });
}

void TweenAnim::DOMoveY(Transform* target, float fromValue, float endValue, float duration, bool snaping,
                        TweenAction callback) {
    AnimateValues(target, false, fromValue, endValue, duration, std::move(callback), [&]() -> TweenPtr {
        auto t = TransformTween<float>(
            target, fromValue, endValue, duration, [](Transform& x) { return x.Position().y; },
            [](Transform& x, const float& v) {
                Vector3 p = x.Position();
                p.y = v;
                x.SetPosition(p);
            });
        t->SetSnapping(snaping);
        return t;
    });
}

void TweenAnim::DOLocalMove(Transform* target, Vector3 fromValue, Vector3 endValue, float duration,
                            bool snaping, TweenAction callback) {
    AnimateValues(target, false, fromValue, endValue, duration, std::move(callback), [&]() -> TweenPtr {
        auto t = TransformTween<Vector3>(
            target, fromValue, endValue, duration, [](Transform& x) { return x.LocalPosition(); },
            [](Transform& x, const Vector3& v) { x.SetLocalPosition(v); });
        t->SetSnapping(snaping);
        return t;
    });
}

void TweenAnim::DOAnchorPos3D(Engine::RectTransform* rect, Vector3 fromValue, Vector3 endValue,
                              float duration, bool snaping, TweenAction callback) {
    AnimateValues(rect, false, fromValue, endValue, duration, std::move(callback), [&]() -> TweenPtr {
        auto t = TargetTween<Vector3>(
            rect, fromValue, endValue, duration,
            [](Engine::RectTransform& x) { return x.anchoredPosition3D(); },
            [](Engine::RectTransform& x, const Vector3& v) { x.SetAnchoredPosition3D(v); });
        t->SetSnapping(snaping);
        return t;
    });
}

void TweenAnim::DOAnchorPos(Engine::RectTransform* rect, Vector2 fromValue, Vector2 endValue, float duration,
                            bool snaping, TweenAction callback) {
    AnimateValues(rect, false, fromValue, endValue, duration, std::move(callback), [&]() -> TweenPtr {
        auto t = TargetTween<Vector2>(
            rect, fromValue, endValue, duration,
            [](Engine::RectTransform& x) { return x.anchoredPosition(); },
            [](Engine::RectTransform& x, const Vector2& v) { x.SetAnchoredPosition(v); });
        t->SetSnapping(snaping);
        return t;
    });
}

namespace {

// local picks the angles that are read and written; mode decides how the end angles are taken.
std::shared_ptr<Tweener<Vector3>> RotationTween(Transform* target, Vector3 from, Vector3 end, float duration,
                                                RotateMode mode, bool local) {
    auto t = TransformTween<Vector3>(
        target, from, end, duration,
        [local](Transform& x) { return local ? x.LocalEulerAngles() : x.EulerAngles(); },
        [local](Transform& x, const Vector3& v) {
            if (local)
                x.SetLocalEulerAngles(v);
            else
                x.SetEulerAngles(v);
        });
    switch (mode) {
        case RotateMode::Fast:
            // The end is replaced at startup, once the start is known, by what FastEulerTarget
            // makes of both.
            t->SetOnStartup(
                [](Vector3& start, Vector3& endAngles) { endAngles = FastEulerTarget(start, endAngles); });
            break;
        // The end stays as given, so 0 to 720 makes two full turns.
        case RotateMode::FastBeyond360:
            break;
        // Both add modes act alike here: a start of 30 with an end of 90 finishes at 120. The
        // space comes from local, not from the mode.
        case RotateMode::WorldAxisAdd:
        case RotateMode::LocalAxisAdd:
            t->SetRelative(true);  // the end angles are added to the start
            break;
    }
    return t;
}

}  // namespace

void TweenAnim::DORotate(Transform* target, Vector3 fromValue, Vector3 endValue, float duration,
                         RotateMode rotateMode, TweenAction callback) {
    AnimateValues(target, false, fromValue, endValue, duration, std::move(callback), [&]() -> TweenPtr {
        return RotationTween(target, fromValue, endValue, duration, rotateMode, false);
    });
}

// Takes x and y; z is 0 at the start and the end, so a local turn about z is not kept.
void TweenAnim::DOLocalRotate(Transform* target, Vector2 fromValue, Vector2 endValue, float duration,
                              RotateMode rotateMode, TweenAction callback) {
    const Vector3 from{fromValue.x, fromValue.y, 0};
    const Vector3 end{endValue.x, endValue.y, 0};
    AnimateValues(target, false, from, end, duration, std::move(callback),
                  [&]() -> TweenPtr { return RotationTween(target, from, end, duration, rotateMode, true); });
}

// A global scale tween is found by id and works on the linked transform. That lets one tween serve
// one target after another, while the plain form below is tied to its target.
void TweenAnim::DOScale(Transform* target, Vector3 fromValue, Vector3 endValue, float duration,
                        TweenAction callback) {
    if (isGlobal) {
        Animate(
            target, true, duration, std::move(callback),
            [&](Tween& tween) {
                // The found tween may still act on an earlier transform; it is pointed to this one
                // before its values change.
                MavrelExtension::LinkTweener(target);
                ChangeTweenValues(tween, fromValue, endValue, duration);
                return false;
            },
            [&]() -> TweenPtr {
                auto t = MavrelExtension::DoGlobalScale(target, endValue, duration);
                t->ChangeStartValue(fromValue);
                return t;
            });
        return;
    }
    AnimateValues(target, false, fromValue, endValue, duration, std::move(callback), [&]() -> TweenPtr {
        return TransformTween<Vector3>(
            target, fromValue, endValue, duration, [](Transform& x) { return x.LocalScale(); },
            [](Transform& x, const Vector3& v) { x.SetLocalScale(v); });
    });
}

namespace {

// What a punch or shake moves: the local position, scale or rotation, or the
// anchored position of a rectangle transform (x and y; a plain transform has none).
enum class Channel { Position, Scale, Rotation, AnchoredPosition };

// Gives each channel as three numbers, so one punch or shake routine serves all. On a plain
// transform the anchored position reads as zero.
Vector3 Read(Transform& t, Channel c) {
    switch (c) {
        case Channel::AnchoredPosition:
            if (auto* rt = dynamic_cast<Engine::RectTransform*>(&t)) {
                const Vector2 p = rt->anchoredPosition();
                return {p.x, p.y, 0};
            }
            return {};
        case Channel::Position:
            return t.LocalPosition();
        case Channel::Scale:
            return t.LocalScale();
        case Channel::Rotation:
            return t.LocalEulerAngles();
    }
    return {};
}

// The counterpart of Read: it must write the same property, or the tween would start from one
// value and move another. z is dropped for the anchored position.
void Write(Transform& t, Channel c, const Vector3& v) {
    switch (c) {
        case Channel::AnchoredPosition:
            if (auto* rt = dynamic_cast<Engine::RectTransform*>(&t))
                rt->SetAnchoredPosition({v.x, v.y});
            break;
        case Channel::Position:
            t.SetLocalPosition(v);
            break;
        case Channel::Scale:
            t.SetLocalScale(v);
            break;
        case Channel::Rotation:
            t.SetLocalEulerAngles(v);
            break;
    }
}

std::function<Vector3()> Getter(Transform* target, Channel c) {
    Engine::Ref<Transform> ref(target);
    return [ref, c] {
        Transform* t = ref.Get();
        return t ? Read(*t, c) : Vector3{};
    };
}

std::function<void(const Vector3&)> Setter(Transform* target, Channel c) {
    Engine::Ref<Transform> ref(target);
    return [ref, c](const Vector3& v) {
        if (Transform* t = ref.Get())
            Write(*t, c, v);
    };
}

}  // namespace

// Punches move around the value the target has when they start: the from
// value is not taken; a found punch takes the new punch and duration.
#define TESSEL_PUNCH(NAME, CHANNEL, SNAP)                                                                \
    AnimateValues(target, false, fromValue, endValue, duration, std::move(callback), [&]() -> TweenPtr { \
        auto t = Tweens::Punch(Getter(target, CHANNEL), Setter(target, CHANNEL), endValue, duration,     \
                               vibrato, elasticity);                                                     \
        t->SetTarget(target);                                                                            \
        t->SetSnapping(SNAP);                                                                            \
        return t;                                                                                        \
    })

// endValue is the punch, that is how far the target is thrown, and not a place to arrive at.
// Vibrato, elasticity and snapping are set at creation, so a reused punch keeps its first ones.
void TweenAnim::DOPunchPosition(Transform* target, Vector3 fromValue, Vector3 endValue, float duration,
                                int vibrato, float elasticity, bool snapping, TweenAction callback) {
    TESSEL_PUNCH(DOPunchPosition, Channel::Position, snapping);
}

void TweenAnim::DOPunchScale(Transform* target, Vector3 fromValue, Vector3 endValue, float duration,
                             int vibrato, float elasticity, TweenAction callback) {
    TESSEL_PUNCH(DOPunchScale, Channel::Scale, false);
}

void TweenAnim::DOPunchRotation(Transform* target, Vector3 fromValue, Vector3 endValue, float duration,
                                int vibrato, float elasticity, TweenAction callback) {
    TESSEL_PUNCH(DOPunchRotation, Channel::Rotation, false);
}

void TweenAnim::DOPunchAnchorPos(Engine::RectTransform* rect, Vector3 fromValue, Vector3 endValue,
                                 float duration, int vibrato, float elasticity, bool snapping,
                                 TweenAction callback) {
    Transform* target = rect;
    // An anchored position has x and y, so a push along z would have nothing to move.
    endValue.z = 0;
    TESSEL_PUNCH(DOPunchAnchorPos, Channel::AnchoredPosition, snapping);
}

#undef TESSEL_PUNCH

// The shared routine of the four shakes. channelNumber is an int because Channel is local to this
// source file and cannot be named in the class declaration.
void TweenAnim::Shake(Transform* target, float duration, Vector3 strength, int vibrato, float randomness,
                      bool snapping, bool fadeOut, bool shakeZ, int channelNumber, bool restartFound,
                      TweenAction callback) {
    const auto channel = static_cast<Channel>(channelNumber);
    // A found shake keeps its values. DOShakePosition restarts it; the others play
    // on, except that a completed one restarts too (it would not move again).
    Animate(
        target, false, duration, std::move(callback),
        [&](Tween& tween) { return restartFound || tween.IsComplete(); },
        [&]() -> TweenPtr {
            auto t = Tweens::Shake(Getter(target, channel), Setter(target, channel), duration, strength,
                                   vibrato, randomness, fadeOut, shakeZ);
            t->SetTarget(target);
            t->SetSnapping(snapping);
            return t;
        });
}

// Shakes the local position in x and y: the strength is 0 for z and shakeZ is off.
void TweenAnim::DOShakePosition(Transform* target, float duration, float strength, int vibrato,
                                float randomness, bool snapping, bool fadeOut, TweenAction callback) {
    Shake(target, duration, Vector3{strength, strength, 0}, vibrato, randomness, snapping, fadeOut, false,
          static_cast<int>(Channel::Position), true, std::move(callback));
}

void TweenAnim::DOShakeAnchorPos(Engine::RectTransform* rect, float duration, float strength, int vibrato,
                                 float randomness, bool snapping, bool fadeOut, TweenAction callback) {
    Shake(rect, duration, Vector3{strength, strength, 0}, vibrato, randomness, snapping, fadeOut, false,
          static_cast<int>(Channel::AnchoredPosition), false, std::move(callback));
}

// The same strength goes to all three axes with shakeZ on, so the depth is scaled too.
void TweenAnim::DOShakeScale(Transform* target, float duration, float strength, int vibrato, float randomness,
                             bool fadeOut, TweenAction callback) {
    Shake(target, duration, Vector3{strength, strength, strength}, vibrato, randomness, false, fadeOut, true,
          static_cast<int>(Channel::Scale), false, std::move(callback));
}

void TweenAnim::DOShakeRotation(Transform* target, float duration, float strength, int vibrato,
                                float randomness, bool fadeOut, TweenAction callback) {
    Shake(target, duration, Vector3{strength, strength, strength}, vibrato, randomness, false, fadeOut, true,
          static_cast<int>(Channel::Rotation), false, std::move(callback));
}

// Animates a bare number and reports it through update. With no target the lookup goes by id, so
// an object with an empty id gets a new tween at each call. A reused tween keeps the update it was
// created with.
void TweenAnim::DoTo(TweenFloatAction update, float from, float to, float duration, TweenAction callback) {
    AnimateValues(nullptr, true, from, to, duration, std::move(callback), [&]() -> TweenPtr {
        // The number lives in a shared block that getter and setter both own, so it lasts as long
        // as the tween needs it. It begins at from, which makes a separate start value
        // unnecessary.
        auto value = std::make_shared<float>(from);
        auto t = Tweens::To<float>([value] { return *value; },
                                   [value, update](const float& v) {
                                       *value = v;
                                       if (update)
                                           update(v);
                                   },
                                   to, duration);
        return t;
    });
}

void TweenAnim::DoToVector3(TweenVector3Action update, Vector3 from, Vector3 to, float duration,
                            TweenAction callback) {
    AnimateValues(nullptr, true, from, to, duration, std::move(callback), [&]() -> TweenPtr {
        auto value = std::make_shared<Vector3>(from);
        return Tweens::To<Vector3>([value] { return *value; },
                                   [value, update](const Vector3& v) {
                                       *value = v;
                                       if (update)
                                           update(v);
                                   },
                                   to, duration);
    });
}

// Follows waypoints in local or world space. local is read at creation, so a found tween keeps the
// space it was made for and takes the new points and duration.
void TweenAnim::Path(Transform* target, std::vector<Vector3> waypoints, float duration, bool local,
                     TweenAction callback) {
    const Channel channel = Channel::Position;
    Engine::Ref<Transform> ref(target);
    Animate(
        target, false, duration, std::move(callback),
        [&](Tween& tween) {
            ChangeTweenValues(tween, Vector3{}, waypoints, duration);
            return false;
        },
        [&]() -> TweenPtr {
            // Channel covers local properties but not the world position, so the world form brings
            // its own closures with the same guard for a destroyed target.
            std::function<Vector3()> get = local ? Getter(target, channel) : std::function<Vector3()>([ref] {
                Transform* t = ref.Get();
                return t ? t->Position() : Vector3{};
            });
            std::function<void(const Vector3&)> set =
                local ? Setter(target, channel)
                      : std::function<void(const Vector3&)>([ref](const Vector3& v) {
                            if (Transform* t = ref.Get())
                                t->SetPosition(v);
                        });
            auto t = Tweens::Path(std::move(get), std::move(set), waypoints, duration, 10);
            t->SetTarget(target);
            return t;
        });
}

// The waypoints go through whole, z included, in spite of the name.
void TweenAnim::DoPath2D(Transform* target, std::vector<Vector3> waypoints, float duration,
                         TweenAction callback) {
    Path(target, std::move(waypoints), duration, false, std::move(callback));
}

void TweenAnim::DoLocalPath2D(Transform* target, std::vector<Vector3> waypoints, float duration,
                              TweenAction callback) {
    Path(target, std::move(waypoints), duration, true, std::move(callback));
}

// ---- Cameras, sprite renderers and materials ----------------------------------

using Engine::Camera;
using Engine::Color;
using Engine::Material;
using Engine::Rect;
using Engine::SpriteRenderer;

// Builds an AnimateValues call for a property with a plain getter and setter. GET and SET are
// expressions over x, the object, and v, the new value. The macro also uses fromValue, endValue,
// duration and callback by name, so a method that expands it must name its parameters that way.
// The auto parameters let it serve unrelated object types.
#define TESSEL_TARGET_TWEEN(T, TARGET, GET, SET)                                                         \
    AnimateValues(TARGET, false, fromValue, endValue, duration, std::move(callback), [&]() -> TweenPtr { \
        return TargetTween<T>(                                                                           \
            TARGET, fromValue, endValue, duration, [](auto& x) { return GET; },                          \
            [](auto& x, const T& v) { SET; });                                                           \
    })

void TweenAnim::DoLensShift(Camera* camera, Vector2 fromValue, Vector2 endValue, float duration,
                            TweenAction callback) {
    AnimateValues(camera, false, fromValue, endValue, duration, std::move(callback), [&]() -> TweenPtr {
        auto t = MavrelExtension::DoLensShift(camera, endValue, duration);
        // The extension starts from the camera's current shift; the caller's start value replaces
        // that.
        t->ChangeStartValue(fromValue);
        return t;
    });
}

void TweenAnim::DOFocalLength(Camera* camera, float fromValue, float endValue, float duration,
                              TweenAction callback) {
    AnimateValues(camera, false, fromValue, endValue, duration, std::move(callback), [&]() -> TweenPtr {
        auto t = MavrelExtension::DoFocalLength(camera, endValue, duration);
        t->ChangeStartValue(fromValue);
        return t;
    });
}

void TweenAnim::DOAspect(Camera* camera, float fromValue, float endValue, float duration,
                         TweenAction callback) {
    TESSEL_TARGET_TWEEN(float, camera, x.aspect(), x.SetAspect(v));
}

void TweenAnim::DOFieldOfView(Camera* camera, float fromValue, float endValue, float duration,
                              TweenAction callback) {
    TESSEL_TARGET_TWEEN(float, camera, x.fieldOfView(), x.SetFieldOfView(v));
}

void TweenAnim::DOOrthoSize(Camera* camera, float fromValue, float endValue, float duration,
                            TweenAction callback) {
    TESSEL_TARGET_TWEEN(float, camera, x.orthographicSize(), x.SetOrthographicSize(v));
}

void TweenAnim::DOPixelRect(Camera* camera, Rect fromValue, Rect endValue, float duration,
                            TweenAction callback) {
    TESSEL_TARGET_TWEEN(Rect, camera, x.pixelRect(), x.SetPixelRect(v));
}

void TweenAnim::DORect(Camera* camera, Rect fromValue, Rect endValue, float duration, TweenAction callback) {
    TESSEL_TARGET_TWEEN(Rect, camera, x.rect(), x.SetRect(v));
}

void TweenAnim::DoClorCamera(Camera* camera, Color fromValue, Color endValue, float duration,
                             TweenAction callback) {
    TESSEL_TARGET_TWEEN(Color, camera, x.backgroundColor(), x.SetBackgroundColor(v));
}

void TweenAnim::DoClorSpriteRenderer(SpriteRenderer* renderer, Color fromValue, Color endValue,
                                     float duration, TweenAction callback) {
    TESSEL_TARGET_TWEEN(Color, renderer, x.color(), x.SetColor(v));
}

void TweenAnim::DoClorMaterial(Material* material, Color fromValue, Color endValue, float duration,
                               TweenAction callback) {
    TESSEL_TARGET_TWEEN(Color, material, x.color(), x.SetColor(v));
}

void TweenAnim::DoClorImage(Engine::UI::Image* image, Color fromValue, Color endValue, float duration,
                            TweenAction callback) {
    TESSEL_TARGET_TWEEN(Color, image, x.color(), x.SetColor(v));
}

void TweenAnim::DoClorRawImage(Engine::UI::RawImage* image, Color fromValue, Color endValue, float duration,
                               TweenAction callback) {
    TESSEL_TARGET_TWEEN(Color, image, x.color(), x.SetColor(v));
}

// A canvas group has an alpha of its own, so no colour has to be read and written back as in
// AlphaTween.
void TweenAnim::DOFadeCanvasGroup(Engine::CanvasGroup* group, float fromValue, float endValue, float duration,
                                  TweenAction callback) {
    TESSEL_TARGET_TWEEN(float, group, x.alpha(), x.SetAlpha(v));
}

void TweenAnim::DoClorText(Engine::UI::Text* text, Color fromValue, Color endValue, float duration,
                           TweenAction callback) {
    TESSEL_TARGET_TWEEN(Color, text, x.color(), x.SetColor(v));
}

void TweenAnim::DoClorLettrane(Engine::UI::CanvasText* text, Color fromValue, Color endValue, float duration,
                               TweenAction callback) {
    TESSEL_TARGET_TWEEN(Color, text, x.color(), x.SetColor(v));
}

void TweenAnim::DoClorLettrix(Engine::WorldText* text, Color fromValue, Color endValue, float duration,
                              TweenAction callback) {
    TESSEL_TARGET_TWEEN(Color, text, x.color(), x.SetColor(v));
}

// duration comes before the two values here, unlike in the neighbouring methods. All three are
// float, so a wrong order compiles.
void TweenAnim::DOFillAmount(Engine::UI::Image* image, float duration, float fromValue, float endValue,
                             TweenAction callback) {
    TESSEL_TARGET_TWEEN(float, image, x.fillAmount(), x.SetFillAmount(v));
}

#undef TESSEL_TARGET_TWEEN

namespace {

// An alpha fade: the from value is the starting alpha, the colour channels stay.
template <class Obj>
TweenPtr AlphaTween(Obj* target, float from, float end, float duration) {
    Engine::Ref<Obj> ref(target);
    auto t = Tweens::To<float>(
        [ref] {
            Obj* o = ref.Get();
            return o ? o->color().a : 0.0f;
        },
        [ref](const float& a) {
            if (Obj* o = ref.Get()) {
                // Read anew at each step, so a colour changed meanwhile keeps its red, green and
                // blue: (1, 0, 0, 1) at a = 0.25 becomes (1, 0, 0, 0.25).
                Color c = o->color();
                c.a = a;
                o->SetColor(c);
            }
        },
        end, duration);
    t->SetTarget(target);
    t->ChangeStartValue(from);
    return t;
}

}  // namespace

// The fades below differ in the object type given to AlphaTween. A fade and a colour tween of one
// target need different ids, or one would be taken up as the other.
void TweenAnim::DOFadeSpriteRenderer(SpriteRenderer* renderer, float fromValue, float endValue,
                                     float duration, TweenAction callback) {
    AnimateValues(renderer, false, fromValue, endValue, duration, std::move(callback),
                  [&] { return AlphaTween(renderer, fromValue, endValue, duration); });
}

void TweenAnim::DOFadeMaterial(Material* material, float fromValue, float endValue, float duration,
                               TweenAction callback) {
    AnimateValues(material, false, fromValue, endValue, duration, std::move(callback),
                  [&] { return AlphaTween(material, fromValue, endValue, duration); });
}

void TweenAnim::DOFadeGraphic(Engine::UI::Graphic* graphic, float fromValue, float endValue, float duration,
                              TweenAction callback) {
    AnimateValues(graphic, false, fromValue, endValue, duration, std::move(callback),
                  [&] { return AlphaTween(graphic, fromValue, endValue, duration); });
}

void TweenAnim::DOFadeRawImage(Engine::UI::RawImage* image, float fromValue, float endValue, float duration,
                               TweenAction callback) {
    AnimateValues(image, false, fromValue, endValue, duration, std::move(callback),
                  [&] { return AlphaTween(image, fromValue, endValue, duration); });
}

void TweenAnim::DOFadeText(Engine::UI::Text* text, float fromValue, float endValue, float duration,
                           TweenAction callback) {
    AnimateValues(text, false, fromValue, endValue, duration, std::move(callback),
                  [&] { return AlphaTween(text, fromValue, endValue, duration); });
}

void TweenAnim::DOFadeLettrane(Engine::UI::CanvasText* text, float fromValue, float endValue, float duration,
                               TweenAction callback) {
    AnimateValues(text, false, fromValue, endValue, duration, std::move(callback),
                  [&] { return AlphaTween(text, fromValue, endValue, duration); });
}

void TweenAnim::DOFadeLettrix(Engine::WorldText* text, float fromValue, float endValue, float duration,
                              TweenAction callback) {
    AnimateValues(text, false, fromValue, endValue, duration, std::move(callback),
                  [&] { return AlphaTween(text, fromValue, endValue, duration); });
}

// Animates the string itself. The rich-text flag, scramble mode and characters go in at creation;
// a reused tween takes new strings and duration and keeps those.
void TweenAnim::DOText(Engine::UI::Text* text, std::string fromValue, std::string endValue, float duration,
                       bool richTextEnabled, ScrambleMode mode, std::string scrambleChars,
                       TweenAction callback) {
    AnimateValues(text, false, fromValue, endValue, duration, std::move(callback), [&]() -> TweenPtr {
        Engine::Ref<Engine::UI::Text> ref(text);
        auto t = Tweens::Text(
            [ref]() -> std::string {
                Engine::UI::Text* x = ref.Get();
                return x ? x->text() : std::string();
            },
            [ref](const std::string& v) {
                if (Engine::UI::Text* x = ref.Get())
                    x->SetText(v);
            },
            endValue, duration, richTextEnabled, mode, scrambleChars);
        t->SetTarget(text);
        t->ChangeStartValue(fromValue);
        return t;
    });
}

// The values are fractions of the text, 0 for nothing and 1 for all. Three forms exist, tried in
// this order: the mask on the parent, the global link, the text as target. update receives the
// value at each step in all of them.
void TweenAnim::DOTypewriteText(Engine::UI::CanvasText* text, float fromValue, float endValue, float duration,
                                TweenAction callback, TweenFloatAction update) {
    using Engine::UI::CanvasText;
    // A mask on the text's parent runs instead of the visible-character count.
    TextReveal* mask = nullptr;
    if (text)
        if (Transform* parent = text->transform()->Parent())
            mask = parent->gameObject()->GetComponent<TextReveal>();
    if (mask) {
        // Done at each call, before the tween is looked up, so the reveal starts from nothing also
        // when a tween is reused or autoPlay is off.
        mask->SetMaskEnable(true);
        mask->SetMaskRate(0);
    }
    Engine::Ref<TextReveal> maskRef(mask);
    // The completion finishes the mask; the guarantee timer only calls back.
    TweenAction finish;
    if (mask)
        finish = [maskRef] {
            if (TextReveal* m = maskRef.Get()) {
                // The rate goes to 1 whatever endValue was, so a reveal up to 0.8 still ends full
                // before the effect is switched off.
                m->SetMaskRate(1);
                m->SetMaskEnable(false);
            }
        };
    Animate(
        text, false, duration, std::move(callback),
        [&](Tween& tween) {
            if (isGlobal)
                MavrelExtension::LinkTweener(text);
            ChangeTweenValues(tween, fromValue, endValue, duration);
            return false;
        },
        [&]() -> TweenPtr {
            std::shared_ptr<Tweener<float>> t;
            if (mask)
                t = MavrelExtension::DoMask(text, mask, fromValue, endValue, duration, update);
            else if (isGlobal)
                t = MavrelExtension::DoGlobalTypewrite(text, fromValue, endValue, duration, update);
            else
                t = MavrelExtension::DOTypewrite(text, fromValue, endValue, duration, update);
            t->ChangeStartValue(fromValue);
            return t;
        },
        std::move(finish));
}

// Starts at the camera's present shift, or at zero for a null camera; a caller may still change
// that start.
std::shared_ptr<Tweener<Vector2>> MavrelExtension::DoLensShift(Camera* camera, Vector2 to, float duration) {
    return TargetTween<Vector2>(
        camera, camera ? camera->lensShift() : Vector2{}, to, duration,
        [](Camera& c) { return c.lensShift(); }, [](Camera& c, const Vector2& v) { c.SetLensShift(v); });
}

std::shared_ptr<Tweener<float>> MavrelExtension::DoFocalLength(Camera* camera, float to, float duration) {
    return TargetTween<float>(
        camera, camera ? camera->focalLength() : 0.0f, to, duration,
        [](Camera& c) { return c.focalLength(); }, [](Camera& c, const float& v) { c.SetFocalLength(v); });
}

namespace {

// One link for the whole program, made on first use, so no start-up order between source files
// matters. Being a handle, it reads as null once the transform is destroyed.
Engine::Ref<Transform>& LinkedScaleTarget() {
    static Engine::Ref<Transform> linked;
    return linked;
}

}  // namespace

// Redirects the global scale tweens that exist, as they ask for the link at each step. Null leaves
// them running without writing.
void MavrelExtension::LinkTweener(Transform* transform) {
    LinkedScaleTarget().Reset(transform);
}

Transform* MavrelExtension::LinkedTransform() {
    return LinkedScaleTarget().Get();
}

namespace {

// Kept apart from the scale link, so a global typewriter and a global scale do not redirect each
// other.
Engine::Ref<Engine::UI::CanvasText>& LinkedTypewriteText() {
    static Engine::Ref<Engine::UI::CanvasText> linked;
    return linked;
}

// A float tween without target over a value of its own.
std::shared_ptr<Tweener<float>> FloatTween(float from, float to, float duration,
                                           std::function<void(float)> apply) {
    auto value = std::make_shared<float>(from);
    return Tweens::To<float>([value] { return *value; },
                             [value, apply = std::move(apply)](const float& v) {
                                 *value = v;
                                 apply(v);
                             },
                             to, duration);
}

}  // namespace

void MavrelExtension::LinkTweener(Engine::UI::CanvasText* text) {
    LinkedTypewriteText().Reset(text);
}

Engine::UI::CanvasText* MavrelExtension::LinkedText() {
    return LinkedTypewriteText().Get();
}

// Shows the part of the text that value stands for. update gets the raw value, before the clamp,
// and is called even without a text.
void MavrelExtension::OnTypewriteUpdate(Engine::UI::CanvasText* text, float value,
                                        const TweenFloatAction& update) {
    if (text) {
        // NaN passes through clamp, and turning it into an int is undefined, so it counts as 0.
        // Values outside the range, such as the overshoot of an ease, are cut to it.
        const float x = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
        // Asked at each step, so a text replaced midway is measured by its new length.
        const int count = text->textInfo().characterCount;
        // Rounded down: 10 characters at 0.37 give 3.7 and show 3. The last character appears at
        // 1.
        text->SetMaxVisibleCharacters(static_cast<int>(std::floor(static_cast<float>(count) * x)));
    }
    if (update)
        update(value);
}

void MavrelExtension::OnMaskUpdate(TextReveal* mask, float value, const TweenFloatAction& update) {
    if (mask)
        mask->SetMaskRate(value);
    if (update)
        update(value);
}

std::shared_ptr<Tweener<float>> MavrelExtension::DOTypewrite(Engine::UI::CanvasText* text, float from,
                                                             float to, float duration,
                                                             TweenFloatAction update) {
    Engine::Ref<Engine::UI::CanvasText> ref(text);
    auto t = FloatTween(from, to, duration, [ref, update = std::move(update)](float v) {
        // A destroyed text is not written; the script's update still hears the value.
        OnTypewriteUpdate(ref.Get(), v, update);
    });
    t->SetTarget(text);
    return t;
}

std::shared_ptr<Tweener<float>> MavrelExtension::DoGlobalTypewrite(Engine::UI::CanvasText* text, float from,
                                                                   float to, float duration,
                                                                   TweenFloatAction update) {
    // The link must be set before the tween's first step; the text is looked up again at each one.
    // No target is set, so reuse goes by id.
    LinkTweener(text);
    return FloatTween(from, to, duration,
                      [update = std::move(update)](float v) { OnTypewriteUpdate(LinkedText(), v, update); });
}

std::shared_ptr<Tweener<float>> MavrelExtension::DoMask(Engine::UI::CanvasText* text, TextReveal* mask,
                                                        float from, float to, float duration,
                                                        TweenFloatAction update) {
    // The mask does the hiding now, so a character limit left by an earlier typewriter is lifted.
    if (text)
        text->SetMaxVisibleCharacters(text->textInfo().characterCount);
    Engine::Ref<TextReveal> ref(mask);
    // The tween gets no target, so a lookup by target does not return it, while a global object
    // can reuse it by id.
    return FloatTween(from, to, duration,
                      [ref, update = std::move(update)](float v) { OnMaskUpdate(ref.Get(), v, update); });
}

// The closures capture nothing and ask for the linked transform at each step, so LinkTweener can
// hand the running tween to another one.
std::shared_ptr<Tweener<Vector3>> MavrelExtension::DoGlobalScale(Transform* transform, Vector3 to,
                                                                 float duration) {
    LinkTweener(transform);
    return Tweens::To<Vector3>(
        [] {
            Transform* t = LinkedTransform();
            // With no linked transform the scale reads as 1, its neutral value, not as the zero of
            // TargetTween.
            return t ? t->LocalScale() : Vector3::One();
        },
        [](const Vector3& v) {
            if (Transform* t = LinkedTransform())
                t->SetLocalScale(v);
        },
        to, duration);
}

}  // namespace TesselFrameWork
