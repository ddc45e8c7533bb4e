// A power cut loses more than a crash: whatever the operating system had not yet made durable
// (file data not flushed, a new name, rename or deletion not flushed in its folder), in any
// order. Each operation that changes stored files runs once through a recording file layer;
// then, for every point k of its recorded changes, each disk state that a power cut at k could
// leave is put on disk, and the next run of the program must find every game, score and setting
// of before (or of after), each file complete in its old or its new version, and its next
// operation working. Once the operation has returned, the durable state alone must hold its
// result.
#include "RecordingFileOps.h"
#include "SaveStoreFixture.h"
#include "data/Settings.h"
#include "engine/HighScores.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace quib;
using namespace quib::test;

namespace {

using Games = std::vector<std::pair<std::string, int>>;
namespace fs = std::filesystem;

std::vector<std::uint8_t> FileIn(const DiskState& state, const fs::path& file) {
    auto it = state.find(NormalFolder(file));
    return it == state.end() ? std::vector<std::uint8_t>{} : it->second;
}

struct PowerCutTest : SaveStoreFixture {
    // One disk state to check: where it was cut, whether only durable changes made it, and the
    // watched folders as they were before and after the whole operation.
    struct Cut {
        std::size_t k = 0, changes = 0;
        bool durableAfterReturn = false;
        DiskState before, after;
        std::string Where() const {
            return "power cut after change " + std::to_string(k) + " of " +
                   std::to_string(changes) + (durableAfterReturn ? " (returned; durable part)" : "");
        }
        // The file is its complete old or its complete new version (absent counts as empty,
        // which is how the program reads it); after the operation returned, the new one.
        void ExpectOldOrNew(const DiskState& now, const fs::path& file) const {
            auto bytes = FileIn(now, file);
            if (durableAfterReturn)
                EXPECT_EQ(bytes, FileIn(after, file)) << file << " lost the change";
            else
                EXPECT_TRUE(bytes == FileIn(before, file) || bytes == FileIn(after, file))
                    << file << " is neither its old nor its new version";
        }
    };

    std::vector<std::string> folders{NormalFolder(dir / "data"), NormalFolder(dir / "config")};

    // Runs op once through the recording layer, then calls check on every state a power cut
    // could leave, put on disk. Returns the number of recorded changes.
    std::size_t EveryPowerCut(const std::function<void()>& op,
                              const std::function<void(const Cut&, const DiskState&)>& check) {
        Cut cut;
        cut.before = ReadFolders(folders);
        std::vector<std::pair<Cut, DiskState>> states;
        {
            RecordingFileOps recording(std::vector<fs::path>(folders.begin(), folders.end()));
            op();
            cut.after = ReadFolders(folders);
            cut.changes = recording.Changes().size();
            for (std::size_t k = 0; k <= cut.changes; ++k) {
                cut.k = k;
                for (DiskState& s : recording.CrashStates(k))
                    states.emplace_back(cut, std::move(s));
            }
            cut.durableAfterReturn = true;
            states.emplace_back(cut, recording.DurableState(cut.changes));
        }
        for (const auto& [c, state] : states) {
            SCOPED_TRACE(c.Where());
            WriteFolders(folders, state);
            check(c, state);
            if (HasFatalFailure())
                break;
        }
        WriteFolders(folders, cut.before);
        return cut.changes;
    }

    void SaveThree() {
        SaveAs(1, "Alpha");
        SaveAs(2, "Beta");
        SaveAs(3, "Gamma");
    }

    // The save store after a cut: both files old or new, the games of before or after listed
    // and loaded with their items (those of after once the operation had returned), no
    // temporary file left, and the next save and deletion work.
    void CheckSaveStore(const Cut& cut, const DiskState& now, const Games& before,
                        const Games& after) {
        for (const char* name : {"QuibGame.Sav", "Items.Sav"})
            cut.ExpectOldOrNew(now, File(name));
        Games listed = ListedGames();
        if (cut.durableAfterReturn)
            EXPECT_EQ(listed, after);
        else
            EXPECT_TRUE(listed == before || listed == after) << "games lost or mixed up";
        EXPECT_FALSE(Exists("QuibSAV1.tmp"));
        EXPECT_FALSE(Exists("QuibSAV2.tmp"));

        ASSERT_TRUE(SaveAs(6, "Später"));
        Games later = ListedGames();
        ASSERT_EQ(later.size(), listed.size() + 1);
        EXPECT_EQ(later.back(), (std::pair<std::string, int>{"Später", 6}));
        DeleteGame(state, 1);
        EXPECT_EQ(ListedGames(), Games(later.begin() + 1, later.end()));
    }

    void SaveStoreCase(const Games& before, const Games& after,
                       const std::function<void()>& op) {
        std::size_t changes = EveryPowerCut(op, [&](const Cut& cut, const DiskState& now) {
            CheckSaveStore(cut, now, before, after);
        });
        EXPECT_GE(changes, 2u);
    }
};

TEST_F(PowerCutTest, SaveGameOfTheFirstGame) {
    List(); // the save and load window creates the empty header file first
    SaveStoreCase({}, {{"Alpha", 1}}, [&] { SaveAs(1, "Alpha"); });
}

TEST_F(PowerCutTest, SaveGameOfANewGame) {
    SaveThree();
    SaveStoreCase({{"Alpha", 1}, {"Beta", 2}, {"Gamma", 3}},
                  {{"Alpha", 1}, {"Beta", 2}, {"Gamma", 3}, {"Delta", 4}},
                  [&] { SaveAs(4, "Delta"); });
}

TEST_F(PowerCutTest, SaveGameOverAGame) {
    SaveThree();
    SaveStoreCase({{"Alpha", 1}, {"Beta", 2}, {"Gamma", 3}},
                  {{"Alpha", 1}, {"Beta", 5}, {"Gamma", 3}}, [&] { SaveAs(5, "Beta"); });
}

TEST_F(PowerCutTest, DeleteGame) {
    SaveThree();
    const Games before = {{"Alpha", 1}, {"Beta", 2}, {"Gamma", 3}};
    SaveStoreCase(before, {{"Alpha", 1}, {"Gamma", 3}}, [&] { DeleteGame(state, 2); });
    SaveStoreCase(before, {{"Alpha", 1}, {"Beta", 2}}, [&] { DeleteGame(state, 3); });
}

TEST_F(PowerCutTest, DeleteGameOfTheOnlyGame) {
    SaveAs(1, "Alpha");
    SaveStoreCase({{"Alpha", 1}}, {}, [&] { DeleteGame(state, 1); });
}

TEST_F(PowerCutTest, DeleteAllGames) {
    SaveThree();
    SaveStoreCase({{"Alpha", 1}, {"Beta", 2}, {"Gamma", 3}}, {}, [&] { DeleteAllGames(state); });
}

TEST_F(PowerCutTest, InsertHighScore) {
    FixedText<60> name;
    for (int score : {12, 5, -3}) {
        name = "Spieler " + std::to_string(score);
        InsertHighScore(state, name, static_cast<std::int16_t>(score));
    }
    const auto beforeLines = HighScoreLines(state);
    name = "Neu";
    EveryPowerCut([&] { InsertHighScore(state, name, 7); },
                  [&](const Cut& cut, const DiskState& now) {
                      cut.ExpectOldOrNew(now, File("HighScr1.qib"));
                      auto lines = HighScoreLines(state);
                      EXPECT_GE(lines.size(), beforeLines.size());
                      // The next game over is entered.
                      FixedText<60> next;
                      next = "Danach";
                      InsertHighScore(state, next, 100);
                      auto after = HighScoreLines(state);
                      ASSERT_GE(after.size(), 2u);
                      EXPECT_EQ(after[1].substr(0, 9), "-> Danach");
                      EXPECT_EQ(after.size(), lines.size() + 2);
                  });
}

TEST_F(PowerCutTest, InsertHighScoreIntoANewTable) {
    FixedText<60> name;
    name = "Erster";
    EveryPowerCut([&] { InsertHighScore(state, name, 7); },
                  [&](const Cut& cut, const DiskState& now) {
                      cut.ExpectOldOrNew(now, File("HighScr1.qib"));
                      auto lines = HighScoreLines(state);
                      EXPECT_TRUE(lines.empty() || lines.size() == 2u);
                  });
}

TEST_F(PowerCutTest, SettingsWriteBack) {
    test::WriteBytes(File("Level000.qib"), std::vector<std::uint8_t>(1016, 'x'));
    SettingsRecord r;
    r.DataFolder = state.DataPath;
    r.Starts = 4;
    std::vector<std::uint8_t> bytes = ToVector(r.Encode());
    const std::string tail = "tail the setup tool keeps";
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    test::WriteBytes(dir / "config" / "QuibGame.Ini", bytes);
    Game game;
    RecordedEnd end;
    ASSERT_TRUE(LoadSettings(game, messages, end));
    game.settings.Seconds = 75;
    EveryPowerCut([&] { SaveSettings(game); },
                  [&](const Cut& cut, const DiskState& now) {
                      cut.ExpectOldOrNew(now, dir / "config" / "QuibGame.Ini");
                      // The next run starts and ends as usual.
                      Game next;
                      ASSERT_TRUE(LoadSettings(next, messages, end));
                      EXPECT_EQ(next.state.DataPath, state.DataPath);
                      EXPECT_TRUE(next.settings.Starts == 5 || next.settings.Starts == 6);
                      SaveSettings(next);
                  });
}

// The layer itself: a change that was never flushed is lost in the state a power cut leaves
// with nothing pending, and one that was flushed is kept. Shows that the checks above can fail.
TEST(RecordingFileOps, KeepsOnlyWhatWasMadeDurable) {
    TempDir dir;
    std::string folder = NormalFolder(dir / "data");
    std::filesystem::create_directories(folder);
    std::vector<std::uint8_t> old{1, 2, 3};
    test::WriteBytes(fs::path(folder) / "f", old);
    RecordingFileOps recording({fs::path(folder)});
    const std::uint8_t fresh[] = {7, 7};
    {
        RecordFile f(fs::path(folder) / "f", 1);
        f.Write(1, fresh); // never flushed
    }
    {
        RecordFile g(fs::path(folder) / "g", 1); // a new name, flushed in its folder
        g.Write(1, fresh);
        g.Sync();
    }
    RenameFile(fs::path(folder) / "g", fs::path(folder) / "h"); // flushed by RenameFile
    DiskState durable = recording.DurableState(recording.Changes().size());
    EXPECT_EQ(durable.at(folder + "/f"), old);
    EXPECT_EQ(durable.at(folder + "/h"), (std::vector<std::uint8_t>{7, 7}));
    EXPECT_FALSE(durable.count(folder + "/g"));
    // Some state a cut could leave has the unflushed write, another has not.
    bool withWrite = false, without = false;
    for (const DiskState& s : recording.CrashStates(recording.Changes().size())) {
        withWrite |= s.at(folder + "/f")[0] == 7;
        without |= s.at(folder + "/f")[0] == 1;
    }
    EXPECT_TRUE(withWrite && without);
}

} // namespace
