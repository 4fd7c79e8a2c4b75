// Alpha fades, punches, shakes, paths and text reveals.
#include <algorithm>
#include <cmath>

#include "platform/tween/Tween.h"

namespace Engine::Tweening {

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr int kMaxShakePoints = 4096;

// Gives p1 at u = 0 and p2 at u = 1; p0 and p3 only bend the curve between them.
Vector3 CatmullRom(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3, float u) {
    const float u2 = u * u;
    const float u3 = u2 * u;
    return 0.5f * ((2 * p1) + (p2 - p0) * u + (2 * p0 - 5 * p1 + 4 * p2 - p3) * u2 +
                   (3 * p1 - p0 - 3 * p2 + p3) * u3);
}

// Splits UTF-8 text into characters, and (with rich text) tags that count as none.
struct Piece {
    std::string text;
    bool tag = false;
};

// "<b>é</b>" gives a tag, one character of two bytes and a tag. A '<' with no '>' after it is an
// ordinary character.
std::vector<Piece> Pieces(const std::string& text, bool richText) {
    std::vector<Piece> pieces;
    size_t i = 0;
    while (i < text.size()) {
        if (richText && text[i] == '<') {
            const size_t close = text.find('>', i + 1);
            if (close != std::string::npos) {
                pieces.push_back({text.substr(i, close - i + 1), true});
                i = close + 1;
                continue;
            }
        }
        // Unsigned, since a plain char may be negative for bytes from 0x80 up and would then pass
        // as a single-byte character.
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t length = lead < 0x80           ? 1
                        : (lead >> 5) == 0x6  ? 2
                        : (lead >> 4) == 0xE  ? 3
                        : (lead >> 3) == 0x1E ? 4
                                              : 1;
        // Text cut off inside a character yields the bytes that are left. A byte that cannot lead
        // a character counts as one, so i moves on in every round.
        length = std::min(length, text.size() - i);
        pieces.push_back({text.substr(i, length), false});
        i += length;
    }
    return pieces;
}

std::vector<std::string> ScrambleSet(ScrambleMode mode, const std::string& custom) {
    std::string chars;
    switch (mode) {
        case ScrambleMode::Uppercase:
            chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
            break;
        case ScrambleMode::Lowercase:
            chars = "abcdefghijklmnopqrstuvwxyz";
            break;
        case ScrambleMode::Numerals:
            chars = "0123456789";
            break;
        case ScrambleMode::Custom:
            chars = custom;
            break;
        default:
            break;
    }
    // Also covers an empty custom set: the result is never empty, and RevealText relies on that
    // when it divides by its size.
    if (chars.empty())
        chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::vector<std::string> set;
    for (const Piece& p : Pieces(chars, false))
        set.push_back(p.text);
    return set;
}

}  // namespace

std::shared_ptr<Tweener<Color>> Tweens::ToAlpha(std::function<Color()> getter,
                                                std::function<void(const Color&)> setter, float endAlpha,
                                                float duration) {
    // The getter is copied, not moved, because the shape below calls it too.
    auto tween = To<Color>(getter, setter, Color(0, 0, 0, endAlpha), duration);
    // The end colour was given only for its alpha; its other channels are taken from the start
    // value once that is known.
    tween->SetOnStartup([](Color& start, Color& end) { end = Color(start.r, start.g, start.b, end.a); });
    // Only the alpha moves: the colour channels are read anew at every step.
    tween->SetShape([getter](const Color& start, const Color& end, float eased) {
        Color now = getter ? getter() : start;
        now.a = start.a + (end.a - start.a) * eased;
        return now;
    });
    return tween;
}

// The tween's end value holds the punch vector, not a destination: the shape swings around the
// start and returns to it. With vibrato 10 and elasticity 0.5, x = 0.05 is the first crest, 1 *
// 0.95 = 0.95 of the punch; x = 0.15 is the first swing back, -1 * 0.5 * 0.85 = -0.425 of it.
std::shared_ptr<Tweener<Vector3>> Tweens::Punch(std::function<Vector3()> getter,
                                                std::function<void(const Vector3&)> setter, Vector3 punch,
                                                float duration, int vibrato, float elasticity) {
    auto tween = To<Vector3>(std::move(getter), std::move(setter), punch, duration);
    tween->SetReadsStartAlways(true);
    // The shape needs plain time: an eased x would bunch the swings together at one end.
    tween->SetEase(Ease::Linear);
    const float halfWaves = static_cast<float>(std::max(1, vibrato));
    const float back = std::clamp(elasticity, 0.0f, 1.0f);
    tween->SetShape([halfWaves, back](const Vector3& start, const Vector3& punchVector, float x) {
        if (x >= 1)
            return start;
        float wave = std::sin(x * halfWaves * kPi);
        if (wave < 0)
            wave *= back;
        return start + punchVector * (wave * (1 - x));
    });
    return tween;
}

// Startup draws a list of random offsets and the shape walks through it in straight lines. Both
// lambdas share the list through `points`, so it lives as long as the tween holds them.
std::shared_ptr<Tweener<Vector3>> Tweens::Shake(std::function<Vector3()> getter,
                                                std::function<void(const Vector3&)> setter, float duration,
                                                Vector3 strength, int vibrato, float randomness, bool fadeOut,
                                                bool shakeZ) {
    auto tween = To<Vector3>(std::move(getter), std::move(setter), Vector3{}, duration);
    tween->SetReadsStartAlways(true);
    tween->SetEase(Ease::Linear);
    auto points = std::make_shared<std::vector<Vector3>>();
    // One point a shake, at most kMaxShakePoints: beyond that many points are
    // spread over the duration (a script may ask for any vibrato and duration).
    const double wanted = static_cast<double>(std::max(1, vibrato)) * static_cast<double>(duration);
    // Vibrato 10 over 0.5 s gives 5 shakes: six points, the first and last being Vector3{}, with
    // four offsets between. An infinite duration gets the maximum, NaN or a negative one gets 2.
    const int shakes = std::isfinite(wanted) && wanted < kMaxShakePoints
                           ? std::max(2, static_cast<int>(std::lround(wanted)))
                           : (wanted >= kMaxShakePoints ? kMaxShakePoints : 2);
    const float turn = std::clamp(randomness, 0.0f, 180.0f);
    tween->SetOnStartup([points, shakes, strength, turn, fadeOut, shakeZ](Vector3&, Vector3&) {
        points->assign(1, Vector3{});
        float angle = RandomRange(0, 360);
        for (int i = 1; i < shakes; ++i) {
            // Each offset lies roughly opposite the one before. With randomness 0 the shake runs
            // back and forth along one line; with 180 the next direction can be any.
            if (i > 1)
                angle += 180 + RandomRange(-turn, turn);
            const float radians = angle * kPi / 180;
            // With 5 shakes the offsets are scaled by 0.8, 0.6, 0.4 and 0.2.
            const float fade = fadeOut ? 1 - static_cast<float>(i) / static_cast<float>(shakes) : 1.0f;
            Vector3 offset{std::cos(radians) * strength.x, std::sin(radians) * strength.y,
                           shakeZ ? RandomRange(-1, 1) * strength.z : 0.0f};
            points->push_back(offset * fade);
        }
        points->push_back(Vector3{});
    });
    tween->SetShape([points](const Vector3& start, const Vector3&, float x) {
        // Before startup has filled the list there is nothing to walk, so the value stays at the
        // start.
        if (points->size() < 2 || x >= 1)
            return start;
        // With six points x = 0.5 gives at = 2.5, halfway from point 2 to point 3.
        const float at = std::clamp(x, 0.0f, 1.0f) * static_cast<float>(points->size() - 1);
        // Capped so that i + 1 is still a valid point.
        const size_t i = std::min(static_cast<size_t>(at), points->size() - 2);
        const float u = at - static_cast<float>(i);
        return start + (*points)[i] + ((*points)[i + 1] - (*points)[i]) * u;
    });
    return tween;
}

// The base class is built before the members, so waypoints.back() is read before the list is moved
// into waypoints_.
PathTweener::PathTweener(Getter getter, Setter setter, std::vector<Vector3> waypoints, float duration,
                         int subdivisions)
    : Tweener<Vector3>(std::move(getter), std::move(setter), waypoints.empty() ? Vector3{} : waypoints.back(),
                       duration),
      waypoints_(std::move(waypoints)),
      subdivisions_(std::max(1, subdivisions)) {
    SetReadsStartAlways(true);
    // Build needs the start value, which is known only here. It always leaves at least one sample,
    // so back() is valid. The lambdas hold `this`, so the object must stay where it was created.
    SetOnStartup([this](Vector3& start, Vector3& end) {
        Build(start);
        end = samples_.back();
    });
    SetShape([this](const Vector3&, const Vector3&, float x) { return At(x); });
}

void PathTweener::ChangeWaypoints(std::vector<Vector3> waypoints, float duration) {
    if (!IsActive())
        return;
    waypoints_ = std::move(waypoints);
    // Back to the start of the new path, the playing state kept.
    ChangeValues(StartValue(), waypoints_.empty() ? Vector3{} : waypoints_.back(), duration);
}

// Turns the start and the waypoints into short straight pieces, with the path length up to each
// sample in lengths_. Two waypoints at 10 subdivisions make two segments and 2 * 10 + 1 = 21
// samples. Both lists have the same size, and lengths_ never falls, as the binary search in At
// requires.
void PathTweener::Build(const Vector3& start) {
    std::vector<Vector3> points{start};
    points.insert(points.end(), waypoints_.begin(), waypoints_.end());
    samples_.clear();
    lengths_.clear();
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const Vector3& p1 = points[i];
        const Vector3& p2 = points[i + 1];
        // The first and last segments lack a neighbour, so their own end point stands in for it.
        const Vector3& p0 = i > 0 ? points[i - 1] : p1;
        const Vector3& p3 = i + 2 < points.size() ? points[i + 2] : p2;
        for (int j = 0; j < subdivisions_; ++j)
            samples_.push_back(j == 0 ? p1
                                      : CatmullRom(p0, p1, p2, p3, static_cast<float>(j) / subdivisions_));
    }
    samples_.push_back(points.back());
    float total = 0;
    for (size_t i = 0; i < samples_.size(); ++i) {
        if (i > 0)
            total += Vector3::Distance(samples_[i - 1], samples_[i]);
        lengths_.push_back(total);
    }
}

// Measures by length, not by sample number, so speed along the path does not depend on how far
// apart the waypoints are. With lengths 0, 1, 3 a fraction of 0.5 is distance 1.5, a quarter of
// the way from sample 1 to sample 2. Eases that overshoot stay on the path: below 0 it holds the
// first sample, from 1 up the last.
Vector3 PathTweener::At(float fraction) const {
    if (samples_.empty())
        return {};
    const float total = lengths_.back();
    if (fraction >= 1 || samples_.size() == 1 || total <= 0)
        return fraction >= 1 ? samples_.back() : samples_.front();
    const float distance = std::max(0.0f, fraction) * total;
    const auto it = std::upper_bound(lengths_.begin(), lengths_.end(), distance);
    // At least 1 because i - 1 is read below; rounding that puts the distance at the full length
    // would otherwise give an index past the last sample.
    const size_t i = std::clamp<size_t>(static_cast<size_t>(it - lengths_.begin()), 1, samples_.size() - 1);
    const float from = lengths_[i - 1];
    const float span = lengths_[i] - from;
    const float u = span > 0 ? (distance - from) / span : 0;
    return samples_[i - 1] + (samples_[i] - samples_[i - 1]) * u;
}

std::shared_ptr<PathTweener> Tweens::Path(std::function<Vector3()> getter,
                                          std::function<void(const Vector3&)> setter,
                                          std::vector<Vector3> waypoints, float duration, int subdivisions) {
    auto tween = std::make_shared<PathTweener>(std::move(getter), std::move(setter), std::move(waypoints),
                                               duration, subdivisions);
    Register(tween);
    return tween;
}

// Shows the first characters of `to` and fills the rest from random characters or the tail of
// `from`. Tags are all kept and do not count: from "old" to "<b>Hi</b>!" at 0.5, floor(0.5 * 3) =
// 1 character shows, giving "<b>H</b>" and then "ld".
std::string RevealText(const std::string& from, const std::string& to, float fraction, bool richText,
                       ScrambleMode scramble, const std::string& scrambleChars) {
    const std::vector<Piece> target = Pieces(to, richText);
    int visible = 0;
    for (const Piece& p : target)
        visible += !p.tag;
    const float f = std::isfinite(fraction) ? std::clamp(fraction, 0.0f, 1.0f) : 0.0f;
    const int shown = f >= 1 ? visible : static_cast<int>(std::floor(f * static_cast<float>(visible)));
    std::string out;
    int count = 0;
    for (const Piece& p : target) {
        if (!p.tag && count >= shown)
            continue;  // hidden character; tags after it still close what was opened
        out += p.text;
        count += !p.tag;
    }
    if (shown >= visible)
        return out;
    if (scramble != ScrambleMode::None) {
        const std::vector<std::string> set = ScrambleSet(scramble, scrambleChars);
        // One random character stands for each hidden one, so the character count matches the
        // target throughout. They are drawn anew on each call and so flicker. The remainder keeps
        // the index valid should a draw equal the set's size.
        for (int i = shown; i < visible; ++i)
            out +=
                set[static_cast<size_t>(Tweens::RandomRange(0, static_cast<float>(set.size()))) % set.size()];
        return out;
    }
    int index = 0;
    for (const Piece& p : Pieces(from, richText)) {
        // Tags of the old text are dropped, since its tail may begin after an opening tag whose
        // partner would be missing.
        if (p.tag)
            continue;
        if (index++ >= shown)
            out += p.text;
    }
    return out;
}

std::shared_ptr<Tweener<std::string>> Tweens::Text(std::function<std::string()> getter,
                                                   std::function<void(const std::string&)> setter,
                                                   std::string to, float duration, bool richText,
                                                   ScrambleMode scramble, std::string scrambleChars) {
    auto tween = To<std::string>(std::move(getter), std::move(setter), std::move(to), duration);
    // Characters appear at an even pace.
    tween->SetEase(Ease::Linear);
    tween->SetShape(
        [richText, scramble, scrambleChars](const std::string& start, const std::string& end, float x) {
            return RevealText(start, end, x, richText, scramble, scrambleChars);
        });
    return tween;
}

// Picks, for each axis, the angle equal to `end` that lies within half a turn of `start`. From 350
// to 10 the difference -340 becomes 20, so the target is 370, not 10: results may lie outside
// 0..360. Exactly half a turn goes upwards, so 180 to 0 gives 360.
Vector3 FastEulerTarget(Vector3 start, Vector3 end) {
    auto shortest = [](float from, float to) {
        float d = std::fmod(to - from, 360.0f);
        if (d > 180)
            d -= 360;
        else if (d <= -180)
            d += 360;
        return from + d;
    };
    return {shortest(start.x, end.x), shortest(start.y, end.y), shortest(start.z, end.z)};
}

}  // namespace Engine::Tweening
