// Animated ranges of a canvas text's characters: they jump, shake, wobble,
// grow and shrink, or blink. The component sits on the text's object and
// moves the four vertices of each character of its running effects in the
// text's pre-draw hook; while an effect runs it asks the text to rebuild
// every frame, and when none runs it switches itself off. Effect strengths
// are in units of the text's font size. Main thread only.
//
// Effect tags: ParseEffect turns "<ani:name,p1,p2,p3>...</ani>" ranges of a
// text into the text to display plus one EffectInfo per closed range, and
// ShowEffect starts such a record.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace Engine {
struct TextInfo;
namespace UI {
class CanvasText;
}
}  // namespace Engine

// A strength as the effects keep it: at least 0, and 0 for a number that is not finite.
inline float EffectStrength(float value) {
    return value > 0 && value <= 3.4e38f ? value : 0.0f;
}

enum class EffectType : int32_t { None = 0, Jump = 1, Shake = 2, Wobble = 3, Scale = 4, Flash = 5 };

// One effect as a tag or CreateEffect gives it: `count` characters from
// `index` of the displayed text, `loop` cycles of `duration` seconds, and the
// strength `param1` (height, range or scale; unused by flash).
struct EffectInfo {
    int32_t type = 0;
    int32_t index = 0;
    int32_t count = 0;
    int32_t loop = 0;
    float duration = 1;
    float param1 = 0;

    friend bool operator==(const EffectInfo&, const EffectInfo&) = default;
};

// One running effect over `m_CharCount` characters from `m_BeginIndex`:
// `m_LoopTime` cycles of `m_Duration` seconds.
class WordEffect {
  public:
    virtual ~WordEffect() = default;
    void Init(int32_t index, int32_t count, float duration, int32_t loop);
    // Advances the cycle clock by dt; at most one cycle ends per call.
    void UpateTime(float dt);
    bool IsEnd() const { return m_LoopCount >= m_LoopTime; }
    void ApplyEffect(Engine::TextInfo& info, float fontSize);

    int32_t m_BeginIndex = 0;
    int32_t m_CharCount = 0;
    float m_Duration = 1;
    float m_Count = 0;
    int32_t m_LoopTime = 1;
    int32_t m_LoopCount = 0;

  protected:
    // `rate`: 0 at the start of the cycle, towards 1 at its end.
    virtual void OnApplyEffect(int32_t loop, float rate, Engine::TextInfo& info, float fontSize) = 0;
    // Calls `visit` with the four vertices of every visible character of the range.
    template <class Visit>
    void ForEachQuad(Engine::TextInfo& info, Visit&& visit) const;
    void SetOffset(Engine::TextInfo& info, Engine::Vector3 offset) const;
    // The middle of the range's vertices in x and y; (0, 0, 0) without a visible character.
    Engine::Vector3 GetCenter(Engine::TextInfo& info) const;
};

class JumpEffect final : public WordEffect {
  public:
    float Height() const { return m_Height; }
    void SetHeight(float value) { m_Height = EffectStrength(value); }

  protected:
    void OnApplyEffect(int32_t loop, float rate, Engine::TextInfo& info, float fontSize) override;

  private:
    float m_Height = 0;
};

class ShakeEffect final : public WordEffect {
  public:
    float Range() const { return m_Range; }
    void SetRange(float value) { m_Range = EffectStrength(value); }

  protected:
    void OnApplyEffect(int32_t loop, float rate, Engine::TextInfo& info, float fontSize) override;

  private:
    float m_Range = 0;
    int32_t m_CurLoop = -1;
    Engine::Vector3 m_CureOffset;
};

class WobbleEffect final : public WordEffect {
  public:
    float Range() const { return m_Range; }
    void SetRange(float value) { m_Range = EffectStrength(value); }

  protected:
    void OnApplyEffect(int32_t loop, float rate, Engine::TextInfo& info, float fontSize) override;

  private:
    float m_Range = 0;
};

class ScaleEffect final : public WordEffect {
  public:
    float Scale() const { return m_Scale; }
    void SetScale(float value) { m_Scale = EffectStrength(value); }

  protected:
    void OnApplyEffect(int32_t loop, float rate, Engine::TextInfo& info, float fontSize) override;

  private:
    float m_Scale = 0;
};

class FlashEffect final : public WordEffect {
  protected:
    void OnApplyEffect(int32_t loop, float rate, Engine::TextInfo& info, float fontSize) override;
};

class TextWordEffect : public Engine::Component {
  public:
    TextWordEffect() = default;
    // A copy (an instantiated object) starts without effects and hooks its own text.
    TextWordEffect(const TextWordEffect& other) : Engine::Component(other) {}

    // The component on the text's object, added when there is none.
    static TextWordEffect* GetOrAddEffect(Engine::UI::CanvasText* text);
    // Clears the effects of the text's component; nothing without one.
    static void ClearEffect(Engine::UI::CanvasText* text);

    // Removes every effect and has the text rebuilt.
    void ClearEffect();
    void ShowJump(int32_t index, int32_t count, float duration, int32_t loop, float height);
    void ShowShake(int32_t index, int32_t count, float duration, int32_t loop, float range);
    void ShowWobble(int32_t index, int32_t count, float duration, int32_t loop, float range);
    void ShowScale(int32_t index, int32_t count, float duration, int32_t loop, float scale);
    void ShowFlash(int32_t index, int32_t count, float duration, int32_t loop);
    // Appends the effect, switches the component on and has the text rebuilt.
    void AddEffect(std::unique_ptr<WordEffect> effect);
    // Starts the record's effect (types 1..5; any other type starts nothing).
    // Its values are clamped as the Show operations clamp them.
    void ShowEffect(const EffectInfo& info);

    // The record of an effect name with its defaults ("jump", "shake",
    // "wobble", "scale", "flash"; exact case), none for any other name.
    static std::optional<EffectInfo> CreateEffect(std::string_view name);
    // Strips the effect tags from `text` in one pass and appends one record per
    // closed range of a known name (in the order of the closing tags) to
    // `infos`. Characters are counted as the text layer counts them: one per
    // code point, markup ("<" up to the next ">") never. An opening tag
    // without ">" ends the text there; ranges left open give no record. Every
    // record lies inside the returned text's characters. Ill-formed UTF-8 is
    // repaired first (U+FFFD), as the text layer shows it.
    static std::string ParseEffect(std::string_view text, std::vector<EffectInfo>& infos);

    std::size_t EffectCount() const { return m_Effects.size(); }
    // The hook: applies the effects in order to the text's fresh geometry.
    void OnEffect(Engine::TextInfo& info);

  protected:
    void Awake() override;
    // The hook is registered exactly once while the component is enabled, and
    // not at all while it is off: an idle text runs nothing of it.
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;

  private:
    void RebuildText();
    void RemoveHook();

    Engine::Ref<Engine::UI::CanvasText> m_TextUI;
    std::vector<std::unique_ptr<WordEffect>> m_Effects;
    int hookToken_ = 0;
};
