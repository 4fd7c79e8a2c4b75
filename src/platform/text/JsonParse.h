// The one parse of outside JSON (archive indexes and descriptions, settings
// tables, server replies, stored records), with the checks made before it:
// nesting, so that no walk over a document can exhaust the stack, and embedded
// NUL bytes, which the parser would take for the end of the text.
#pragma once

#include <rapidjson/document.h>

#include <string>
#include <string_view>

namespace Engine {

// Deepest nesting of objects and lists the readers accept.
inline constexpr int kJsonMaxDepth = 256;

// Whether the text nests objects and lists deeper than `maxDepth` (strings and
// their escapes are skipped).
bool JsonExceedsDepth(std::string_view json, int maxDepth = kJsonMaxDepth);

// Parses `json` into `doc`: text with an embedded NUL byte or nested too
// deeply is refused before parsing. False with `error` (when given) set on any
// refusal or parse error.
bool JsonParse(rapidjson::Document& doc, std::string_view json, std::string* error = nullptr);

}  // namespace Engine
