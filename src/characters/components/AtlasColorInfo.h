// The colour recipe of one part atlas (one, two or three light colours and a
// back colour) and the colour type of an atlas or texture name, which picks
// the source material its pages are drawn with.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/math/Color.h"

namespace TesselFrameWork {
namespace SpineInterface {

struct AtlasColorInfo {
    static constexpr int32_t COLOR_TYPE_NONE = 0;
    static constexpr int32_t COLOR_TYPE_R = 1;
    static constexpr int32_t COLOR_TYPE_RG = 2;
    static constexpr int32_t COLOR_TYPE_RGB = 3;
    static constexpr int32_t COLOR_TYPE_PROP = 99;

    AtlasColorInfo(std::string n, Engine::Color light, Engine::Color back)
        : name(std::move(n)), type(COLOR_TYPE_R), colorR(light), colorBack(back) {}
    AtlasColorInfo(std::string n, Engine::Color lightR, Engine::Color lightG, Engine::Color back)
        : name(std::move(n)), type(COLOR_TYPE_RG), colorR(lightR), colorG(lightG), colorBack(back) {}
    AtlasColorInfo(std::string n, Engine::Color lightR, Engine::Color lightG, Engine::Color lightB,
                   Engine::Color back)
        : name(std::move(n)),
          type(COLOR_TYPE_RGB),
          colorR(lightR),
          colorG(lightG),
          colorB(lightB),
          colorBack(back) {}

    std::string name;
    int32_t type = COLOR_TYPE_R;
    Engine::Color colorR{1, 1, 1, 1};
    Engine::Color colorG{1, 1, 1, 1};
    Engine::Color colorB{1, 1, 1, 1};
    Engine::Color colorBack{0, 0, 0, 1};

    // The letter right after the second-to-last "_": "x" 1, "y" 2, "z" 3;
    // any other letter, fewer than two "_", or a last "_" at position 0 or 1
    // gives 0.
    static int32_t GetColorType(std::string_view name) {
        const size_t last = name.rfind('_');
        if (last == std::string_view::npos || last < 2)
            return COLOR_TYPE_NONE;
        const size_t before = name.rfind('_', last - 1);
        if (before == std::string_view::npos || before + 1 >= name.size())
            return COLOR_TYPE_NONE;
        switch (name[before + 1]) {
            case 'x':
                return COLOR_TYPE_R;
            case 'y':
                return COLOR_TYPE_RG;
            case 'z':
                return COLOR_TYPE_RGB;
            default:
                return COLOR_TYPE_NONE;
        }
    }
};

}  // namespace SpineInterface
}  // namespace TesselFrameWork
