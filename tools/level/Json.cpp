#include "Json.h"

#include "LevelSource.h"

#include <cstdio>
#include <cstdlib>

namespace quib::leveltool {

std::string JsonString(std::string_view s) {
    std::string out = "\"";
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        auto u = static_cast<unsigned char>(c);
        if (u >= 0x80) {
            char32_t cp;
            std::size_t len = DecodeUtf8(s, i, cp); // paths and system messages need not be UTF-8
            if (len == 0) {
                out += "\\ufffd"; // a byte that is not UTF-8
            } else {
                out.append(s.substr(i, len));
                i += len - 1;
            }
            continue;
        }
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (u < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", u);
                out += buf;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

namespace {

class Parser {
public:
    explicit Parser(std::string_view t) : t_(t) {}

    // Trailing white space is allowed; anything else after the value makes the whole text invalid.
    std::optional<JsonValue> Document() {
        std::optional<JsonValue> v = Value(0);
        Space();
        if (!v || i_ != t_.size())
            return std::nullopt;
        return v;
    }

private:
    void Space() {
        while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\n' || t_[i_] == '\r'))
            ++i_;
    }
    // Skips white space before the character but not after it; the next Space or Eat does that.
    bool Eat(char c) {
        Space();
        if (i_ < t_.size() && t_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    // Skips no white space and needs no delimiter after the word, so it matches only at the
    // current position; Value has already skipped the space.
    bool Word(std::string_view w) {
        if (t_.substr(i_, w.size()) != w)
            return false;
        i_ += w.size();
        return true;
    }

    std::optional<JsonValue> Value(int depth) {
        // depth counts nested arrays and objects; past 64 the parse fails, which also bounds the
        // recursion.
        if (depth > 64)
            return std::nullopt;
        Space();
        if (i_ >= t_.size())
            return std::nullopt;
        JsonValue v;
        const char c = t_[i_];
        if (c == '"') {
            v.type = JsonValue::Type::String;
            if (!String(v.string))
                return std::nullopt;
        } else if (c == '[') {
            ++i_;
            v.type = JsonValue::Type::Array;
            if (!Eat(']')) {
                do {
                    std::optional<JsonValue> item = Value(depth + 1);
                    if (!item)
                        return std::nullopt;
                    v.array.push_back(std::move(*item));
                } while (Eat(','));
                if (!Eat(']'))
                    return std::nullopt;
            }
        } else if (c == '{') {
            ++i_;
            v.type = JsonValue::Type::Object;
            if (!Eat('}')) {
                do {
                    std::string key;
                    Space();
                    // Keys must be strings; Space is called here because String itself does not
                    // skip white space.
                    if (!String(key) || !Eat(':'))
                        return std::nullopt;
                    std::optional<JsonValue> item = Value(depth + 1);
                    if (!item)
                        return std::nullopt;
                    // Members keep their order and any duplicates: the key goes to keys and the
                    // value to array at the same index.
                    v.keys.push_back(std::move(key));
                    v.array.push_back(std::move(*item));
                } while (Eat(','));
                if (!Eat('}'))
                    return std::nullopt;
            }
        } else if (Word("true") || Word("false")) {
            v.type = JsonValue::Type::Bool;
            v.boolean = c == 't';
        } else if (Word("null")) {
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            // The token runs to the next comma, closing bracket or brace, or white space; at the
            // end of the text find_first_of gives npos and substr takes the rest. strtod must
            // consume the whole token, so "12x" fails.
            const std::string number(t_.substr(i_, t_.find_first_of(",]} \t\r\n", i_) - i_));
            char* end = nullptr;
            v.type = JsonValue::Type::Number;
            v.number = std::strtod(number.c_str(), &end);
            if (number.empty() || end != number.c_str() + number.size())
                return std::nullopt;
            i_ += number.size();
        } else {
            return std::nullopt;
        }
        return v;
    }

    // Encodes one code point as UTF-8; cp is at most 0x10FFFF because String builds it only from
    // four hex digits or a surrogate pair.
    static void Append(std::string& out, char32_t cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // Advances i_ as it reads; on failure the position is left mid-escape, which does not matter
    // because the whole parse then fails.
    bool Hex4(char32_t& cp) {
        if (i_ + 4 > t_.size())
            return false;
        cp = 0;
        for (int k = 0; k < 4; ++k) {
            const char h = t_[i_++];
            cp <<= 4;
            if (h >= '0' && h <= '9')
                cp |= static_cast<char32_t>(h - '0');
            else if (h >= 'a' && h <= 'f')
                cp |= static_cast<char32_t>(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F')
                cp |= static_cast<char32_t>(h - 'A' + 10);
            else
                return false;
        }
        return true;
    }

    bool String(std::string& out) {
        if (i_ >= t_.size() || t_[i_] != '"')
            return false;
        ++i_;
        while (i_ < t_.size()) {
            const char c = t_[i_++];
            if (c == '"')
                return true;
            // Raw control characters must be escaped in JSON; raw bytes of 0x80 and above are
            // copied without a UTF-8 check.
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (i_ >= t_.size())
                return false;
            const char e = t_[i_++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                char32_t cp = 0;
                if (!Hex4(cp))
                    return false;
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    char32_t low = 0;
                    if (!Word("\\u") || !Hex4(low) || low < 0xDC00 || low > 0xDFFF)
                        return false;
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                    return false;
                }
                Append(out, cp);
                break;
            }
            default: return false;
            }
        }
        // The text ended before the closing quote.
        return false;
    }

    std::string_view t_;
    std::size_t i_ = 0;
};

} // namespace

std::optional<JsonValue> ParseJson(std::string_view text) {
    return Parser(text).Document();
}

} // namespace quib::leveltool
