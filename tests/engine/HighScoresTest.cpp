// Game over and the high-score table, checked byte for byte in the file.
#include "engine/HighScores.h"
#include "EngineFixture.h"

using namespace quib;
using namespace quib::test;

namespace {

// Table is the file the high scores live in; Records gives the bytes that a table of these rows
// must have, one encoded record after another, so the checks compare the file byte for byte.
class HighScoreTest : public EngineTest {
  protected:
    std::filesystem::path Table() const { return Data("HighScr1.qib"); }

    static std::vector<std::uint8_t>
    Records(std::initializer_list<std::pair<std::string, std::int16_t>> rows) {
        std::vector<std::uint8_t> bytes;
        for (const auto& [name, score] : rows) {
            auto raw = HighScoreRecord{FixedText<60>(name), score}.Encode();
            bytes.insert(bytes.end(), raw.begin(), raw.end());
        }
        return bytes;
    }
    void Insert(const std::string& name, std::int16_t score) {
        InsertHighScore(state, FixedText<60>(name), score);
    }
};

// The list line for one entry: "-> ", the name blank-padded to 60, four blanks and the score;
// names must be at most 60 bytes.
std::string Entry(const std::string& name, const std::string& score) {
    return "-> " + name + std::string(60 - name.size(), ' ') + "    " + score;
}

} // namespace

// A new score goes in front of the first record it ties with or beats, so 5 lands between B (12)
// and C (5), and 12 lands ahead of A.
TEST_F(HighScoreTest, InsertionKeepsDescendingOrderNewestFirstAmongEquals) {
    const auto start = Records({{"A", 12}, {"B", 12}, {"C", 5}});
    struct Case {
        std::int16_t score;
        std::vector<std::uint8_t> table;
    } cases[] = {
        {12, Records({{"Neu", 12}, {"A", 12}, {"B", 12}, {"C", 5}})},
        {5, Records({{"A", 12}, {"B", 12}, {"Neu", 5}, {"C", 5}})},
        {3, Records({{"A", 12}, {"B", 12}, {"C", 5}, {"Neu", 3}})},
        {20, Records({{"Neu", 20}, {"A", 12}, {"B", 12}, {"C", 5}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        // Each case starts from the same three-record table.
        WriteBytes(Table(), start);
        Insert("Neu", c.score);
        EXPECT_EQ(ReadBytes(Table()), c.table);
    }
}

TEST_F(HighScoreTest, NameIsStoredWithAllSixtyCharactersAndDuplicatesAreKept) {
    // A default FixedText<60> holds 60 NULs, which stay as they are both in the file and in the
    // list line.
    FixedText<60> nuls; // a player who never typed a name
    InsertHighScore(state, nuls, 7);
    Insert("J\xFCrgen", 7);
    Insert("J\xFCrgen", 7);
    // Newest first among the equal 7s: both records of the same name come before the NUL name that
    // was inserted first, and the duplicate is kept.
    auto expected = Records({{"J\xFCrgen", 7}, {"J\xFCrgen", 7}});
    auto raw = HighScoreRecord{nuls, 7}.Encode();
    expected.insert(expected.end(), raw.begin(), raw.end());
    EXPECT_EQ(ReadBytes(Table()), expected);
    // One header for the whole run of 7s, then every entry in table order.
    EXPECT_EQ(HighScoreLines(state),
              (std::vector<std::string>{"MIT GENAU 7 PUNKTE(N):     ", Entry("J\xFCrgen", "7"),
                                        Entry("J\xFCrgen", "7"),
                                        "-> " + std::string(60, '\0') + "    7"}));
}

// A header line starts each run of equal scores; the score follows "GENAU" with a blank for zero
// and positives, and with the minus sign in that place for negatives.
TEST_F(HighScoreTest, LinesHaveOneHeaderPerRunOfEqualScores) {
    WriteBytes(Table(),
               Records({{"Anna", 12}, {"Bob", 12}, {"Cleo", 0}, {"Dan", -3}, {"Eva", -100}}));
    EXPECT_EQ(HighScoreLines(state), (std::vector<std::string>{
                                         "MIT GENAU 12 PUNKTE(N):     ",
                                         Entry("Anna", "12"),
                                         Entry("Bob", "12"),
                                         "MIT GENAU 0 PUNKTE(N):     ",
                                         Entry("Cleo", "0"),
                                         "MIT GENAU-3 PUNKTE(N):     ",
                                         Entry("Dan", "-3"),
                                         "MIT GENAU-100 PUNKTE(N):     ",
                                         Entry("Eva", "-100"),
                                     }));
}

// A first record scoring -100 gets no header, yet its run is otherwise listed as usual; the change
// to -101 does start a header.
TEST_F(HighScoreTest, AFirstScoreOfMinus100HasNoHeaderLine) {
    WriteBytes(Table(), Records({{"Eva", -100}, {"Fritz", -100}, {"Gabi", -101}}));
    EXPECT_EQ(HighScoreLines(state), (std::vector<std::string>{
                                         Entry("Eva", "-100"),
                                         Entry("Fritz", "-100"),
                                         "MIT GENAU-101 PUNKTE(N):     ",
                                         Entry("Gabi", "-101"),
                                     }));
}

// Listing a missing table opens it and leaves an empty file behind.
TEST_F(HighScoreTest, AMissingTableIsEmptyAndTheOpenCreatesIt) {
    EXPECT_TRUE(HighScoreLines(state).empty());
    EXPECT_TRUE(std::filesystem::exists(Table()));
    EXPECT_EQ(std::filesystem::file_size(Table()), 0u);
}

// A cut-off record (written by some other tool) is left out when listing and dropped by the
// next insertion; the whole records stay.
TEST_F(HighScoreTest, APartialRecordAtTheEndIsIgnored) {
    auto bytes = Records({{"Anna", 12}, {"Bob", 5}});
    // 30 bytes, fewer than one record, after two whole ones.
    bytes.insert(bytes.end(), 30, 'x');
    WriteBytes(Table(), bytes);

    EXPECT_EQ(HighScoreLines(state),
              (std::vector<std::string>{"MIT GENAU 12 PUNKTE(N):     ", Entry("Anna", "12"),
                                        "MIT GENAU 5 PUNKTE(N):     ", Entry("Bob", "5")}));
    // The rewrite keeps Anna and Bob, puts Cleo between them and leaves out the 30 bytes.
    Insert("Cleo", 8);
    EXPECT_EQ(ReadBytes(Table()), Records({{"Anna", 12}, {"Cleo", 8}, {"Bob", 5}}));
}

// The insertion never writes into the old file: it builds the new table beside it and renames
// it into place, so an interruption at any point leaves the old or the new table. A second name
// of the old file shows that its bytes were not touched.
TEST_F(HighScoreTest, InsertionReplacesTheFileInsteadOfMovingRecordsInPlace) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the browser's in-memory file system has no hard links to tell the old file by";
#endif
    const auto old = Records({{"Anna", 12}, {"Bob", 5}});
    WriteBytes(Table(), old);
    const auto oldName = dir / "old-table";
    // A hard link is a second name for the same bytes; if the insertion wrote into the old file,
    // ReadBytes(oldName) would show the new table.
    std::filesystem::create_hard_link(Table(), oldName);

    Insert("Cleo", 20);

    EXPECT_EQ(ReadBytes(oldName), old);
    EXPECT_EQ(ReadBytes(Table()), Records({{"Cleo", 20}, {"Anna", 12}, {"Bob", 5}}));
    // No temporary file whose name contains ".HighScr1" may be left in the data folder.
    for (const auto& entry : std::filesystem::directory_iterator(dir / "data"))
        EXPECT_EQ(entry.path().filename().string().find(".HighScr1"), std::string::npos)
            << "temporary file left behind: " << entry.path();
}

TEST_F(HighScoreTest, ClearDeletesTheTableUnderEitherSpelling) {
    // Clearing with no table throws nothing and creates nothing.
    ASSERT_NO_THROW(ClearHighScores(state)); // no file: nothing happens
    EXPECT_FALSE(std::filesystem::exists(Table()));

    WriteBytes(Table(), Records({{"Anna", 12}}));
    ClearHighScores(state); // deletes "HighScr1.Qib", which names this file
    EXPECT_FALSE(std::filesystem::exists(Table()));
    // After clearing, listing finds no entries, and the next insertion starts a table holding only
    // its one record.
    EXPECT_TRUE(HighScoreLines(state).empty());
    Insert("Bob", 3);
    EXPECT_EQ(ReadBytes(Table()), Records({{"Bob", 3}}));
}

// GameOver moves to question 1 of level 0 and shows it, leaves IQ and inventory as they were, and
// enters the player with the IQ as the score, here "Anna" with -5.
TEST_F(HighScoreTest, GameOverShowsTheGameOverPageAndEntersThePlayer) {
    WriteLevel(0, {Q("Das war's", {{"Nochmal", 1, "NEXT LEVEL"}})});
    state.Level = 2;
    state.Question = 7;
    state.IQ = -5;
    state.Player.PlayerName = "Anna";
    Slot(4) = Item("Apfel", 2);
    const auto inventory = state.Inventory;

    GameOver(state, view);

    EXPECT_EQ(state.Level, 0);
    EXPECT_EQ(state.Question, 1);
    EXPECT_EQ(state.IQ, -5);
    EXPECT_EQ(state.Inventory, inventory);
    EXPECT_EQ(Trim(view.questionText), "Das war's");
    EXPECT_EQ(view.levelLabel, " 0");
    EXPECT_EQ(view.inventory, (std::vector<std::string>{"Apfel (2)"}));
    EXPECT_EQ(ReadBytes(Table()), Records({{"Anna", -5}}));
    EXPECT_EQ(HighScoreLines(state),
              (std::vector<std::string>{"MIT GENAU-5 PUNKTE(N):     ", Entry("Anna", "-5")}));
}
