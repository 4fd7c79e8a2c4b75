/*
 * Keeps a list of options and a chosen index, mirrors the choice into a caption text and image,
 * and builds a popup list on demand. Changes of the index go through Set, which clamps, refreshes
 * the caption and then notifies if asked. Show creates the list as a child object with one button
 * per option; a click on a row runs Choose, which closes the list and sets the value. popup_
 * refers to the open list and is what IsExpanded reads, so Show and Hide must keep it current.
 */
#include "platform/ui/Dropdown.h"

#include "platform/device/DeviceFacts.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasText.h"
#include "platform/ui/Image.h"

namespace Engine::UI {

namespace {

constexpr int kListSortingOrder = 30000;

// The row spans its parent's width and hangs from the parent's top edge, `top` units down: with
// rows 40 high, row 2 gets top 80 and an anchored y of -80.
RectTransform* MakeRow(const std::string& name, Transform* parent, float top, float height) {
    RectTransform* rt = RectTransform::CreateObject(name, parent);
    rt->SetAnchorMin({0, 1});
    rt->SetAnchorMax({1, 1});
    rt->SetPivot({0.5f, 1});
    rt->SetSizeDelta({0, height});
    rt->SetAnchoredPosition({0, -top});
    return rt;
}

}  // namespace

void Dropdown::SetOptions(std::vector<OptionData> options) {
    options_ = std::move(options);
    // Pulls the index back into a shorter list without notifying. Set returns early when the index
    // is unchanged or the list is empty, hence the explicit refresh after it.
    Set(value_, false);
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<OptionData>& options) {
    options_.insert(options_.end(), options.begin(), options.end());
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (const auto& t : texts)
        options_.push_back({t, nullptr});
    RefreshShownValue();
}

void Dropdown::ClearOptions() {
    options_.clear();
    value_ = 0;
    RefreshShownValue();
}

void Dropdown::Set(int v, bool notify) {
    if (options_.empty())
        return;
    const int last = static_cast<int>(options_.size()) - 1;
    // With three options, 7 becomes 2 and -1 becomes 0. The comparison with value_ comes after
    // clamping, so asking for 7 while 2 is chosen changes nothing and does not notify.
    const int clamped = v < 0 ? 0 : (v > last ? last : v);
    if (clamped == value_)
        return;
    value_ = clamped;
    RefreshShownValue();
    if (notify)
        onValueChanged.Invoke(value_);
}

void Dropdown::RefreshShownValue() {
    const bool has = value_ >= 0 && value_ < static_cast<int>(options_.size());
    // Static, so that `data` can refer to it just as it refers to an element of options_, without
    // a copy.
    static const OptionData kNone;
    const OptionData& data = has ? options_[static_cast<size_t>(value_)] : kNone;
    if (CanvasText* caption = captionText_.Get())
        caption->SetText(data.text);
    if (Image* image = captionImage_.Get()) {
        image->SetSprite(data.image);
        image->SetEnabled(data.image != nullptr);
    }
}

void Dropdown::SetCaptionText(CanvasText* text) {
    captionText_ = Ref<CanvasText>(text);
    RefreshShownValue();
}

void Dropdown::SetCaptionImage(Image* image) {
    captionImage_ = Ref<Image>(image);
    RefreshShownValue();
}

void Dropdown::Start() {
    RefreshShownValue();
}

void Dropdown::OnDisable() {
    // The list sits in a separate object with its own canvas, so it is closed explicitly.
    Hide();
    Selectable::OnDisable();
}

void Dropdown::Show() {
    if (popup_.list || !IsActiveAndEnabled() || !IsInteractable())
        return;
    auto* self = dynamic_cast<RectTransform*>(transform());
    if (!self)
        return;
    const float rowHeight = self->rect().height > 0 ? self->rect().height : 40;
    const float height = rowHeight * static_cast<float>(options_.size());

    // Under the control, or above it when the screen has no room below.
    Vector3 corners[4];
    self->GetWorldCorners(corners);
    Canvas* nearest = Canvas::FindNearest(transform());
    const Camera* camera = nearest ? nearest->eventCamera() : nullptr;
    const float bottom = RectTransformUtility::WorldToScreenPoint(camera, corners[0]).y;
    const float top = RectTransformUtility::WorldToScreenPoint(camera, corners[1]).y;
    // Screen pixels per unit of the control. A control 30 high that covers 60 pixels gives 2, so
    // five rows (150 units) need 300 pixels. With its bottom at 200 and top at 260 on a 1080 pixel
    // screen, 200 - 300 is negative and 260 + 300 fits, so the list opens above.
    const float scale = self->rect().height > 0 ? (top - bottom) / self->rect().height : 1;
    const bool above =
        bottom - height * scale < 0 && top + height * scale <= static_cast<float>(Screen::Height());

    RectTransform* list = RectTransform::CreateObject("Dropdown List", transform());
    // Anchor and pivot are opposite edges: above, the list's bottom edge sits on the control's
    // top; below, its top edge sits on the control's bottom.
    list->SetAnchorMin({0, above ? 1.f : 0.f});
    list->SetAnchorMax({1, above ? 1.f : 0.f});
    list->SetPivot({0.5f, above ? 0.f : 1.f});
    list->SetSizeDelta({0, height});
    list->SetAnchoredPosition({0, 0});
    auto* canvas = list->gameObject()->AddComponent<Canvas>();
    canvas->SetOverrideSorting(true);
    canvas->SetSortingOrder(kListSortingOrder);
    list->gameObject()->AddComponent<EventSystems::GraphicRaycaster>();
    list->gameObject()->AddComponent<Image>()->SetColor({0.85f, 0.85f, 0.85f, 1});
    popup_.list = Ref<GameObject>(list->gameObject());

    CanvasText* caption = captionText_.Get();
    Ref<Dropdown> me(this);
    for (size_t i = 0; i < options_.size(); ++i) {
        RectTransform* row = MakeRow("Item " + std::to_string(i) + ": " + options_[i].text, list,
                                     rowHeight * static_cast<float>(i), rowHeight);
        auto* background = row->gameObject()->AddComponent<Image>();
        background->SetColor(static_cast<int>(i) == value_ ? Color{0.75f, 0.85f, 1, 1} : Color::White());
        auto* button = row->gameObject()->AddComponent<Button>();
        button->SetTargetGraphic(background);
        const int index = static_cast<int>(i);
        // Captures a Ref and the index by value, so a click after the drop-down is gone does
        // nothing.
        button->onClick.AddListener([me, index] {
            if (Dropdown* d = me.Get())
                d->Choose(index);
        });

        RectTransform* labelRect = RectTransform::CreateObject("Item Label", row);
        labelRect->Stretch();
        labelRect->SetOffsetMin({10, 0});
        labelRect->SetOffsetMax({-10, 0});
        auto* label = labelRect->gameObject()->AddComponent<CanvasText>();
        // The raycaster skips this label, so the row's background takes the hit.
        label->SetRaycastTarget(false);
        label->SetAlignment(TextAnchor::MiddleLeft);
        label->SetEnableWordWrapping(false);
        if (caption) {
            label->SetFont(caption->font());
            label->SetFontSize(caption->fontSize());
            label->SetColor(caption->color());
        } else {
            label->SetColor(Color::Black());
        }
        label->SetText(options_[i].text);
        popup_.items.emplace_back(row->gameObject());
    }
}

void Dropdown::Hide() {
    if (GameObject* list = popup_.list.Get())
        Object::Destroy(list);
    // Cleared at once, so IsExpanded is false and Show may build a new list straight away.
    popup_.list = nullptr;
    popup_.items.clear();
}

std::vector<GameObject*> Dropdown::ItemObjects() const {
    std::vector<GameObject*> out;
    for (const auto& r : popup_.items) {
        if (GameObject* o = r.Get())
            out.push_back(o);
    }
    return out;
}

void Dropdown::Choose(int index) {
    // Closed first, so listeners of onValueChanged find the list shut.
    Hide();
    SetValue(index);
}

void Dropdown::OnPointerClick(EventSystems::PointerEventData& data) {
    if (!IsPrimary(data))
        return;
    if (IsExpanded())
        Hide();
    else
        Show();
}

void Dropdown::OnSubmit(EventSystems::BaseEventData&) {
    Show();
}

void Dropdown::OnCancel(EventSystems::BaseEventData&) {
    Hide();
}

}  // namespace Engine::UI
