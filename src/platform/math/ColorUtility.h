// Colour texts and colour spaces: HTML colour texts ("#RGB", "#RGBA",
// "#RRGGBB", "#RRGGBBAA" and the usual colour names), upper-case hexadecimal
// texts whose bytes are round(v * 255) with halves to even, and RGB ↔ HSV.
// Any thread.
#pragma once

#include <string>
#include <string_view>

#include "platform/math/Color.h"

namespace Engine {

class ColorUtility {
  public:
    // False (and `color` untouched) for a text that is not a colour. Names
    // ignore case; hexadecimal forms need the "#".
    static bool TryParseHtmlString(std::string_view text, Color& color);
    // "RRGGBB" / "RRGGBBAA", upper case; channels clamped to 0..1.
    static std::string ToHtmlStringRGB(Color color);
    static std::string ToHtmlStringRGBA(Color color);
    // round(v * 255) with halves to even, clamped (NaN gives 0).
    static uint8_t ChannelToByteHalfEven(float v);
};

// Hue, saturation and value in 0..1.
void RGBToHSV(Color rgb, float& h, float& s, float& v);
Color HSVToRGB(float h, float s, float v, bool hdr = true);

}  // namespace Engine
