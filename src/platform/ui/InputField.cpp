#include "platform/ui/InputField.h"

#include "platform/log/Logger.h"
#include "platform/text/Utf8.h"
#include "platform/time/Time.h"
#include "platform/ui/CanvasText.h"
#include "platform/ui/RichText.h"

namespace Engine::UI {

using EventSystems::BaseEventData;
using EventSystems::EventSystem;
using EventSystems::PointerEventData;

namespace {

bool Insertable(char32_t c) {
    return c != 0 && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}

}  // namespace

// --- text

int InputField::Clamp(int position) const {
    return position < 0 ? 0 : (position > length() ? length() : position);
}

void InputField::Assign(std::string_view text, bool notify) {
    std::u32string chars = DecodeUtf8(ValidUtf8(text));
    if (chars == chars_)
        return;
    chars_ = std::move(chars);
    anchor_ = Clamp(anchor_);
    focus_ = Clamp(focus_);
    Commit(notify);
}

// Rebuilds the UTF-8 text from the code points, shows it and tells the listeners.
void InputField::Commit(bool notify) {
    text_.clear();
    for (char32_t c : chars_)
        AppendUtf8(text_, c);
    UpdateLabel();
    if (notify)
        onValueChanged.Invoke(text_);
}

void InputField::UpdateLabel() {
    if (CanvasText* label = textComponent_.Get())
        label->SetText(text_);
    if (Graphic* ph = placeholder_.Get())
        ph->SetEnabled(chars_.empty());
}

void InputField::SetTextComponent(CanvasText* text) {
    textComponent_ = Ref<CanvasText>(text);
    if (text)
        text->SetRichText(false);
    UpdateLabel();
}

void InputField::SetPlaceholder(Graphic* graphic) {
    placeholder_ = Ref<Graphic>(graphic);
    UpdateLabel();
}

void InputField::Start() {
    UpdateLabel();
}

// --- caret and selection

void InputField::SetCaretPosition(int position) {
    focus_ = anchor_ = Clamp(position);
}

void InputField::SelectAll() {
    anchor_ = 0;
    focus_ = length();
}

void InputField::MoveTextEnd(bool shift) {
    focus_ = length();
    if (!shift)
        anchor_ = focus_;
}

void InputField::MoveTextStart(bool shift) {
    focus_ = 0;
    if (!shift)
        anchor_ = focus_;
}

std::string InputField::SelectedText() const {
    const int a = std::min(anchor_, focus_);
    const int b = std::max(anchor_, focus_);
    std::string out;
    for (int i = a; i < b; ++i)
        AppendUtf8(out, chars_[static_cast<size_t>(i)]);
    return out;
}

// --- focus

bool InputField::CanFocus() const {
    return IsActiveAndEnabled() && IsInteractable();
}

void InputField::ActivateInputField() {
    if (focused_ || !CanFocus())
        return;
    EventSystem* es = EventSystem::current();
    if (es && es->currentSelectedGameObject() != gameObject() && !es->alreadySelecting()) {
        // Selecting the object focuses it (OnSelect).
        es->SetSelectedGameObject(gameObject());
        if (focused_ || es->currentSelectedGameObject() != gameObject())
            return;
    }
    focused_ = true;
    pending_.clear();
    if (onFocusSelectAll)
        SelectAll();
    else
        MoveTextEnd(false);
}

void InputField::DeactivateInputField() {
    if (!focused_)
        return;
    focused_ = false;
    pending_.clear();
    anchor_ = focus_;
    endedFrame_ = Time::FrameCount();
    onEndEdit.Invoke(text_);
}

void InputField::OnSelect(BaseEventData& data) {
    Selectable::OnSelect(data);
    onSelect.Invoke(text_);
    ActivateInputField();
}

void InputField::OnDeselect(BaseEventData& data) {
    DeactivateInputField();
    Selectable::OnDeselect(data);
    onDeselect.Invoke(text_);
}

void InputField::OnDisable() {
    DeactivateInputField();
    Selectable::OnDisable();
}

void InputField::OnPointerClick(PointerEventData& data) {
    if (!IsPrimary(data))
        return;
    ActivateInputField();
}

void InputField::OnSubmit(BaseEventData&) {
    // The Return that ended an edit does not start a new one.
    if (!focused_ && endedFrame_ != Time::FrameCount())
        ActivateInputField();
}

// --- keys

void InputField::QueueKey(Key key) {
    if (focused_)
        pending_.push_back(key);
}

void InputField::OnUpdateSelected(BaseEventData&) {
    if (!focused_)
        return;
    Ref<InputField> self(this);
    auto keys = std::move(pending_);
    pending_.clear();
    for (const Key& key : keys) {
        if (!self || !focused_)
            return;
        Handle(key);
    }
}

bool InputField::DeleteSelection() {
    if (anchor_ == focus_)
        return false;
    const int a = std::min(anchor_, focus_);
    const int b = std::max(anchor_, focus_);
    chars_.erase(static_cast<size_t>(a), static_cast<size_t>(b - a));
    anchor_ = focus_ = a;
    return true;
}

void InputField::Insert(char32_t c) {
    const int at = std::min(anchor_, focus_);
    if (onValidateInput) {
        try {
            c = onValidateInput(text_, at, c);
        } catch (const std::exception& e) {
            Logger::Instance().Error(std::string("input field validator: ") + e.what());
            return;
        }
        if (!focused_)
            return;  // the validator ended the edit
    }
    if (!Insertable(c))
        return;
    if (!multiLine() && (c == U'\n' || c == U'\r'))
        return;
    DeleteSelection();
    const int place = Clamp(focus_);
    chars_.insert(chars_.begin() + place, c);
    anchor_ = focus_ = place + 1;
    Commit(true);
}

void InputField::Handle(const Key& key) {
    using Kind = Key::Kind;
    switch (key.kind) {
        case Kind::Character:
            if (key.character == U'\n' || key.character == U'\r') {
                Handle(Key{Kind::Return, 0});
                return;
            }
            Insert(key.character);
            return;
        case Kind::Return:
            if (lineType_ == LineType::MultiLineNewline)
                Insert(U'\n');
            else
                DeactivateInputField();
            return;
        case Kind::Backspace:
            if (!DeleteSelection()) {
                if (focus_ == 0)
                    return;
                chars_.erase(static_cast<size_t>(focus_ - 1), 1);
                anchor_ = focus_ = focus_ - 1;
            }
            Commit(true);
            return;
        case Kind::Delete:
            if (!DeleteSelection()) {
                if (focus_ >= length())
                    return;
                chars_.erase(static_cast<size_t>(focus_), 1);
                anchor_ = focus_;
            }
            Commit(true);
            return;
        case Kind::Left:
            if (anchor_ != focus_)
                SetCaretPosition(std::min(anchor_, focus_));
            else
                SetCaretPosition(focus_ - 1);
            return;
        case Kind::Right:
            if (anchor_ != focus_)
                SetCaretPosition(std::max(anchor_, focus_));
            else
                SetCaretPosition(focus_ + 1);
            return;
    }
}

// --- the typing driver

InputField* TypingDriver::focused() {
    EventSystem* es = EventSystem::current();
    GameObject* selected = es ? es->currentSelectedGameObject() : nullptr;
    if (!selected)
        return nullptr;
    for (InputField* field : selected->GetComponents<InputField>()) {
        if (field->isFocused())
            return field;
    }
    return nullptr;
}

bool TypingDriver::Focus(InputField& field) {
    EventSystem* es = EventSystem::current();
    if (!es)
        return false;
    if (es->currentSelectedGameObject() == field.gameObject())
        field.ActivateInputField();
    else
        es->SetSelectedGameObject(field.gameObject());
    return field.isFocused();
}

bool TypingDriver::Type(std::string_view utf8) {
    InputField* field = focused();
    if (!field)
        return false;
    for (char32_t c : DecodeUtf8(ValidUtf8(utf8)))
        field->QueueKey({InputField::Key::Kind::Character, c});
    return true;
}

bool TypingDriver::Backspace(int count) {
    InputField* field = focused();
    if (!field)
        return false;
    for (int i = 0; i < count; ++i)
        field->QueueKey({InputField::Key::Kind::Backspace, 0});
    return true;
}

bool TypingDriver::Delete(int count) {
    InputField* field = focused();
    if (!field)
        return false;
    for (int i = 0; i < count; ++i)
        field->QueueKey({InputField::Key::Kind::Delete, 0});
    return true;
}

bool TypingDriver::Submit() {
    InputField* field = focused();
    if (!field)
        return false;
    field->QueueKey({InputField::Key::Kind::Return, 0});
    return true;
}

bool TypingDriver::Deselect() {
    EventSystem* es = EventSystem::current();
    if (!es)
        return false;
    es->SetSelectedGameObject(nullptr);
    return true;
}

}  // namespace Engine::UI
