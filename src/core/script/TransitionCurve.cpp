/*
 * Computes a value between two endpoints from the accumulated time, so the result depends only on
 * the current fields.
 */
#include "core/script/TransitionCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace TesselFrameWork {

namespace {

float Lerp(float a, float b, float x) {
    return a + (b - a) * std::clamp(x, 0.0f, 1.0f);
}

}  // namespace

void TransitionCurve::Reset(bool only_time) {
    time = 0;
    if (only_time)
        return;
    from = 0;
    to = 0;
    duration = 0;
    loop_type = 0;
}

bool TransitionCurve::IsStatic() const {
    // The threshold is the smallest positive float, so only equal endpoints pass; the duration
    // test also keeps Value from dividing by zero.
    return std::fabs(from - to) < std::numeric_limits<float>::denorm_min() || duration <= 0;
}

float TransitionCurve::Value() const {
    if (IsStatic())
        return from;
    switch (loop_type) {
        case 0:
            if (time <= 0)
                return from;
            if (time >= duration)
                return to;
            return Lerp(from, to, time / duration);
        case 1: {
            // Removes whole runs: duration 2 and time 5 leave 1, so x is 0.5.
            const float x = (time - duration * std::trunc(time / duration)) / duration;
            return Lerp(from, to, x);
        }
        case 2: {
            const float period = 2 * duration;
            // x runs from 0 up to 2: duration 2 and time 3 give 1.5, halfway back from `to`.
            const float x = (time - period * std::trunc(time / period)) / duration;
            return x < 1 ? Lerp(from, to, x) : Lerp(to, from, x - 1);
        }
        default:
            return from;
    }
}

}  // namespace TesselFrameWork
