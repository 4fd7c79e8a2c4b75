/*
 * Animates character ranges by moving their vertices each time the text is rebuilt. The Show
 * methods build an effect and pass it to AddEffect, which stores it and enables the component.
 * Update then advances the clocks, drops ended effects and marks the text dirty. The text's
 * pre-draw handler calls OnEffect, where the effects change the vertices one after another. Time
 * moves only in Update, so a rebuild for another reason does not speed an effect up.
 */
#include "widgets/effects/TextWordEffect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/math/Random.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/CanvasText.h"

// ---- the running effects

void WordEffect::Init(int32_t index, int32_t count, float duration, int32_t loop) {
    // The lower bounds matter later: a duration above zero keeps the division in ApplyEffect
    // valid, and at least one loop keeps a new effect from counting as ended before it has run.
    m_BeginIndex = std::max(0, index);
    m_CharCount = std::max(0, count);
    m_Duration = std::isfinite(duration) ? std::max(0.001f, duration) : 0.001f;
    m_LoopTime = std::max(1, loop);
}

void WordEffect::UpateTime(float dt) {
    m_Count += dt;
    if (m_Count >= m_Duration) {
        // The overshoot is carried into the next cycle instead of being reset to 0. With a
        // duration of 0.5, a clock at 0.48 and a dt of 0.05, the new cycle starts at 0.03.
        m_Count -= m_Duration;
        ++m_LoopCount;
    }
}

void WordEffect::ApplyEffect(Engine::TextInfo& info, float fontSize) {
    OnApplyEffect(m_LoopCount, m_Count / m_Duration, info, fontSize);
}

// The template body lives in this source file, so code that calls it has to be here too.
template <class Visit>
void WordEffect::ForEachQuad(Engine::TextInfo& info, Visit&& visit) const {
    // Neither the reported count nor the array size is relied on alone; the smaller one bounds the
    // walk. The 64-bit arithmetic keeps begin index plus offset from overflowing int32.
    const int64_t laidOut =
        std::min<int64_t>(info.characterCount, static_cast<int64_t>(info.characterInfo.size()));
    for (int64_t i = 0; i < m_CharCount; ++i) {
        const int64_t c = static_cast<int64_t>(m_BeginIndex) + i;
        if (c >= laidOut)
            break;
        const Engine::CharacterInfo& ch = info.characterInfo[static_cast<std::size_t>(c)];
        // Characters of one text can lie in different meshes, one per material reference, so the
        // mesh is looked up for each character. A character whose mesh or four vertices are out of
        // bounds is skipped, and the walk goes on.
        if (!ch.isVisible || ch.materialReferenceIndex < 0 ||
            static_cast<std::size_t>(ch.materialReferenceIndex) >= info.meshInfo.size())
            continue;
        auto& vertices = info.meshInfo[static_cast<std::size_t>(ch.materialReferenceIndex)].vertices;
        if (ch.vertexIndex < 0 || static_cast<std::size_t>(ch.vertexIndex) + 4 > vertices.size())
            continue;
        visit(&vertices[static_cast<std::size_t>(ch.vertexIndex)]);
    }
}

void WordEffect::SetOffset(Engine::TextInfo& info, Engine::Vector3 offset) const {
    ForEachQuad(info, [&](Engine::Vector3* quad) {
        for (int k = 0; k < 4; ++k)
            quad[k] = quad[k] + offset;
    });
}

// Takes the middle of the bounding box, not the mean of the vertices, so a crowd of narrow
// characters at one end does not pull it over. It reads the current positions, including shifts
// made by effects applied earlier.
Engine::Vector3 WordEffect::GetCenter(Engine::TextInfo& info) const {
    float minX = std::numeric_limits<float>::infinity(), minY = minX;
    float maxX = -minX, maxY = -minX;
    bool any = false;
    ForEachQuad(info, [&](Engine::Vector3* quad) {
        any = true;
        for (int k = 0; k < 4; ++k) {
            minX = std::min(minX, quad[k].x);
            maxX = std::max(maxX, quad[k].x);
            minY = std::min(minY, quad[k].y);
            maxY = std::max(maxY, quad[k].y);
        }
    });
    if (!any)
        return {};
    return {(minX + maxX) / 2, (minY + maxY) / 2, 0};
}

void JumpEffect::OnApplyEffect(int32_t, float rate, Engine::TextInfo& info, float fontSize) {
    // a runs from 1 to 0 and back to 1, so 1 - a * a is a parabola that starts and lands at 0.
    // With font size 40 and height 0.5 the peak is 20 at rate 0.5, and at rate 0.25 the lift is
    // already 15.
    const float a = rate <= 0.5f ? 1 - 2 * rate : (rate - 0.5f) * 2;
    SetOffset(info, {0, (1 - a * a) * fontSize * m_Height, 0});
}

void ShakeEffect::OnApplyEffect(int32_t loop, float, Engine::TextInfo& info, float fontSize) {
    // One random offset is drawn per cycle and held, so repeated rebuilds within a cycle do not
    // jitter. m_CurLoop starts at -1, which makes the first call draw one. Font size 40 and range
    // 0.1 give up to 4 units either way on each axis.
    if (loop != m_CurLoop) {
        const float s = fontSize * m_Range;
        const float x = Engine::Random::Range(-s, s);
        const float y = Engine::Random::Range(-s, s);
        m_CureOffset = {x, y, 0};
        m_CurLoop = loop;
    }
    SetOffset(info, m_CureOffset);
}

void WobbleEffect::OnApplyEffect(int32_t, float rate, Engine::TextInfo& info, float fontSize) {
    // v is a triangle wave: 0 at the start, -1 at rate 0.25, back through 0 at 0.5, +1 at 0.75 and
    // 0 again at 1, so consecutive cycles join without a jump.
    float v;
    if (rate <= 0.25f)
        v = -4 * rate;
    else if (rate <= 0.75f)
        v = -1 + 2 * std::clamp(2 * (rate - 0.25f), 0.0f, 1.0f);
    else
        v = 1 - 4 * (rate - 0.75f);
    SetOffset(info, {v * fontSize * m_Range, 0, 0});
}

void ScaleEffect::OnApplyEffect(int32_t, float rate, Engine::TextInfo& info, float) {
    const float k = rate <= 0.5f ? 2 * rate : 1 - 2 * (rate - 0.5f);
    // Adding (vertex - c) * f scales the distance from the centre by 1 + f. With scale 1.5, rate
    // 0.25 gives f = 0.25 and rate 0.5 gives the full 1.5; a scale below 1 shrinks instead.
    const float f = k * (m_Scale - 1);
    // The centre must be taken before any vertex moves, and the whole range shares it, so the
    // characters also spread apart.
    const Engine::Vector3 c = GetCenter(info);
    ForEachQuad(info, [&](Engine::Vector3* quad) {
        for (int i = 0; i < 4; ++i)
            quad[i] = quad[i] + (quad[i] - c) * f;
    });
}

void FlashEffect::OnApplyEffect(int32_t, float rate, Engine::TextInfo& info, float) {
    if (rate >= 0.5f)
        return;
    // Putting all four vertices on one point leaves the quad without area, so the character
    // vanishes for the first half of the cycle. The second half leaves it untouched.
    ForEachQuad(info, [](Engine::Vector3* quad) {
        for (int i = 0; i < 4; ++i)
            quad[i] = {};
    });
}

// ---- the component

TextWordEffect* TextWordEffect::GetOrAddEffect(Engine::UI::CanvasText* text) {
    if (!text || !text->IsAlive() || !text->gameObject())
        return nullptr;
    Engine::GameObject* object = text->gameObject();
    if (auto* existing = object->GetComponent<TextWordEffect>())
        return existing;
    return object->AddComponent<TextWordEffect>();
}

void TextWordEffect::ClearEffect(Engine::UI::CanvasText* text) {
    if (!text || !text->IsAlive() || !text->gameObject())
        return;
    if (auto* effect = text->gameObject()->GetComponent<TextWordEffect>())
        effect->ClearEffect();
}

void TextWordEffect::Awake() {
    m_TextUI = Engine::Ref<Engine::UI::CanvasText>(GetComponent<Engine::UI::CanvasText>());
}

void TextWordEffect::OnEnable() {
    // Dropping an earlier registration first keeps the handler from being added twice, which would
    // apply every effect twice per rebuild.
    RemoveHook();
    Engine::UI::CanvasText* text = m_TextUI.Get();
    if (!text)
        return;
    // The handler holds a Ref and checks it on each call, so it does nothing once the component is
    // gone.
    Engine::Ref<TextWordEffect> self(this);
    hookToken_ = text->AddPreDrawHandler([self](Engine::TextInfo& info) {
        if (TextWordEffect* effect = self.Get())
            effect->OnEffect(info);
    });
}

void TextWordEffect::OnDisable() {
    RemoveHook();
}

void TextWordEffect::OnDestroy() {
    RemoveHook();
}

void TextWordEffect::RemoveHook() {
    if (Engine::UI::CanvasText* text = m_TextUI.Get(); text && hookToken_)
        text->RemovePreDrawHandler(hookToken_);
    // The token is cleared even when the text no longer exists, so the enable, disable and destroy
    // paths can all call this in any order.
    hookToken_ = 0;
}

void TextWordEffect::RebuildText() {
    if (Engine::UI::CanvasText* text = m_TextUI.Get()) {
        text->SetLayoutDirty();
        text->SetVerticesDirty();
    }
}

void TextWordEffect::ClearEffect() {
    // The component stays enabled here; the next Update finds the list empty and switches it off.
    m_Effects.clear();
    RebuildText();
}

void TextWordEffect::AddEffect(std::unique_ptr<WordEffect> effect) {
    m_Effects.push_back(std::move(effect));
    // Update disables the component when it runs idle, so each new effect has to enable it again.
    SetEnabled(true);
    RebuildText();
}

void TextWordEffect::ShowJump(int32_t index, int32_t count, float duration, int32_t loop, float height) {
    auto effect = std::make_unique<JumpEffect>();
    effect->Init(index, count, duration, loop);
    effect->SetHeight(height);
    AddEffect(std::move(effect));
}
void TextWordEffect::ShowShake(int32_t index, int32_t count, float duration, int32_t loop, float range) {
    auto effect = std::make_unique<ShakeEffect>();
    effect->Init(index, count, duration, loop);
    effect->SetRange(range);
    AddEffect(std::move(effect));
}
void TextWordEffect::ShowWobble(int32_t index, int32_t count, float duration, int32_t loop, float range) {
    auto effect = std::make_unique<WobbleEffect>();
    effect->Init(index, count, duration, loop);
    effect->SetRange(range);
    AddEffect(std::move(effect));
}
void TextWordEffect::ShowScale(int32_t index, int32_t count, float duration, int32_t loop, float scale) {
    auto effect = std::make_unique<ScaleEffect>();
    effect->Init(index, count, duration, loop);
    effect->SetScale(scale);
    AddEffect(std::move(effect));
}
void TextWordEffect::ShowFlash(int32_t index, int32_t count, float duration, int32_t loop) {
    auto effect = std::make_unique<FlashEffect>();
    effect->Init(index, count, duration, loop);
    AddEffect(std::move(effect));
}

void TextWordEffect::ShowEffect(const EffectInfo& info) {
    // Any integer may be cast here because the enum has a fixed underlying type; unknown values
    // reach the default case.
    switch (static_cast<EffectType>(info.type)) {
        case EffectType::Jump:
            ShowJump(info.index, info.count, info.duration, info.loop, info.param1);
            break;
        case EffectType::Shake:
            ShowShake(info.index, info.count, info.duration, info.loop, info.param1);
            break;
        case EffectType::Wobble:
            ShowWobble(info.index, info.count, info.duration, info.loop, info.param1);
            break;
        case EffectType::Scale:
            ShowScale(info.index, info.count, info.duration, info.loop, info.param1);
            break;
        case EffectType::Flash:
            ShowFlash(info.index, info.count, info.duration, info.loop);
            break;
        default:
            break;
    }
}

void TextWordEffect::Update() {
    if (!m_TextUI || m_Effects.empty()) {
        SetEnabled(false);
        return;
    }
    const float dt = Engine::Time::DeltaTime();
    // The index advances only when nothing was erased, since erasing moves the next effect into
    // the same slot.
    for (std::size_t i = 0; i < m_Effects.size();) {
        m_Effects[i]->UpateTime(dt);
        if (m_Effects[i]->IsEnd())
            m_Effects.erase(m_Effects.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
    // This also runs when the last effect has just ended, so the text is rebuilt once without any
    // displacement before the next Update disables the component.
    RebuildText();
}

void TextWordEffect::OnEffect(Engine::TextInfo& info) {
    Engine::UI::CanvasText* text = m_TextUI.Get();
    if (!text)
        return;
    const float fontSize = text->fontSize();
    // Order matters: a scale added after a jump takes its centre from the raised characters.
    for (auto& effect : m_Effects)
        effect->ApplyEffect(info, fontSize);
}
