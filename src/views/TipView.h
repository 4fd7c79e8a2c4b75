// The tip: a short text on the highest layer that fades in (0.5 s), stays
// (the delayed call "TipView", 1.5 s from the start of the fade) and slides
// up while it fades out (0.5 s), then closes its window. A tip on screen
// ignores further tips until it has closed; only its start height follows
// the newest request. Texts longer than 200 UTF-16 units are cut there (a
// surrogate pair is never split). Main thread.
#pragma once

#include <memory>
#include <string>

#include "platform/scene/Ref.h"
#include "views/ViewMono.h"

namespace Engine {
class CanvasGroup;
class RectTransform;
namespace UI {
class CanvasText;
class ContentSizeFitter;
class Text;
}  // namespace UI
}  // namespace Engine

namespace TesselFrameWork {
class TweenAnim;
}

namespace TesselFrameWork::View {

class TipView : public ViewMono {
  public:
    static constexpr const char* kStayEvent = "TipView";
    static constexpr float kStaySeconds = 1.5f;
    static constexpr float kFadeSeconds = 0.5f;
    static constexpr std::size_t kMaxUnits = 200;

    Engine::Ref<Engine::UI::CanvasText> contentTxt;  // "content/text", rich
    Engine::Ref<Engine::UI::Text> content_default;   // "content/text_default", plain
    Engine::Ref<Engine::CanvasGroup> tipsCanvas;
    Engine::Ref<Engine::RectTransform> content;   // "content"
    Engine::Ref<Engine::RectTransform> textRect;  // "content/text"
    Engine::Ref<Engine::RectTransform> viewRT;
    Engine::Ref<Engine::RectTransform> rect;  // the highest canvas's rectangle
    Engine::Ref<Engine::UI::ContentSizeFitter> sizeFitter;
    Engine::Ref<Engine::UI::ContentSizeFitter> sizeFitter_text;
    bool isTipBeing = false;
    float beginHeight = 0;
    float endHeight = 0;
    float contentWidth = 0;
    float defaultHight = 0;

    // The first `maxUnits` UTF-16 units of a UTF-8 text, never half a pair.
    static std::string CutToUnits(const std::string& text, std::size_t maxUnits);
    // Whether the text holds a character of U+4E00..U+9FBB (shown plain).
    static bool HasHanCharacter(const std::string& text);

    void OnStart(const std::string& luaScriptName) override;
    void OnRefresh(const std::string& luaScriptName) override;
    void OnReset(const std::string& luaScriptName) override;
    void SetContent(const std::string& message, bool richText, float height_diff);
    void OpenEffect();
    void CloseEffect();

  protected:
    void OnDestroy() override;

  private:
    std::shared_ptr<TweenAnim> fade_;
    std::shared_ptr<TweenAnim> slide_;
};

}  // namespace TesselFrameWork::View
