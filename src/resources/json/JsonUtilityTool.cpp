/*
 * Turns floats into their shortest JSON text and keeps a per-thread note of out-of-range numbers,
 * which the outermost ReadScope reports.
 */
#include "resources/json/JsonUtilityTool.h"

#include <charconv>
#include <cmath>

#include "platform/log/Logger.h"

namespace TesselFrameWork::JsonDetail {

namespace {
thread_local int readDepth = 0;
thread_local bool outOfRange = false;
}  // namespace

void NoteOutOfRange() {
    outOfRange = true;
}

ReadScope::ReadScope() {
    // The depth counter lets nested scopes share one note: just the outermost clears it here and
    // logs it on leaving, so three bad numbers give one warning.
    if (readDepth++ == 0)
        outOfRange = false;
}

ReadScope::~ReadScope() {
    if (--readDepth == 0 && outOfRange) {
        outOfRange = false;
        Engine::Logger::Instance().Warning("JSON: a number beyond a float field's range was ignored");
    }
}

std::string FloatText(float value) {
    if (!std::isfinite(value)) {
        return "0";  // JSON has no form for infinities or NaN
    }
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer), value);
    if (ec != std::errc()) {
        return "0";
    }
    return std::string(buffer, end);
}

}  // namespace TesselFrameWork::JsonDetail
