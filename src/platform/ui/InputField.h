// The rich text input field, and the headless typing driver.
//
// The field edits `text` (UTF-8; ill-formed bytes become U+FFFD) shown
// through its text component (a CanvasText, or the plain Text, which is one;
// the component shows the text as typed: markup is not interpreted). Its
// placeholder graphic is shown while the text is empty; a script that
// detaches it (SetPlaceholder(nullptr)) shows and hides it itself.
//
// Positions (caret, selection anchor and focus, the validator's index) count
// code points, as the text component counts characters: a character outside
// the basic plane ("😀") is one position. Setting the text from code fires
// onValueChanged once (when it changes) and clamps the caret and the
// selection into the new text.
//
// Focus: selecting the field's object in the event system (a tap, or
// ActivateInputField, or the driver's Focus) fires onSelect and focuses it;
// with onFocusSelectAll (on by default) the whole text is selected, else the
// caret goes to the end. Keys reach a focused field through the event
// system: the driver queues them on the field, and the field handles them
// when the event system sends it UpdateSelected (each frame, in its Update).
//   a character   onValidateInput(text, index, char) is asked first (once
//                 per code point, the index being where it goes); a result
//                 of 0, a surrogate or a value above U+10FFFF drops it;
//                 otherwise it replaces the selection or goes in at the
//                 caret, and onValueChanged fires (once per character);
//   Backspace     removes the selection, else the code point before the caret;
//   Delete        removes the selection, else the code point after the caret;
//   Left / Right  move the caret (collapsing a selection);
//   Return        in SingleLine and MultiLineSubmit ends the edit; in
//                 MultiLineNewline it is the character "\n". A typed "\n"
//                 or "\r" is Return ("\r\n" typed is one). In SingleLine no
//                 line break goes in.
// Ending the edit (Return, DeactivateInputField, or losing the selection)
// fires onEndEdit once; losing the selection then fires onDeselect.
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Selectable.h"

namespace Engine::UI {

class CanvasText;
class InputCaret;

class InputField : public Selectable,
                   public EventSystems::IUpdateSelectedHandler,
                   public EventSystems::IPointerClickHandler,
                   public EventSystems::ISubmitHandler {
  public:
    enum class LineType { SingleLine = 0, MultiLineSubmit = 1, MultiLineNewline = 2 };
    // (text before the character, its position, the character) → the character to insert (0: none).
    using Validator = std::function<char32_t(const std::string& text, int index, char32_t character)>;

    struct Key {
        enum class Kind { Character, Backspace, Delete, Left, Right, Return } kind = Kind::Character;
        char32_t character = 0;
    };

    UIEvent<std::string> onValueChanged;
    UIEvent<std::string> onEndEdit;
    UIEvent<std::string> onSelect;
    UIEvent<std::string> onDeselect;
    Validator onValidateInput;

    const std::string& text() const { return text_; }
    void SetText(const std::string& text) { Assign(text, true); }
    void SetTextWithoutNotify(const std::string& text) { Assign(text, false); }
    // The text's length in code points.
    int length() const { return static_cast<int>(chars_.size()); }

    CanvasText* textComponent() const { return textComponent_.Get(); }
    void SetTextComponent(CanvasText* text);
    Graphic* placeholder() const { return placeholder_.Get(); }
    void SetPlaceholder(Graphic* graphic);

    LineType lineType() const { return lineType_; }
    void SetLineType(LineType type) { lineType_ = type; }
    bool multiLine() const { return lineType_ != LineType::SingleLine; }
    bool onFocusSelectAll = true;

    void ActivateInputField();
    void DeactivateInputField();
    bool isFocused() const { return edit_.focused; }

    // The caret is the selection's focus; setting it collapses the selection.
    int caretPosition() const { return focus_; }
    void SetCaretPosition(int position);
    int stringPosition() const { return caretPosition(); }
    void SetStringPosition(int position) { SetCaretPosition(position); }
    int selectionAnchorPosition() const { return anchor_; }
    void SetSelectionAnchorPosition(int position) {
        anchor_ = Clamp(position);
        MarkCaret();
    }
    int selectionFocusPosition() const { return focus_; }
    void SetSelectionFocusPosition(int position) {
        focus_ = Clamp(position);
        MarkCaret();
    }
    void SelectAll();
    // The caret to the end (shift: keep the anchor, extending the selection).
    void MoveTextEnd(bool shift);
    void MoveTextStart(bool shift);
    std::string SelectedText() const;

    // Keys waiting for the next UpdateSelected (the typing driver adds them).
    void QueueKey(Key key);
    int pendingKeyCount() const { return static_cast<int>(edit_.pending.size()); }

    // The caret or selection drawn over the text while focused (made on first focus).
    Graphic* caretGraphic() const;
    // The text position nearest to a screen point (through the event camera).
    int PositionAt(Vector2 screenPoint, const Camera* camera);

    void OnPointerDown(EventSystems::PointerEventData& data) override;
    void OnUpdateSelected(EventSystems::BaseEventData& data) override;
    void OnPointerClick(EventSystems::PointerEventData& data) override;
    void OnSubmit(EventSystems::BaseEventData& data) override;
    void OnSelect(EventSystems::BaseEventData& data) override;
    void OnDeselect(EventSystems::BaseEventData& data) override;

  protected:
    void Start() override;
    void OnDisable() override;

  private:
    void Assign(std::string_view text, bool notify);
    void Commit(bool notify);
    int Clamp(int position) const;
    void Handle(const Key& key);
    void Insert(char32_t c);
    bool DeleteSelection();
    void UpdateLabel();
    bool CanFocus() const;
    void MarkCaret();
    friend class InputCaret;

    std::string text_;
    std::u32string chars_;
    Ref<CanvasText> textComponent_;
    Ref<Graphic> placeholder_;
    LineType lineType_ = LineType::SingleLine;
    int anchor_ = 0;
    int focus_ = 0;
    // The editing state, which a copy of the field does not take over.
    struct EditState {
        bool focused = false;
        int endedFrame = -1;
        std::vector<Key> pending;
        Ref<InputCaret> caret;
        EditState() = default;
        EditState(const EditState&) {}
        EditState& operator=(const EditState&) { return *this; }
    } edit_;
};

// The caret (2 units wide, the line's height) or the selection (one quad per
// line) of a focused field, in its text component's space; drawn over the
// text, never hit.
class InputCaret : public MaskableGraphic {
  public:
    InputField* field() const { return field_.Get(); }
    void SetField(InputField* field) {
        field_ = Ref<InputField>(field);
        SetVerticesDirty();
    }

  protected:
    void OnPopulateMesh(VertexHelper& vertices) override;

  private:
    Ref<InputField> field_;
};

// Typing without a keyboard, through the event system: Focus selects the
// field in the current event system (which focuses it); Type, Backspace and
// Submit queue keys on the focused field, handled on the next frame's
// UpdateSelected; Deselect clears the event system's selection. Each returns
// false (and does nothing) when there is no event system or no focused field.
class TypingDriver {
  public:
    static bool Focus(InputField& field);
    static bool Type(std::string_view utf8);
    static bool Backspace(int count = 1);
    static bool Delete(int count = 1);
    static bool Submit();
    static bool Deselect();
    // The field that has the focus (null: none).
    static InputField* focused();
};

}  // namespace Engine::UI
