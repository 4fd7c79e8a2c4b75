#include "net/ParamOrder.h"

#include <algorithm>

namespace TesselFrameWork {

namespace {

// The primary weight of a byte: symbols, digits, letters (case folded), other bytes.
int Primary(unsigned char c) {
    if (c >= '0' && c <= '9')
        return 0x100 + c;
    if (c >= 'a' && c <= 'z')
        return 0x200 + (c - 'a');
    if (c >= 'A' && c <= 'Z')
        return 0x200 + (c - 'A');
    if (c < 0x80)
        return c;
    return 0x300 + c;
}

}  // namespace

int CultureCompare(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const int pa = Primary(static_cast<unsigned char>(a[i]));
        const int pb = Primary(static_cast<unsigned char>(b[i]));
        if (pa != pb)
            return pa < pb ? -1 : 1;
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    // Same letters: lower case first at the first difference of case.
    for (std::size_t i = 0; i < common; ++i) {
        if (a[i] != b[i]) {
            const bool lowerA = a[i] >= 'a' && a[i] <= 'z';
            const bool lowerB = b[i] >= 'a' && b[i] <= 'z';
            if (lowerA != lowerB)
                return lowerA ? -1 : 1;
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]) ? -1 : 1;
        }
    }
    return 0;
}

}  // namespace TesselFrameWork
