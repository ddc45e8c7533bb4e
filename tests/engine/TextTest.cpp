/*
 * Checks the text helpers. These are FixedText padding and cutting, Trim, and StrNumber's
 * sign-column form. They also cover the portable digit formatter against the C library's,
 * Windows-1252 to UTF-8 conversion, case folding with umlauts, and additions that clamp at the
 * ends of the 16- and 32-bit ranges. The locale tests switch to a German locale when one is
 * installed and always set the saved locale back.
 */
#include "engine/Text.h"

#include <gtest/gtest.h>
#include <clocale>
#include <limits>

using namespace quib;

// A default FixedText is all NUL; assigning text pads it with blanks up to N and cuts longer text
// to N, so 45 x's keep 40.
TEST(FixedText, AssignmentPadsCutsAndNeverAssignedIsNul) {
    FixedText<40> name;
    EXPECT_EQ(name.Str(), std::string(40, '\0'));
    name = "IQ";
    EXPECT_EQ(name.Str(), "IQ" + std::string(38, ' '));
    name = std::string(45, 'x');
    EXPECT_EQ(name.Str(), std::string(40, 'x'));

    FixedText<40> blanks("IQ");
    FixedText<40> nuls;
    // CopyFrom takes the N bytes as they are, so this "IQ" keeps its NUL padding and differs from
    // the blank-padded one.
    nuls.CopyFrom(reinterpret_cast<const std::uint8_t*>(("IQ" + std::string(38, '\0')).data()));
    EXPECT_NE(blanks, nuls); // equality looks at all N characters
    // "IQ  " pads out to the same 40 characters as "IQ", so the two are equal; the comparison
    // keeps letter case.
    EXPECT_EQ(blanks, FixedText<40>("IQ  "));
    EXPECT_NE(FixedText<40>("iq"), blanks);
}

TEST(Trim, RemovesBlanksOnly) {
    // Only blanks are trimmed: NULs and tabs are kept, and text of blanks alone becomes empty.
    struct {
        std::string in, out;
    } cases[] = {{"  a b  ", "a b"}, {"   ", ""}, {"", ""}, {std::string(40, '\0'), std::string(40, '\0')},
                 {"\tx ", "\tx"}};
    for (auto& c : cases)
        EXPECT_EQ(Trim(c.in), c.out);
}

// Non-negative numbers get a blank where the minus would go. The float cases show at most seven
// significant digits, with trailing zeros and the zero before the point dropped: 3.1415927 gives
// 3.141593, and 0.5 gives .5.
TEST(StrNumber, SignColumnAndShortestSingleText) {
    EXPECT_EQ(StrNumber(0), " 0");
    EXPECT_EQ(StrNumber(12), " 12");
    EXPECT_EQ(StrNumber(-10), "-10");
    EXPECT_EQ(StrNumber(std::numeric_limits<std::int32_t>::max()), " 2147483647");
    EXPECT_EQ(StrNumber(std::int16_t{-32768}), "-32768");
    struct {
        float v;
        const char* out;
    } reals[] = {{2.05f, " 2.05"}, {123.1f, " 123.1"}, {41.0f, " 41"}, {0.5f, " .5"},
                 {-0.25f, "-.25"}, {0.09f, " .09"}, {0.0f, " 0"}, {0.03f, " .03"},
                 {2461.0f, " 2461"}, {1234.567f, " 1234.567"}, {3.1415927f, " 3.141593"}};
    for (auto& c : reals)
        EXPECT_EQ(StrNumber(c.v), c.out) << c.v;
}

TEST(StrNumber, UsesPointWhateverTheLocale) {
    const char* old = std::setlocale(LC_ALL, nullptr);
    // The text returned by setlocale may be overwritten by a later call, so it is copied before
    // the locale changes.
    std::string saved = old ? old : "C";
    // If neither German locale name is installed, the check is skipped without failing.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "de_DE")) {
        EXPECT_EQ(StrNumber(2.05f), " 2.05");
    }
    std::setlocale(LC_ALL, saved.c_str());
}

// For each value and decimal count, including halves, the largest float, the smallest normal float
// and 45 decimals, the portable formatter must give exactly the library's digits.
TEST(StrNumber, PortableDigitsEqualTheLibrarys) {
    // Both forms must agree on every rounding, also on halves and the largest floats.
    float values[] = {2.05f, 0.5f, 0.09f, 0.125f, 1.0f / 3.0f, 2.5e-7f, 1234.567f, 3.1415927f,
                      9.9999995f, 16777217.0f, 3.4028235e38f, 1.17549435e-38f, 0.0f};
    for (float v : values)
        for (int decimals : {0, 1, 2, 6, 12, 45})
            EXPECT_EQ(FixedDigitsPortable(v, decimals), FixedDigits(v, decimals)) << v << " " << decimals;
    const char* old = std::setlocale(LC_ALL, nullptr);
    std::string saved = old ? old : "C";
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "de_DE")) {
        EXPECT_EQ(FixedDigitsPortable(2.05f, 2), "2.05");
    }
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(IntText, DigitsWithMinusOnly) {
    EXPECT_EQ(IntText(12), "12");
    EXPECT_EQ(IntText(-10), "-10");
    EXPECT_EQ(IntText(0), "0");
}

// All 256 bytes go to UTF-8 and back unchanged with lossless set. A character outside
// Windows-1252, or a UTF-8 sequence cut short, becomes '?' and clears lossless.
TEST(Cp1252, RoundTripsEveryByteAndMarksWhatItCannotHold) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    bool lossless = false;
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all), &lossless), all);
    EXPECT_TRUE(lossless);
    EXPECT_EQ(Cp1252ToUtf8("\xE4\xF6\xFC\xC4\xD6\xDC\xDF\x80"), "äöüÄÖÜß€");
    EXPECT_EQ(Utf8ToCp1252("Grösse „gut“", &lossless), "Gr\xF6sse \x84gut\x93");
    EXPECT_TRUE(lossless);
    EXPECT_EQ(Utf8ToCp1252("a☢b", &lossless), "a?b");
    EXPECT_FALSE(lossless);
    EXPECT_EQ(Utf8ToCp1252("x\xC3", &lossless), "x?"); // broken sequence
    EXPECT_FALSE(lossless);
}

// UpperCase works on single-byte text, so 0xE4 (ä) becomes 0xC4 (Ä); ContainsNoCase ignores case,
// so "IQ" is found inside "Liquor".
TEST(UpperCaseAndContains, IgnoreLetterCaseIncludingUmlauts) {
    EXPECT_EQ(UpperCase("next level"), "NEXT LEVEL");
    EXPECT_EQ(UpperCase("\xE4pfel"), "\xC4PFEL");
    EXPECT_TRUE(ContainsNoCase("Freibier", "bier"));
    EXPECT_TRUE(ContainsNoCase("Liquor", "IQ"));
    EXPECT_FALSE(ContainsNoCase("Apfel", "Birne"));
}

// Sums past the int16 range stop at 32767 or -32768 instead of wrapping: 32760 + 100 gives 32767.
TEST(SaturatingAdd, StopsAtTheEndsOfTheRange) {
    EXPECT_EQ(SaturatingAdd16(32760, 100), 32767);
    EXPECT_EQ(SaturatingAdd16(-32760, -100), -32768);
    EXPECT_EQ(SaturatingAdd16(5, -7), -2);
    EXPECT_EQ(SaturatingAdd32(std::numeric_limits<std::int32_t>::max(), 1),
              std::numeric_limits<std::int32_t>::max());
}
