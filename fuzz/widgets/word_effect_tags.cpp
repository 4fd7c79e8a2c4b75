// Effect tags come in texts from scripts and language packs: the parser must
// take any bytes, and every record it gives must lie inside the characters of
// the text it returns.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/Utf8.h"
#include "widgets/effects/TextWordEffect.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<EffectInfo> infos;
    const std::string shown = TextWordEffect::ParseEffect(text, infos);
    if (!Engine::IsValidUtf8(shown))
        std::abort();
    int64_t characters = 0;  // an upper bound: markup counted too
    for (const char c : shown)
        characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    for (const EffectInfo& info : infos) {
        if (info.type < 1 || info.type > 5 || info.index < 0 || info.count < 0 ||
            int64_t{info.index} + info.count > characters)
            std::abort();
    }
    return 0;
}
