/*
 * Shows a prompt box, fits it to its text and routes its two buttons. OnStart finds the parts and
 * records the designed sizes, from which SetContent computes each layout. A press goes through
 * Confirm or Cancle to CloseThenTell, which plays the close effect, has the view manager close the
 * prompt and only then tells the listeners. `isPlayTween` ties the effects to the buttons: both
 * effects set it, and the end of the scale tween clears it.
 */
#include "views/PromptBoxView.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasText.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "views/ViewManager.h"
#include "views/ViewParts.h"
#include "views/tween/TweenAnim.h"

namespace TesselFrameWork::View {

namespace {

Engine::Vector2 SizeOf(Engine::RectTransform* rect) {
    if (!rect)
        return {};
    const Engine::Rect area = rect->rect();
    return {area.width, area.height};
}

// Keeps the click's event data past the click (the pointer's own record changes with the next touch).
std::shared_ptr<Engine::EventSystems::BaseEventData> Kept(Engine::EventSystems::BaseEventData* data) {
    // The derived type is tested first, because copying a pointer event as its base would cut off
    // the pointer's own fields.
    if (auto* pointer = dynamic_cast<Engine::EventSystems::PointerEventData*>(data))
        return std::make_shared<Engine::EventSystems::PointerEventData>(*pointer);
    if (data)
        return std::make_shared<Engine::EventSystems::BaseEventData>(*data);
    return nullptr;
}

}  // namespace

PromptBoxView::Sizes PromptBoxView::ContentSizes(Engine::Vector2 contentStartSize,
                                                 Engine::Vector2 boxStartSize, float h, bool richText) {
    Sizes sizes{contentStartSize, boxStartSize};
    // Plain text enlarges its area once it comes within 40 of the area's height. With an area 200
    // high and a box 400 high, a text of 180 passes the limit of 160: the area becomes 220 and the
    // box 400 + 180 + 40 - 200 = 420.
    if (!richText && h > contentStartSize.y - 40) {
        sizes.text = {contentStartSize.x, h + 40};
        sizes.box = {boxStartSize.x, boxStartSize.y + h + 40 - contentStartSize.y};
    }
    if (h > contentStartSize.y)
        sizes.box = {boxStartSize.x, boxStartSize.y + h - contentStartSize.y};
    return sizes;
}

void PromptBoxView::OnStart(const std::string& luaScriptName) {
    ViewMono::OnStart(luaScriptName);
    Engine::Transform* own = transform();
    bgTrans = PartAt<Engine::RectTransform>(own, "Root/Bg");
    // This and `contentStartSize` must be the untouched sizes: SetContent starts from them on each
    // call, so a short text after a long one shrinks the box again instead of adding to the last
    // size.
    boxStartSize = SizeOf(bgTrans.Get());
    maskImage = PartAt<Engine::UI::Image>(own, "Root/Mask");
    contentTextMesh = PartAt<Engine::UI::CanvasText>(own, "Root/Bg/ContentRich");
    group = Engine::Ref<Engine::CanvasGroup>(gameObject()->GetComponent<Engine::CanvasGroup>());
    if (Engine::Transform* button = own->Find("Root/Bg/ComfirmBtn"))
        confirmBtn = button->gameObject();
    if (Engine::Transform* button = own->Find("Root/Bg/CancelBtn"))
        cancleBtn = button->gameObject();
    confirmBtnTxt = PartAt<Engine::UI::CanvasText>(own, "Root/Bg/ComfirmBtn/Label");
    cancleBtnTxt = PartAt<Engine::UI::CanvasText>(own, "Root/Bg/CancelBtn/Label");
    titleTxt = PartAt<Engine::UI::CanvasText>(own, "Root/Bg/Ttile");
    contentTxt = PartAt<Engine::UI::Text>(own, "Root/Bg/Content");
    contentStartSize = SizeOf(PartAt<Engine::RectTransform>(own, "Root/Bg/Content").Get());
    const Engine::Ref<PromptBoxView> self(this);
    OnScaleUI_Click(
        confirmBtn.Get(), kConfirmMethod,
        [self](EventData* data) {
            if (self)
                self->Confirm(data);
        },
        ViewInput::kClickSound, 0, kEffectScale);
    OnScaleUI_Click(
        cancleBtn.Get(), kCancelMethod,
        [self](EventData* data) {
            if (self)
                self->Cancle(data);
        },
        ViewInput::kClickSound, 0, kEffectScale);
}

void PromptBoxView::OnRefresh(const std::string&) {
    isHide = false;
    // Listeners of the previous use go here, because SetButtons replaces them only when it is
    // given a handler; otherwise an old action could run for a new prompt.
    onConfirmEvent.RemoveAllListeners();
    onCancleEvent.RemoveAllListeners();
}

void PromptBoxView::OnReset(const std::string&) {
    SetViewComponents(2);
    // By its use this flag records that the open effect has been started. Until it is cleared
    // here, further calls of OpenEffect do nothing.
    close_effect = false;
}

void PromptBoxView::SetButtons(const std::string& confirmBtnName, const ViewInput::Action& confirmFunc,
                               const std::string& cancleBtnName, const ViewInput::Action& cancleFunc, bool) {
    const bool one = confirmBtnName.empty() || cancleBtnName.empty();
    if (Engine::GameObject* cancel = cancleBtn.Get())
        cancel->SetActive(!one);
    if (Engine::GameObject* confirm = confirmBtn.Get()) {
        const Engine::Vector3 at = confirm->transform()->LocalPosition();
        // The place is set on each call, so a view last used with one button returns to its
        // two-button layout.
        confirm->transform()->SetLocalPosition(Engine::Vector3(one ? 0 : kTwoButtonX, at.y, 0));
    }
    if (Engine::UI::CanvasText* label = confirmBtnTxt.Get())
        label->SetText(confirmBtnName);
    if (!one)
        if (Engine::UI::CanvasText* label = cancleBtnTxt.Get())
            label->SetText(cancleBtnName);
    if (confirmFunc) {
        onConfirmEvent.RemoveAllListeners();
        onConfirmEvent.AddListener(confirmFunc);
    }
    if (cancleFunc) {
        onCancleEvent.RemoveAllListeners();
        onCancleEvent.AddListener(cancleFunc);
    }
}

void PromptBoxView::SetTitle(const std::string& title) {
    if (Engine::UI::CanvasText* text = titleTxt.Get())
        text->SetText(title);
}

void PromptBoxView::SetContent(const std::string& content, bool richText) {
    Engine::UI::CanvasText* rich = contentTextMesh.Get();
    Engine::UI::Text* plain = contentTxt.Get();
    float h = 0;
    if (richText) {
        if (rich) {
            rich->SetText(content);
            h = rich->preferredHeight();
        }
        // The unused label is emptied, so text from an earlier call in the other mode does not
        // stay on show.
        if (plain)
            plain->SetText("");
    } else {
        if (plain) {
            plain->SetText(content);
            h = plain->preferredHeight();
        }
        if (rich)
            rich->SetText("");
    }
    const Sizes sizes = ContentSizes(contentStartSize, boxStartSize, h, richText);
    if (!richText && plain)
        if (auto* area = dynamic_cast<Engine::RectTransform*>(plain->transform()))
            area->SetSizeDelta(sizes.text);
    if (Engine::RectTransform* box = bgTrans.Get())
        box->SetSizeDelta(sizes.box);
}

void PromptBoxView::OpenEffect() {
    if (close_effect)
        return;
    close_effect = true;
    isPlayTween = true;
    if (!scale_)
        scale_ = std::make_shared<TweenAnim>();
    if (!fade_)
        fade_ = std::make_shared<TweenAnim>();
    const Engine::Ref<PromptBoxView> self(this);
    const Engine::Vector3 small(kEffectScale, kEffectScale, kEffectScale);
    if (Engine::RectTransform* box = bgTrans.Get()) {
        box->SetLocalScale(small);
        scale_->DOScale(box, small, Engine::Vector3::One(), kEffectSeconds, [self] {
            if (self)
                self->isPlayTween = false;
        });
    } else {
        // Without a box there is no scale tween whose end would clear the flag, and the buttons
        // would go on ignoring presses.
        isPlayTween = false;
    }
    if (Engine::CanvasGroup* fadeGroup = group.Get()) {
        fadeGroup->SetAlpha(0.5f);
        fade_->DOFadeCanvasGroup(fadeGroup, 0.5f, 1, kEffectSeconds);
    }
}

void PromptBoxView::CloseEffect(std::function<void()> action) {
    isPlayTween = true;
    if (!scale_)
        scale_ = std::make_shared<TweenAnim>();
    if (!fade_)
        fade_ = std::make_shared<TweenAnim>();
    const Engine::Ref<PromptBoxView> self(this);
    // Only the flag depends on the box being alive; the action runs even when the box has gone by
    // the end of the effect.
    auto done = [self, action] {
        if (self)
            self->isPlayTween = false;
        if (action)
            action();
    };
    // Starts from the current scale, and the fade from the current alpha, so closing does not jump
    // to the full size first.
    if (Engine::RectTransform* box = bgTrans.Get())
        scale_->DOScale(box, box->LocalScale(), Engine::Vector3(kEffectScale, kEffectScale, kEffectScale),
                        kEffectSeconds, done);
    if (Engine::CanvasGroup* fadeGroup = group.Get())
        fade_->DOFadeCanvasGroup(fadeGroup, fadeGroup->alpha(), 0, kEffectSeconds);
    // No scale tween was started to carry `done`, so it is called at once, and the action runs
    // before CloseEffect returns.
    if (!bgTrans)
        done();
}

void PromptBoxView::ChangeAlpha() {
    if (Engine::CanvasGroup* fadeGroup = group.Get())
        fadeGroup->SetAlpha(1);
}

void PromptBoxView::Confirm(EventData* data) {
    if (isPlayTween)
        return;
    ViewManager* views = ViewManager::Current();
    if (keepOnConfirm && views && views->popHotPackage) {
        // Told directly with the live event data; no copy is needed because no tween lies between
        // the press and the listeners.
        onConfirmEvent.Invoke(data);
        return;
    }
    CloseThenTell(&PromptBoxView::onConfirmEvent, data);
}

void PromptBoxView::Cancle(EventData* data) {
    if (isPlayTween)
        return;
    CloseThenTell(&PromptBoxView::onCancleEvent, data);
}

void PromptBoxView::CloseThenTell(Engine::UI::UIEvent<EventData*> PromptBoxView::*event, EventData* data) {
    const Engine::Ref<PromptBoxView> self(this);
    const std::shared_ptr<EventData> kept = Kept(data);
    CloseEffect([self, kept, event] {
        // The prompt is closed before the listeners are told, so a prompt that a listener opens is
        // not closed by this call. The box is looked up again afterwards because it may have been
        // destroyed; its listeners are then not told.
        if (ViewManager* manager = ViewManager::Current())
            manager->ClosePromptBoxView();
        if (PromptBoxView* box = self.Get())
            (box->*event).Invoke(kept.get());
    });
}

void PromptBoxView::OnDestroy() {
    // Stops tweens that would otherwise go on driving a box and a group that are going away.
    if (scale_)
        scale_->Kill();
    if (fade_)
        fade_->Kill();
    ViewMono::OnDestroy();
}

}  // namespace TesselFrameWork::View
