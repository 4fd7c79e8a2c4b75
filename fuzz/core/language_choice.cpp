// The saved language choice ("Language/LanguageSeting.txt") is stored data a
// reader's device may have damaged: reading it, and mapping numbers and keys,
// must take any text without a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/language/LanguageManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using TesselFrameWork::LanguageManager;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto number = LanguageManager::ReadSavedNumber(text)) {
        const auto language = static_cast<LanguageManager::Lang>(*number);
        (void)Engine::SystemLanguageName(language);
        (void)LanguageManager::KeyOf(language);
    }
    (void)LanguageManager::LanguageOfKey(std::string(text));
    return 0;
}
