// Small JSON text helpers shared by every reader of outside JSON (start-up
// replies, configuration, typed records): one parse with the checks made before
// it (nesting, so that no walk over a document can exhaust the stack, and
// embedded NUL bytes), member lookup, string text and the compact text of a
// parsed value.
#pragma once

#include <rapidjson/document.h>

#include <string>
#include <string_view>

namespace TesselFrameWork {

// Deepest nesting of objects and lists the readers accept.
inline constexpr int kJsonMaxDepth = 256;

// Whether the text nests objects and lists deeper than `maxDepth` (strings and
// their escapes are skipped).
bool JsonExceedsDepth(std::string_view json, int maxDepth = kJsonMaxDepth);

// Parses outside JSON into `doc`: text with an embedded NUL byte (which the
// parser would take for the end) or nested too deeply is refused before
// parsing. False with `error` (when given) set on any refusal or parse error.
bool JsonParse(rapidjson::Document& doc, std::string_view json, std::string* error = nullptr);

// The member of that name; of duplicate members the last one wins. Null when none.
const rapidjson::Value* JsonMember(const rapidjson::Value& object, std::string_view name);

// A string value's text with ill-formed UTF-8 replaced by U+FFFD, so whatever
// is written from it is valid JSON again.
std::string JsonString(const rapidjson::Value& string);

// The value as compact JSON text (valid UTF-8).
std::string JsonCompact(const rapidjson::Value& value);

}  // namespace TesselFrameWork
