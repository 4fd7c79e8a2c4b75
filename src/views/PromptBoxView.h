// The prompt box, big ("UI_PromptBoxView") and small
// ("UI_PromptSmallBoxView"): a title, a text (plain, or rich when asked)
// that grows the box when it is taller than the text area, and one or two
// buttons. The open effect scales the box from 0.9 and fades it in, the
// close effect the reverse (0.15 s each); presses during either are ignored.
// Confirm closes both boxes, then tells `onConfirmEvent` (while the store
// prompt is up, `popHotPackage`, the one-button big box tells it at once and
// stays);
// cancel closes them, then tells `onCancleEvent`. Main thread.
#pragma once

#include <memory>
#include <string>

#include "platform/math/Vector3.h"
#include "platform/scene/Ref.h"
#include "platform/ui/UIEvent.h"
#include "views/ViewMono.h"

namespace Engine {
class CanvasGroup;
class RectTransform;
namespace UI {
class CanvasText;
class Image;
class Text;
}  // namespace UI
}  // namespace Engine

namespace TesselFrameWork {
class TweenAnim;
}

namespace TesselFrameWork::View {

class PromptBoxView : public ViewMono {
  public:
    using EventData = Engine::EventSystems::BaseEventData;
    static constexpr float kEffectSeconds = 0.15f;
    static constexpr float kEffectScale = 0.9f;
    static constexpr float kTwoButtonX = 209;
    static constexpr const char* kConfirmMethod = "PromptBoxView.Confirm";
    static constexpr const char* kCancelMethod = "PromptBoxView.Cancle";

    // The text rectangle and box sizes SetContent gives a text of height h.
    struct Sizes {
        Engine::Vector2 text;
        Engine::Vector2 box;
    };
    static Sizes ContentSizes(Engine::Vector2 contentStartSize, Engine::Vector2 boxStartSize, float h,
                              bool richText);

    Engine::Ref<Engine::GameObject> confirmBtn;
    Engine::Ref<Engine::GameObject> cancleBtn;
    Engine::Ref<Engine::UI::CanvasText> confirmBtnTxt;
    Engine::Ref<Engine::UI::CanvasText> cancleBtnTxt;
    Engine::Ref<Engine::UI::CanvasText> titleTxt;
    Engine::Ref<Engine::UI::CanvasText> contentTextMesh;
    Engine::Ref<Engine::UI::Text> contentTxt;
    Engine::Ref<Engine::RectTransform> bgTrans;
    Engine::Ref<Engine::UI::Image> maskImage;
    Engine::Ref<Engine::CanvasGroup> group;
    Engine::Vector2 contentStartSize;
    Engine::Vector2 boxStartSize;
    bool close_effect = false;
    bool isPlayTween = false;
    // Set by the view manager for the one-button big box opened while the
    // store prompt is up: its confirm keeps it open.
    bool keepOnConfirm = false;
    Engine::UI::UIEvent<EventData*> onConfirmEvent;
    Engine::UI::UIEvent<EventData*> onCancleEvent;

    void OnStart(const std::string& luaScriptName) override;
    void OnRefresh(const std::string& luaScriptName) override;
    void OnReset(const std::string& luaScriptName) override;

    // An empty name on either side gives one button at x = 0; a given
    // handler replaces the event's listeners.
    void SetButtons(const std::string& confirmBtnName, const ViewInput::Action& confirmFunc,
                    const std::string& cancleBtnName = "", const ViewInput::Action& cancleFunc = {},
                    bool isBig = false);
    void SetTitle(const std::string& title);
    void SetContent(const std::string& content, bool richText);
    void OpenEffect();
    void CloseEffect(std::function<void()> action);
    void ChangeAlpha();
    static std::string StringFormat(const std::string& content) { return content; }

    // The buttons' presses (bound to the buttons at start).
    void Confirm(EventData* data);
    void Cancle(EventData* data);

  protected:
    void OnDestroy() override;

  private:
    // The close effect, then both boxes closed, then `event` told with a copy of the click's data.
    void CloseThenTell(Engine::UI::UIEvent<EventData*> PromptBoxView::*event, EventData* data);

    std::shared_ptr<TweenAnim> scale_;
    std::shared_ptr<TweenAnim> fade_;
};

}  // namespace TesselFrameWork::View
