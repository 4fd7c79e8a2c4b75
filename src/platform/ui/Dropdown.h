// The drop-down with a rich text caption.
//
// `options` are {text, image}; `value` is the chosen index, clamped into the
// options (changes are ignored while there are none). Setting it fires
// onValueChanged(int) only when the index actually changes, and never
// through SetValueWithoutNotify. The caption text (a CanvasText, or the plain
// Text, which is one) and the caption image show the chosen option after
// RefreshShownValue, which every change of the value or the options runs.
// ClearOptions empties the list and puts the value at 0 without notifying.
//
// The popup: a click (or Submit) opens a list under the control (above it
// when the screen has no room below and room above), one row per
// option in its own sorting canvas drawn above the rest of the screen; a
// click on a row chooses that option and closes the list, a click on the
// control or Cancel closes it. The rows are built in code (their height
// is the control's). Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Selectable.h"

namespace Engine {

class Sprite;

namespace UI {

class CanvasText;
class Image;

class Dropdown : public Selectable,
                 public EventSystems::IPointerClickHandler,
                 public EventSystems::ISubmitHandler,
                 public EventSystems::ICancelHandler {
  public:
    struct OptionData {
        std::string text;
        std::shared_ptr<Sprite> image;
    };

    UIEvent<int> onValueChanged;

    const std::vector<OptionData>& options() const { return options_; }
    void SetOptions(std::vector<OptionData> options);
    void AddOptions(const std::vector<OptionData>& options);
    void AddOptions(const std::vector<std::string>& texts);
    void ClearOptions();

    int value() const { return value_; }
    void SetValue(int value) { Set(value, true); }
    void SetValueWithoutNotify(int value) { Set(value, false); }
    // Shows the chosen option's text and image (empty when there is none).
    void RefreshShownValue();

    CanvasText* captionText() const { return captionText_.Get(); }
    void SetCaptionText(CanvasText* text);
    Image* captionImage() const { return captionImage_.Get(); }
    void SetCaptionImage(Image* image);

    // The popup list.
    void Show();
    void Hide();
    bool IsExpanded() const { return static_cast<bool>(popup_.list); }
    // The row objects of the open list, in option order (empty when closed).
    std::vector<GameObject*> ItemObjects() const;

    void OnPointerClick(EventSystems::PointerEventData& data) override;
    void OnSubmit(EventSystems::BaseEventData& data) override;
    void OnCancel(EventSystems::BaseEventData& data) override;

  protected:
    void Start() override;
    void OnDisable() override;

  private:
    void Set(int value, bool notify);
    void Choose(int index);

    std::vector<OptionData> options_;
    int value_ = 0;
    Ref<CanvasText> captionText_;
    Ref<Image> captionImage_;
    // The open popup, which a copy of the drop-down does not take over.
    struct Popup {
        Ref<GameObject> list;
        std::vector<Ref<GameObject>> items;
        Popup() = default;
        Popup(const Popup&) {}
        Popup& operator=(const Popup&) { return *this; }
    } popup_;
};

}  // namespace UI
}  // namespace Engine
