/*
 * Guards RapidJSON with two scans of the raw text, for NUL bytes and for nesting, and parses only
 * what passes both.
 */
#include "platform/text/JsonParse.h"

#include <rapidjson/error/en.h>

namespace Engine {

bool JsonExceedsDepth(std::string_view json, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            if (c == '\\') {
                // Skips the escaped character, so that \" does not end the string.
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            // With a limit of 2, "[[" passes and the third "[" is refused.
            if (++depth > maxDepth) {
                return true;
            }
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return false;
}

bool JsonParse(rapidjson::Document& doc, std::string_view json, std::string* error) {
    auto fail = [&](std::string text) {
        if (error)
            *error = std::move(text);
        return false;
    };
    if (json.find('\0') != std::string_view::npos)
        return fail("JSON text holds a NUL byte");
    if (JsonExceedsDepth(json))
        return fail("JSON nested too deeply");
    // The iterative parser keeps its state on the heap instead of recursing once per nesting
    // level.
    doc.Parse<rapidjson::kParseIterativeFlag>(json.data(), json.size());
    if (doc.HasParseError()) {
        return fail(std::string("malformed JSON at offset ") + std::to_string(doc.GetErrorOffset()) + ": " +
                    rapidjson::GetParseError_En(doc.GetParseError()));
    }
    return true;
}

}  // namespace Engine
