/*
 * Compares the library's Evaluate with a second, independent computation of the standard easing
 * curves. Closed holds one formula per curve as a function of progress x, and uses Bounce for the
 * three bounce curves. The first test walks the ease numbers 0 to 31, checks both ends, then
 * samples seven inner points against Closed. The second test pins exact values for what Closed
 * does not cover: flash eases, internal eases, a zero duration and an unknown number.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/tween/Ease.h"

namespace {

using Engine::Tweening::Ease;
using Engine::Tweening::Evaluate;

constexpr float kPi = 3.14159265358979323846f;

// Four parabolas share the factor 7.5625, which is 2.75 squared, so the first one reaches exactly
// 1 at x = 1 / 2.75. The later ones begin and end at 1 and dip to 0.75, 0.9375 and 0.984375, which
// keeps the curve continuous where the branches meet.
float Bounce(float x) {
    if (x < 1 / 2.75f)
        return 7.5625f * x * x;
    // For x = 0.5 this arc applies, since 0.5 * 2.75 = 1.375 lies between 1 and 2. The distance to
    // its centre is 0.125 / 2.75, which gives 0.015625 + 0.75 = 0.765625.
    if (x < 2 / 2.75f)
        return 7.5625f * (x - 1.5f / 2.75f) * (x - 1.5f / 2.75f) + 0.75f;
    if (x < 2.5f / 2.75f)
        return 7.5625f * (x - 2.25f / 2.75f) * (x - 2.25f / 2.75f) + 0.9375f;
    return 7.5625f * (x - 2.625f / 2.75f) * (x - 2.625f / 2.75f) + 0.984375f;
}

// The closed form of each standard curve over x in 0..1 (overshoot 1.70158, period 0).
float Closed(Ease e, double x) {
    const double s = 1.70158;
    switch (e) {
        case Ease::Unset:
        case Ease::OutQuad:
            return float(1 - (1 - x) * (1 - x));
        case Ease::Linear:
            return float(x);
        case Ease::InSine:
            return float(1 - std::cos(x * kPi / 2));
        case Ease::OutSine:
            return float(std::sin(x * kPi / 2));
        case Ease::InOutSine:
            return float(-(std::cos(kPi * x) - 1) / 2);
        case Ease::InQuad:
            return float(x * x);
        case Ease::InOutQuad:
            return float(x < 0.5 ? 2 * x * x : 1 - std::pow(-2 * x + 2, 2) / 2);
        case Ease::InCubic:
            return float(x * x * x);
        case Ease::OutCubic:
            return float(1 - std::pow(1 - x, 3));
        case Ease::InOutCubic:
            return float(x < 0.5 ? 4 * x * x * x : 1 - std::pow(-2 * x + 2, 3) / 2);
        case Ease::InQuart:
            return float(std::pow(x, 4));
        case Ease::OutQuart:
            return float(1 - std::pow(1 - x, 4));
        case Ease::InOutQuart:
            return float(x < 0.5 ? 8 * std::pow(x, 4) : 1 - std::pow(-2 * x + 2, 4) / 2);
        case Ease::InQuint:
            return float(std::pow(x, 5));
        case Ease::OutQuint:
            return float(1 - std::pow(1 - x, 5));
        case Ease::InOutQuint:
            return float(x < 0.5 ? 16 * std::pow(x, 5) : 1 - std::pow(-2 * x + 2, 5) / 2);
        case Ease::InExpo:
            // The power alone gives 2^-10, about 0.001, at x = 0, so the start needs its own case
            // to be exactly 0.
            return float(x == 0 ? 0 : std::pow(2, 10 * x - 10));
        case Ease::OutExpo:
            return float(x == 1 ? 1 : 1 - std::pow(2, -10 * x));
        case Ease::InOutExpo:
            return float(x == 0    ? 0
                         : x == 1  ? 1
                         : x < 0.5 ? std::pow(2, 20 * x - 10) / 2
                                   : (2 - std::pow(2, -20 * x + 10)) / 2);
        case Ease::InCirc:
            return float(1 - std::sqrt(1 - x * x));
        case Ease::OutCirc:
            return float(std::sqrt(1 - (x - 1) * (x - 1)));
        case Ease::InOutCirc:
            return float(x < 0.5 ? (1 - std::sqrt(1 - 4 * x * x)) / 2
                                 : (std::sqrt(1 - std::pow(-2 * x + 2, 2)) + 1) / 2);
        // The amplitude is the overshoot (1.70158), the period 0.3 (0.45 for InOut).
        case Ease::InElastic: {
            // The shift sh makes the sine equal -1 / a at x = 1, so the curve meets 1 there
            // without a jump. asin needs an argument of at most 1, hence an amplitude of at least
            // 1; here 1 / a is about 0.588.
            const double p = 0.3, a = s, sh = p / (2 * kPi) * std::asin(1 / a);
            return float(x == 0   ? 0
                         : x == 1 ? 1
                                  : -(a * std::pow(2, 10 * (x - 1)) * std::sin((x - 1 - sh) * 2 * kPi / p)));
        }
        case Ease::OutElastic: {
            const double p = 0.3, a = s, sh = p / (2 * kPi) * std::asin(1 / a);
            return float(x == 0   ? 0
                         : x == 1 ? 1
                                  : a * std::pow(2, -10 * x) * std::sin((x - sh) * 2 * kPi / p) + 1);
        }
        case Ease::InOutElastic: {
            // y runs from -1 to 1 and its sign picks the half. At y = 0 both halves give 0.5,
            // because a * sin(-sh * 2 * pi / p) is -1.
            const double p = 0.45, a = s, sh = p / (2 * kPi) * std::asin(1 / a), y = 2 * x - 1;
            if (x == 0 || x == 1)
                return float(x);
            return float(y < 0 ? -0.5 * a * std::pow(2, 10 * y) * std::sin((y - sh) * 2 * kPi / p)
                               : a * std::pow(2, -10 * y) * std::sin((y - sh) * 2 * kPi / p) * 0.5 + 1);
        }
        case Ease::InBack:
            // The result goes below 0 before it rises: x = 0.25 gives about -0.064.
            return float(x * x * ((s + 1) * x - s));
        case Ease::OutBack:
            return float(1 + (s + 1) * std::pow(x - 1, 3) + s * std::pow(x - 1, 2));
        case Ease::InOutBack: {
            const double c = s * 1.525;
            return float(x < 0.5 ? (std::pow(2 * x, 2) * ((c + 1) * 2 * x - c)) / 2
                                 : (std::pow(2 * x - 2, 2) * ((c + 1) * (x * 2 - 2) + c) + 2) / 2);
        }
        case Ease::InBounce:
            // The bounce is played backwards and upside down: x = 0.5 gives 1 - 0.765625 =
            // 0.234375.
            return 1 - Bounce(float(1 - x));
        case Ease::OutBounce:
            return Bounce(float(x));
        case Ease::InOutBounce:
            return float(x < 0.5 ? (1 - Bounce(float(1 - 2 * x))) / 2 : (1 + Bounce(float(2 * x - 1))) / 2);
        default:
            // NaN fails every EXPECT_NEAR, so an ease number in the loop without a formula here
            // cannot pass unnoticed.
            return NAN;
    }
}

TEST(EaseTest, StandardCurvesStartAtZeroEndAtOneAndMatchTheirFormulas) {
    for (int e = 0; e <= 31; ++e) {
        const Ease ease = static_cast<Ease>(e);
        SCOPED_TRACE(e);
        // The ends are compared with plain 0 and 1 and a tighter tolerance than the inner points.
        EXPECT_NEAR(Evaluate(ease, 0, 1), 0.0f, 1e-5f);
        EXPECT_NEAR(Evaluate(ease, 1, 1), 1.0f, 1e-5f);
        // The same point in seconds of a 2 s curve.
        for (double x : {0.1, 0.25, 0.4, 0.5, 0.6, 0.75, 0.9})
            EXPECT_NEAR(Evaluate(ease, float(x * 2), 2), Closed(ease, x), 2e-4f) << "at " << x;
    }
}

TEST(EaseTest, NamedPointsFlashesAndInternalCurves) {
    EXPECT_FLOAT_EQ(Evaluate(Ease::Linear, 0.5f, 1, 0, 0), 0.5f);
    EXPECT_FLOAT_EQ(Evaluate(Ease::OutQuad, 0.5f, 1, 0, 0), 0.75f);
    // Unset is the default ease, OutQuad.
    EXPECT_FLOAT_EQ(Evaluate(Ease::Unset, 0.5f, 1), 0.75f);
    // Three flashes end on the end value, two go back to the start.
    EXPECT_FLOAT_EQ(Evaluate(Ease::Flash, 1, 1, 3, 0), 1.0f);
    EXPECT_FLOAT_EQ(Evaluate(Ease::Flash, 1, 1, 2, 0), 0.0f);
    // With two flashes the end value is reached halfway, so a result of 0 at the end is a return
    // and not a lack of movement.
    EXPECT_FLOAT_EQ(Evaluate(Ease::Flash, 0.5f, 1, 2, 0), 1.0f);
    EXPECT_FLOAT_EQ(Evaluate(Ease::Flash, 0, 1, 3, 0), 0.0f);
    for (Ease e : {Ease::InFlash, Ease::OutFlash, Ease::InOutFlash}) {
        EXPECT_FLOAT_EQ(Evaluate(e, 0, 1, 1, 0), 0.0f);
        EXPECT_FLOAT_EQ(Evaluate(e, 1, 1, 1, 0), 1.0f);
    }
    EXPECT_FLOAT_EQ(Evaluate(Ease::INTERNAL_Zero, 0.3f, 1), 1.0f);
    const auto custom = [](float t, float d, float, float) { return (t / d) * (t / d) * 3; };
    EXPECT_FLOAT_EQ(Evaluate(Ease::INTERNAL_Custom, 0.5f, 1, 0, 0, custom), 0.75f);
    // Without a function the custom ease falls back to linear.
    EXPECT_FLOAT_EQ(Evaluate(Ease::INTERNAL_Custom, 0.5f, 1), 0.5f);
    // A zero duration gives the end; out-of-range numbers count as linear.
    EXPECT_FLOAT_EQ(Evaluate(Ease::InQuad, 0, 0), 1.0f);
    EXPECT_FLOAT_EQ(Evaluate(static_cast<Ease>(99), 0.25f, 1), 0.25f);
}

}  // namespace
