// The order of request parameters and of the signed pairs: a culture-aware
// text comparison, the same wherever parameters are sorted (the parameter
// map, the signature, the query, the upload form).
//
// Characters compare first by kind and letter, ignoring case: punctuation and
// other ASCII symbols before digits, digits before letters, letters
// alphabetically, other (non-ASCII) bytes last by value; a text sorts before
// every longer text that begins with it. Ties are broken by case (lower case
// first) and then byte-wise, so different texts never compare equal. For keys
// of lower-case ASCII letters and digits this is plain alphabetical order.
#pragma once

#include <string_view>

namespace TesselFrameWork {

// < 0, 0 or > 0 as a sorts before, with or after b.
int CultureCompare(std::string_view a, std::string_view b);

struct CultureLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return CultureCompare(a, b) < 0; }
};

}  // namespace TesselFrameWork
