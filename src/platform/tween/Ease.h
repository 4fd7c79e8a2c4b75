// Ease curves of the tweening library, by the numbers scripts pass.
//
// 0 Unset stands for the library's default ease, OutQuad. 1..31 are the
// standard In/Out/InOut curves. The flash eases (32..35) run a triangle wave of
// `overshoot` flashes (rounded, at least 1) over the eased progress: Flash over
// the plain progress, InFlash over InQuad, OutFlash over OutQuad, InOutFlash over
// InOutQuad; an odd count ends at 1, an even one at 0. `period` is the power in
// -1..1: above 0 the flashes fade towards the plain progress as time runs on,
// below 0 they grow out of it, 0 keeps them whole. INTERNAL_Zero gives the end
// at once (the curve of a zero-length tween); INTERNAL_Custom calls the custom
// function (linear without one).
#pragma once

#include <functional>

namespace Engine::Tweening {

enum class Ease : int {
    Unset = 0,
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
    Flash,
    InFlash,
    OutFlash,
    InOutFlash,
    INTERNAL_Zero,
    INTERNAL_Custom,
};

inline constexpr int kEaseCount = 38;
inline constexpr Ease kDefaultEase = Ease::OutQuad;
inline constexpr float kDefaultOvershoot = 1.70158f;
inline constexpr float kDefaultPeriod = 0.0f;

// (time, duration, overshoot or amplitude, period) -> eased fraction.
using EaseFunction = std::function<float(float, float, float, float)>;

// The eased fraction at `time` out of `duration` (time is clamped to 0..duration;
// a duration of 0 or less gives the end). Ease numbers outside 0..37 count as Linear.
float Evaluate(Ease ease, float time, float duration, float overshootOrAmplitude = kDefaultOvershoot,
               float period = kDefaultPeriod, const EaseFunction& custom = nullptr);

}  // namespace Engine::Tweening
