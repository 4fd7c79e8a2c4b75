/*
 * Edits a line or block of text, draws its caret and selection, and lets code type into it. The
 * text lives as code points, with a UTF-8 copy rebuilt after each edit; anchor and focus are
 * positions between code points, and they are equal when nothing is selected. Selecting the object
 * starts an edit and deselecting it ends one. Keys are queued only while the field is focused and
 * applied in OnUpdateSelected, where each change goes through Commit to the label, the caret and
 * then the listeners. The caret graphic reads positions from the label's text layout.
 */
#include "platform/ui/InputField.h"

#include <algorithm>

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

// Refuses zero, surrogates and values past the Unicode range, which have no valid UTF-8 form. A
// validator can therefore return 0 to reject a character.
bool Insertable(char32_t c) {
    return c != 0 && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}

// Where the caret stands before the character at `index`, in the label's space.
struct Place {
    float x = 0;
    float bottom = 0;
    float top = 0;
};

// Takes the smaller of the reported count and the stored entries, so an index below it is within
// the vector.
int CharacterCount(const TextInfo& info) {
    return std::min(info.characterCount, static_cast<int>(info.characterInfo.size()));
}

// Before a character, the caret uses that character's origin; past the end, it uses the last
// character's advance. Empty text has no character to measure, so the label's rectangle and
// alignment decide.
Place PlaceOf(CanvasText& label, int index) {
    TextInfo& info = label.textInfo();
    const int count = CharacterCount(info);
    Place p;
    if (count == 0) {
        const Rect r = label.rectTransform() ? label.rectTransform()->rect() : Rect{};
        // Reads the alignment as a cell of a 3 by 3 grid: 5 is column 2 (right) and row 1
        // (middle). The line height is estimated from the font size, so size 20 gives a caret 24
        // high.
        const int a = static_cast<int>(label.alignment());
        const int column = a % 3, row = a / 3;
        const float h = label.fontSize() * 1.2f;
        p.x = column == 0 ? r.xMin() : (column == 1 ? r.center().x : r.xMax());
        p.bottom = row == 0 ? r.yMax() - h : (row == 1 ? r.center().y - h / 2 : r.yMin());
        p.top = p.bottom + h;
        return p;
    }
    if (index < count) {
        const CharacterInfo& c = info.characterInfo[static_cast<size_t>(std::max(index, 0))];
        return {c.origin.x, c.descender, c.ascender};
    }
    const CharacterInfo& last = info.characterInfo[static_cast<size_t>(count - 1)];
    if (last.character == U'\n') {
        // After a final line break: the start of the next line.
        const float h = last.ascender - last.descender;
        const Rect r = label.rectTransform() ? label.rectTransform()->rect() : Rect{};
        // The new line has no characters yet, so it borrows the height of the last one and hangs
        // directly below it: with ascender 20 and descender 0, the caret spans -20 to 0.
        return {r.xMin(), last.descender - h, last.descender};
    }
    return {last.xAdvance, last.descender, last.ascender};
}

void AddQuad(VertexHelper& vh, float x0, float y0, float x1, float y1, Color32 color) {
    UIVertex quad[4];
    const Vector2 corners[4] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
    for (int i = 0; i < 4; ++i) {
        quad[i].position = {corners[i].x, corners[i].y, 0};
        quad[i].color = color;
    }
    vh.AddUIVertexQuad(quad);
}

}  // namespace

// --- text

int InputField::Clamp(int position) const {
    // The upper end is length() itself, not length() - 1, since the caret may stand after the last
    // character.
    return position < 0 ? 0 : (position > length() ? length() : position);
}

// Compares after invalid UTF-8 has been dealt with, and equal text returns without telling
// listeners. Both positions are clamped before Commit, so listeners see valid ones: a caret at 8
// moves to 5 when the new text has 5 characters.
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
    // The label and caret are updated before the listeners run, because a listener may change the
    // text again or end the edit.
    UpdateLabel();
    MarkCaret();
    if (notify)
        onValueChanged.Invoke(text_);
}

void InputField::MarkCaret() {
    if (Graphic* caret = edit_.caret.Get())
        caret->SetVerticesDirty();
}

Graphic* InputField::caretGraphic() const {
    return edit_.caret.Get();
}

// Finds the line nearest the point, then the gap between characters nearest to it. Without a
// label, or when the point cannot be mapped to its rectangle, the answer is the end of the text.
int InputField::PositionAt(Vector2 screenPoint, const Camera* camera) {
    CanvasText* label = textComponent_.Get();
    if (!label || !label->rectTransform())
        return length();
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*label->rectTransform(), screenPoint,
                                                                  camera, local))
        return length();
    const TextInfo& info = label->textInfo();
    const int count = CharacterCount(info);
    if (count == 0 || info.lineInfo.empty())
        return 0;
    // The line under the point, else the nearest one.
    int line = 0;
    float best = -1;
    for (int l = 0; l < static_cast<int>(info.lineInfo.size()); ++l) {
        const LineInfo& li = info.lineInfo[static_cast<size_t>(l)];
        const float top = li.baseline + li.ascender, bottom = li.baseline + li.descender;
        // Vertical distance to the line, 0 inside it. On a tie the earlier line wins, because only
        // a smaller distance replaces it.
        const float d = local.y > top ? local.y - top : (local.y < bottom ? bottom - local.y : 0);
        if (best < 0 || d < best)
            best = d, line = l;
    }
    const LineInfo& li = info.lineInfo[static_cast<size_t>(line)];
    const int first = std::clamp(li.firstCharacterIndex, 0, count - 1);
    const int last = std::clamp(li.lastCharacterIndex, first, count - 1);
    for (int k = first; k <= last; ++k) {
        const CharacterInfo& c = info.characterInfo[static_cast<size_t>(k)];
        // The left half of a character means before it, the right half after it: for one spanning
        // 10 to 18, x = 13 stops here and x = 15 goes on.
        if (local.x < (c.origin.x + c.xAdvance) / 2)
            return Clamp(k);
    }
    // The position after a line break belongs to the next line. A press to the right of "ab" in
    // "ab\ncd" must give 2, not 3.
    const bool breakEnds = info.characterInfo[static_cast<size_t>(last)].character == U'\n';
    return Clamp(breakEnds ? last : last + 1);
}

// The placeholder depends only on whether the text is empty, so it stays visible in a focused
// field until something is typed.
void InputField::UpdateLabel() {
    if (CanvasText* label = textComponent_.Get())
        label->SetText(text_);
    if (Graphic* ph = placeholder_.Get())
        ph->SetEnabled(chars_.empty());
}

// Rich text is turned off so that typed tags show as plain characters and text positions match the
// label's character indices, which the caret relies on.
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
    // Moving both ends together drops the selection. Clamping lets callers step past either end
    // without a check of their own.
    focus_ = anchor_ = Clamp(position);
    MarkCaret();
}

void InputField::SelectAll() {
    anchor_ = 0;
    focus_ = length();
    MarkCaret();
}

// With shift the anchor stays, so the selection stretches from it to the end.
void InputField::MoveTextEnd(bool shift) {
    focus_ = length();
    if (!shift)
        anchor_ = focus_;
    MarkCaret();
}

void InputField::MoveTextStart(bool shift) {
    focus_ = 0;
    if (!shift)
        anchor_ = focus_;
    MarkCaret();
}

// The anchor may lie after the focus when selecting backwards, so the two are ordered first. The
// later position is not included.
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
    if (edit_.focused || !CanFocus())
        return;
    EventSystem* es = EventSystem::current();
    // Selecting the object leads back here through OnSelect, and that inner call does the
    // focusing. While a selection change is already running, no second one is started and the
    // field is focused directly.
    if (es && es->currentSelectedGameObject() != gameObject() && !es->alreadySelecting()) {
        // Selecting the object focuses it (OnSelect).
        es->SetSelectedGameObject(gameObject());
        // Stop if the inner call has finished the job or a listener moved the selection elsewhere;
        // going on would run the setup twice or focus an unselected field.
        if (edit_.focused || es->currentSelectedGameObject() != gameObject())
            return;
    }
    edit_.focused = true;
    edit_.pending.clear();
    // The caret is made on the first focus and reused later. One that belongs to another field is
    // not taken over.
    if (CanvasText* label = textComponent_.Get(); label && (!edit_.caret || edit_.caret->field() != this)) {
        RectTransform* rt = RectTransform::CreateObject("Caret", label->transform());
        // With the label's pivot and a stretched rectangle, the caret shares the label's local
        // space, so character positions can be used without conversion.
        if (const RectTransform* labelRect = label->rectTransform())
            rt->SetPivot(labelRect->pivot());
        rt->Stretch();
        auto* caret = rt->gameObject()->AddComponent<InputCaret>();
        // The caret lies over the text and must not catch presses meant for the field.
        caret->SetRaycastTarget(false);
        caret->SetColor(label->color());
        caret->SetField(this);
        edit_.caret = Ref<InputCaret>(caret);
    }
    if (onFocusSelectAll)
        SelectAll();
    else
        MoveTextEnd(false);
}

// The state is settled before onEndEdit runs: focused is already false, so a listener that ends
// the edit again returns at once. The object stays selected, and the frame is kept for OnSubmit.
void InputField::DeactivateInputField() {
    if (!edit_.focused)
        return;
    edit_.focused = false;
    edit_.pending.clear();
    anchor_ = focus_;
    edit_.endedFrame = Time::FrameCount();
    MarkCaret();
    onEndEdit.Invoke(text_);
}

// onSelect runs before focusing, so a listener that disables the field here keeps it from taking
// focus.
void InputField::OnSelect(BaseEventData& data) {
    Selectable::OnSelect(data);
    onSelect.Invoke(text_);
    ActivateInputField();
}

// Ending the edit first means listeners get onEndEdit before onDeselect.
void InputField::OnDeselect(BaseEventData& data) {
    DeactivateInputField();
    Selectable::OnDeselect(data);
    onDeselect.Invoke(text_);
}

void InputField::OnDisable() {
    DeactivateInputField();
    Selectable::OnDisable();
}

void InputField::OnPointerDown(PointerEventData& data) {
    // Read before the base call, which can change the focus; otherwise the press that focuses the
    // field would also place the caret and undo select-all.
    const bool wasFocused = edit_.focused;
    Selectable::OnPointerDown(data);
    // The first press focuses (selecting everything, or the caret to the end); later ones place the caret.
    if (wasFocused && edit_.focused && IsPrimary(data))
        SetCaretPosition(PositionAt(data.position, data.pressEventCamera()));
}

// A field whose edit was ended by Return is still selected, so no OnSelect comes. This click
// starts the edit again.
void InputField::OnPointerClick(PointerEventData& data) {
    if (!IsPrimary(data))
        return;
    ActivateInputField();
}

void InputField::OnSubmit(BaseEventData&) {
    // The Return that ended an edit does not start a new one.
    if (!edit_.focused && edit_.endedFrame != Time::FrameCount())
        ActivateInputField();
}

// --- keys

void InputField::QueueKey(Key key) {
    if (edit_.focused)
        edit_.pending.push_back(key);
}

void InputField::OnUpdateSelected(BaseEventData&) {
    if (!edit_.focused)
        return;
    // Listeners run while keys are handled and may destroy this object, so it is checked before
    // each key.
    Ref<InputField> self(this);
    // Taking the queue out first means keys queued by a listener wait for the next update and
    // cannot disturb this loop.
    auto keys = std::move(edit_.pending);
    edit_.pending.clear();
    for (const Key& key : keys) {
        // Keys after the one that ended the edit are dropped: typing "ab\ncd" into a single-line
        // field leaves "ab".
        if (!self || !edit_.focused)
            return;
        Handle(key);
    }
}

// Does not call Commit, so the caller must once its own edit is done. With anchor 5 and focus 2 it
// erases characters 2 to 4 and leaves the caret at 2.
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
    // The new character replaces the selection, so the validator is told where the selection
    // begins. The text it receives still contains the selected part.
    const int at = std::min(anchor_, focus_);
    if (onValidateInput) {
        try {
            c = onValidateInput(text_, at, c);
        } catch (const std::exception& e) {
            Logger::Instance().Error(std::string("input field validator: ") + e.what());
            return;
        }
        if (!edit_.focused)
            return;  // the validator ended the edit
    }
    // Checked after the validator, so a character it substitutes obeys the same rules as a typed
    // one.
    if (!Insertable(c))
        return;
    if (!multiLine() && (c == U'\n' || c == U'\r'))
        return;
    // The selection goes only once the character is accepted; a refused one leaves it as it was.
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
                // Typed line breaks take the Return path, so both either add a line or end the
                // edit, depending on lineType_.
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
            // A selection is deleted in place of the single character. At the start of the text
            // nothing changes, so Commit is skipped and listeners hear nothing.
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
            // With a selection, the arrows collapse it instead of stepping: anchor 2 and focus 6
            // give 2 for Left and 6 for Right.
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

// --- the caret

void InputCaret::OnPopulateMesh(VertexHelper& vh) {
    InputField* field = field_.Get();
    CanvasText* label = field ? field->textComponent() : nullptr;
    // Drawn only for the field whose text component holds it (not in a copy's tree).
    if (!field || !label || !field->isFocused() || transform()->Parent() != label->transform())
        return;
    const int a = std::min(field->selectionAnchorPosition(), field->selectionFocusPosition());
    const int b = std::max(field->selectionAnchorPosition(), field->selectionFocusPosition());
    if (a == b) {
        const Place p = PlaceOf(*label, a);
        // The caret is two units wide, centred on the gap between characters.
        AddQuad(vh, p.x - 1, p.bottom, p.x + 1, p.top, vertexColor());
        return;
    }
    // One quad per line the selection covers.
    const TextInfo& info = label->textInfo();
    const int count = CharacterCount(info);
    const Color32 highlight = Color32::From({0.66f, 0.81f, 1, 0.6f});
    // The layout can hold fewer characters than the text, so the count bounds the walk as well.
    // Selecting positions 1 to 4 of "ab\ncd" gives two quads: one for "b" with its line break and
    // one for "c".
    for (int k = a; k < b && k < count;) {
        const int line = info.characterInfo[static_cast<size_t>(k)].lineNumber;
        const CharacterInfo& start = info.characterInfo[static_cast<size_t>(k)];
        int end = k;
        while (end + 1 < b && end + 1 < count &&
               info.characterInfo[static_cast<size_t>(end + 1)].lineNumber == line)
            ++end;
        const CharacterInfo& stop = info.characterInfo[static_cast<size_t>(end)];
        AddQuad(vh, start.origin.x, start.descender, stop.xAdvance, start.ascender, highlight);
        k = end + 1;
    }
}

// --- the typing driver

InputField* TypingDriver::focused() {
    EventSystem* es = EventSystem::current();
    GameObject* selected = es ? es->currentSelectedGameObject() : nullptr;
    if (!selected)
        return nullptr;
    // An object may carry several fields, so being selected is not enough; the focused one is
    // wanted.
    for (InputField* field : selected->GetComponents<InputField>()) {
        if (field->isFocused())
            return field;
    }
    return nullptr;
}

// Selecting the object focuses the field through OnSelect. If it is already selected, as after an
// edit ended by Return, the field is activated directly. The result is the actual state, as a
// listener may have interfered.
bool TypingDriver::Focus(InputField& field) {
    EventSystem* es = EventSystem::current();
    if (!es || !field.IsActiveAndEnabled() || !field.IsInteractable())
        return false;
    if (es->currentSelectedGameObject() == field.gameObject())
        field.ActivateInputField();
    else
        es->SetSelectedGameObject(field.gameObject());
    return field.isFocused();
}

// True means the keys are queued, not applied: the text changes when OnUpdateSelected next runs.
bool TypingDriver::Type(std::string_view utf8) {
    InputField* field = focused();
    if (!field)
        return false;
    const std::u32string chars = DecodeUtf8(ValidUtf8(utf8));
    for (size_t i = 0; i < chars.size(); ++i) {
        if (chars[i] == U'\r' && i + 1 < chars.size() && chars[i + 1] == U'\n')
            continue;  // "\r\n" is one Return
        field->QueueKey({InputField::Key::Kind::Character, chars[i]});
    }
    return true;
}

// A count of zero or less queues nothing but still returns true when a field is focused.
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

// Sends Return, which ends the edit except in a MultiLineNewline field, where it adds a line.
bool TypingDriver::Submit() {
    InputField* field = focused();
    if (!field)
        return false;
    field->QueueKey({InputField::Key::Kind::Return, 0});
    return true;
}

// Acts at once, unlike the queued keys. Ending the edit clears the queue, so keys not yet applied
// are lost.
bool TypingDriver::Deselect() {
    EventSystem* es = EventSystem::current();
    if (!es)
        return false;
    es->SetSelectedGameObject(nullptr);
    return true;
}

}  // namespace Engine::UI
