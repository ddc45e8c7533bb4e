#pragma once
// The readable source form of a level file: one "question N" block a record, its fields as
// "key: value" lines. Parsing gives the records (or errors naming file and line); dumping turns
// any level file back into a source that builds the same bytes.
#include "engine/Records.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quib::leveltool {

// A problem found in a file, with the line it is on (0: the file as a whole).
struct Diagnostic {
    std::string file;
    int line = 0;
    std::string message;

    // "file:line: message"
    std::string Format() const;
};

// The contents of a level file: whole records, and bytes after the last whole record (a file
// whose length is not a multiple of the record length keeps them, so nothing is lost).
struct LevelContent {
    std::vector<QuestionRecord> questions;
    std::vector<std::uint8_t> tail;

    std::vector<std::uint8_t> Encode() const;
    static LevelContent Decode(std::span<const std::uint8_t> bytes);
};

struct ParseResult {
    LevelContent level;
    std::vector<Diagnostic> errors;
    std::vector<Diagnostic> warnings;
    bool Ok() const { return errors.empty(); }
};

// Parses a level source (UTF-8). fileName only names the file in diagnostics.
ParseResult ParseLevelSource(std::string_view text, const std::string& fileName);

// The source form of a level file's bytes. The comment at the top names fileName; bytes after
// the last whole record go into a "tail:" line.
std::string DumpLevel(std::span<const std::uint8_t> bytes, const std::string& fileName);

// Windows-1252 bytes as a source value: "\" escapes for what plain text cannot show, "\s" for
// blanks at either end (which the parser would otherwise drop).
std::string EscapeValue(std::string_view bytes);

// A decoded source value: Windows-1252 bytes, and whether the field's rest is NUL characters.
struct Value {
    std::string bytes;
    bool nulFill = false;
};
// Decodes a source value (UTF-8 with escapes); std::nullopt with a message in error.
std::optional<Value> DecodeValue(std::string_view raw, std::string& error);

// Converts UTF-8 text to Windows-1252 without escapes; std::nullopt with a message naming the
// first character that the code page cannot hold.
std::optional<std::string> Utf8ToCp1252Strict(std::string_view utf8, std::string& error);

// When an action field is not a keyword but looks like one ("GAMEOVER", "Next  Level"), the
// keyword it resembles; otherwise empty.
std::string LookalikeKeyword(std::string_view actionField);

// The keyword of an action field as AnswerQuestion recognises it: "GAME OVER", "NEXT LEVEL",
// "IQ", or empty for an item name.
std::string ActionKeyword(std::string_view actionField);

// A field never assigned: every character NUL.
bool AllNul(std::string_view field);

// "1, 2, 3" (or with another separator).
std::string JoinNumbers(const std::vector<int>& numbers, std::string_view separator = ", ");

// Length of the well-formed UTF-8 sequence at s[i] and its code point; 0 when the bytes are not
// UTF-8.
std::size_t DecodeUtf8(std::string_view s, std::size_t i, char32_t& cp);

} // namespace quib::leveltool
