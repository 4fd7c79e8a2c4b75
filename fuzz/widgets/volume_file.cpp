// The volume file is stored data: whatever it holds reads as two volumes in
// 0..1, never as a value that is not a number.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "widgets/audio/AudioManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto [sound, music] = TesselFrameWork::AudioManager::ParseVolumes(
        std::string_view(reinterpret_cast<const char*>(data), size));
    for (const float volume : {sound, music})
        if (!std::isfinite(volume) || volume < 0.0f || volume > 1.0f)
            std::abort();
    return 0;
}
