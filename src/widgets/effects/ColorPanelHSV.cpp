/*
 * Turns pointer positions on a hue strip and a saturation/value square into a colour, and a colour
 * back into marker positions. Start makes both textures and binds the pointer events, which pass
 * through PickOnImage to one of the two select methods; these update the HSV fields, move a marker
 * and report. SetColor fills the same fields from outside and stays silent. Whenever the hue is
 * set, the square is repainted, because its pixels depend on it.
 */
#include "widgets/effects/ColorPanelHSV.h"

#include <algorithm>

#include "platform/math/ColorUtility.h"
#include "platform/render/Texture.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "widgets/effects/MeshEffectMath.h"

namespace TesselFrameWork {

namespace {

float Unit(float v) {
    return v > 0 ? std::min(v, 1.0f) : 0.0f;  // NaN too gives 0
}

// Holds a position within a side of the image; NaN and negative positions give 0.
float HeldWithin(float v, float size) {
    return v > 0 ? std::min(v, size) : 0.0f;
}

Engine::Vector2 SizeOf(const Engine::UI::RawImage* image) {
    const Engine::Rect r = image->rectTransform()->rect();
    return {r.width, r.height};
}

std::shared_ptr<Engine::Texture2D> MakeTexture(int width, int height, const char* name, bool point) {
    auto texture = Engine::Texture2D::Create(width, height, Engine::TextureFormat::RGBA32, false);
    texture->SetName(name);
    if (point)
        texture->SetFilterMode(Engine::FilterMode::Point);
    return texture;
}

}  // namespace

Engine::Color PickerColor(Engine::Color c) {
    return {Unit(c.r), Unit(c.g), Unit(c.b), Unit(c.a)};
}

// The anchored position counts from a reference point set by the marker's anchors and pivot, so
// that point is subtracted first. In a parent 100 wide with its pivot at the left edge, a marker
// anchored at 0.5 has its reference at 50, and x = 30 becomes an anchored x of -20.
void PlaceMarker(Engine::RectTransform* mark, float x, float y) {
    if (!mark)
        return;
    // localPosition = parent's lower-left + parent size × lerp(anchors, pivot) + anchoredPosition.
    Engine::Vector2 reference{0, 0};
    // Without a rectangle as parent the reference stays (0, 0), and the point is used as it is.
    if (auto* parent = dynamic_cast<Engine::RectTransform*>(mark->Parent())) {
        const Engine::Rect r = parent->rect();
        const Engine::Vector2 lo = mark->anchorMin(), hi = mark->anchorMax(), pivot = mark->pivot();
        reference = {r.x + r.width * (lo.x + (hi.x - lo.x) * pivot.x),
                     r.y + r.height * (lo.y + (hi.y - lo.y) * pivot.y)};
    }
    mark->SetAnchoredPosition({x - reference.x, y - reference.y});
}

// Sized up front, so that the size test in InitSaturationValueTexture already holds for the first
// square.
std::vector<Engine::Color32> ColorPanelHSV::CacheHVPixels(static_cast<size_t>(HV_SIZE) * HV_SIZE);

// The textures are left out because OnDestroy destroys those a panel holds, which would take them
// from the other panel. The colour callback is not copied either, so a copy reports to nobody
// until it is given its own.
ColorPanelHSV::ColorPanelHSV(const ColorPanelHSV& other)
    : Engine::Component(other),
      HImage(other.HImage),
      SVImage(other.SVImage),
      HMark(other.HMark),
      SVMark(other.SVMark),
      m_Hue(other.m_Hue),
      m_Saturation(other.m_Saturation),
      m_Value(other.m_Value),
      m_Alpha(other.m_Alpha) {}

void ColorPanelHSV::InitHueTexture(Engine::Texture2D* texture) {
    if (!texture)
        return;
    const int w = texture->width(), h = texture->height();
    std::vector<Engine::Color32> pixels(static_cast<size_t>(w) * h);
    for (int i = 0; i < h; ++i) {
        // The hue stops short of 1: the last of 360 rows has 359 / 360, so the red of row 0 is not
        // repeated at the other end.
        const Engine::Color32 c = Engine::Color32::From(Engine::HSVToRGB(static_cast<float>(i) / h, 1, 1));
        std::fill_n(pixels.begin() + static_cast<std::ptrdiff_t>(i) * w, w, c);
    }
    texture->SetPixels32(pixels);
    texture->Apply();
}

void ColorPanelHSV::InitSaturationValueTexture(Engine::Texture2D* texture, float hue) {
    if (!texture)
        return;
    const int w = texture->width(), h = texture->height();
    const size_t count = static_cast<size_t>(w) * h;
    std::vector<Engine::Color32> fresh;
    // A texture with another pixel count gets a local buffer, so the shared one is never resized
    // here. Every pixel is written below, so what another panel left in the buffer does not
    // matter. In a 100 × 100 texture, row 50, column 25 gets saturation 0.25 and value 0.5.
    std::vector<Engine::Color32>& pixels = CacheHVPixels.size() == count ? CacheHVPixels : fresh;
    pixels.resize(count);
    hue = Unit(hue);
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j)
            pixels[static_cast<size_t>(i) * w + j] = Engine::Color32::From(
                Engine::HSVToRGB(hue, static_cast<float>(j) / w, static_cast<float>(i) / h));
    texture->SetPixels32(pixels);
    texture->Apply();
}

// Adds a new entry each time without looking for one of the same kind, so binding a handler twice
// makes it run twice per event.
void ColorPanelHSV::AddTriggersListener(Engine::EventSystems::EventTrigger* trigger,
                                        Engine::EventSystems::EventTriggerType kind,
                                        std::function<void(Engine::EventSystems::BaseEventData*)> handler) {
    if (!trigger)
        return;
    Engine::EventSystems::EventTrigger::Entry entry;
    entry.eventID = kind;
    entry.callback.AddListener(std::move(handler));
    trigger->triggers.push_back(std::move(entry));
}

void ColorPanelHSV::Start() {
    m_HTexture = MakeTexture(8, 360, "Hue", false);
    InitHueTexture(m_HTexture.get());
    m_SVTexture = MakeTexture(HV_SIZE, HV_SIZE, "SaturationValue", true);
    InitSaturationValueTexture(m_SVTexture.get(), m_Hue);
    using Kind = Engine::EventSystems::EventTriggerType;
    // The triggers sit on the images' objects and may outlive the panel, so the handlers hold a
    // reference that they test at each event instead of a bare pointer.
    Engine::Ref<ColorPanelHSV> self(this);
    const auto bind = [&](Engine::UI::RawImage* image,
                          void (ColorPanelHSV::*down)(Engine::EventSystems::BaseEventData*),
                          void (ColorPanelHSV::*drag)(Engine::EventSystems::BaseEventData*)) {
        // A trigger already on the image is reused, and its other entries stay.
        auto* trigger = image->GetComponent<Engine::EventSystems::EventTrigger>();
        if (!trigger)
            trigger = image->gameObject()->AddComponent<Engine::EventSystems::EventTrigger>();
        AddTriggersListener(trigger, Kind::PointerDown, [self, down](Engine::EventSystems::BaseEventData* d) {
            if (ColorPanelHSV* panel = self.Get())
                (panel->*down)(d);
        });
        AddTriggersListener(trigger, Kind::Drag, [self, drag](Engine::EventSystems::BaseEventData* d) {
            if (ColorPanelHSV* panel = self.Get())
                (panel->*drag)(d);
        });
    };
    if (Engine::UI::RawImage* strip = HImage.Get()) {
        bind(strip, &ColorPanelHSV::OnHuePointerDown, &ColorPanelHSV::OnHuePointerDrag);
        strip->SetTexture(m_HTexture);
    }
    if (Engine::UI::RawImage* square = SVImage.Get()) {
        bind(square, &ColorPanelHSV::OnSaturationValuePointerDown,
             &ColorPanelHSV::OnSaturationValuePointerDrag);
        square->SetTexture(m_SVTexture);
    }
    // The fields may have been set by SetColor before the start, so the markers are placed from
    // them, as the square was painted from m_Hue.
    PlaceMarks();
}

void ColorPanelHSV::OnDestroy() {
    // An image is cleared only while it still shows this panel's texture; one that was given
    // another texture since keeps it. This comes before the textures are destroyed, so that no
    // image is left pointing at a destroyed one.
    if (Engine::UI::RawImage* strip = HImage.Get(); strip && strip->texture() == m_HTexture)
        strip->SetTexture(nullptr);
    if (Engine::UI::RawImage* square = SVImage.Get(); square && square->texture() == m_SVTexture)
        square->SetTexture(nullptr);
    for (auto* texture : {m_HTexture.get(), m_SVTexture.get()})
        if (texture)
            Engine::Object::DestroyImmediate(texture);
    // With the pointers empty, a later SetColor or OnHueSelect skips the repaint.
    m_HTexture.reset();
    m_SVTexture.reset();
}

void ColorPanelHSV::PlaceMarks() {
    // A hue of 0.25 on a strip 200 high puts the marker at y = 50.
    if (Engine::UI::RawImage* strip = HImage.Get())
        PlaceMarker(HMark.Get(), 0, m_Hue * SizeOf(strip).y);
    if (Engine::UI::RawImage* square = SVImage.Get()) {
        const Engine::Vector2 size = SizeOf(square);
        PlaceMarker(SVMark.Get(), size.x * m_Saturation, size.y * m_Value);
    }
}

void ColorPanelHSV::Report() const {
    if (onColorChange_) {
        Engine::Color c = Engine::HSVToRGB(m_Hue, m_Saturation, m_Value);
        // HSV carries no alpha, so the one kept from the last SetColor is passed along with each
        // pick.
        c.a = m_Alpha;
        onColorChange_(c);
    }
}

void ColorPanelHSV::SetColor(Engine::Color color) {
    const Engine::Color c = PickerColor(color);
    Engine::RGBToHSV(c, m_Hue, m_Saturation, m_Value);
    m_Alpha = c.a;
    // Before Start there is no texture yet; the hue is kept in the field and Start paints with it.
    if (m_SVTexture)
        InitSaturationValueTexture(m_SVTexture.get(), m_Hue);
    PlaceMarks();
}

void ColorPanelHSV::PickOnImage(Engine::EventSystems::BaseEventData* data, bool hue) {
    auto* pointer = dynamic_cast<Engine::EventSystems::PointerEventData*>(data);
    Engine::UI::RawImage* image = hue ? HImage.Get() : SVImage.Get();
    if (!pointer || !image)
        return;
    Engine::Vector2 local;
    // A drag can leave the image, and the local point then lies outside its rectangle. The select
    // methods clamp it, so the marker stops at the edge while the drag goes on.
    if (!Engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(
            *image->rectTransform(), pointer->position, pointer->pressEventCamera(), local))
        return;
    if (hue)
        OnHueSelect(local.y);
    else
        OnSaturationValueSelect(local.x, local.y);
}

void ColorPanelHSV::OnHuePointerDown(Engine::EventSystems::BaseEventData* data) {
    PickOnImage(data, true);
}
void ColorPanelHSV::OnHuePointerDrag(Engine::EventSystems::BaseEventData* data) {
    PickOnImage(data, true);
}
void ColorPanelHSV::OnSaturationValuePointerDown(Engine::EventSystems::BaseEventData* data) {
    PickOnImage(data, false);
}
void ColorPanelHSV::OnSaturationValuePointerDrag(Engine::EventSystems::BaseEventData* data) {
    PickOnImage(data, false);
}

void ColorPanelHSV::OnHueSelect(float y) {
    Engine::UI::RawImage* strip = HImage.Get();
    const float height = strip ? SizeOf(strip).y : 0;
    // The clamped y serves both the hue and the marker, which keeps them in step: on a strip 200
    // high, y = 250 becomes 200, the hue 1, and the marker sits at the end. Without a strip the
    // height is 0 and so is y.
    y = HeldWithin(y, height);
    m_Hue = Unit(SafeFactor(y, height));
    if (m_SVTexture)
        InitSaturationValueTexture(m_SVTexture.get(), m_Hue);
    PlaceMarker(HMark.Get(), 0, y);
    Report();
}

void ColorPanelHSV::OnSaturationValueSelect(float x, float y) {
    Engine::UI::RawImage* square = SVImage.Get();
    const Engine::Vector2 size = square ? SizeOf(square) : Engine::Vector2{0, 0};
    x = HeldWithin(x, size.x);
    y = HeldWithin(y, size.y);
    // On a square 200 wide and 100 high, the point (50, 50) gives saturation 0.25 and value 0.5.
    // The hue does not change, so no repaint is needed. Both fields must be set before Report,
    // which computes the colour from them.
    m_Saturation = Unit(SafeFactor(x, size.x));
    m_Value = Unit(SafeFactor(y, size.y));
    PlaceMarker(SVMark.Get(), x, y);
    Report();
}

}  // namespace TesselFrameWork
