// Golden pictures: a drawn frame compared with a PNG kept in the source tree
// (under TESSEL_SOURCE_DIR, else the working directory). Setting
// TESSEL_UPDATE_GOLDEN=1 rewrites the file from the drawing first; look at it
// before committing it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "platform/math/Color.h"
#include "platform/render/PictureCodec.h"

namespace TesselTest {

// Whether `pixels` (rows bottom-up, width × height) match the golden file at
// `relative`: same size, and no channel of any pixel further than `tolerance`
// apart. The failure names the file, the count of pixels that differ and the
// largest difference.
inline ::testing::AssertionResult MatchesGolden(std::span<const Engine::Color32> pixels, int width,
                                                int height, const std::string& relative, int tolerance = 0) {
    const char* source = std::getenv("TESSEL_SOURCE_DIR");
    const std::filesystem::path golden = std::filesystem::path(source ? source : ".") / relative;
    if (std::getenv("TESSEL_UPDATE_GOLDEN")) {
        const std::vector<uint8_t> png = Engine::EncodePng(pixels, width, height);
        std::filesystem::create_directories(golden.parent_path());
        std::ofstream(golden, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
    std::ifstream in(golden, std::ios::binary);
    if (!in)
        return ::testing::AssertionFailure() << "missing " << golden;
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const Engine::DecodedPicture expected = Engine::DecodePicture(bytes);
    if (!expected.ok)
        return ::testing::AssertionFailure() << golden << ": " << expected.error;
    if (expected.width != width || expected.height != height || expected.pixels.size() != pixels.size())
        return ::testing::AssertionFailure() << golden << " is " << expected.width << " × " << expected.height
                                             << ", the drawing " << width << " × " << height;
    int different = 0;
    int worst = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
        const Engine::Color32 a = expected.pixels[i], b = pixels[i];
        const int d =
            std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
        different += d > tolerance;
        worst = std::max(worst, d);
    }
    if (different == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << different << " pixels differ from " << golden << ", by up to " << worst;
}

}  // namespace TesselTest
