/*
 * Parses colour texts, writes colours as hexadecimal and converts between RGB and HSV. Parsing
 * builds bytes first and turns them into floats with the table from Color.h; writing goes through
 * ChannelToByteHalfEven, which treats halves differently from ChannelToByte. No call leaves state
 * behind for the next.
 */
#include "platform/math/ColorUtility.h"

#include <array>
#include <cctype>
#include <cmath>
#include <utility>

#include "platform/text/AsciiCase.h"
#include "platform/text/HexDigit.h"

namespace Engine {

namespace {

struct NamedColor {
    const char* name;
    Color color;
};

// Values are bytes over 255: 0.501961 is 128 / 255. The array size must match the number of rows,
// as spare rows would have a null name that the search would read.
constexpr std::array<NamedColor, 17> kNames{{
    {"red", {1, 0, 0, 1}},
    {"cyan", {0, 1, 1, 1}},
    {"blue", {0, 0, 1, 1}},
    {"darkblue", {0, 0, 0.627451f, 1}},
    {"lightblue", {0.678431f, 0.847059f, 0.901961f, 1}},
    {"purple", {0.501961f, 0, 0.501961f, 1}},
    {"yellow", {1, 1, 0, 1}},
    {"lime", {0, 1, 0, 1}},
    {"fuchsia", {1, 0, 1, 1}},
    {"white", {1, 1, 1, 1}},
    {"silver", {0.752941f, 0.752941f, 0.752941f, 1}},
    {"grey", {0.501961f, 0.501961f, 0.501961f, 1}},
    {"gray", {0.501961f, 0.501961f, 0.501961f, 1}},
    {"black", {0, 0, 0, 1}},
    {"orange", {1, 0.647059f, 0, 1}},
    {"brown", {0.647059f, 0.164706f, 0.164706f, 1}},
    {"maroon", {0.501961f, 0, 0, 1}},
}};

}  // namespace

bool ColorUtility::TryParseHtmlString(std::string_view text, Color& color) {
    if (text.empty())
        return false;
    if (text[0] != '#') {
        for (const NamedColor& named : kNames) {
            if (Engine::EqualsIgnoringAsciiCase(text, named.name)) {
                color = named.color;
                return true;
            }
        }
        return false;
    }
    const std::string_view hex = text.substr(1);
    const std::size_t n = hex.size();
    if (n != 3 && n != 4 && n != 6 && n != 8)
        return false;
    int digits[8] = {};
    for (std::size_t i = 0; i < n; ++i) {
        digits[i] = HexDigitValue(hex[i]);
        if (digits[i] < 0)
            return false;
    }
    // Alpha stays 255 when the text has no alpha digits.
    uint8_t bytes[4] = {0, 0, 0, 255};
    if (n <= 4) {
        // One digit stands for the same digit twice: 8 gives 8 * 17 = 136, which is 0x88.
        for (std::size_t i = 0; i < n; ++i)
            bytes[i] = static_cast<uint8_t>(digits[i] * 17);
    } else {
        for (std::size_t i = 0; i < n / 2; ++i)
            bytes[i] = static_cast<uint8_t>(digits[2 * i] * 16 + digits[2 * i + 1]);
    }
    const float* table = ByteToChannelTable();
    // Assigned after every check has passed, so a rejected text leaves the caller's colour as it
    // was.
    color = {table[bytes[0]], table[bytes[1]], table[bytes[2]], table[bytes[3]]};
    return true;
}

uint8_t ColorUtility::ChannelToByteHalfEven(float v) {
    // Written as a negated test so that NaN ends here too; converting NaN to an integer is
    // undefined.
    if (!(v > 0))
        return 0;
    if (v >= 1)
        return 255;
    // A product of exactly 2.5 gives 2 here, where ChannelToByte gives 3.
    return static_cast<uint8_t>(std::nearbyint(v * 255.0f));  // the default rounding mode: halves to even
}

namespace {
void AppendHex(std::string& out, uint8_t b) {
    static const char* digits = "0123456789ABCDEF";
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
}
}  // namespace

std::string ColorUtility::ToHtmlStringRGB(Color c) {
    std::string out;
    AppendHex(out, ChannelToByteHalfEven(c.r));
    AppendHex(out, ChannelToByteHalfEven(c.g));
    AppendHex(out, ChannelToByteHalfEven(c.b));
    return out;
}

std::string ColorUtility::ToHtmlStringRGBA(Color c) {
    std::string out = ToHtmlStringRGB(c);
    AppendHex(out, ChannelToByteHalfEven(c.a));
    return out;
}

void RGBToHSV(Color rgb, float& h, float& s, float& v) {
    const float maxc = std::max({rgb.r, rgb.g, rgb.b});
    const float minc = std::min({rgb.r, rgb.g, rgb.b});
    const float delta = maxc - minc;
    v = maxc;
    s = maxc > 0 ? delta / maxc : 0;
    // A grey has no hue, so 0 is reported and the divisions by delta are avoided.
    if (!(delta > 0)) {
        h = 0;
        return;
    }
    float hue;
    // Hue is counted in sixths of the circle, with red at 0, green at 2 and blue at 4. For (1, 0,
    // 0.5) this gives -0.5, which becomes -0.083 after the division by 6 and 0.917 after the wrap.
    if (maxc == rgb.r)
        hue = (rgb.g - rgb.b) / delta;
    else if (maxc == rgb.g)
        hue = 2 + (rgb.b - rgb.r) / delta;
    else
        hue = 4 + (rgb.r - rgb.g) / delta;
    hue /= 6;
    if (hue < 0)
        hue += 1;
    h = hue;
}

Color HSVToRGB(float h, float s, float v, bool hdr) {
    if (!(s > 0))
        return {v, v, v, 1};
    // Drops whole turns: 1 counts as 0, and -0.25 as 0.75.
    float hue = h - std::floor(h);
    hue *= 6;
    // For a tiny negative h the subtraction above can round to 1, making hue 6; the remainder
    // brings it back to sector 0.
    const int sector = static_cast<int>(hue) % 6;
    const float f = hue - std::floor(hue);
    // p is the lowest channel, q falls across the sector and t rises. For h 0.25 with s and v 1,
    // hue is 1.5, the sector 1 and f 0.5, giving (0.5, 1, 0).
    const float p = v * (1 - s);
    const float q = v * (1 - s * f);
    const float t = v * (1 - s * (1 - f));
    Color c;
    switch (sector) {
        case 0:
            c = {v, t, p, 1};
            break;
        case 1:
            c = {q, v, p, 1};
            break;
        case 2:
            c = {p, v, t, 1};
            break;
        case 3:
            c = {p, q, v, 1};
            break;
        case 4:
            c = {t, p, v, 1};
            break;
        default:
            c = {v, p, q, 1};
            break;
    }
    // A value above 1 gives channels above 1, which are kept when hdr is set.
    if (!hdr) {
        c.r = std::clamp(c.r, 0.0f, 1.0f);
        c.g = std::clamp(c.g, 0.0f, 1.0f);
        c.b = std::clamp(c.b, 0.0f, 1.0f);
    }
    return c;
}

}  // namespace Engine
