// Colours: `Color` holds four floats (normally 0..1, straight alpha), `Color32`
// four bytes. Float to byte is round(v * 255) with halves up, clamped to 0..255;
// byte to float is b / 255.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Engine {

struct Color32;

struct Color {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 0;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }

    friend constexpr Color operator*(Color x, Color y) {
        return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
    }
    friend constexpr Color operator*(Color x, float s) { return {x.r * s, x.g * s, x.b * s, x.a * s}; }
    friend constexpr Color operator+(Color x, Color y) {
        return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a};
    }
    friend constexpr bool operator==(Color x, Color y) {
        return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
    }
};

// The byte of a channel value: round(v * 255), halves up, clamped (NaN gives 0).
inline uint8_t ChannelToByte(float v) {
    const float scaled = v * 255.0f + 0.5f;
    if (!(scaled > 0.0f))
        return 0;
    if (scaled >= 255.0f)
        return 255;
    return static_cast<uint8_t>(static_cast<int>(scaled));  // truncation is floor for positive values
}

// b / 255 for every byte, looked up.
inline const float* ByteToChannelTable() {
    static const auto table = [] {
        struct Table {
            float v[256];
        } t{};
        for (int i = 0; i < 256; ++i)
            t.v[i] = static_cast<float>(i) / 255.0f;
        return t;
    }();
    return table.v;
}

struct Color32 {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    constexpr Color32() = default;
    constexpr Color32(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    static Color32 From(Color c) {
        return {ChannelToByte(c.r), ChannelToByte(c.g), ChannelToByte(c.b), ChannelToByte(c.a)};
    }
    Color ToColor() const {
        const float* t = ByteToChannelTable();
        return {t[r], t[g], t[b], t[a]};
    }

    friend constexpr bool operator==(Color32 x, Color32 y) {
        return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
    }
};

}  // namespace Engine
