/*
 * Shows one tip at a time: SetContent places and fills the box, OpenEffect fades it in and
 * schedules CloseEffect, and CloseEffect slides and fades it out before asking the ViewManager to
 * close the window. OnStart must run first, since it finds the parts and measures the box.
 * isTipBeing is set by SetContent and cleared only in OnStart and OnReset, so the end of the fade
 * alone does not admit a new tip. The two tweens are created on first use and reused afterwards.
 */
#include "views/TipView.h"

#include "core/root/GameCenter.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasText.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"
#include "views/ViewManager.h"
#include "views/ViewParts.h"
#include "views/tween/TweenAnim.h"

namespace TesselFrameWork::View {

namespace {

// The length of the UTF-8 sequence its lead byte opens (1 for a stray byte).
std::size_t SequenceLength(unsigned char lead) {
    // Bytes that can't open a sequence fall through to 1: 0xF5 and above fail the 0xEF test, and
    // 0x80 to 0xC1 fail the last one.
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    if (lead >= 0xE0)
        return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2)
        return 2;
    return 1;
}

// Accepts null so that callers can pass a reference's Get() without testing it.
void SetActive(Engine::Component* part, bool on) {
    if (part)
        part->gameObject()->SetActive(on);
}

}  // namespace

// Walks whole sequences, counting UTF-16 units while `at` counts bytes. With a limit of 200, 199
// ASCII letters followed by an emoji stop at 199, because the emoji needs two units.
std::string TipView::CutToUnits(const std::string& text, std::size_t maxUnits) {
    std::size_t units = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t length = SequenceLength(static_cast<unsigned char>(text[at]));
        // A sequence cut off by the end of the text counts as a single byte, which keeps `at`
        // within the text.
        if (at + length > text.size())
            length = 1;
        const std::size_t needs = length == 4 ? 2 : 1;
        if (units + needs > maxUnits)
            break;
        units += needs;
        at += length;
    }
    return text.substr(0, at);
}

bool TipView::HasHanCharacter(const std::string& text) {
    // Moving byte by byte is enough, because continuation bytes (0x80 to 0xBF) never fall in the
    // lead range tested here. Writing the bound as at + 2 also keeps texts shorter than three
    // bytes out of the loop.
    for (std::size_t at = 0; at + 2 < text.size(); ++at) {
        const auto b0 = static_cast<unsigned char>(text[at]);
        if (b0 < 0xE4 || b0 > 0xE9)
            continue;
        const auto b1 = static_cast<unsigned char>(text[at + 1]);
        const auto b2 = static_cast<unsigned char>(text[at + 2]);
        if ((b1 & 0xC0) != 0x80 || (b2 & 0xC0) != 0x80)
            continue;
        // Leads 0xE4 to 0xE9 span U+4000 to U+9FFF, so the code point still needs the exact test:
        // E4 B8 80 gives U+4E00 and counts, E4 B7 BF gives U+4DFF and does not.
        const char32_t cp = ((b0 & 0x0F) << 12) | ((b1 & 0x3F) << 6) | (b2 & 0x3F);
        if (cp >= 0x4E00 && cp <= 0x9FBB)
            return true;
    }
    return false;
}

void TipView::OnStart(const std::string& luaScriptName) {
    ViewMono::OnStart(luaScriptName);
    Engine::Transform* own = transform();
    content = PartAt<Engine::RectTransform>(own, "content");
    content_default = PartAt<Engine::UI::Text>(own, "content/text_default");
    contentTxt = PartAt<Engine::UI::CanvasText>(own, "content/text");
    textRect = PartAt<Engine::RectTransform>(own, "content/text");
    tipsCanvas = Engine::Ref<Engine::CanvasGroup>(gameObject()->GetComponent<Engine::CanvasGroup>());
    sizeFitter = PartAt<Engine::UI::ContentSizeFitter>(own, "content");
    sizeFitter_text = PartAt<Engine::UI::ContentSizeFitter>(own, "content/text");
    viewRT = Engine::Ref<Engine::RectTransform>(dynamic_cast<Engine::RectTransform*>(own));
    // Without a highest canvas `rect` stays empty; SetContent then leaves both heights as they
    // were and skips the width limit.
    if (ViewManager* views = ViewManager::Current())
        if (Engine::Canvas* highest = views->viewCanvasHighest.Get())
            rect = Engine::Ref<Engine::RectTransform>(
                dynamic_cast<Engine::RectTransform*>(highest->transform()));
    if (Engine::RectTransform* box = content.Get()) {
        // Measured before any tip resizes the box; SetContent goes back to this width for texts
        // that are too wide.
        contentWidth = box->rect().width;
        defaultHight = box->anchoredPosition().y;
    }
    isTipBeing = false;
}

void TipView::OnRefresh(const std::string&) {
    isHide = false;
}

void TipView::OnReset(const std::string&) {
    SetViewComponents(2);
    isTipBeing = false;
    SetActive(contentTxt.Get(), false);
    SetActive(content_default.Get(), false);
    // Undoes the Unconstrained fit that SetContent gives the text for a wide tip, so the next
    // short one is sized to its content again.
    if (Engine::UI::ContentSizeFitter* fitter = sizeFitter_text.Get())
        fitter->SetHorizontalFit(Engine::FitMode::PreferredSize);
    if (Engine::UI::CanvasText* rich = contentTxt.Get())
        rich->SetText("");
    if (Engine::UI::Text* plain = content_default.Get())
        plain->SetText("");
    // A pending stay call would otherwise start CloseEffect on a tip that has already been reset.
    if (GameCenter* root = GameCenter::Existing())
        root->RemoveMainEvent(kStayEvent);
}

void TipView::SetContent(const std::string& message, bool richText, float height_diff) {
    if (Engine::RectTransform* own = viewRT.Get())
        own->SetAnchoredPosition(Engine::Vector2(0, 0));
    if (Engine::RectTransform* screen = rect.Get()) {
        // Both heights are negative offsets, and the end lies higher than the start: with a canvas
        // height and size delta of 1000 and no height_diff, the tip starts at -400 and slides to
        // about -333.
        beginHeight = (screen->rect().height - height_diff) / 5 * -2;
        endHeight = (screen->sizeDelta().y - height_diff) / 6 * -2;
    }
    if (Engine::RectTransform* box = content.Get())
        box->SetAnchoredPosition(Engine::Vector2(0, beginHeight));
    // Placement comes before this test on purpose of order: a request during a running tip still
    // moves the box and changes the heights CloseEffect will read, but its text is dropped.
    if (isTipBeing)
        return;
    const std::string shown = CutToUnits(message, kMaxUnits);
    isTipBeing = true;
    if (Engine::CanvasGroup* group = tipsCanvas.Get())
        group->transform()->SetLocalScale(Engine::Vector3::One());
    if (richText) {
        Engine::UI::CanvasText* rich = contentTxt.Get();
        SetActive(rich, true);
        SetActive(content_default.Get(), false);
        if (rich) {
            rich->SetText(shown);
            // A rich text wider than 80% of the canvas gets the fixed box width instead of
            // growing: on a canvas 1000 wide, a preferred width of 850 exceeds 800. Both fitters
            // are released first, as they would otherwise set the width again, and the forced
            // rebuild applies the new size before the fade starts.
            const float limit = rect ? 0.8f * rect->rect().width : 0;
            if (rect && rich->preferredWidth() > limit) {
                if (Engine::UI::ContentSizeFitter* fitter = sizeFitter.Get())
                    fitter->SetHorizontalFit(Engine::FitMode::Unconstrained);
                if (Engine::UI::ContentSizeFitter* fitter = sizeFitter_text.Get())
                    fitter->SetHorizontalFit(Engine::FitMode::Unconstrained);
                if (Engine::RectTransform* box = content.Get()) {
                    box->SetSizeDelta(Engine::Vector2(contentWidth, box->rect().height));
                    Engine::UI::LayoutRebuilder::ForceRebuildLayoutImmediate(box);
                }
            }
        }
    } else {
        Engine::UI::Text* plain = content_default.Get();
        SetActive(plain, true);
        if (plain)
            plain->SetText(shown);
        SetActive(contentTxt.Get(), false);
    }
    OpenEffect();
}

void TipView::OpenEffect() {
    if (!fade_)
        fade_ = std::make_shared<TweenAnim>();
    // The callback holds its own share of the tween, so the tween outlives the view if the view
    // goes first.
    const std::shared_ptr<TweenAnim> fade = fade_;
    fade->DOFadeCanvasGroup(tipsCanvas.Get(), 0, 1, kFadeSeconds, [fade] { fade->Kill(); });
    GameCenter* root = GameCenter::Existing();
    if (!root)
        return;
    const Engine::Ref<TipView> self(this);
    // A single call, not a repeat. Counted from the start of the fade, the tip is fully visible
    // from 0.5 s to 1.5 s and gone at about 2 s.
    root->AddDelayMainEvent(kStayEvent, kStaySeconds, false, [self] {
        if (TipView* tip = self.Get())
            tip->CloseEffect();
    });
}

// Creates either tween if it is missing, so this does not depend on OpenEffect having run.
void TipView::CloseEffect() {
    if (!slide_)
        slide_ = std::make_shared<TweenAnim>();
    if (!fade_)
        fade_ = std::make_shared<TweenAnim>();
    const std::shared_ptr<TweenAnim> slide = slide_;
    const std::shared_ptr<TweenAnim> fade = fade_;
    if (Engine::RectTransform* box = content.Get())
        slide->DOAnchorPos(box, Engine::Vector2(0, beginHeight), Engine::Vector2(0, endHeight), kFadeSeconds);
    const Engine::Ref<TipView> self(this);
    // Slide and fade last equally long, so the end of the fade serves for both. The view is tested
    // because it may be gone by then; the captured tweens are killed either way, even if closing
    // the window releases the view's own shares.
    fade->DOFadeCanvasGroup(tipsCanvas.Get(), 1, 0, kFadeSeconds, [self, slide, fade] {
        if (self)
            if (ViewManager* views = ViewManager::Current())
                views->CloseWindow(ViewManager::TIP_VIEW, "TipView");
        slide->Kill();
        fade->Kill();
    });
}

void TipView::OnDestroy() {
    // Running tweens are stopped before the base class tears down, so that none goes on moving or
    // fading parts of a destroyed view.
    if (slide_)
        slide_->Kill();
    if (fade_)
        fade_->Kill();
    ViewMono::OnDestroy();
}

}  // namespace TesselFrameWork::View
