#pragma once
// Text conventions of every record: fixed-width fields, Trim, the two ways of writing numbers,
// and the conversion between the Windows-1252 bytes on disk and the UTF-8 of the ports.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quib {

// A text field of exactly N characters, kept as the Windows-1252 bytes it has on disk.
// A field that was never assigned holds N NUL characters.
template <std::size_t N>
class FixedText {
public:
    static constexpr std::size_t kSize = N;

    FixedText() = default;
    explicit FixedText(std::string_view bytes) { Assign(bytes); }
    FixedText& operator=(std::string_view bytes) {
        Assign(bytes);
        return *this;
    }

    // A shorter text is padded with blanks on the right, a longer one is cut to N characters.
    void Assign(std::string_view bytes) {
        std::size_t n = std::min(N, bytes.size());
        std::copy_n(bytes.data(), n, chars_.data());
        std::fill(chars_.begin() + static_cast<std::ptrdiff_t>(n), chars_.end(), ' ');
    }
    // All N characters, padding included.
    std::string Str() const { return std::string(chars_.data(), N); }
    std::string_view View() const { return std::string_view(chars_.data(), N); }
    const char* data() const { return chars_.data(); }

    void CopyFrom(const std::uint8_t* raw) { std::copy_n(raw, N, chars_.data()); }
    void CopyTo(std::uint8_t* raw) const { std::copy_n(chars_.data(), N, raw); }
    void SetNul() { chars_.fill('\0'); }

    bool operator==(const FixedText&) const = default;

private:
    std::array<char, N> chars_{};
};

// Removes blanks (character 32) at both ends; no other character.
std::string Trim(std::string_view text);

// Number to text with a sign column: a blank before 0 and positive values, "-" before negative.
std::string StrNumber(std::int32_t value);
// Single precision: at most 7 significant digits, "." whatever the locale, no trailing zeros,
// no point for whole values, no 0 before the point below 1 (0.5 gives " .5").
std::string StrNumber(float value);
std::string StrNumber(double value) = delete; // say which precision is meant
// A non-negative float in fixed notation with `decimals` digits after a point, whatever the
// locale; what StrNumber builds on. The portable form is the one for standard libraries without
// floating-point to_chars, and gives the same text.
std::string FixedDigits(float value, int decimals);
std::string FixedDigitsPortable(float value, int decimals);

// Plain integer text: digits with a leading "-" when negative, no blank.
std::string IntText(std::int32_t value);

// Windows-1252 bytes to UTF-8. The five bytes that the code page leaves undefined map to the
// control characters of the same number, so every byte survives a round trip.
std::string Cp1252ToUtf8(std::string_view bytes);
// UTF-8 to Windows-1252. A character the code page cannot hold (or a broken UTF-8 sequence)
// becomes "?"; lossless reports whether that happened.
std::string Utf8ToCp1252(std::string_view utf8, bool* lossless = nullptr);

// Upper-cases ASCII letters and the Windows-1252 letters with accents (for keyword checks).
std::string UpperCase(std::string_view bytes);
// Whether needle occurs in haystack, compared without regard to letter case.
bool ContainsNoCase(std::string_view haystack, std::string_view needle);

// Adds without leaving the range of a signed 16-bit or 32-bit integer: the sum stops at the end
// of the range instead of wrapping around.
std::int16_t SaturatingAdd16(std::int16_t a, std::int32_t b);
std::int32_t SaturatingAdd32(std::int32_t a, std::int64_t b);

} // namespace quib
