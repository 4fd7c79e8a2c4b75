/*
 * Folds one code point by range checks, without tables.
 */
#include "platform/text/CaseFold.h"

namespace Engine {

char32_t FoldCase(char32_t c) {
    if (c >= 'A' && c <= 'Z')
        return c + 32;
    // Skips 0xD7, the multiplication sign, and 0x3A2, which is unassigned.
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) ||
        (c >= 0x410 && c <= 0x42F))
        return c + 32;
    // 0x401 becomes 0x451.
    if (c >= 0x400 && c <= 0x40F)
        return c + 80;
    if ((c >= 0x100 && c <= 0x137 && c != 0x130) || (c >= 0x14A && c <= 0x177))
        return c | 1;  // capitals even, small letters odd
    // 0x139 becomes 0x13A; even values are small already.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return c % 2 == 1 ? c + 1 : c;  // capitals odd
    if (c == 0x178)
        return 0xFF;
    return c;
}

}  // namespace Engine
