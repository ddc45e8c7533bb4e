/*
 * Converts text between Windows-1252 bytes and UTF-8, writes numbers in the records' sign-column
 * style, and upper-cases or compares bytes without regard to case. Both code page directions share
 * the 32-entry table for 0x80..0x9F: Cp1252Char reads it forward and ToCp1252 searches it
 * backward, so the two are inverse for every byte. StrNumber for floats picks a count of decimals
 * from the magnitude and leaves the fixed notation to FixedDigits, which uses to_chars where the
 * library has it and printf otherwise.
 */
#include "Text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <system_error>
#include <version>

namespace quib {

namespace {

// Windows-1252 0x80..0x9F; 0 marks the five undefined bytes, which map to U+0080 + offset.
constexpr char32_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char32_t Cp1252Char(unsigned char b) {
    if (b >= 0x80 && b < 0xA0 && kHigh[b - 0x80] != 0)
        return kHigh[b - 0x80];
    // Below 0x80, from 0xA0 up and for the undefined bytes, the byte value is already the code
    // point.
    return b;
}

// Encodes one code point in 1 to 4 bytes by range; e.g. U+00E4 is below 0x800, giving 0xC0|3 = C3
// and 0x80|0x24 = A4.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Identity ranges first, then a linear search of the table; an entry of 0 matches the control
// character of its own number, so 0x81 round-trips. Any other code point gives -1, including a C1
// control whose byte has a table entry.
int ToCp1252(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<int>(c);
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == c)
            return 0x80 + i;
        if (kHigh[i] == 0 && c == static_cast<char32_t>(0x80 + i))
            return 0x80 + i;
    }
    return -1;
}

// Letter ranges move down by 32 (e.g. 'a' 0x61 to 0x41), the three listed bytes by 16, and 0xFF
// has its own capital; every other byte, 0xDF included, stays as it is.
unsigned char UpperByte(unsigned char c) {
    if (c >= 'a' && c <= 'z')
        return static_cast<unsigned char>(c - 32);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) // à..þ except ÷
        return static_cast<unsigned char>(c - 32);
    if (c == 0x9A || c == 0x9C || c == 0x9E) // š œ ž
        return static_cast<unsigned char>(c - 16);
    if (c == 0xFF) // ÿ
        return 0x9F;
    return c;
}

} // namespace

std::string Trim(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && text[b] == ' ')
        ++b;
    // The second loop stops at b, so an empty or all-blank text gives an empty string.
    while (e > b && text[e - 1] == ' ')
        --e;
    return std::string(text.substr(b, e - b));
}

std::string IntText(std::int32_t value) { return std::to_string(value); }

std::string StrNumber(std::int32_t value) {
    // Built in place: g++ 12 at -O2 misreads `" " + std::to_string(v)` as an overlapping copy
    // (-Werror=restrict) and breaks the Release build.
    std::string text = std::to_string(value);
    // to_string already writes "-" before negatives, so both signs take one column.
    if (value >= 0)
        text.insert(text.begin(), ' ');
    return text;
}

std::string FixedDigitsPortable(float value, int decimals) {
    // printf formats the float's exact value, rounded, as to_chars does; only its decimal point
    // follows the C library's locale, so whatever stands between the digits becomes a point.
    char buf[128];
    int n = std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(value));
    // A formatting error, or a result that would not fit the 128 bytes, gives an empty string.
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof buf)
        return {};
    std::string out(buf, static_cast<std::size_t>(n));
    // E.g. "3,50" from a comma locale becomes "3.50"; the minus is kept.
    for (char& c : out)
        if (c != '-' && (c < '0' || c > '9'))
            c = '.';
    return out;
}

std::string FixedDigits(float value, int decimals) {
#if defined(__cpp_lib_to_chars)
    char buf[128];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    // On a to_chars error the text is empty, like the portable form's result on overflow.
    return std::string(buf, res.ec == std::errc() ? res.ptr : buf);
#else
    // A standard library without floating-point to_chars (the browser build's).
    return FixedDigitsPortable(value, decimals);
#endif
}

std::string StrNumber(float value) {
    if (std::isnan(value))
        return " NaN";
    std::string sign = std::signbit(value) && value != 0.0f ? "-" : " ";
    float m = std::fabs(value);
    if (std::isinf(m))
        return sign + "Inf";
    if (m == 0.0f)
        return " 0";
    // Decimals are chosen for about seven significant digits: 1234.5 has exponent 3, so 3 decimals
    // give "1234.500", trimmed below to "1234.5"; from 10^6 up there are none.
    int exponent = static_cast<int>(std::floor(std::log10(static_cast<double>(m))));
    int decimals = std::max(0, 6 - exponent);
    std::string digits = FixedDigits(m, decimals);
    // Zeros are stripped only after a point, so "1000" written with 0 decimals keeps them.
    if (digits.find('.') != std::string::npos) {
        while (!digits.empty() && digits.back() == '0')
            digits.pop_back();
        if (!digits.empty() && digits.back() == '.')
            digits.pop_back();
    }
    if (digits.size() > 1 && digits[0] == '0' && digits[1] == '.')
        digits.erase(0, 1);
    // A text that trimming left empty or as a lone 0 is written as " 0", without a minus.
    if (digits.empty() || digits == "0")
        return " 0";
    return sign + digits;
}

std::string Cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    // Only a lower bound: bytes from 0x80 up grow into 2 or 3 UTF-8 bytes.
    out.reserve(bytes.size());
    for (char ch : bytes)
        AppendUtf8(out, Cp1252Char(static_cast<unsigned char>(ch)));
    return out;
}

std::string Utf8ToCp1252(std::string_view s, bool* lossless) {
    std::string out;
    out.reserve(s.size());
    bool ok = true;
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp = 0;
        std::size_t len = 0;
        // The lead byte sets the length and the payload bits; a continuation byte or 0xF8 and
        // above leaves len at 0, which counts as invalid.
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            len = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            len = 3;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            len = 4;
        }
        bool valid = len > 0 && i + len <= s.size();
        for (std::size_t k = 1; valid && k < len; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80)
                valid = false;
            else
                cp = (cp << 6) | (d & 0x3F);
        }
        // Only the lead byte is consumed, so the following bytes are tried again as starts of
        // their own; "\xC3A" gives "?A".
        if (!valid) {
            out.push_back('?');
            ok = false;
            ++i;
            continue;
        }
        int b = ToCp1252(cp);
        if (b < 0) {
            out.push_back('?');
            ok = false;
        } else {
            out.push_back(static_cast<char>(b));
        }
        // A valid sequence is consumed whole even when it becomes "?", so one character outside
        // the code page gives exactly one "?".
        i += len;
    }
    if (lossless)
        *lossless = ok;
    return out;
}

std::string UpperCase(std::string_view bytes) {
    std::string out(bytes);
    for (char& c : out)
        c = static_cast<char>(UpperByte(static_cast<unsigned char>(c)));
    return out;
}

bool ContainsNoCase(std::string_view haystack, std::string_view needle) {
    // Compared in place: the inventory search runs this for up to 100 slots on every answer.
    if (needle.size() > haystack.size())
        return false;
    // An empty needle matches at i = 0.
    for (std::size_t i = 0; i + needle.size() <= haystack.size(); ++i) {
        std::size_t j = 0;
        while (j < needle.size() && UpperByte(static_cast<unsigned char>(haystack[i + j])) ==
                                        UpperByte(static_cast<unsigned char>(needle[j])))
            ++j;
        if (j == needle.size())
            return true;
    }
    return false;
}

std::int16_t SaturatingAdd16(std::int16_t a, std::int32_t b) {
    // The sum is exact in 64 bits before clamping: 32000 + 1000 = 33000 stops at 32767.
    std::int64_t sum = static_cast<std::int64_t>(a) + b;
    sum = std::clamp<std::int64_t>(sum, std::numeric_limits<std::int16_t>::min(),
                                   std::numeric_limits<std::int16_t>::max());
    return static_cast<std::int16_t>(sum);
}

std::int32_t SaturatingAdd32(std::int32_t a, std::int64_t b) {
    std::int64_t sum = static_cast<std::int64_t>(a) + b;
    sum = std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                   std::numeric_limits<std::int32_t>::max());
    return static_cast<std::int32_t>(sum);
}

} // namespace quib
