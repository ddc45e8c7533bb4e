// The rating window, the high-score window's lines and ratings, and the statistics lines.
#include "LogicFixture.h"
#include "engine/HighScores.h"
#include "engine/Level.h"
#include "logic/RatingWindows.h"
#include "logic/Statistik.h"

namespace quib::test {
namespace {

using Kind = logic::LineRating::Kind;

class LogicRatings : public LogicTest {
  protected:
    void SetUp() override {
        LogicTest::SetUp();
        // Going by the checks below, "Zwei erste" applies to IQ 1 and 2 and "Zwei letzte" only to
        // 2. Lines end in CR LF, and ä is stored as one Windows-1252 byte.
        WriteBytes(Data("HighScr2.qib"), Bytes("#1#2#\r\nZwei erste\r\nerst.gif\r\n"
                                               "#2#\r\nZwei letzte \xE4\r\nletzt.gif\r\n"));
    }
    // Copies each char to a byte unchanged, so the Windows-1252 bytes reach the file as written.
    static std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }
    std::filesystem::path Picture(const std::string& name) const {
        // Dereferences without a check, so it is only used for pictures the rating data is
        // expected to name.
        return *PictureFile(state, name);
    }
};

TEST_F(LogicRatings, TheRatingWindowShowsTheFirstRatingOfTheIQAndRaisesIt) {
    state.IQ = 1;
    // At IQ 2 both ratings apply, and the window shows the first one in the file.
    EXPECT_EQ(logic::CurrentRating(state), (logic::RatingShown{"Zwei erste", Picture("erst.gif")}));
    EXPECT_EQ(logic::RaiseIQ(state), "2");
    EXPECT_EQ(logic::CurrentRating(state), (logic::RatingShown{"Zwei erste", Picture("erst.gif")}));
    EXPECT_EQ(logic::RaiseIQ(state), "3");
    // No rating in the file covers IQ 3, so nothing is shown.
    EXPECT_EQ(logic::CurrentRating(state), std::nullopt);
    state.IQ = 32767;
    // 32767 is the largest int16 value, and raising it leaves it at 32767 instead of wrapping to a
    // negative number.
    EXPECT_EQ(logic::RaiseIQ(state), "32767");
}

// A score line shows the last matching rating, so score 2 gets "Zwei letzte ä", converted to
// UTF-8.
TEST_F(LogicRatings, ASelectedLineShowsTheLastRatingOfItsScore) {
    struct Case {
        std::string line;
        Kind kind;
        logic::RatingShown rating;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"Anna                     2", Kind::Shown, {"Zwei letzte ä", Picture("letzt.gif")}},
             {"2 Punkte:    ", Kind::Cleared, {}},
             {"Bert                   -7", Kind::Shown,
              {"Mit diesem IQ bist Du weniger als lebensfähig.", Picture("IQPic_00.gif")}},
             {"Carla                   99", Kind::Unchanged, {}},
             // Only the last four characters count.
             {"Dörte 1  -100", Kind::Shown,
              {"Mit diesem IQ bist Du weniger als lebensfähig.", Picture("IQPic_00.gif")}},
         }) {
        // The kind decides what the window does: Shown replaces the rating, Cleared empties it,
        // and Unchanged keeps it.
        const logic::LineRating r = logic::HighScoreLineRating(state, c.line);
        EXPECT_EQ(r.kind, c.kind) << c.line;
        if (c.kind == Kind::Shown) {
            EXPECT_EQ(r.rating, c.rating) << c.line;
        }
    }
}

TEST_F(LogicRatings, TheTableLinesAreTheEnginesInUtf8) {
    // The name is passed as Windows-1252 bytes and must come back in UTF-8.
    InsertHighScore(state, FixedText<60>("J\xFCrg"), 5);
    const auto raw = HighScoreLines(state);
    const auto lines = logic::HighScoreListLines(state);
    ASSERT_EQ(lines.size(), raw.size());
    ASSERT_FALSE(lines.empty());
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], Cp1252ToUtf8(raw[i]));
    EXPECT_NE(lines.back().find("Jürg"), std::string::npos);
}

TEST(LogicStatistik, TheSummaryReadsEveryFigureInItsLine) {
    SettingsRecord s{};
    s.Starts = 2;
    s.Answers = 7;
    s.Seconds = 7200;
    const logic::StatistikLines lines = logic::StatistikShown(s);
    // The shown times are exactly StatistikTimes of the same record, so the summary below can be
    // built from them.
    EXPECT_EQ(lines.times, logic::StatistikTimes(s));
    const auto& t = lines.times;
    // The sentences end in a full stop already and are read as they are.
    EXPECT_EQ(logic::StatistikSummary(lines),
              lines.starts + ' ' + lines.answers + " Spieldauer = " + t[0] + ", " + t[1] + ", " +
                  t[2] + ", " + t[3] + ". pro Spiel: " + t[4] + ", " + t[5] + ", " + t[6] + ", " +
                  t[7] + ".");
    // The start sentence is trimmed and gets a full stop. The empty answers sentence turns into a
    // single "." as well, giving "ohne Punkt. . Spieldauer".
    logic::StatistikLines bare{"  ohne Punkt  ", "", {}};
    EXPECT_EQ(logic::StatistikSummary(bare).substr(0, 15), "ohne Punkt. . S");
}

} // namespace
} // namespace quib::test
