#pragma once
// JSON for the content tool: a string written as JSON text (the play log, the site's manifest)
// and a small reader for what the tool wrote itself.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quib::leveltool {

// JSON text of a string (with the quotes); a byte that is not part of well-formed UTF-8 becomes
// U+FFFD, so the output is always valid JSON.
std::string JsonString(std::string_view utf8);

struct JsonValue {
    enum class Type { Null, Bool, Number, String, Array, Object };
    Type type = Type::Null;
    bool boolean = false;
    double number = 0;
    std::string string;
    // An array's items; an object's values, in the order written, each named by `keys` at the
    // same place (a vector of pairs would need the type complete here, which it is not yet).
    std::vector<JsonValue> array;
    std::vector<std::string> keys;

    bool IsString() const { return type == Type::String; }
    bool IsArray() const { return type == Type::Array; }
    bool IsObject() const { return type == Type::Object; }
};

// Parses one JSON value with nothing but white space around it; nullopt when the text is no
// JSON (or nests deeper than a tool's own files do).
std::optional<JsonValue> ParseJson(std::string_view text);

} // namespace quib::leveltool
