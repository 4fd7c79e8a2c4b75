/*
 * Checks colour conversion to and from HTML text and HSV, the repeatability and bounds of seeded
 * random numbers, and the multi-touch and vibration state. The random, input and vibration calls
 * work on state shared by the whole process, so those tests seed or reset it before relying on it.
 */
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/math/ColorUtility.h"
#include "platform/math/Random.h"

namespace {

using Engine::Color;
using Engine::ColorUtility;

TEST(ColorUtility, HtmlTextsAndNames) {
    struct Case {
        const char* text;
        bool ok;
        Color color;
    };
    // Short forms double each digit, so the final 8 in #0F08 is 0x88, or 136. Four digits include
    // alpha, which makes #FF00 a yellow with alpha 0. Names ignore case, but hex digits need the #
    // sign.
    const Case cases[] = {
        {"#FF0000", true, {1, 0, 0, 1}}, {"#ff000080", true, {1, 0, 0, 128 / 255.0f}},
        {"#0F0", true, {0, 1, 0, 1}},    {"#0F08", true, {0, 1, 0, 136 / 255.0f}},
        {"red", true, {1, 0, 0, 1}},     {"White", true, {1, 1, 1, 1}},
        {"FF0000", false, {}},           {"#GG0000", false, {}},
        {"#FF00", true, {1, 1, 0, 0}},   {"", false, {}},
        {"#12345", false, {}},           {"reddish", false, {}},
    };
    for (const Case& c : cases) {
        // No expected colour uses 0.3, so a failed parse that wrote to the output would show.
        Color out{0.3f, 0.3f, 0.3f, 0.3f};
        EXPECT_EQ(ColorUtility::TryParseHtmlString(c.text, out), c.ok) << c.text;
        if (c.ok) {
            EXPECT_FLOAT_EQ(out.r, c.color.r) << c.text;
            EXPECT_FLOAT_EQ(out.g, c.color.g) << c.text;
            EXPECT_FLOAT_EQ(out.b, c.color.b) << c.text;
            EXPECT_FLOAT_EQ(out.a, c.color.a) << c.text;
        } else {
            EXPECT_EQ(out, (Color{0.3f, 0.3f, 0.3f, 0.3f})) << "untouched: " << c.text;
        }
    }
}

TEST(ColorUtility, HexRoundsHalvesToEvenAndHsvRoundTrips) {
    EXPECT_EQ(ColorUtility::ToHtmlStringRGBA({1, 0, 0, 0.5f}), "FF000080");
    // Scaled to 255, the halves 0.5 and 1.5 round to the even 0 and 2. The components 2 and -1 are
    // clamped to FF and 00.
    EXPECT_EQ(ColorUtility::ToHtmlStringRGBA({0.5f / 255, 1.5f / 255, 2, -1}), "0002FF00");
    EXPECT_EQ(ColorUtility::ToHtmlStringRGB({0.2f, 0.4f, 0.6f, 1}), "336699");

    const Color samples[] = {{1, 0, 0, 1},          {0.2f, 0.4f, 0.6f, 1}, {0.9f, 0.9f, 0.1f, 1},
                             {0.5f, 0.5f, 0.5f, 1}, {0.1f, 0.8f, 0.3f, 1}, {0.7f, 0.2f, 0.9f, 1}};
    for (const Color& c : samples) {
        float h, s, v;
        Engine::RGBToHSV(c, h, s, v);
        const Color back = Engine::HSVToRGB(h, s, v);
        EXPECT_NEAR(back.r, c.r, 1e-5f);
        EXPECT_NEAR(back.g, c.g, 1e-5f);
        EXPECT_NEAR(back.b, c.b, 1e-5f);
    }
    float h, s, v;
    Engine::RGBToHSV({0, 0, 1, 1}, h, s, v);
    // Hue is scaled to the range 0 to 1, so blue at 240 of 360 degrees is 2/3.
    EXPECT_FLOAT_EQ(h, 2.0f / 3);
    EXPECT_FLOAT_EQ(s, 1);
    EXPECT_FLOAT_EQ(v, 1);
}

TEST(Random, ASeedReplaysItsSequenceWithinRange) {
    Engine::Random::InitState(42);
    std::vector<float> first;
    for (int i = 0; i < 20; ++i)
        first.push_back(Engine::Random::Range(0.25f, 0.35f));
    Engine::Random::InitState(42);
    for (int i = 0; i < 20; ++i) {
        const float again = Engine::Random::Range(0.25f, 0.35f);
        EXPECT_EQ(again, first[i]);
        EXPECT_GE(again, 0.25f);
        EXPECT_LE(again, 0.35f);
    }
    for (int i = 0; i < 200; ++i) {
        const int n = Engine::Random::Range(5, 9);
        EXPECT_GE(n, 5);
        // The integer range leaves out its upper bound, so 5 to 8 can come up. The empty range 3
        // to 3 below gives 3.
        EXPECT_LT(n, 9);
    }
    EXPECT_EQ(Engine::Random::Range(3, 3), 3);
}

TEST(Input, MultiTouchSwitchAndVibrationRecorder) {
    Engine::Handheld::Reset();
    Engine::Input::SetMultiTouchEnabled(false);
    EXPECT_FALSE(Engine::Input::multiTouchEnabled());
    Engine::Input::Reset();
    // Reset turns multi-touch back on, so the switch made above does not carry over into other
    // tests.
    EXPECT_TRUE(Engine::Input::multiTouchEnabled());
    Engine::Handheld::Vibrate();
    Engine::Handheld::Vibrate();
    EXPECT_EQ(Engine::Handheld::VibrationCount(), 2);
}

}  // namespace
