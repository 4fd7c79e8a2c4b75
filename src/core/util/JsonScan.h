// Small JSON text helpers shared by every reader of outside JSON (start-up
// replies, configuration, typed records): one parse with the checks made before
// it (nesting, so that no walk over a document can exhaust the stack, and
// embedded NUL bytes), member lookup, string text and the compact text of a
// parsed value.
#pragma once

#include <rapidjson/document.h>

#include <string>
#include <string_view>

#include "platform/text/JsonParse.h"

namespace TesselFrameWork {

// The one guarded parse (nesting and NUL checks before parsing) lives in the
// engine layer, so that its own readers share it.
using Engine::JsonExceedsDepth;
using Engine::JsonParse;
using Engine::kJsonMaxDepth;

// The member of that name; of duplicate members the last one wins. Null when none.
const rapidjson::Value* JsonMember(const rapidjson::Value& object, std::string_view name);

// A string value's text with ill-formed UTF-8 replaced by U+FFFD, so whatever
// is written from it is valid JSON again.
std::string JsonString(const rapidjson::Value& string);

// The value as compact JSON text (valid UTF-8).
std::string JsonCompact(const rapidjson::Value& value);

}  // namespace TesselFrameWork
