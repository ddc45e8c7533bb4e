/*
 * Checks the rating converter, which turns UTF-8 text made of three-line groups (tag line, text
 * line, picture line) into Windows-1252 bytes with CR LF line ends. It also checks the tag-line
 * parser the converter relies on. A failed conversion must give no bytes and an error that starts
 * with the file name and carries the line number. The last test ties the demo source to the rating
 * file in the built demo folder.
 */
#include "Ratings.h"
#include "ToolTestSupport.h"

#include <gtest/gtest.h>

using namespace quib;
using namespace quib::leveltool;
using namespace quib::test;

TEST(Ratings, ConvertsToWindows1252WithCrLfAfterEveryLine) {
    // The ö and € of the sources each become a single byte here, and the space after € is kept.
    const std::string expected = "#1#2#\r\nSch\xF6n \x80 \r\nr_a.gif\r\n";
    // LF, CR LF and a last line without its line end all give the same file.
    for (const char* source : {"#1#2#\nSchön € \nr_a.gif\n", "#1#2#\r\nSchön € \r\nr_a.gif\r\n",
                               "#1#2#\nSchön € \nr_a.gif"}) {
        ConvertedRatings c = ConvertRatings(source, "ratings.txt");
        ASSERT_TRUE(c.result.Ok()) << c.result.errors.front().Format();
        EXPECT_EQ(std::string(c.bytes.begin(), c.bytes.end()), expected);
    }
}

TEST(Ratings, ErrorsNameTheFileAndLine) {
    struct Case {
        const char* source;
        int line;
        const char* says;
    };
    const Case cases[] = {
        {"#1#\nEin \xCE\xA9\nr.gif\n", 2, "U+03A9"},
        {"#1#\ntext\nr.gif\n#2#\n", 4, "ends inside a group"},
        {"#1#\ntext\n", 2, "ends inside a group"},
        {"#1#\ntext\nr.gif\ntext\n#2#\nr.gif\n", 4, "tag line"},
        {"#1#\ntext\n   \n", 3, "picture line is empty"},
        {"1#2\ntext\nr.gif\n", 1, "tag line"},
        {"", 0, "empty"},
    };
    for (const Case& c : cases) {
        ConvertedRatings r = ConvertRatings(c.source, "ratings.txt");
        ASSERT_FALSE(r.result.errors.empty()) << c.source;
        EXPECT_TRUE(r.bytes.empty());
        EXPECT_EQ(r.result.errors[0].line, c.line) << c.source;
        EXPECT_NE(r.result.errors[0].Format().find(c.says), std::string::npos)
            << r.result.errors[0].Format();
        EXPECT_EQ(r.result.errors[0].Format().rfind("ratings.txt", 0), 0u);
    }
}

TEST(Ratings, TagLines) {
    std::vector<int> v;
    EXPECT_TRUE(ParseTagLine("#-5#0#12#", v));
    EXPECT_EQ(v, (std::vector<int>{-5, 0, 12}));
    // A leading minus is accepted, but a plus sign, a space, a letter, an empty field or a missing
    // outer '#' makes the line fail.
    for (const char* bad : {"", "#", "##", "#1", "1#", "#1##2#", "# 1#", "#+1#", "#1a#"})
        EXPECT_FALSE(ParseTagLine(bad, v)) << bad;
}

TEST(Ratings, DemoRatingFileIsTheConvertedSource) {
    ConvertedRatings c = ConvertRatings(ReadText(kDemoSource / "ratings.txt"), "ratings.txt");
    ASSERT_TRUE(c.result.Ok()) << c.result.errors.front().Format();
    EXPECT_TRUE(c.result.warnings.empty()) << c.result.warnings.front().Format();
    std::vector<std::uint8_t> built = ReadBytes(kDemoData / "HighScr2.qib");
    // The demo folder's HighScr2.qib must equal the converter's output byte for byte.
    EXPECT_EQ(built, c.bytes);
    ASSERT_GE(built.size(), 2u);
    EXPECT_EQ(built[built.size() - 2], '\r');
    EXPECT_EQ(built.back(), '\n');
}
