// The effect tags of texts: "<ani:" name {"," piece} ">" opens a range,
// "</ani>" closes the innermost one. One pass, left to right, without
// recursion: the output, the stack of open levels and the records all grow
// at most linearly with the text.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/text/Utf8.h"
#include "widgets/effects/TextWordEffect.h"

namespace {

constexpr std::string_view kOpen = "<ani:";
constexpr std::string_view kClose = "</ani>";

bool IsBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The piece without surrounding blanks and a leading "+" (from_chars takes "-" only).
std::string_view NumberText(std::string_view piece) {
    while (!piece.empty() && IsBlank(piece.front()))
        piece.remove_prefix(1);
    while (!piece.empty() && IsBlank(piece.back()))
        piece.remove_suffix(1);
    if (piece.size() > 1 && piece[0] == '+' && piece[1] != '-')
        piece.remove_prefix(1);
    return piece;
}

// A whole decimal number within int32; `out` is kept otherwise.
void ReadInteger(std::string_view piece, int32_t& out) {
    const std::string_view s = NumberText(piece);
    int32_t value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (!s.empty() && error == std::errc() && end == s.data() + s.size())
        out = value;
}

// A finite decimal number (a fraction and an exponent allowed); `out` is kept otherwise.
void ReadDecimal(std::string_view piece, float& out) {
    const std::string_view s = NumberText(piece);
    float value = 0;
    const auto [end, error] =
        std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    if (!s.empty() && error == std::errc() && end == s.data() + s.size() && std::isfinite(value))
        out = value;
}

// The tag body's pieces after the name overwrite the record's defaults.
void ReadParameters(std::string_view body, EffectInfo& info) {
    std::string_view pieces[4];
    size_t count = 0;
    for (size_t start = 0; count < 4;) {
        const size_t comma = body.find(',', start);
        pieces[count++] =
            body.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    if (info.type == static_cast<int32_t>(EffectType::Flash)) {
        if (count > 1)
            ReadInteger(pieces[1], info.loop);
        if (count > 2)
            ReadDecimal(pieces[2], info.duration);
        return;
    }
    if (count > 1)
        ReadDecimal(pieces[1], info.param1);
    if (count > 2)
        ReadInteger(pieces[2], info.loop);
    if (count > 3)
        ReadDecimal(pieces[3], info.duration);
}

// Bytes of the UTF-8 sequence a lead byte starts (the text is well formed).
size_t SequenceLength(unsigned char lead) {
    return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

}  // namespace

std::optional<EffectInfo> TextWordEffect::CreateEffect(std::string_view name) {
    struct Default {
        std::string_view name;
        EffectType type;
        float param1;
        int32_t loop;
        float duration;
    };
    static constexpr Default kDefaults[] = {
        {"jump", EffectType::Jump, 0.5f, 2, 0.5f},     {"shake", EffectType::Shake, 0.1f, 15, 0.05f},
        {"wobble", EffectType::Wobble, 0.3f, 3, 0.5f}, {"scale", EffectType::Scale, 1.5f, 1, 0.5f},
        {"flash", EffectType::Flash, 0, 2, 0.5f},
    };
    for (const Default& d : kDefaults) {
        if (d.name == name) {
            EffectInfo info;
            info.type = static_cast<int32_t>(d.type);
            info.param1 = d.param1;
            info.loop = d.loop;
            info.duration = d.duration;
            return info;
        }
    }
    return std::nullopt;
}

std::string TextWordEffect::ParseEffect(std::string_view text, std::vector<EffectInfo>& infos) {
    const std::string source = Engine::ValidUtf8(text);
    const std::string_view s = source;
    std::string out;
    out.reserve(s.size());
    // One entry per open level; a level of an unknown name holds none.
    std::vector<std::optional<EffectInfo>> open;
    int32_t n = 0;  // characters written so far
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] != '<') {
            const size_t length = std::min(SequenceLength(static_cast<unsigned char>(s[i])), s.size() - i);
            out.append(s.substr(i, length));
            ++n;
            i += length;
            continue;
        }
        if (s.substr(i, kOpen.size()) == kOpen) {
            const size_t end = s.find('>', i + kOpen.size());
            if (end == std::string_view::npos)
                break;  // the unterminated tag and everything after it are dropped
            const std::string_view body = s.substr(i + kOpen.size(), end - i - kOpen.size());
            std::optional<EffectInfo> info = CreateEffect(body.substr(0, body.find(',')));
            if (info) {
                ReadParameters(body, *info);
                info->index = n;
            }
            open.push_back(info);
            i = end + 1;
            continue;
        }
        if (s.substr(i, kClose.size()) == kClose) {
            if (!open.empty()) {
                if (std::optional<EffectInfo>& info = open.back()) {
                    info->count = n - info->index;
                    infos.push_back(*info);
                }
                open.pop_back();
            }
            i += kClose.size();
            continue;
        }
        // Markup of the text layer: copied up to its ">" (or the end), not counted.
        const size_t end = s.find('>', i + 1);
        const size_t stop = end == std::string_view::npos ? s.size() : end + 1;
        out.append(s.substr(i, stop - i));
        i = stop;
    }
    return out;
}
