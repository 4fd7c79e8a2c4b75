/*
 * Keeps one RGBA colour in step with four channel rows and a hex field. A slider move or typed
 * number goes through its ColorChannel to the matching change handler, which updates m_Color,
 * repaints the gradients that depend on it, rewrites the hex text and reports. Hex edits and
 * SetColor go the other way: they set m_Color first and then push it into the rows with the row
 * callbacks held back, so one change does not echo as four.
 */
#include "widgets/effects/ColorPanelRGBA.h"

#include <charconv>

#include "core/strings/StringExtension.h"
#include "platform/math/ColorUtility.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "widgets/effects/ColorImage.h"
#include "widgets/effects/ColorPanelHSV.h"
#include "widgets/effects/MeshEffectMath.h"

namespace TesselFrameWork {

namespace {

// Gives null for a null transform, a missing child or a missing component alike, so a row may lack
// some controls.
template <class T>
T* Under(Engine::Transform* t, std::string_view path) {
    Engine::Transform* found = t ? t->Find(path) : nullptr;
    return found ? found->gameObject()->GetComponent<T>() : nullptr;
}

// A whole decimal number, blanks and a sign allowed around it.
bool ParseWhole(std::string_view s, long long& out) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    // from_chars takes a minus but no plus, so one plus is removed here. "+-5" keeps its plus and
    // so fails, instead of being read as -5.
    if (s.size() > 1 && s[0] == '+' && s[1] != '-')
        s.remove_prefix(1);
    // The whole text must be used up: " +12 " gives 12, while "1.5", an empty text and a number
    // too large for long long fail.
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && error == std::errc() && end == s.data() + s.size();
}

}  // namespace

// ---- ColorChannel

ColorPanelRGBA::ColorChannel::~ColorChannel() {
    Unbind();
}

// A token of 0 means that no handler is bound. Clearing both at the end makes a second call
// harmless, which matters because OnDestroy, the destructor and Init all come here.
void ColorPanelRGBA::ColorChannel::Unbind() {
    if (Engine::UI::Slider* slider = ValueSlider.Get(); slider && sliderListener_)
        slider->onValueChanged.RemoveListener(sliderListener_);
    if (Engine::UI::InputField* input = ValueInput.Get(); input && inputListener_)
        input->onEndEdit.RemoveListener(inputListener_);
    sliderListener_ = inputListener_ = 0;
}

void ColorPanelRGBA::ColorChannel::Init(Engine::Transform* t, float value, ValueCall call) {
    Unbind();
    onValueChange_ = nullptr;
    BackImage = Engine::Ref<ColorImage>(Under<ColorImage>(t, "Slider/Background"));
    ValueSlider = Engine::Ref<Engine::UI::Slider>(Under<Engine::UI::Slider>(t, "Slider"));
    ValueInput = Engine::Ref<Engine::UI::InputField>(Under<Engine::UI::InputField>(t, "Input"));
    // The controls live on the screen; the panel unbinds its rows before they go.
    if (Engine::UI::Slider* slider = ValueSlider.Get())
        sliderListener_ = slider->onValueChanged.AddListener([this](float v) { OnValueSlider(v); });
    if (Engine::UI::InputField* input = ValueInput.Get())
        inputListener_ =
            input->onEndEdit.AddListener([this](const std::string& text) { OnValueInput(text); });
    SetValue(value);
    onValueChange_ = std::move(call);
}

void ColorPanelRGBA::ColorChannel::WriteNumber() {
    // The fraction is cut off, so 0.5 shows as 127 (127.5 before the cut). The text is set without
    // notice, so the field's own handlers do not run.
    if (Engine::UI::InputField* input = ValueInput.Get())
        input->SetTextWithoutNotify(std::to_string(static_cast<int>(m_Value * 255.0f)));
}

void ColorPanelRGBA::ColorChannel::SetValue(float value) {
    m_Value = value > 0 ? std::min(value, 1.0f) : 0.0f;
    Engine::UI::Slider* slider = ValueSlider.Get();
    if (!slider)
        return;
    // Moving the slider runs OnValueSlider, which would report. The callback is therefore set
    // aside until the controls are done, and emptied explicitly because a moved-from std::function
    // has no specified content.
    ValueCall held = std::move(onValueChange_);
    onValueChange_ = nullptr;
    slider->SetValue(m_Value);
    WriteNumber();
    onValueChange_ = std::move(held);
}

void ColorPanelRGBA::ColorChannel::OnValueSlider(float v) {
    m_Value = v;
    WriteNumber();
    if (onValueChange_)
        onValueChange_(v);
}

void ColorPanelRGBA::ColorChannel::OnValueInput(const std::string& text) {
    long long n = 0;
    if (ParseWhole(text, n) && ValueSlider) {
        // Far outside 0..255 the slider's range limits it just the same.
        const double clamped = std::clamp<double>(static_cast<double>(n), -1e6, 1e6);
        // The slider's handler stores and reports the value, so nothing is reported here. Typing
        // 300 asks for about 1.18; a slider ranging over 0..1 stops at 1 and the field then reads
        // 255.
        ValueSlider->SetValue(static_cast<float>(clamped / 255.0));
        WriteNumber();  // the limited number, also when the slider did not move
        return;
    }
    // Text that is not a whole number is replaced by the number of the current value.
    WriteNumber();
}

void ColorPanelRGBA::ColorChannel::SetBackColor(Engine::Color left, Engine::Color right) {
    if (ColorImage* image = BackImage.Get())
        image->SetLeftRight(TruncatedColor32(left), TruncatedColor32(right));
}

// ---- the panel

void ColorPanelRGBA::Start() {
    // Names, handlers and values share one order, which is also the index order of channels_ that
    // the gradient methods and ShowChannels rely on.
    static const char* const kRows[4] = {"R", "G", "B", "A"};
    void (ColorPanelRGBA::*handlers[4])(float) = {&ColorPanelRGBA::OnRChange, &ColorPanelRGBA::OnGChange,
                                                  &ColorPanelRGBA::OnBChange, &ColorPanelRGBA::OnAChange};
    const float values[4] = {m_Color.r, m_Color.g, m_Color.b, m_Color.a};
    for (int i = 0; i < 4; ++i) {
        auto handler = handlers[i];
        channels_[i]->Init(transform()->Find(kRows[i]), values[i],
                           [this, handler](float v) { (this->*handler)(v); });
    }
    PaintAll();
    WriteHex();
    if (Engine::UI::InputField* hex = m_HexInput.Get()) {
        Engine::Ref<ColorPanelRGBA> self(this);
        hexListeners_[0] = hex->onValueChanged.AddListener([self](const std::string&) {
            if (ColorPanelRGBA* panel = self.Get())
                panel->OnHexInput();
        });
        hexListeners_[1] = hex->onEndEdit.AddListener([self](const std::string&) {
            if (ColorPanelRGBA* panel = self.Get())
                panel->OnHexInputEnd();
        });
    }
}

void ColorPanelRGBA::OnDestroy() {
    for (auto& channel : channels_)
        channel->Unbind();
    // Both hex tokens are set together in Start, so testing the first covers the second.
    if (Engine::UI::InputField* hex = m_HexInput.Get(); hex && hexListeners_[0]) {
        hex->onValueChanged.RemoveListener(hexListeners_[0]);
        hex->onEndEdit.RemoveListener(hexListeners_[1]);
    }
    hexListeners_[0] = hexListeners_[1] = 0;
}

void ColorPanelRGBA::Report() const {
    if (onColorChange_)
        onColorChange_(m_Color);
}

void ColorPanelRGBA::InitRBack() {
    // The ends differ only in the row's own channel, so the gradient shows what moving the slider
    // would give. For (0.2, 0.5, 0.7) it runs from (0, 0.5, 0.7) to (1, 0.5, 0.7), opaque whatever
    // the current alpha.
    channels_[0]->SetBackColor({0, m_Color.g, m_Color.b, 1}, {1, m_Color.g, m_Color.b, 1});
}
void ColorPanelRGBA::InitGBack() {
    channels_[1]->SetBackColor({m_Color.r, 0, m_Color.b, 1}, {m_Color.r, 1, m_Color.b, 1});
}
void ColorPanelRGBA::InitBBack() {
    channels_[2]->SetBackColor({m_Color.r, m_Color.g, 0, 1}, {m_Color.r, m_Color.g, 1, 1});
}
void ColorPanelRGBA::InitABack() {
    channels_[3]->SetBackColor({m_Color.r, m_Color.g, m_Color.b, 0}, {m_Color.r, m_Color.g, m_Color.b, 1});
}

void ColorPanelRGBA::PaintAll() {
    InitRBack();
    InitGBack();
    InitBBack();
    InitABack();
}

void ColorPanelRGBA::ShowChannels() {
    channels_[0]->SetValue(m_Color.r);
    channels_[1]->SetValue(m_Color.g);
    channels_[2]->SetValue(m_Color.b);
    channels_[3]->SetValue(m_Color.a);
}

void ColorPanelRGBA::WriteHex() {
    if (Engine::UI::InputField* hex = m_HexInput.Get())
        hex->SetTextWithoutNotify(Engine::ColorUtility::ToHtmlStringRGBA(m_Color));
}

// The red gradient does not depend on the current red, so only the other three are repainted;
// green and blue follow the same pattern.
void ColorPanelRGBA::OnRChange(float v) {
    m_Color.r = v;
    InitGBack();
    InitBBack();
    InitABack();
    WriteHex();
    Report();
}
void ColorPanelRGBA::OnGChange(float v) {
    m_Color.g = v;
    InitRBack();
    InitBBack();
    InitABack();
    WriteHex();
    Report();
}
void ColorPanelRGBA::OnBChange(float v) {
    m_Color.b = v;
    InitRBack();
    InitGBack();
    InitABack();
    WriteHex();
    Report();
}
void ColorPanelRGBA::OnAChange(float v) {
    // No gradient uses the current alpha, so none is repainted.
    m_Color.a = v;
    WriteHex();
    Report();
}

bool ColorPanelRGBA::ParseHex(Engine::Color& color) const {
    Engine::UI::InputField* hex = m_HexInput.Get();
    if (!hex)
        return false;
    std::string text = hex->text();
    // Works on a copy of the text, so the field does not gain the "#" while the user types.
    if (!StringExtension::StrStartsWith(text, "#"))
        text.insert(text.begin(), '#');
    return Engine::ColorUtility::TryParseHtmlString(text, color);
}

void ColorPanelRGBA::OnHexInput() {
    Engine::Color color;
    if (!ParseHex(color))
        return;
    // The hex text is left alone because the user may still be typing: on the way to "FFF000",
    // "FFF" already parses as white, and rewriting it would replace the text being typed.
    m_Color = color;
    ShowChannels();
    PaintAll();
    Report();
}

void ColorPanelRGBA::OnHexInputEnd() {
    Engine::Color color;
    // A text that does not parse leaves the last good colour, and WriteHex puts that back into the
    // field. The colour is reported in both cases.
    if (ParseHex(color))
        m_Color = color;
    ShowChannels();
    PaintAll();
    WriteHex();
    Report();
}

void ColorPanelRGBA::SetColor(Engine::Color color) {
    // May come before Start: the rows exist from construction but have no controls yet, so they
    // only store their values, and Start shows m_Color.
    m_Color = PickerColor(color);
    ShowChannels();
    PaintAll();
    WriteHex();
}

void ColorPanelRGBA::SetTransparencyBack(std::shared_ptr<Engine::Sprite> sprite) {
    if (auto* image = Under<Engine::UI::Image>(transform(), "A/Slider/TransparencyBack"))
        image->SetSprite(std::move(sprite));
}

}  // namespace TesselFrameWork
