/*
 * Turns elapsed time into eased progress, normally running from 0 to 1. Evaluate deals with custom
 * curves and empty durations first, then clamps time to a fraction x and picks the formula. The
 * bounce, elastic and flash families share the helpers above it. Back and elastic curves may leave
 * the range 0 to 1 on their way.
 */
#include "platform/tween/Ease.h"

#include <algorithm>
#include <cmath>

namespace Engine::Tweening {
namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kHalfPi = kPi / 2;
constexpr float kTwoPi = kPi * 2;

// Four parabolas of the same steepness, each shifted to its own low or high point. Neighbours meet
// at 1: at x = 2 / 2.75 the second gives 0.25 + 0.75, and the last also ends at 1 for x = 1.
float OutBounce(float x) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (x < 1 / d)
        return n * x * x;
    if (x < 2 / d) {
        x -= 1.5f / d;
        return n * x * x + 0.75f;
    }
    if (x < 2.5f / d) {
        x -= 2.25f / d;
        return n * x * x + 0.9375f;
    }
    x -= 2.625f / d;
    return n * x * x + 0.984375f;
}

// Elastic amplitude and phase shift for a curve over [0, 1].
void ElasticShape(float amplitude, float& period, float& a, float& s) {
    if (period == 0)
        period = 0.3f;
    a = amplitude;
    // An amplitude below 1 could not reach the end value, and asin(1 / a) would have no result. A
    // quarter period is what the other branch gives for a = 1.
    if (a < 1) {
        a = 1;
        s = period / 4;
    } else {
        s = period / kTwoPi * std::asin(1 / a);
    }
}

float FlashWave(float progress, float linear, float overshoot, float period) {
    // At least one flash, so a zero or negative overshoot still gives a wave.
    const int flashes = std::max(1, static_cast<int>(std::lround(overshoot)));
    // A triangle wave that rises over one flash and falls over the next: 3 flashes at progress 0.5
    // give u = 1.5 and a wave of 0.5.
    const float u = std::fmod(progress * static_cast<float>(flashes), 2.0f);
    float wave = 1 - std::fabs(1 - u);
    // An odd count ends at the target, an even count back at the start.
    if (progress >= 1)
        wave = (flashes % 2 == 1) ? 1.0f : 0.0f;
    const float power = std::clamp(period, -1.0f, 1.0f);
    if (power == 0)
        return wave;
    // Weight of the flash against the plain progress.
    const float weight = power > 0 ? std::pow(1 - linear, power * 4) : std::pow(linear, -power * 4);
    return linear + (wave - linear) * weight;
}

}  // namespace

float Evaluate(Ease ease, float time, float duration, float overshoot, float period,
               const EaseFunction& custom) {
    // Handled before the clamp, so a custom function sees the raw time and duration. Without a
    // function the progress is linear.
    if (ease == Ease::INTERNAL_Custom)
        return custom ? custom(time, duration, overshoot, period) : (duration > 0 ? time / duration : 1.0f);
    // Written as a negation so that a NaN duration also counts as finished.
    if (!(duration > 0))
        return 1;
    const float x = std::clamp(time / duration, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Unset:
            // Ends only because kDefaultEase is a curve of its own; setting it to Unset would
            // recurse without end.
            return Evaluate(kDefaultEase, time, duration, overshoot, period, custom);
        case Ease::Linear:
            return x;
        case Ease::InSine:
            // Returns exactly 1 at the end, where the float cosine of kHalfPi is not quite 0.
            return x >= 1 ? 1 : 1 - std::cos(x * kHalfPi);
        case Ease::OutSine:
            return std::sin(x * kHalfPi);
        case Ease::InOutSine:
            return -0.5f * (std::cos(kPi * x) - 1);
        case Ease::InQuad:
            return x * x;
        case Ease::OutQuad:
            return -x * (x - 2);
        case Ease::InOutQuad:
            // Both halves give 0.5 at x = 0.5, so the curve has no jump; the other InOut power
            // curves meet there too.
            return x < 0.5f ? 2 * x * x : -1 + (4 - 2 * x) * x;
        case Ease::InCubic:
            return x * x * x;
        case Ease::OutCubic: {
            const float y = x - 1;
            return y * y * y + 1;
        }
        case Ease::InOutCubic: {
            if (x < 0.5f)
                return 4 * x * x * x;
            const float y = 2 * x - 2;
            return 0.5f * y * y * y + 1;
        }
        case Ease::InQuart:
            return x * x * x * x;
        case Ease::OutQuart: {
            const float y = x - 1;
            // The even power loses the sign of y, so it is subtracted from 1 where the odd powers
            // are added.
            return 1 - y * y * y * y;
        }
        case Ease::InOutQuart: {
            if (x < 0.5f)
                return 8 * x * x * x * x;
            const float y = x - 1;
            return 1 - 8 * y * y * y * y;
        }
        case Ease::InQuint:
            return x * x * x * x * x;
        case Ease::OutQuint: {
            const float y = x - 1;
            return y * y * y * y * y + 1;
        }
        case Ease::InOutQuint: {
            if (x < 0.5f)
                return 16 * x * x * x * x * x;
            const float y = 2 * x - 2;
            return 0.5f * y * y * y * y * y + 1;
        }
        case Ease::InExpo:
            // The power alone would start at 2^-10, about 0.001, instead of 0.
            return x <= 0 ? 0 : std::pow(2.0f, 10 * (x - 1));
        case Ease::OutExpo:
            return x >= 1 ? 1 : 1 - std::pow(2.0f, -10 * x);
        case Ease::InOutExpo:
            if (x <= 0)
                return 0;
            if (x >= 1)
                return 1;
            return x < 0.5f ? 0.5f * std::pow(2.0f, 20 * x - 10) : 1 - 0.5f * std::pow(2.0f, -20 * x + 10);
        case Ease::InCirc:
            // The clamp keeps x within 0 to 1, so the root never gets a negative number.
            return 1 - std::sqrt(1 - x * x);
        case Ease::OutCirc: {
            const float y = x - 1;
            return std::sqrt(1 - y * y);
        }
        case Ease::InOutCirc: {
            if (x < 0.5f)
                return 0.5f * (1 - std::sqrt(1 - 4 * x * x));
            const float y = 2 * x - 2;
            return 0.5f * (std::sqrt(1 - y * y) + 1);
        }
        case Ease::InElastic: {
            if (x <= 0 || x >= 1)
                return x <= 0 ? 0 : 1;
            // The period comes in the unit of duration and becomes a fraction of the curve: 0.6
            // over 2 gives 0.3. A 0 is replaced in ElasticShape, before the division by p.
            float p = period / duration, a, s;
            ElasticShape(overshoot, p, a, s);
            const float y = x - 1;
            // The shift s makes the sine -1 / a at y = 0, so the curve arrives at 1 for any
            // amplitude.
            return -(a * std::pow(2.0f, 10 * y) * std::sin((y - s) * kTwoPi / p));
        }
        case Ease::OutElastic: {
            if (x <= 0 || x >= 1)
                return x <= 0 ? 0 : 1;
            float p = period / duration, a, s;
            ElasticShape(overshoot, p, a, s);
            return a * std::pow(2.0f, -10 * x) * std::sin((x - s) * kTwoPi / p) + 1;
        }
        case Ease::InOutElastic: {
            if (x <= 0 || x >= 1)
                return x <= 0 ? 0 : 1;
            float p = period / duration, a, s;
            // Must come before ElasticShape, which would put 0.3 in place of 0.
            if (p == 0)
                p = 0.3f * 1.5f;
            ElasticShape(overshoot, p, a, s);
            const float y = 2 * x - 1;
            if (y < 0)
                return -0.5f * (a * std::pow(2.0f, 10 * y) * std::sin((y - s) * kTwoPi / p));
            return a * std::pow(2.0f, -10 * y) * std::sin((y - s) * kTwoPi / p) * 0.5f + 1;
        }
        case Ease::InBack:
            // Dips below 0 while x < overshoot / (overshoot + 1): overshoot 1 at x = 0.25 gives
            // -0.03125. Overshoot 0 leaves plain x cubed.
            return x * x * ((overshoot + 1) * x - overshoot);
        case Ease::OutBack: {
            const float y = x - 1;
            return y * y * ((overshoot + 1) * y + overshoot) + 1;
        }
        case Ease::InOutBack: {
            const float s = overshoot * 1.525f;
            if (x < 0.5f) {
                const float y = 2 * x;
                return 0.5f * (y * y * ((s + 1) * y - s));
            }
            const float y = 2 * x - 2;
            return 0.5f * (y * y * ((s + 1) * y + s) + 2);
        }
        case Ease::InBounce:
            // The out curve turned around in both time and value.
            return 1 - OutBounce(1 - x);
        case Ease::OutBounce:
            return OutBounce(x);
        case Ease::InOutBounce:
            return x < 0.5f ? 0.5f * (1 - OutBounce(1 - 2 * x)) : 0.5f * OutBounce(2 * x - 1) + 0.5f;
        case Ease::Flash:
            return FlashWave(x, x, overshoot, period);
        case Ease::InFlash:
            // The eased progress sets the rhythm of the flashes, while plain x still drives the
            // fade.
            return FlashWave(x * x, x, overshoot, period);
        case Ease::OutFlash:
            return FlashWave(-x * (x - 2), x, overshoot, period);
        case Ease::InOutFlash:
            return FlashWave(x < 0.5f ? 2 * x * x : -1 + (4 - 2 * x) * x, x, overshoot, period);
        case Ease::INTERNAL_Zero:
            // Jumps to the end value at once, whatever the time.
            return 1;
        case Ease::INTERNAL_Custom:
            break;
    }
    // A value that matches no case runs linearly.
    return x;
}

}  // namespace Engine::Tweening
