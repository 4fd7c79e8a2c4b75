#include "resources/json/JsonUtilityTool.h"

#include <charconv>
#include <cmath>

namespace TesselFrameWork::JsonDetail {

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
