// Texts come from outside (server messages shown as tips, anything scripts
// set): markup parsing and layout must hand out only indices inside the arrays
// they hand out, whatever the bytes, without a crash, hang or unbounded growth.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/ui/TextLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 4096)
        return 0;
    // The first two bytes choose settings; the rest is the text.
    Engine::TextSettings s;
    s.fontSize = static_cast<float>(data[0] % 64);
    s.overflowMode = static_cast<Engine::TextOverflowMode>(data[1] % 7);
    s.wrap = (data[1] & 0x80) == 0;
    s.alignment = static_cast<Engine::TextAnchor>((data[1] >> 3) % 9);
    s.maxVisibleCharacters = data[0] % 7 == 0 ? 3 : 99999;
    s.rect = {0, 0, static_cast<float>(data[0]), static_cast<float>(data[1])};
    const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
    Engine::TextInfo info;
    Engine::TextLayout::Generate(text, s, info);
    if (info.meshInfo.empty() || info.characterCount != static_cast<int>(info.characterInfo.size()))
        std::abort();
    for (const Engine::CharacterInfo& c : info.characterInfo) {
        if (c.lineNumber < 0 || c.lineNumber >= info.lineCount || c.materialReferenceIndex < 0 ||
            c.materialReferenceIndex >= static_cast<int>(info.meshInfo.size()) || c.vertexIndex < 0 ||
            c.vertexIndex + 4 > static_cast<int>(info.meshInfo[c.materialReferenceIndex].vertices.size()))
            std::abort();
    }
    for (const Engine::LinkInfo& l : info.linkInfo) {
        if (l.linkTextfirstCharacterIndex < 0 ||
            l.linkTextfirstCharacterIndex + l.linkTextLength > info.characterCount)
            std::abort();
    }
    (void)Engine::TextLayout::FindIntersectingLink(info, {1, -1});
    return 0;
}
