// The runtime's JSON reader: objects keep their members in document order,
// arrays become lists and every number is a 32-bit float. Nesting deeper than
// the framework's JSON limit is refused, so no document can exhaust the stack.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Spine {

class JsonValue {
  public:
    enum class Type { Null, Bool, Number, String, Array, Object };
    struct Member;

    JsonValue();
    JsonValue(const JsonValue&);
    JsonValue(JsonValue&&) noexcept;
    JsonValue& operator=(const JsonValue&);
    JsonValue& operator=(JsonValue&&) noexcept;
    ~JsonValue();

    Type type = Type::Null;
    bool boolean = false;
    float number = 0;
    std::string string;
    std::vector<JsonValue> array;
    std::vector<Member> object;

    bool IsNull() const { return type == Type::Null; }
    bool IsObject() const { return type == Type::Object; }
    bool IsArray() const { return type == Type::Array; }
    bool IsString() const { return type == Type::String; }
    bool IsNumber() const { return type == Type::Number; }
    bool IsBool() const { return type == Type::Bool; }

    // The first member of that name (objects only), or null.
    const JsonValue* Get(std::string_view key) const;
    bool Has(std::string_view key) const { return Get(key) != nullptr; }
};

struct JsonValue::Member {
    std::string first;
    JsonValue second;
};

struct Json {
    // Null for text that is not one well-formed JSON value (or nests too deeply).
    static std::unique_ptr<JsonValue> Deserialize(std::string_view text);
};

}  // namespace Spine
