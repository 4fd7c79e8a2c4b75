// Small JSON text helpers shared by every reader of outside JSON (start-up
// replies, configuration, typed records): a nesting check made before parsing,
// so that no walk over a document can exhaust the stack, and the compact text
// of a parsed value.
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

// The value as compact JSON text.
std::string JsonCompact(const rapidjson::Value& value);

}  // namespace TesselFrameWork
