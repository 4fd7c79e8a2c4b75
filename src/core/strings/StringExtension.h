// Text building on one shared builder, ordinal tests and searches, and the
// resource-key splitter.
//
// Concat, Combine and Format build on one builder of at most 1000 characters
// (UTF-16 code units, see TextBuilder) under one lock, held for the whole build
// and released on every exit; they may be called from any thread. A longer
// result throws std::out_of_range and the next call works normally.
//
// Every test and search is ordinal: byte by byte on the UTF-8 text, which for
// equality, prefixes, suffixes and positions of whole texts gives the same
// answers as comparing the platform's 16-bit characters. Positions and lengths
// are byte offsets, as std::string and the script side count them.
//
// A missing text (TextRef::Missing(), a script's nil) is not an empty one; the
// operations below say what each does with it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "core/strings/FormatArg.h"
#include "core/strings/TextRef.h"

namespace TesselFrameWork {

class StringExtension {
  public:
    // `str` then every part; a missing text appends nothing.
    static std::string Concat(TextRef str, std::span<const TextRef> args);
    static std::string Concat(TextRef str, std::initializer_list<TextRef> args) {
        return Concat(str, std::span<const TextRef>(args.begin(), args.size()));
    }
    static std::string Concat(TextRef str, std::span<const char> args);

    // `str`, then "/" and the part for every part, also before an empty or
    // missing part; slashes already present are kept ("a/" and "b" give "a//b").
    static std::string Combine(TextRef str, std::span<const TextRef> args);
    static std::string Combine(TextRef str, std::initializer_list<TextRef> args) {
        return Combine(str, std::span<const TextRef>(args.begin(), args.size()));
    }

    // StringBuilderExtension::ConcatFormat on the shared builder; arguments not
    // given are the signed integer 0 ("{0}-{1}" with 3 gives "3-0").
    static std::string Format(TextRef format_string, const FormatArg& arg1 = 0, const FormatArg& arg2 = 0,
                              const FormatArg& arg3 = 0, const FormatArg& arg4 = 0);

    // True for two equal texts (two missing ones included); false for a missing
    // or longer part; a missing `str` with a present part throws std::invalid_argument.
    static bool StrEndsWith(TextRef str, TextRef part);
    static bool StrStartsWith(TextRef str, TextRef part);

    // Whether `part` stands in `str` at `index`. False when either is missing;
    // equal texts match only at 0. A negative index throws std::out_of_range.
    static bool IsSubString(TextRef str, int32_t index, TextRef part);

    // First position at or after `index` holding the byte `c`, or -1. A missing
    // `str` throws std::invalid_argument, a negative index std::out_of_range.
    static int32_t FindChar(TextRef str, int32_t index, char c);
    static bool ContainsChar(TextRef str, char c);

    // Ordinal positions, or -1; a missing argument throws std::invalid_argument.
    static int32_t StrIndexOf(TextRef source, TextRef value);
    static int32_t StrLastIndexOf(TextRef source, TextRef value);
    // Ordinal equality; two missing texts are equal, a missing and a present one are not.
    static bool StrEquals(TextRef source, TextRef value);

    // The pieces of `source` between occurrences of `value`, skipping `len`
    // bytes at each (len >= 1, else std::invalid_argument); a trailing
    // separator adds no empty piece and an empty source gives no piece.
    //
    // Cached by `source` alone, for the life of the process: a later call on the
    // same source returns the same vector whatever separator it names, and
    // changes made through the returned reference show in later calls. Main
    // thread only (no lock).
    static std::vector<std::string>& StrSplit(TextRef source, TextRef value, int32_t len);
};

}  // namespace TesselFrameWork
