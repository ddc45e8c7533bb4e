/*
 * Tests the level text format in both directions: ParseLevelSource turns source text into
 * QuestionRecords plus errors and warnings that carry line numbers, and DumpLevel writes a level
 * file's bytes back out as source. Most tests parse a small source, then compare record fields,
 * error lines or message fragments. The round-trip tests dump arbitrary bytes, parse the dump, and
 * require Encode to give the same bytes back. The last test ties the text sources of demo levels 0
 * to 3 to the built .qib files in the demo data folder.
 */
#include "LevelSource.h"
#include "ToolTestSupport.h"

#include <gtest/gtest.h>

#include <random>

using namespace quib;
using namespace quib::leveltool;
using namespace quib::test;

namespace {

// Fixes the file name to level.txt, which Format() puts before the line number of every error and
// warning; the checks on "level.txt:N: " rely on this.
ParseResult Parse(const std::string& source) { return ParseLevelSource(source, "level.txt"); }

// dump, then build: the same bytes, or the test fails.
void ExpectRoundTrip(const std::vector<std::uint8_t>& bytes) {
    std::string source = DumpLevel(bytes, "Level001.qib");
    ParseResult r = Parse(source);
    // On failure, the first error and the whole dump are printed, so the rejected dumped line can
    // be found.
    ASSERT_TRUE(r.Ok()) << r.errors.front().Format() << "\n" << source;
    // Comparing encoded bytes rather than records also catches lost NUL padding, lost blanks and
    // lost bytes after the last whole record.
    EXPECT_EQ(r.level.Encode(), bytes) << source;
}

} // namespace

TEST(LevelSource, FieldsLandInTheirRecordFields) {
    // Text lines are trimmed and joined with one blank, as the expected QuestionText shows. The
    // UTF-8 "ü" ends up as the single byte 0xFC in the record. "answer 3" lands at index 2,
    // because answers are numbered 1 to 4.
    ParseResult r = Parse("# a comment\n"
                          "question 1\n"
                          "picture: tor.gif\n"
                          "text: Du stehst vor dem Tor.\n"
                          "text:   Es ist zu.  \n"
                          "answer 1: Warten\n"
                          "  next: 2\n"
                          "answer 3: Stempel zücken\n"
                          "  next: 1\n"
                          "  action: Stempel\n"
                          "  amount: -3\n"
                          "  requires: Stempel\n"
                          "  count: 1\n"
                          "\n"
                          "question 2\n"
                          "answer 1: Ende\n"
                          "  action: GAME OVER\n");
    ASSERT_TRUE(r.Ok()) << r.errors.front().Format();
    ASSERT_EQ(r.level.questions.size(), 2u);
    const QuestionRecord& q = r.level.questions[0];
    EXPECT_EQ(q.PictureFile, FixedText<12>("tor.gif"));
    EXPECT_EQ(q.QuestionText, FixedText<260>("Du stehst vor dem Tor. Es ist zu."));
    EXPECT_EQ(q.AnswerText[0], FixedText<100>("Warten"));
    EXPECT_EQ(q.NextQuestion[0], 2);
    EXPECT_EQ(q.AnswerText[1], FixedText<100>("")); // not given: blank, as the editor writes it
    EXPECT_EQ(q.AnswerText[2], FixedText<100>("Stempel z\xFC" "cken"));
    EXPECT_EQ(q.Action[2], FixedText<40>("Stempel"));
    EXPECT_EQ(q.Amount[2], -3);
    EXPECT_EQ(q.RequiredItem[2], FixedText<40>("Stempel"));
    EXPECT_EQ(q.RequiredCount[2], 1);
    EXPECT_EQ(r.level.questions[1].Action[0], FixedText<40>("GAME OVER"));
    // Two questions encode to exactly two records of kSize bytes each, with nothing before or
    // after them.
    EXPECT_EQ(r.level.Encode().size(), 2 * QuestionRecord::kSize);
}

TEST(LevelSource, EscapesGiveTheBytesPlainTextCannotShow) {
    // \s stands for a blank that trimming would otherwise drop, so the leading blank and the two
    // final blanks survive. \xHH gives a raw byte, and \0* fills the rest of the field with NUL.
    ParseResult r = Parse("question 1\n"
                          "text: \\sZeile 1\\rZeile 2\\n\\t\\\\ \\x80\\xE4 \\s\n"
                          "answer 1: \\0*\n"
                          "answer 2: ab\\0*\n");
    ASSERT_TRUE(r.Ok()) << r.errors.front().Format();
    const QuestionRecord& q = r.level.questions[0];
    EXPECT_EQ(q.QuestionText, FixedText<260>(" Zeile 1\rZeile 2\n\t\\ \x80\xE4  "));
    // Str() returns the whole field width, NULs included: a field of only \0* is 100 NULs, and
    // "ab\0*" is two letters followed by 98 NULs.
    EXPECT_EQ(q.AnswerText[0].Str(), std::string(100, '\0'));
    EXPECT_EQ(q.AnswerText[1].Str(), "ab" + std::string(98, '\0'));
}

// Each field holds exactly its width in Windows-1252 bytes; one more is an error on its line.
TEST(LevelSource, TextLongerThanItsFieldIsAnErrorNamingTheLine) {
    struct Case {
        std::string field;
        std::size_t width;
    };
    const Case cases[] = {{"picture", 12}, {"text", 260}, {"answer 1", 100},
                          {"action", 40},  {"requires", 40}};
    for (const Case& c : cases) {
        // Each field is tried at exactly its width, which must parse, and at one character more,
        // which must give exactly one error.
        for (std::size_t len : {c.width, c.width + 1}) {
            std::string prefix = "question 1\n";
            // action and requires belong to an answer, so they need an answer line before them;
            // that three-line prefix also moves the expected error line to 4.
            if (c.field == "action" || c.field == "requires")
                prefix += "answer 1: a\n  next: 1\n";
            // "ä" is two bytes in the source but one in the field.
            std::string value;
            // Alternating x and ä gives len field bytes but more source bytes. For example, len 3
            // is "xäx": 4 bytes of UTF-8 for 3 bytes in the field.
            for (std::size_t i = 0; i < len; ++i)
                value += (i % 2) ? "\xC3\xA4" : "x";
            ParseResult r = Parse(prefix + c.field + ": " + value + "\n");
            int line = static_cast<int>(std::count(prefix.begin(), prefix.end(), '\n')) + 1;
            if (len == c.width) {
                EXPECT_TRUE(r.Ok()) << c.field << ": " << r.errors.front().Format();
            } else {
                ASSERT_EQ(r.errors.size(), 1u) << c.field;
                EXPECT_EQ(r.errors[0].line, line) << c.field;
                // The message has to name the field's width, e.g. 260 for text.
                EXPECT_NE(r.errors[0].message.find(std::to_string(c.width)), std::string::npos)
                    << r.errors[0].Format();
                // rfind at position 0 tests that Format() begins with the file name and line
                // number.
                EXPECT_EQ(r.errors[0].Format().rfind("level.txt:" + std::to_string(line) + ": ", 0),
                          0u);
            }
        }
    }
}

TEST(LevelSource, JoinedTextNamesTheLineThatOverflows) {
    std::string line(100, 'x');
    // The fourth line "y" comes after the overflow; expecting exactly one error means it adds no
    // second overflow error.
    ParseResult r = Parse("question 1\ntext: " + line + "\ntext: " + line + "\ntext: " + line +
                          "\ntext: y\n");
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0].line, 4); // 100 + 1 + 100 + 1 + 100 > 260 first in line 4
}

TEST(LevelSource, CharacterWithoutWindows1252FormIsAnError) {
    ParseResult r = Parse("question 1\ntext: Preis 5 \xE2\x82\xAC\nanswer 1: \xCE\xA9mega\n");
    ASSERT_EQ(r.errors.size(), 1u); // the euro sign has a byte in the code page, omega has none
    EXPECT_EQ(r.errors[0].line, 3);
    // The message names the offending character by its Unicode code point.
    EXPECT_NE(r.errors[0].message.find("U+03A9"), std::string::npos) << r.errors[0].message;
}

TEST(LevelSource, BadLinesAreErrorsWithTheirLineNumber) {
    struct Case {
        const char* source;
        int line;
        const char* says;
    };
    // Each case gives a source, the line of its first error, and a fragment of that error's
    // message. The escape cases cover \Q in a path (unknown escape), \x with a non-hex digit, \0
    // not followed by *, a backslash ending the line, and \0* on a text line other than the last.
    const Case cases[] = {
        {"question 1\ncolour: red\n", 2, "unknown field"},
        {"question 1\nanswer 5: x\n", 2, "numbered 1 to 4"},
        {"question 1\n\nquestion 3\n", 3, "question 2 expected"},
        {"question\n", 1, "needs its number"},
        {"text: x\n", 1, "before the first"},
        {"question 1\nnext: 2\n", 2, "belongs to an answer"},
        {"question 1\nanswer 1: a\n  next: zwei\n", 3, "not a whole number"},
        {"question 1\nanswer 1: a\n  amount: 40000\n", 3, "outside -32768"},
        {"question 1\nanswer 1: a\n  next: 1\n  next: 2\n", 4, "second \"next:\""},
        {"question 1\nanswer 1: a\nanswer 1: b\n", 3, "second answer 1"},
        {"question 1\npicture: a.gif\npicture: b.gif\n", 3, "second \"picture:\""},
        {"question 1\nanswer 1: a\ntext: spät\n", 3, "before the answers"},
        {"question 1\ntext: C:\\Quib\n", 2, "unknown escape"},
        {"question 1\ntext: \\x4g\n", 2, "two hex digits"},
        {"question 1\ntext: a\\0b\n", 2, "\\0*"},
        {"question 1\ntext: a\\\n", 2, "lone"},
        {"question 1\ntext: a\\0*\ntext: b\n", 2, "last \"text:\" line"},
        {"question 1\ntext: \xFF\n", 2, "not UTF-8"},
        {"question 1\nthis is not a field\n", 2, "cannot read"},
        {"question 1\ntail: x\nquestion 2\n", 3, "after the \"tail:\""},
    };
    // Only the first error is checked, so a case's source may produce more errors than that one.
    for (const Case& c : cases) {
        ParseResult r = Parse(c.source);
        ASSERT_FALSE(r.errors.empty()) << c.source;
        EXPECT_EQ(r.errors[0].line, c.line) << c.source;
        EXPECT_NE(r.errors[0].message.find(c.says), std::string::npos)
            << c.source << "\n" << r.errors[0].message;
    }
}

TEST(LevelSource, SuspiciousAnswersBuildWithWarnings) {
    // Each answer still builds but looks wrong: a lookalike of GAME OVER, a lookalike of NEXT
    // LEVEL with a double blank, requires without count, and a blank answer that still has a next.
    ParseResult r = Parse("question 1\n"
                          "answer 1: a\n  action: GAMEOVER\n"
                          "answer 2: b\n  action: Next  Level\n"
                          "answer 3: c\n  next: 1\n  requires: Apfel\n"
                          "answer 4:\n  next: 1\n");
    ASSERT_TRUE(r.Ok());
    std::string all;
    for (const auto& w : r.warnings)
        all += w.Format() + "\n";
    EXPECT_NE(all.find("level.txt:3: "), std::string::npos) << all;
    EXPECT_NE(all.find("keyword \"GAME OVER\""), std::string::npos) << all;
    EXPECT_NE(all.find("keyword \"NEXT LEVEL\""), std::string::npos) << all;
    EXPECT_NE(all.find("without \"count:\""), std::string::npos) << all;
    EXPECT_NE(all.find("never offers it"), std::string::npos) << all;
}

TEST(LevelSource, KeywordLookalikes) {
    struct Case {
        std::string action, like;
    };
    // An empty expectation means "not a lookalike". Exact keywords in another case or with
    // surrounding blanks are not lookalikes, and neither are words that merely contain IQ. IQ
    // followed by NUL padding is one.
    const Case cases[] = {
        {"GAMEOVER", "GAME OVER"},  {"Game-Over", "GAME OVER"},  {"GAME OEVR", "GAME OVER"},
        {"Next  Level", "NEXT LEVEL"}, {"NEXT_LEVEL", "NEXT LEVEL"}, {"I.Q.", "IQ"},
        {std::string("IQ") + std::string(38, '\0'), "IQ"},
        {"game over", ""}, {" NEXT LEVEL ", ""}, {"IQ", ""}, {"IQ-Punkte", ""}, {"Gurke", ""},
    };
    // Passing the action through FixedText<40> tests it as it would come out of a 40-byte record
    // field.
    for (const Case& c : cases)
        EXPECT_EQ(LookalikeKeyword(FixedText<40>(c.action).Str()), c.like) << c.action;
}

// A level file made of every kind of field content: never-assigned NUL fields, NUL padding after
// text, blanks at both ends and in runs, control bytes, the undefined code page bytes, a
// backslash, and random bytes; plus bytes after the last whole record.
TEST(LevelSource, DumpThenBuildGivesTheSameBytesForAnyLevelFile) {
    // A fixed seed makes every run build the same bytes, so any failure repeats.
    std::mt19937 rng(20240611);
    auto randomBytes = [&](std::size_t n) {
        std::string s(n, '\0');
        for (char& c : s)
            c = static_cast<char>(rng() & 0xFF);
        return s;
    };
    const std::string shapes[] = {
        "",                                        // blank field
        std::string(300, '\0'),                    // never assigned
        "abc",                                     // plain
        "  lead and trail  ",                      // blanks at both ends
        "abc   \0\0\0",                            // trailing blanks before NUL padding
        std::string("a\0b\0", 4),                  // NUL inside
        "x  y   z",                                // runs of blanks
        "\\ \r\n\t\x81\x8D\x8F\x90\x9D\xA0\xAD\x7F\x01", // escapes
        "\xE4\xF6\xFC\xDF\x80 caf\xE9",            // Windows-1252 letters
    };
    // Picks 0 to 8 take a shape, and picks 9 to 11 take up to width random bytes; the result is
    // then cut or padded to exactly width bytes.
    auto field = [&](std::size_t width) {
        std::string s;
        std::uint32_t pick = rng() % 12;
        if (pick < std::size(shapes))
            s = shapes[pick];
        else
            s = randomBytes(rng() % (width + 1));
        // The all-NUL shape is cut down to the field's width, keeping only NULs.
        if (pick == 1 || (pick == 4 && rng() % 2))
            s.resize(width, '\0');
        // Short values are padded with NUL for the NUL-padding shape and with blanks otherwise;
        // longer ones are cut, e.g. the 14-byte escape shape becomes 12 bytes in the first field.
        s.resize(width, pick == 4 ? '\0' : ' ');
        return s;
    };
    std::vector<std::uint8_t> bytes;
    // Records are built in file order with widths 12 and 260, four of 100, then two groups of four
    // 40-byte fields, with 8 random bytes in each gap. 12+260+400+8+160+8+160+8 = 1016, which the
    // assertion below requires to equal kSize.
    for (int rec = 0; rec < 60; ++rec) {
        std::string r = field(12) + field(260);
        for (int k = 0; k < 4; ++k)
            r += field(100);
        r += randomBytes(8);
        for (int k = 0; k < 4; ++k)
            r += field(40);
        r += randomBytes(8);
        for (int k = 0; k < 4; ++k)
            r += field(40);
        r += randomBytes(8);
        ASSERT_EQ(r.size(), QuestionRecord::kSize);
        bytes.insert(bytes.end(), r.begin(), r.end());
    }
    // A whole record of random bytes, then a part of a record.
    std::string noise = randomBytes(QuestionRecord::kSize + 123);
    // The 123 bytes after the noise record are not a whole record, so the dump has to carry them
    // as a tail.
    bytes.insert(bytes.end(), noise.begin(), noise.end());
    ExpectRoundTrip(bytes);

    // A long question text that the dump wraps over several lines, with double blanks.
    QuestionRecord q = QuestionRecord::Blank();
    // 60+2+30+1+100+5 = 198 bytes, within the field's 260; the double blank and the final blank
    // must survive the dump's line wrapping.
    q.QuestionText = std::string(60, 'w') + "  " + std::string(30, 'w') + " " +
                     std::string(100, 'v') + " end ";
    auto one = q.Encode();
    ExpectRoundTrip({one.begin(), one.end()});
}

TEST(LevelSource, FilesShorterThanARecordKeepTheirBytes) {
    // Sizes 0, 1 and 1015 (one byte short of a 1016-byte record) hold no whole record, so all of
    // their bytes have to come back from the tail.
    for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{1015}}) {
        std::vector<std::uint8_t> bytes(n, ' ');
        if (n > 0)
            bytes.back() = 0;
        ExpectRoundTrip(bytes);
    }
    // 1020 bytes are one 1016-byte record plus four bytes, which the dump flags and writes out as
    // a tail line.
    std::string dumped = DumpLevel(std::vector<std::uint8_t>(1020, 'a'), "Level001.qib");
    EXPECT_NE(dumped.find("not a multiple of 1016"), std::string::npos) << dumped;
    EXPECT_NE(dumped.find("tail: aaaa\n"), std::string::npos) << dumped;
}

TEST(LevelSource, DemoLevelsRoundTripAndMatchTheBuiltFolder) {
    // Each demo level must build without warnings, survive a dump and rebuild, and equal the .qib
    // in the built demo data byte for byte.
    for (int n = 0; n <= 3; ++n) {
        char name[32];
        // Sources are named level000.txt and built files Level000.qib; the same buffer holds both
        // names in turn.
        std::snprintf(name, sizeof name, "level%03d.txt", n);
        ParseResult r = ParseLevelSource(ReadText(kDemoSource / "levels" / name), name);
        ASSERT_TRUE(r.Ok()) << r.errors.front().Format();
        EXPECT_TRUE(r.warnings.empty()) << r.warnings.front().Format();
        std::vector<std::uint8_t> bytes = r.level.Encode();
        ExpectRoundTrip(bytes);
        std::snprintf(name, sizeof name, "Level%03d.qib", n);
        EXPECT_EQ(ReadBytes(kDemoData / name), bytes) << name;
    }
}
