// Word effects on a canvas text: the offsets each kind gives at a known point
// of its cycle (in font-size units), cycles counted on the stepped clock,
// the component switching off when nothing runs, and clearing.
#include <gtest/gtest.h>

#include <limits>

#include "platform/ui/CanvasText.h"
#include "platform/ui/UiFixture.h"
#include "widgets/effects/TextWordEffect.h"

namespace {

using namespace Engine;

// The undisturbed vertex positions are kept in plain, and later positions are judged as
// differences from them, so the tests do not depend on the font's exact metrics.
class TextWordEffectTest : public TesselTest::UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        Canvas* canvas = MakeCanvas();
        RectTransform* rt = RectTransform::CreateObject("Text", canvas->transform());
        rt->SetSizeDelta({800, 200});
        text = rt->gameObject()->AddComponent<UI::CanvasText>();
        text->SetFontSize(40);
        text->SetText("ab cd");
        // The baseline is taken after a frame and before any effect exists.
        Step();
        plain = Quads();
    }
    // The first vertex of every character's quad (visible or not), as drawn.
    std::vector<Vector3> Quads() {
        const TextInfo& info = text->textInfo();
        std::vector<Vector3> out;
        // The space has a record too, so "ab cd" gives five entries and 'c' and 'd' are 3 and 4.
        for (int i = 0; i < info.characterCount; ++i) {
            const CharacterInfo& c = info.characterInfo[i];
            out.push_back(info.meshInfo[c.materialReferenceIndex].vertices[c.vertexIndex]);
        }
        return out;
    }
    // The same lookup for any text and one character, used to compare a copy with its original.
    static Vector3 FirstVertex(UI::CanvasText* t, int character) {
        const TextInfo& info = t->textInfo();
        const CharacterInfo& c = info.characterInfo[character];
        return info.meshInfo[c.materialReferenceIndex].vertices[c.vertexIndex];
    }
    UI::CanvasText* text = nullptr;
    std::vector<Vector3> plain;
};

TEST_F(TextWordEffectTest, JumpLiftsItsRangeByHeightTimesFontSizeAtMidCycle) {
    TextWordEffect* effect = TextWordEffect::GetOrAddEffect(text);
    ASSERT_TRUE(effect);
    EXPECT_EQ(TextWordEffect::GetOrAddEffect(text), effect) << "one component per text";
    // kStep is 0.1 s: after 5 frames of a 1 s cycle the rate is 0.5.
    effect->ShowJump(3, 2, 1.0f, 1, 0.5f);
    // The arguments above are start, count, cycle length, number of cycles and strength. Only the
    // fifth step is checked, since a jump is highest at half its cycle.
    Step(5);
    std::vector<Vector3> now = Quads();
    ASSERT_EQ(now.size(), plain.size());
    for (size_t i = 0; i < now.size(); ++i) {
        // The curve is 4 · rate · (1 - rate), which is 1 at rate 0.5, so the lift is the full
        // strength of 0.5 times the font size of 40.
        const float lift = (i == 3 || i == 4) ? 20 : 0;  // 4 · 0.5 · 0.5 · 40 · 0.5
        EXPECT_NEAR(now[i].y - plain[i].y, lift, 1e-3) << i;
        EXPECT_NEAR(now[i].x, plain[i].x, 1e-3) << i;
    }
    // Ten frames of 0.1 s complete the single cycle. The effect is dropped in the same frame in
    // which it ends.
    Step(5);  // the cycle ends: the effect goes and the characters return
    EXPECT_EQ(effect->EffectCount(), 0u);
    for (size_t i = 0; i < plain.size(); ++i)
        EXPECT_NEAR(Quads()[i].y, plain[i].y, 1e-3) << i;
    // Dropping the last effect and switching off are separate: the component needs one more frame
    // to notice that it has nothing to run.
    Step();
    EXPECT_FALSE(effect->Enabled()) << "switches off when nothing runs";
}

TEST_F(TextWordEffectTest, KindsComposeAndClearRestoresThePlainText) {
    TextWordEffect* effect = TextWordEffect::GetOrAddEffect(text);
    effect->ShowWobble(0, 1, 1.0f, 3, 0.25f);  // rate 0.5 → v = 0: no swing yet
    effect->ShowFlash(1, 1, 1.0f, 2);          // rate < 0.5: collapsed
    effect->ShowScale(3, 2, 1.0f, 1, 2.0f);    // rate 0.2 → factor 0.4 about the centre
    // Two frames bring all three effects to rate 0.2, as each has a cycle of 1 s. Their ranges do
    // not overlap, so each result can be read on its own character.
    Step(2);
    std::vector<Vector3> now = Quads();
    // The swing is v times font size times strength: -0.8 · 40 · 0.25 = -8 units.
    EXPECT_NEAR(now[0].x - plain[0].x, -0.8f * 40 * 0.25f, 1e-3) << "rate 0.2: v = −0.8";
    // A flash hides a character by moving its vertices onto one point, so the quad has no area but
    // the mesh keeps its size.
    EXPECT_EQ(now[1], (Vector3{0, 0, 0}));
    EXPECT_LT(now[3].x, plain[3].x) << "the left character moves away from the centre";
    // The range claims 50 characters of a text that has five.
    effect->ShowShake(0, 50, 0.05f, 3, 0.1f);  // a range past the text's end ends the walk
    Step();
    TextWordEffect::ClearEffect(text);
    // The list is empty at once, but the mesh still shows the old offsets until the next frame
    // draws it.
    EXPECT_EQ(effect->EffectCount(), 0u);
    Step();
    now = Quads();
    for (size_t i = 0; i < plain.size(); ++i)
        EXPECT_NEAR(now[i].x, plain[i].x, 1e-3) << i;
}

// A copy of a text under effect starts plain: the effects (and the hook)
// stay with the original.
TEST_F(TextWordEffectTest, ACopiedTextStartsWithoutEffects) {
    TextWordEffect::GetOrAddEffect(text)->ShowJump(0, 5, 1.0f, 1, 0.5f);
    Step(5);
    // Copied at the height of the jump, when the vertices are furthest from their places, so any
    // state carried over would show.
    GameObject* copyObject = Object::Instantiate(text->gameObject(), text->transform()->Parent());
    auto* copy = copyObject->GetComponent<UI::CanvasText>();
    ASSERT_TRUE(copy);
    Step();
    EXPECT_NEAR(FirstVertex(copy, 0).y, plain[0].y, 1e-3) << "the copy is not lifted";
    // The original has moved on to rate 0.6 and is still lifted by 4 · 0.6 · 0.4 · 20 = 19.2
    // units.
    EXPECT_GT(FirstVertex(text, 0).y, plain[0].y + 1) << "the original still is";
    auto* copiedEffect = copyObject->GetComponent<TextWordEffect>();
    // The component itself is copied along with the object; only its list of running effects
    // starts empty.
    ASSERT_TRUE(copiedEffect);
    EXPECT_EQ(copiedEffect->EffectCount(), 0u);
}

}  // namespace

namespace {

using Engine::UI::CanvasText;

// Input, the text left after parsing, and the records in the order in which they are appended.
struct ParseCase {
    const char* text;
    const char* shown;
    std::vector<EffectInfo> infos;
};

// Takes the values in the order of a tag's parameters, strength, loops, duration, while EffectInfo
// stores loop and duration ahead of the strength. Passing them straight through would swap them.
EffectInfo Info(EffectType type, int32_t index, int32_t count, float param1, int32_t loop, float duration) {
    return {static_cast<int32_t>(type), index, count, loop, duration, param1};
}

// Needs no fixture: parsing is static and works on strings alone. Indices count laid out
// characters, so an emoji is one, an invalid byte becomes one replacement character, and rich text
// tags stay in the string without being counted. In "1 < 2 > 0" the part "< 2 >" counts as such a
// tag, which leaves four characters before the effect.
TEST(TextWordEffectTags, ParseStripsTagsAndCountsCharactersAsTheLayoutDoes) {
    // A parameter that is empty, not a number, not finite or too large falls back to its kind's
    // default, alone, while the others are kept. Flash has no strength, so its first parameter is
    // the loop count. Nested effects are recorded as they close, the inner one first. An effect
    // that is never closed gives no record, an opening tag that is never finished cuts the text
    // there, and a name in the wrong case or after a space loses its tags without any effect.
    const ParseCase cases[] = {
        {"a<ani:jump>bc</ani>d", "abcd", {Info(EffectType::Jump, 1, 2, 0.5f, 2, 0.5f)}},
        {"<ani:jump,1.2,3,0.4>ab</ani>", "ab", {Info(EffectType::Jump, 0, 2, 1.2f, 3, 0.4f)}},
        {"<ani:flash,4,0.2>ab</ani>", "ab", {Info(EffectType::Flash, 0, 2, 0, 4, 0.2f)}},
        {"<ani:jump,high, 3 ,x>ab</ani>", "ab", {Info(EffectType::Jump, 0, 2, 0.5f, 3, 0.5f)}},
        {"<ani:wobble,+0.25,-2,1e-1,9>a</ani>", "a", {Info(EffectType::Wobble, 0, 1, 0.25f, -2, 0.1f)}},
        {"<ani:shake,nan,99999999999,inf>a</ani>", "a", {Info(EffectType::Shake, 0, 1, 0.1f, 15, 0.05f)}},
        {"<ani:scale,>a</ani>", "a", {Info(EffectType::Scale, 0, 1, 1.5f, 1, 0.5f)}},
        {"a<ani:Jump>bc</ani>d", "abcd", {}},
        {"a<ani: jump>bc</ani>d", "abcd", {}},
        {"<ani:jump>a<ani:shake>b</ani>c</ani>",
         "abc",
         {Info(EffectType::Shake, 1, 1, 0.1f, 15, 0.05f), Info(EffectType::Jump, 0, 3, 0.5f, 2, 0.5f)}},
        {"x<ani:scale><b>yz</b></ani>", "x<b>yz</b>", {Info(EffectType::Scale, 1, 2, 1.5f, 1, 0.5f)}},
        {"1 < 2 > 0<ani:jump>a</ani>", "1 < 2 > 0a", {Info(EffectType::Jump, 4, 1, 0.5f, 2, 0.5f)}},
        {"ab<ani:jump,1", "ab", {}},
        {"<ani:jump>ab<ani:shake", "ab", {}},
        {"a</ani>b", "ab", {}},
        {"<ani:jump>ab", "ab", {}},
        {"a<b", "a<b", {}},
        {"\xF0\x9F\x98\x80<ani:jump>\xE4\xBD\xA0\xF0\x9F\x98\x80</ani>",
         "\xF0\x9F\x98\x80\xE4\xBD\xA0\xF0\x9F\x98\x80",
         {Info(EffectType::Jump, 1, 2, 0.5f, 2, 0.5f)}},
        {"\xFF<ani:jump>a</ani>",
         "\xEF\xBF\xBD"
         "a",
         {Info(EffectType::Jump, 1, 1, 0.5f, 2, 0.5f)}},
    };
    for (const ParseCase& c : cases) {
        // The odd first record must still be in front afterwards, which shows that parsing adds to
        // the caller's list.
        std::vector<EffectInfo> infos{Info(EffectType::None, 9, 9, 9, 9, 9)};  // appended to, never cleared
        EXPECT_EQ(TextWordEffect::ParseEffect(c.text, infos), c.shown) << c.text;
        std::vector<EffectInfo> expected{Info(EffectType::None, 9, 9, 9, 9, 9)};
        expected.insert(expected.end(), c.infos.begin(), c.infos.end());
        EXPECT_EQ(infos, expected) << c.text;
    }
    // "none" is no effect name, although the enum has a value called None.
    EXPECT_FALSE(TextWordEffect::CreateEffect("none"));
    EXPECT_FALSE(TextWordEffect::CreateEffect(""));
}

TEST_F(TextWordEffectTest, ParsedRecordsStartClampedAndTheHookLivesOnlyWhileEnabled) {
    // Compared with a starting count and not with 0, as the text may have handlers of its own.
    const int before = text->preDrawHandlerCount();
    TextWordEffect* effect = TextWordEffect::GetOrAddEffect(text);
    // The handler is registered when the component is added, before any effect is shown.
    EXPECT_EQ(text->preDrawHandlerCount(), before + 1);
    Step();
    EXPECT_FALSE(effect->Enabled());
    EXPECT_EQ(text->preDrawHandlerCount(), before) << "an idle text holds no handler";

    // Loop 0 and duration 0 give one cycle of 0.001 s.
    effect->ShowEffect(Info(EffectType::Jump, 0, 2, 0.5f, 0, 0));
    // Showing an effect wakes the switched-off component, which registers the handler again.
    EXPECT_TRUE(effect->Enabled());
    EXPECT_EQ(text->preDrawHandlerCount(), before + 1) << "registered once";
    // Enabling what is already enabled must not register a second handler, which would apply the
    // offsets twice.
    effect->SetEnabled(true);
    EXPECT_EQ(text->preDrawHandlerCount(), before + 1);
    // One frame is 0.1 s and so already far past the end of the 0.001 s cycle.
    Step();
    EXPECT_EQ(effect->EffectCount(), 0u);
    // Types 1 to 5 each add an effect. None and the value 7, which is outside those kinds, are
    // dropped without a trace, so the count stays at five.
    for (int type = 1; type <= 5; ++type)
        effect->ShowEffect(Info(static_cast<EffectType>(type), 0, 1, 1, 1, 1));
    effect->ShowEffect(Info(EffectType::None, 0, 1, 1, 1, 1));
    effect->ShowEffect(Info(static_cast<EffectType>(7), 0, 1, 1, 1, 1));
    EXPECT_EQ(effect->EffectCount(), 5u);
    // Strengths that are not finite are kept as 0: nothing moves.
    effect->ClearEffect();
    effect->ShowJump(0, 5, 1, 1, std::numeric_limits<float>::quiet_NaN());
    // Here the cycle length is infinite as well as the strength, so the rate must also stay
    // usable.
    effect->ShowWobble(0, 5, std::numeric_limits<float>::infinity(), 1,
                       std::numeric_limits<float>::infinity());
    Step(3);
    // An offset of 0 leaves the positions bit for bit equal, and a single value that is not a
    // number would fail this comparison.
    std::vector<Vector3> now = Quads();
    for (size_t i = 0; i < now.size(); ++i)
        EXPECT_EQ(now[i], plain[i]) << i;
}

}  // namespace
