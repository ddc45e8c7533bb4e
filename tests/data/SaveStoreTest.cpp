/*
 * Checks the save-game store through the shared fixture's helpers. A header file holds one
 * 286-byte record per game and an item file holds 100 item records of 42 bytes per game, so each
 * game takes 4200 item bytes. The tests check the byte layout of a first save, and a load round
 * trip including the main window labels. They also cover overwrite questions for matching names,
 * deletion that moves later games and their items down, deleting all games, and header or item
 * files that are cut short, too long or missing.
 */
#include "SaveStoreFixture.h"

#include "engine/Records.h"

#include <gtest/gtest.h>

using namespace quib;
using namespace quib::test;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies length bytes starting at from; every caller passes a range inside b.
Bytes Slice(const Bytes& b, std::size_t from, std::size_t length) {
    return {b.begin() + static_cast<std::ptrdiff_t>(from),
            b.begin() + static_cast<std::ptrdiff_t>(from + length)};
}

// Three saved games "Alpha", "Beta", "Gamma" (games 1, 2, 3).
struct ThreeGames : SaveStoreFixture {
    // Gives a header file of 3 × 286 = 858 bytes and an item file of 3 × 4200 = 12600 bytes.
    ThreeGames() {
        SaveAs(1, "Alpha");
        SaveAs(2, "Beta");
        SaveAs(3, "Gamma");
    }
};

} // namespace

TEST_F(SaveStoreFixture, FirstSaveInAnEmptyFolderWritesOneHeaderAndHundredItemRecords) {
    state.IQ = -3;
    state.Level = 2;
    state.Question = 7;
    state.Inventory[4].Name = "Schl\xFCssel";
    state.Inventory[4].Count = 2;
    // The name is typed with a leading and a trailing blank. It is stored that way, padded to 100
    // bytes: 12 characters plus 88 blanks. The list shows it trimmed as "Mein Spiel".
    EXPECT_TRUE(SaveGame(state, " Mein Spiel ", List(), messages));
    EXPECT_TRUE(messages.shown.empty());

    Bytes header = FileBytes("QuibGame.Sav");
    ASSERT_EQ(header.size(), 286u);
    EXPECT_EQ(std::string(header.begin(), header.begin() + 100),
              " Mein Spiel " + std::string(88, ' '));
    EXPECT_EQ(std::string(header.begin() + 100, header.begin() + 107), "Spieler");
    EXPECT_EQ(std::string(header.begin() + 200, header.begin() + 205), "blond");
    // The last six bytes hold IQ, Level and Question as little-endian 16-bit values: -3 as FD FF,
    // 2 as 02 00, 7 as 07 00.
    EXPECT_EQ(Slice(header, 280, 6), (Bytes{0xFD, 0xFF, 2, 0, 7, 0}));

    Bytes items = FileBytes("Items.Sav");
    ASSERT_EQ(items.size(), 4200u);
    for (std::size_t k = 0; k < 100; ++k) {
        ItemRecord expected;
        expected.Name.SetNul();
        if (k == 4) {
            expected.Name = "Schl\xFCssel";
            expected.Count = 2;
        }
        // Unused slots must match an ItemRecord whose name was set with SetNul. Index 4 is the
        // fifth record, reported as item 5.
        EXPECT_EQ(Slice(items, k * 42, 42), ToVector(expected.Encode())) << "item " << k + 1;
    }
    EXPECT_EQ(List(), std::vector<std::string>{"Mein Spiel"});
    // The working record took the typed name as typed and the game's numbers.
    EXPECT_EQ(state.Player.SaveName.Str(), " Mein Spiel " + std::string(88, ' '));
    EXPECT_EQ(state.Player.IQ, -3);
}

TEST_F(SaveStoreFixture, RoundTripOfLevel2Question7IQMinus3WithThePlayerWhoSaved) {
    state.IQ = -3;
    state.Level = 2;
    state.Question = 7;
    state.Inventory[0].Name = "IQ";
    state.Inventory[0].Count = -10;
    state.Player.PlayerName = "Erika";
    ASSERT_TRUE(SaveGame(state, "Runde", List(), messages));

    GameState saved = state;
    // Resetting the game and changing the player shows that loading replaces all of it, not just
    // the numbers.
    state.StartNewGame();
    state.IQ = 50;
    state.Player.PlayerName = "Max";
    state.Player.Height = "klein";
    ASSERT_TRUE(LoadGame(state, 1, view));
    EXPECT_EQ(state.IQ, -3);
    EXPECT_EQ(state.Level, 2);
    EXPECT_EQ(state.Question, 7);
    EXPECT_EQ(state.Inventory, saved.Inventory);
    EXPECT_EQ(state.Player, saved.Player); // the player is the one who saved, for the high scores
    EXPECT_EQ(Trim(state.Player.PlayerName.Str()), "Erika");
    // The main window shows the loaded game.
    EXPECT_EQ(view.iqLabel, "-3");
    // The level label is expected with a leading blank before the digit.
    EXPECT_EQ(view.levelLabel, " 2");
    // Only slots that hold an item appear in the inventory list, written as name and count in
    // brackets.
    EXPECT_EQ(view.inventory, std::vector<std::string>{"IQ (-10)"});
}

TEST_F(ThreeGames, LoadingASlotWithoutAGameChangesNothing) {
    Play(9);
    GameState before = state;
    // Slot 0, negative slots, the first slot past the last game and a far-off slot are all refused
    // without touching the state.
    for (int slot : {0, -1, 4, 1000}) {
        EXPECT_FALSE(LoadGame(state, slot, view)) << slot;
        EXPECT_EQ(state.Player, before.Player);
        EXPECT_EQ(state.Inventory, before.Inventory);
        EXPECT_EQ(state.IQ, before.IQ);
    }
    EXPECT_TRUE(view.questionText.empty());
}

// Saving under a listed name: each matching entry is asked about; No writes nothing, the last
// Yes gives the slot.
struct OverwriteCase {
    const char* typed;
    // The scripted answers are given to the questions in order.
    std::vector<MsgResult> answers;
    // A No ends the questions, so "Beta" answered No is asked once, while Yes then No is asked
    // twice.
    std::size_t questions;
    int overwrittenSlot; // 0: nothing written, -1: a new slot 5
};

void PrintTo(const OverwriteCase& c, std::ostream* os) {
    *os << "\"" << c.typed << "\"";
    for (MsgResult a : c.answers)
        *os << (a == MsgResult::Yes ? " Ja" : " Nein");
}

class OverwriteTest : public SaveStoreFixture,
                      public ::testing::WithParamInterface<OverwriteCase> {};

TEST_P(OverwriteTest, AsksForEveryMatchAndTheLastYesDecides) {
    const OverwriteCase& c = GetParam();
    SaveAs(1, "Alpha");
    SaveAs(2, "Beta");
    Play(3);
    // Saving with an empty list asks nothing. The header gets a second entry that lists as "Beta",
    // so "Beta" now matches slots 2 and 3.
    SaveGame(state, " Beta  ", {}, messages); // listed as "Beta" too
    SaveAs(4, "Gamma");
    messages.shown.clear();
    auto before = Snapshot();
    GameState stateBefore = state;

    Play(7);
    messages.answers.assign(c.answers.begin(), c.answers.end());
    bool written = SaveGame(state, c.typed, List(), messages);

    ASSERT_EQ(messages.shown.size(), c.questions);
    for (const auto& shown : messages.shown) {
        // The literal is split because a hex escape takes every following hex digit: without the
        // split, the 'b' after \xBC would become part of that escape.
        EXPECT_EQ(shown.text, "Gespeichertes Spiel \xC3\xBC"
                              "berschreiben?");
        EXPECT_EQ(shown.title, "Warnung Nr. 21f");
        EXPECT_EQ(shown.icon, MsgIcon::Question);
        EXPECT_EQ(shown.buttons, MsgButtons::YesNo);
    }
    if (c.overwrittenSlot == 0) {
        EXPECT_FALSE(written);
        // A refusal must leave every file byte for byte as before, and the working record
        // unchanged.
        EXPECT_EQ(Snapshot(), before);
        EXPECT_EQ(state.Player, stateBefore.Player);
        return;
    }
    EXPECT_TRUE(written);
    std::vector<int> games = {1, 2, 3, 4};
    std::vector<std::string> names = {"Alpha", "Beta", "Beta", "Gamma"};
    // Expected result: the overwritten slot holds game 7 under the trimmed typed name; otherwise
    // game 7 is added as slot 5.
    if (c.overwrittenSlot > 0) {
        games[static_cast<std::size_t>(c.overwrittenSlot - 1)] = 7;
        names[static_cast<std::size_t>(c.overwrittenSlot - 1)] = Trim(c.typed);
    } else {
        games.push_back(7);
        names.push_back(Trim(c.typed));
    }
    EXPECT_EQ(List(), names);
    for (std::size_t p = 0; p < games.size(); ++p)
        EXPECT_EQ(LoadedGame(static_cast<int>(p) + 1), games[p]);
    // The stored name is the typed one, blanks included.
    Bytes header = FileBytes("QuibGame.Sav");
    std::size_t slot = static_cast<std::size_t>(c.overwrittenSlot > 0 ? c.overwrittenSlot : 5);
    std::string typed = c.typed;
    // The name field of that slot is the typed text padded with blanks to 100 bytes, for example "
    // Alpha " followed by 92 blanks.
    EXPECT_EQ(std::string(header.begin() + static_cast<std::ptrdiff_t>((slot - 1) * 286),
                          header.begin() + static_cast<std::ptrdiff_t>((slot - 1) * 286 + 100)),
              typed + std::string(100 - typed.size(), ' '));
}

// "  Alpha " still matches Alpha after trimming. Different letter case or a blank inside the name
// makes a new game. "Beta" with two Yes answers writes to slot 3, the last match.
INSTANTIATE_TEST_SUITE_P(
    Names, OverwriteTest,
    ::testing::Values(OverwriteCase{"Alpha", {MsgResult::Yes}, 1, 1},
                      OverwriteCase{"  Alpha ", {MsgResult::Yes}, 1, 1},
                      OverwriteCase{"Alpha", {MsgResult::No}, 1, 0},
                      OverwriteCase{"alpha", {}, 0, -1}, // letter case makes another game
                      OverwriteCase{"Al pha", {}, 0, -1},
                      OverwriteCase{"Beta", {MsgResult::Yes, MsgResult::Yes}, 2, 3},
                      OverwriteCase{"Beta", {MsgResult::Yes, MsgResult::No}, 2, 0},
                      OverwriteCase{"Beta", {MsgResult::No}, 1, 0}));

TEST_F(SaveStoreFixture, ABlankNameStoresNothing) {
    for (const char* name : {"", "   "}) {
        // The List() call made for the argument creates the empty header file, so its size can be
        // checked even though nothing was saved.
        EXPECT_FALSE(SaveGame(state, name, List(), messages));
        EXPECT_FALSE(Exists("Items.Sav"));
        EXPECT_EQ(std::filesystem::file_size(File("QuibGame.Sav")), 0u);
    }
}

TEST_F(ThreeGames, DeletingSlot2MovesTheThirdGameWithItsItemsDown) {
    Bytes oldHeader = FileBytes("QuibGame.Sav");
    Bytes oldItems = FileBytes("Items.Sav");
    state.Player.PlayerName = "Jetzt";
    DeleteGame(state, 2);

    Bytes header = FileBytes("QuibGame.Sav");
    Bytes items = FileBytes("Items.Sav");
    // Two games remain: 2 × 286 header bytes and 2 × 4200 item bytes. Slot 3's header bytes at 572
    // and its items at 8400 move down one game.
    ASSERT_EQ(header.size(), 572u);
    ASSERT_EQ(items.size(), 8400u);
    EXPECT_EQ(Slice(header, 0, 286), Slice(oldHeader, 0, 286));
    EXPECT_EQ(Slice(header, 286, 286), Slice(oldHeader, 572, 286));
    EXPECT_EQ(Slice(items, 0, 4200), Slice(oldItems, 0, 4200));
    EXPECT_EQ(Slice(items, 4200, 4200), Slice(oldItems, 8400, 4200)); // item records 101 to 200
    EXPECT_FALSE(Exists("QuibSAV1.tmp"));
    EXPECT_FALSE(Exists("QuibSAV2.tmp"));

    // The working record kept the player's name; the rest is the last record copied.
    SaveRecord expected = SaveRecord::Decode(oldHeader.data() + 572);
    expected.PlayerName = "Jetzt";
    EXPECT_EQ(state.Player, expected);

    EXPECT_EQ(List(), (std::vector<std::string>{"Alpha", "Gamma"}));
    EXPECT_EQ(LoadedGame(2), 3);
}

TEST_F(ThreeGames, DeletingEachSlotKeepsTheOthersInOrder) {
    auto before = Snapshot();
    struct Case {
        int slot;
        std::vector<std::string> names;
        std::vector<int> games;
    };
    for (const Case& c : {Case{1, {"Beta", "Gamma"}, {2, 3}}, Case{2, {"Alpha", "Gamma"}, {1, 3}},
                          Case{3, {"Alpha", "Beta"}, {1, 2}}}) {
        SCOPED_TRACE(c.slot);
        Restore(before);
        state.Player.PlayerName = "Jetzt";
        DeleteGame(state, c.slot);
        EXPECT_EQ(Trim(state.Player.PlayerName.Str()), "Jetzt");
        // The record of the last game copied is the working record, so its Level is that game's
        // number.
        EXPECT_EQ(state.Player.Level, c.games.back()); // the last record copied
        EXPECT_EQ(FileBytes("Items.Sav").size(), 8400u);
        EXPECT_EQ(List(), c.names);
        EXPECT_EQ(LoadedGame(1), c.games[0]);
        EXPECT_EQ(LoadedGame(2), c.games[1]);
    }
    // The last slot's deletion leaves exactly the first two games' bytes.
    Restore(before);
    DeleteGame(state, 3);
    // Deleting the final slot only cuts both files short; nothing is moved.
    EXPECT_EQ(FileBytes("QuibGame.Sav"), Slice(before.at("QuibGame.Sav"), 0, 572));
    EXPECT_EQ(FileBytes("Items.Sav"), Slice(before.at("Items.Sav"), 0, 8400));
}

TEST_F(ThreeGames, DeletingASlotWithoutAGameChangesNothing) {
    auto before = Snapshot();
    SaveRecord player = state.Player;
    // Slot 0, a negative slot and the slot past the last game are ignored: no file or record
    // changes.
    for (int slot : {0, -2, 4})
        DeleteGame(state, slot);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(state.Player, player);
}

TEST_F(SaveStoreFixture, DeletingTheOnlyGameDeletesBothFiles) {
    SaveAs(1, "Alpha");
    SaveRecord player = state.Player;
    // With no record left to copy, the working record stays as it was.
    DeleteGame(state, 1);
    EXPECT_FALSE(Exists("QuibGame.Sav"));
    EXPECT_FALSE(Exists("Items.Sav"));
    EXPECT_EQ(state.Player, player);
    EXPECT_TRUE(List().empty());
    // Listing recreates the header file empty, while the item file stays absent.
    EXPECT_EQ(std::filesystem::file_size(File("QuibGame.Sav")), 0u);
    EXPECT_FALSE(Exists("Items.Sav"));
}

TEST_F(ThreeGames, DeleteAllGamesRemovesBothFiles) {
    DeleteAllGames(state);
    EXPECT_FALSE(Exists("QuibGame.Sav"));
    EXPECT_FALSE(Exists("Items.Sav"));
    EXPECT_TRUE(List().empty());
}

// An overwrite replaces the save files by renaming new ones over them; once all games are
// deleted, none of the replaced files may come back. (The browser's in-memory file system did
// bring them back: the file layer removes a rename's target first there.)
TEST_F(SaveStoreFixture, NoReplacedSaveComesBackAfterDeleteAll) {
    ASSERT_TRUE(SaveAs(1, "Alpha"));
    ASSERT_TRUE(SaveAs(2, "Alpha"));
    ASSERT_EQ(ListedGames(), (std::vector<std::pair<std::string, int>>{{"Alpha", 2}}));
    DeleteAllGames(state);
    EXPECT_FALSE(Exists("QuibGame.Sav"));
    EXPECT_FALSE(Exists("Items.Sav"));
    EXPECT_TRUE(List().empty());
    EXPECT_FALSE(LoadGame(state, 1, view));
}

TEST_F(SaveStoreFixture, AnyGameSavedNeedsOneWholeHeaderRecord) {
    EXPECT_FALSE(AnyGameSaved(state));
    EXPECT_TRUE(Exists("QuibGame.Sav")); // created empty, as the start window expects
    EXPECT_EQ(std::filesystem::file_size(File("QuibGame.Sav")), 0u);
    // 100 bytes are less than one 286-byte record, so no game counts as saved.
    WriteBytes(File("QuibGame.Sav"), Bytes(100, 'x')); // not a game: nothing could be loaded
    EXPECT_FALSE(AnyGameSaved(state));
    std::filesystem::remove(File("QuibGame.Sav"));
    SaveAs(1, "Alpha");
    EXPECT_TRUE(AnyGameSaved(state));
}

TEST_F(ThreeGames, LeftoverTemporaryFilesNeverLeakIntoTheResult) {
    // Junk temporary files the size of seven games must not change the result sizes of the next
    // deletion, and must be gone afterwards.
    Bytes junkHeader(286 * 7, 'J');
    Bytes junkItems(4200 * 7, 'J');
    WriteBytes(File("QuibSAV1.tmp"), junkHeader);
    WriteBytes(File("QuibSAV2.tmp"), junkItems);
    DeleteGame(state, 1);
    EXPECT_EQ(FileBytes("QuibGame.Sav").size(), 572u);
    EXPECT_EQ(FileBytes("Items.Sav").size(), 8400u);
    EXPECT_FALSE(Exists("QuibSAV1.tmp"));
    EXPECT_FALSE(Exists("QuibSAV2.tmp"));
    EXPECT_EQ(LoadedGame(1), 2);
    EXPECT_EQ(LoadedGame(2), 3);
}

// Save files that are not in step: the header file stays the list of games, missing item
// records load as free slots, nothing crashes, and the next change writes files in step again.
TEST_F(ThreeGames, ShortItemFileLoadsMissingRecordsAsFreeSlots) {
    Bytes items = FileBytes("Items.Sav");
    // 4200 + 50 × 42 + 17 = 6317 bytes: game 1 keeps all its records, game 2 keeps 50 whole
    // records plus 17 bytes of the 51st, and game 3 keeps none.
    items.resize(4200 + 50 * 42 + 17); // game 2 keeps 50 and a part of a record, game 3 none
    WriteBytes(File("Items.Sav"), items);

    EXPECT_EQ(List(), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    EXPECT_EQ(LoadedGame(1), 1);
    ASSERT_TRUE(LoadGame(state, 3, view));
    ItemRecord empty;
    empty.Name.SetNul();
    for (const ItemRecord& slot : state.Inventory)
        EXPECT_EQ(slot, empty);
    EXPECT_EQ(state.Level, 3);
    ASSERT_TRUE(LoadGame(state, 2, view));
    EXPECT_EQ(Trim(state.Inventory[0].Name.Str()), DingName(2));
    // Game 2's hundredth record lies beyond the cut, so it loads as a free slot while its first
    // slot still has its item.
    EXPECT_EQ(state.Inventory[99], empty);

    DeleteGame(state, 1);
    // The deletion writes the item file for two whole games again; the records game 3 lacked come
    // back as free slots.
    EXPECT_EQ(FileBytes("Items.Sav").size(), 8400u);
    EXPECT_EQ(List(), (std::vector<std::string>{"Beta", "Gamma"}));
    ASSERT_TRUE(LoadGame(state, 1, view));
    EXPECT_EQ(Trim(state.Inventory[0].Name.Str()), DingName(2));
    ASSERT_TRUE(LoadGame(state, 2, view));
    EXPECT_EQ(state.Inventory[0], empty);
}

TEST_F(ThreeGames, MissingItemFileLoadsEveryGameEmpty) {
    std::filesystem::remove(File("Items.Sav"));
    ASSERT_TRUE(LoadGame(state, 2, view));
    EXPECT_EQ(state.Level, 2);
    EXPECT_EQ(state.Inventory[0].Count, 0);
    DeleteGame(state, 2);
    EXPECT_EQ(List(), (std::vector<std::string>{"Alpha", "Gamma"}));
    // With no item file, the deletion writes 8400 zero bytes for the two remaining games.
    EXPECT_EQ(FileBytes("Items.Sav"), Bytes(8400, 0));
}

TEST_F(ThreeGames, HeaderFileEndingInsideARecordListsOnlyWholeRecords) {
    Bytes header = FileBytes("QuibGame.Sav");
    // 2 × 286 + 150 = 722 bytes: the third record is partial, so only two games are listed and
    // slot 3 cannot load.
    header.resize(2 * 286 + 150); // Gamma cut off
    WriteBytes(File("QuibGame.Sav"), header);
    EXPECT_EQ(List(), (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_FALSE(LoadGame(state, 3, view));

    // A new game takes the place of the cut-off record.
    SaveAs(5, "Epsilon");
    // The new game is written at offset 572, replacing the partial tail, so the file is exactly
    // three records long.
    EXPECT_EQ(FileBytes("QuibGame.Sav").size(), 3u * 286);
    EXPECT_EQ(List(), (std::vector<std::string>{"Alpha", "Beta", "Epsilon"}));
    EXPECT_EQ(LoadedGame(3), 5);

    // Item records beyond the last game are dropped by the next deletion.
    header.resize(286 + 10);
    WriteBytes(File("QuibGame.Sav"), header); // one game, item file of three
    DeleteGame(state, 1);
    EXPECT_FALSE(Exists("Items.Sav"));
}

TEST_F(ThreeGames, ItemRecordsBeyondTheLastGameAreNeitherListedNorKept) {
    Bytes items = FileBytes("Items.Sav");
    // 4205 extra bytes lie past the three games' item records and must not add a list entry.
    items.insert(items.end(), 4200 + 5, 'x');
    WriteBytes(File("Items.Sav"), items);
    EXPECT_EQ(List().size(), 3u);
    DeleteGame(state, 3);
    EXPECT_EQ(FileBytes("Items.Sav").size(), 8400u);
    EXPECT_EQ(LoadedGame(2), 2);
    // A new game overwrites records beyond the last game.
    SaveAs(6, "Zeta");
    // Game 6 takes slot 3, and its items load correctly from the rewritten file.
    EXPECT_EQ(LoadedGame(3), 6);
}

TEST_F(SaveStoreFixture, FailuresAreReportedWithThePath) {
    // A data path into a folder that does not exist, with a trailing backslash, must make listing
    // and saving throw FileError. The listing error names the header file in its path.
    state.DataPath = (dir / "fehlt" / "tiefer").string() + "\\";
    RecordingList list;
    try {
        ListeAktualisieren(state, list);
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_NE(e.path().string().find("QuibGame.Sav"), std::string::npos);
    }
    EXPECT_THROW(SaveGame(state, "X", {}, messages), FileError);
}
