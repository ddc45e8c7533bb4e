/*
 * Checks rating lookup against a rating file written into a temporary data folder. The file holds
 * groups of three lines: a tag line of keys between '#' signs, a text line and a picture line. The
 * fixture writes the file and calls FindRating in first-match or last-match mode, then compares
 * the text and the picture path under QuibPics. The cases cover whole-key matching, damaged or odd
 * files, picture names that point outside the folder, and rereading the file on every lookup.
 */
#include "data/Ratings.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace quib;
using namespace quib::test;

namespace {

struct RatingsFixture : ::testing::Test {
    TempDir dir;
    GameState state;
    // FindRating finds the rating file through the state's data path, so every lookup reads this
    // fixture's temporary folder.
    RatingsFixture() { state.DataPath = dir.DataPath("data"); }

    void WriteRatings(const std::string& text) {
        // The bytes are written unchanged, so CR LF line ends and bytes that are not text reach
        // the reader exactly as given.
        WriteBytes(dir / "data" / "HighScr2.qib",
                   std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    std::filesystem::path Picture(const std::string& name) const {
        return dir / "data" / "QuibPics" / name;
    }
    // The rating text found, or "-" when nothing was found.
    std::string Text(const std::string& n, RatingMatch mode) {
        // Both mode values are passed straight through, so one helper serves first-match and
        // last-match lookups alike.
        auto r = FindRating(state, n, mode);
        return r ? r->text : "-";
    }
};

// Four groups: keys 1, 2 and 3 with blanks around text and picture, keys 10 and 11, key -5, and
// key 3 a second time. That makes 3 the only key whose first and last match differ.
const std::string kRatings = "#1#2#3#\r\n"
                             " Eins bis drei \r\n"
                             "  eins.gif  \r\n"
                             "#10#11#\r\n"
                             "Zehn und elf\r\n"
                             "elf.gif\r\n"
                             "#-5#\r\n"
                             "Minus f\xFCnf\r\n"
                             "minus.gif\r\n"
                             "#3#\r\n"
                             "Nochmal drei\r\n"
                             "drei.gif\r\n";

struct LookupCase {
    const char* n;
    RatingMatch mode;
    // The "-" sentinel matches what Text returns when nothing is found, so both tests share one
    // way of writing "nothing".
    const char* text; // "-": nothing found
    const char* picture;
};

// Google Test prints parameters through this overload, so a failing case is named by its key and
// mode.
void PrintTo(const LookupCase& c, std::ostream* os) {
    *os << c.n << (c.mode == RatingMatch::First ? " first" : " last");
}

class RatingLookup : public RatingsFixture, public ::testing::WithParamInterface<LookupCase> {};

} // namespace

TEST_P(RatingLookup, FindsTheCoveringGroup) {
    const LookupCase& c = GetParam();
    WriteRatings(kRatings);
    auto r = FindRating(state, c.n, c.mode);
    if (std::string(c.text) == "-") {
        EXPECT_FALSE(r.has_value());
        return;
    }
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->text, c.text);
    // The picture line is trimmed while the text line keeps its blanks, as the "  eins.gif  " and
    // " Eins bis drei " cases show.
    EXPECT_EQ(r->picture, Picture(c.picture));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, RatingLookup,
    ::testing::Values(LookupCase{"1", RatingMatch::First, " Eins bis drei ",
                                 "eins.gif"}, // #1# in #1#2#3#
                      LookupCase{"2", RatingMatch::Last, " Eins bis drei ", "eins.gif"},
                      LookupCase{"11", RatingMatch::First, "Zehn und elf", "elf.gif"},
                      LookupCase{"10", RatingMatch::Last, "Zehn und elf", "elf.gif"},
                      LookupCase{"3", RatingMatch::First, " Eins bis drei ", "eins.gif"},
                      LookupCase{"3", RatingMatch::Last, "Nochmal drei", "drei.gif"},
                      LookupCase{"-5", RatingMatch::First, "Minus f\xFCnf", "minus.gif"},
                      LookupCase{"5", RatingMatch::First, "-", ""}, // only -5 is listed
                      LookupCase{"0", RatingMatch::Last, "-", ""},
                      LookupCase{"#", RatingMatch::First, "-", ""}));

// Keys match whole: key 1 is found neither inside 11 nor inside 10, in either mode.
TEST_F(RatingsFixture, OneKeyIsNotFoundInsideAnother) {
    WriteRatings("#11#\r\nElf\r\nelf.gif\r\n#10#\r\nZehn\r\nzehn.gif\r\n");
    EXPECT_EQ(Text("1", RatingMatch::First), "-");
    EXPECT_EQ(Text("1", RatingMatch::Last), "-");
}

// Files the reader cannot take as whole groups: what it cannot read is not found, the whole
// groups before it still are.
TEST_F(RatingsFixture, DamagedFilesFindOnlyWholeGroups) {
    struct Case {
        const char* what;
        std::optional<std::string> content; // nullopt: no file
        const char* n;
        RatingMatch mode;
        const char* expected;
    };
    const std::string good = "#1#\r\nEins\r\neins.gif\r\n#2#\r\nZwei\r\nzwei.gif\r\n";
    // The last case builds its string with an explicit length of 13 because of the embedded NUL
    // bytes. Its tag line starts with two non-text bytes, yet key 1 is still found and the control
    // byte in its text line comes back as is.
    const Case cases[] = {
        {"missing file", std::nullopt, "1", RatingMatch::First, "-"},
        {"empty file", "", "1", RatingMatch::Last, "-"},
        {"ends inside a group", good + "#1#3#\r\nDrei\r\n", "3", RatingMatch::First, "-"},
        {"ends inside a covering group", good + "#1#3#\r\nDrei\r\n", "1", RatingMatch::Last,
         "Eins"},
        {"ends after a tag line", good + "#2#", "2", RatingMatch::Last, "Zwei"},
        {"empty last line", good + "\r\n", "2", RatingMatch::Last, "Zwei"},
        {"LF line ends", "#1#\nEins\neins.gif\n#2#\nZwei\nzwei.gif\n", "2", RatingMatch::First,
         "Zwei"},
        {"no line end at the end", "#1#\r\nEins\r\neins.gif", "1", RatingMatch::First, "Eins"},
        {"bytes that are not text", std::string("\0\xFF#1#\r\n\x01\r\n\0\r\n", 13), "1",
         RatingMatch::First, "\x01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file is removed before each case so that "missing file" really has no file and no
        // case sees the previous case's content.
        std::filesystem::remove(dir / "data" / "HighScr2.qib");
        if (c.content)
            WriteRatings(*c.content);
        EXPECT_EQ(Text(c.n, c.mode), c.expected);
    }
    // With LF line ends and blanks around the name, the picture must still come out trimmed, with
    // no stray CR.
    WriteRatings("#1#\nEins\n eins.gif \n");
    auto r = FindRating(state, "1", RatingMatch::First);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->picture, Picture("eins.gif")); // no CR left in the name
}

TEST_F(RatingsFixture, PictureStaysInsideThePicturesFolder) {
    // Names that climb out with "..", absolute paths and blank names all give an empty picture,
    // while the group's text is still found.
    for (const char* line : {"../geheim.gif", "..\\..\\geheim.gif", "/etc/passwd", "   "}) {
        SCOPED_TRACE(line);
        WriteRatings(std::string("#7#\r\nSieben\r\n") + line + "\r\n");
        auto r = FindRating(state, "7", RatingMatch::First);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->text, "Sieben");
        EXPECT_TRUE(r->picture.empty());
    }
}

// Rewriting the file between two lookups must change the result, so nothing may be cached between
// calls.
TEST_F(RatingsFixture, TheFileIsReadAgainForEveryLookup) {
    WriteRatings("#4#\r\nVier\r\nvier.gif\r\n");
    EXPECT_EQ(Text("4", RatingMatch::First), "Vier");
    WriteRatings("#4#\r\nNeu\r\nvier.gif\r\n");
    EXPECT_EQ(Text("4", RatingMatch::First), "Neu");
}
