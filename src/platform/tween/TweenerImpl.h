// Template members of Tweener<T>; included by Tween.h.
#pragma once

#include <cmath>
#include <type_traits>

#include "platform/log/Logger.h"

namespace Engine::Tweening {

namespace Detail {

template <class T>
constexpr bool kArithmetic = std::is_same_v<T, float> || std::is_same_v<T, Vector2> ||
                             std::is_same_v<T, Vector3> || std::is_same_v<T, Color>;

// Kinds without arithmetic, texts and waypoint lists, give `b` back here and `a` in Sub. A
// relative text tween therefore ends at its end input alone, with nothing joined to the start.
template <class T>
T Add(const T& a, const T& b) {
    if constexpr (std::is_same_v<T, Rect>)
        return {a.x + b.x, a.y + b.y, a.width + b.width, a.height + b.height};
    else if constexpr (std::is_same_v<T, Color>)
        return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
    else if constexpr (kArithmetic<T>)
        return a + b;
    else
        return b;
}

template <class T>
T Sub(const T& a, const T& b) {
    if constexpr (std::is_same_v<T, Rect>)
        return {a.x - b.x, a.y - b.y, a.width - b.width, a.height - b.height};
    else if constexpr (std::is_same_v<T, Color>)
        return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a};
    else if constexpr (kArithmetic<T>)
        return a - b;
    else
        return a;
}

template <class T>
T Scale(const T& a, float s) {
    if constexpr (std::is_same_v<T, Rect>)
        return {a.x * s, a.y * s, a.width * s, a.height * s};
    else if constexpr (std::is_same_v<T, Color>)
        return a * s;
    else if constexpr (kArithmetic<T>)
        return a * s;
    else
        return a;
}

// At t = 1 the end value itself: a + (b - a) rounds away from b for most values.
template <class T>
T Lerp(const T& a, const T& b, float t) {
    if (t == 1)
        return b;
    // `t` isn't clamped, so an eased fraction above 1 goes past the end: from 10 to 20 at 1.1
    // gives 21.
    if constexpr (kArithmetic<T>)
        return Add(a, Scale(Sub(b, a), t));
    else
        return t >= 1 ? b : a;
}

// Halves round away from zero (2.5 to 3, -2.5 to -3). Colours, texts and waypoint lists pass
// through unrounded.
template <class T>
T Snap(const T& v) {
    if constexpr (std::is_same_v<T, float>)
        return std::round(v);
    else if constexpr (std::is_same_v<T, Vector2>)
        return {std::round(v.x), std::round(v.y)};
    else if constexpr (std::is_same_v<T, Vector3>)
        return {std::round(v.x), std::round(v.y), std::round(v.z)};
    else if constexpr (std::is_same_v<T, Rect>)
        return {std::round(v.x), std::round(v.y), std::round(v.width), std::round(v.height)};
    else
        return v;
}

template <class T, class V>
struct InVariant;
template <class T, class... Ts>
struct InVariant<T, std::variant<Ts...>> : std::bool_constant<(std::is_same_v<T, Ts> || ...)> {};

const char* KindName(int index);
void WarnWrongKind(const char* operation, const TweenValue& given, const char* expected);

// The index comes from a default-built T placed in the variant, so it follows the order of
// TweenValue's alternatives; KindName has to use that same order.
template <class T>
const char* KindOf() {
    if constexpr (InVariant<T, TweenValue>::value)
        return KindName(static_cast<int>(TweenValue(std::in_place_type<T>).index()));
    else
        return "other";
}

}  // namespace Detail

// The position stays where it is. Clearing the started flag makes Startup run again, which keeps
// this start unless the start is always read from the getter.
template <class T>
void Tweener<T>::ChangeStartValue(const T& value, float duration) {
    if (!active_)
        return;
    start_ = value;
    hasStart_ = true;
    if (duration > 0)
        SetDuration(duration);
    ResetStartup();
}

template <class T>
void Tweener<T>::ChangeEndValue(const T& end, float duration) {
    if (!active_)
        return;
    // Stored as given, since Startup derives `end_` from it. If no start was ever set, that same
    // Startup reads the getter again, so the tween then runs from the value current at that
    // moment.
    endInput_ = end;
    if (duration > 0)
        SetDuration(duration);
    ResetStartup();
}

template <class T>
void Tweener<T>::ChangeValues(const T& start, const T& end, float duration) {
    if (!active_)
        return;
    start_ = start;
    hasStart_ = true;
    endInput_ = end;
    if (duration > 0)
        SetDuration(duration);
    ResetStartup();
    // Back to the start; the playing state stays as it is.
    complete_ = false;
    position_ = 0;
    completedLoops_ = 0;
    OnRewound();
    // MoveTo runs user code such as the setter, and Write may kill the tween, so the flag is saved
    // first and `active_` keeps a killed tween from being marked as playing.
    const bool playing = playing_;
    MoveTo(0, true);
    playing_ = playing && active_;
}

template <class T>
bool Tweener<T>::ChangeStartValue(const TweenValue& value, float duration) {
    // For a T outside the variant, `get_if` would not compile, so this branch is dropped and the
    // call is refused.
    if constexpr (Detail::InVariant<T, TweenValue>::value) {
        if (const T* typed = std::get_if<T>(&value)) {
            ChangeStartValue(*typed, duration);
            return true;
        }
    }
    Detail::WarnWrongKind("ChangeStartValue", value, Detail::KindOf<T>());
    return false;
}

template <class T>
bool Tweener<T>::ChangeValues(const TweenValue& start, const TweenValue& end, float duration) {
    if constexpr (Detail::InVariant<T, TweenValue>::value) {
        const T* s = std::get_if<T>(&start);
        const T* e = std::get_if<T>(&end);
        // Both values must match before either is stored, so a refusal leaves no half-changed
        // tween.
        if (s && e) {
            ChangeValues(*s, *e, duration);
            return true;
        }
    }
    Detail::WarnWrongKind("ChangeValues", std::holds_alternative<T>(start) ? end : start,
                          Detail::KindOf<T>());
    return false;
}

template <class T>
bool Tweener<T>::Startup() {
    // Checked before the getter runs, as the getter may read from the target.
    if (hasTarget_ && !target_.Get())
        return false;
    if (!hasStart_ || readsStartAlways_)
        start_ = getter_ ? getter_() : T{};
    // `endInput_` is left untouched, so a repeated start doesn't add the offset twice: start 3
    // with relative input 2 gives 5 each time.
    end_ = isRelative_ ? Detail::Add(start_, endInput_) : endInput_;
    // Runs after the relative end is resolved, so the hook sees the final pair and may alter both.
    if (onStartup_)
        onStartup_(start_, end_);
    return true;
}

template <class T>
void Tweener<T>::Apply(int loop, float loopPosition, bool) {
    // Odd yoyo loops run the ease curve in reverse: with a duration of 2, position 0.5 in loop 1
    // is eased as 1.5.
    const bool back = loopType_ == LoopType::Yoyo && loop % 2 == 1;
    const float eased = EaseAt(back ? duration_ - loopPosition : loopPosition);
    T from = start_;
    T to = end_;
    // Each loop starts where the previous one ended: 0 to 10 becomes 20 to 30 in loop 2.
    if (loopType_ == LoopType::Incremental && loop > 0) {
        const T offset = Detail::Scale(Detail::Sub(end_, start_), static_cast<float>(loop));
        from = Detail::Add(from, offset);
        to = Detail::Add(to, offset);
    }
    Write(shape_ ? shape_(from, to, eased) : Detail::Lerp(from, to, eased));
}

template <class T>
void Tweener<T>::OnRewound() {}

template <class T>
void Tweener<T>::Write(const T& value) {
    if (hasTarget_ && !target_.Get()) {
        // Never write to a destroyed target: the tween dies quietly.
        Kill(false);
        return;
    }
    // Snapping comes last, so it also rounds what a custom shape returns.
    if (setter_)
        setter_(snapping_ ? Detail::Snap(value) : value);
}

}  // namespace Engine::Tweening
