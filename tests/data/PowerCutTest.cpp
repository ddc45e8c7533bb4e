// A power cut loses more than a crash: whatever the operating system had not yet made durable
// (file data not flushed, a new name, rename or deletion not flushed in its folder), in any
// order. Each operation that changes stored files runs once through a recording file layer;
// then, for every point k of its recorded changes, each disk state that a power cut at k could
// leave is put on disk, and the next run of the program must find every game, score and setting
// of before (or of after), each file complete in its old or its new version, and its next
// operation working. Once the operation has returned, the durable state alone must hold its
// result. The same holds when a folder flush fails on the way (the operation then reports the
// failure), when the files are symbolic links to files elsewhere, and when an earlier cut left
// temporary files (the next write of that file removes them).
#include "RecordingFileOps.h"
#include "SaveStoreFixture.h"
#include "data/SaveTransfer.h"
#include "data/Settings.h"
#include "engine/HighScores.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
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

// The temporary files of AtomicReplace for the file `name` ("." + name + "." + six hex digits)
// in a disk state.
int Temporaries(const DiskState& state, const std::string& name) {
    int n = 0;
    for (const auto& [path, bytes] : state) {
        std::string file = fs::path(path).filename().string();
        n += file.size() == name.size() + 8 && file.rfind("." + name + ".", 0) == 0;
    }
    return n;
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

    // Runs op once through the recording layer (failing its steps as fail says, if given), then
    // calls check on every state a power cut could leave, put on disk. Returns the number of
    // recorded changes. An operation that failed promised nothing: its durable state after the
    // return counts as one more state that may be old or new.
    std::size_t EveryPowerCut(const std::function<void()>& op,
                              const std::function<void(const Cut&, const DiskState&)>& check,
                              const std::function<int(const FileChange&)>& fail = {},
                              bool failed = false) {
        Cut cut;
        cut.before = ReadFolders(folders);
        std::vector<std::pair<Cut, DiskState>> states;
        {
            RecordingFileOps recording(std::vector<fs::path>(folders.begin(), folders.end()));
            recording.failWith = fail;
            op();
            recording.failWith = nullptr;
            cut.after = ReadFolders(folders);
            cut.changes = recording.Changes().size();
            for (std::size_t k = 0; k <= cut.changes; ++k) {
                cut.k = k;
                for (DiskState& s : recording.CrashStates(k))
                    states.emplace_back(cut, std::move(s));
            }
            cut.durableAfterReturn = !failed;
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

    // A saves file with the games (name, game number), exported from a folder of its own.
    std::vector<std::uint8_t> SavesFileOf(const Games& games) {
        const std::string own = state.DataPath;
        state.DataPath = dir.DataPath("source");
        for (const auto& [name, id] : games)
            SaveAs(id, name);
        std::vector<std::uint8_t> file = ExportSaves(state.DataPath);
        fs::remove_all(dir / "source");
        state.DataPath = own;
        return file;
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

TEST_F(PowerCutTest, ImportSaves) {
    const auto file = SavesFileOf({{"Beta", 4}, {"Delta", 5}});
    SaveThree();
    SaveStoreCase({{"Alpha", 1}, {"Beta", 2}, {"Gamma", 3}},
                  {{"Alpha", 1}, {"Beta", 4}, {"Gamma", 3}, {"Delta", 5}},
                  [&] { ImportSaves(state.DataPath, file, EqualNames::Replace); });
}

// Into a folder without save files, and into one with only the empty header file that the
// save and load window leaves.
TEST_F(PowerCutTest, ImportSavesIntoAFolderWithoutGames) {
    const auto file = SavesFileOf({{"Alpha", 1}, {"Beta", 2}});
    SaveStoreCase({}, {{"Alpha", 1}, {"Beta", 2}},
                  [&] { ImportSaves(state.DataPath, file, EqualNames::Keep); });
    List();
    ASSERT_TRUE(Exists("QuibGame.Sav"));
    ASSERT_FALSE(Exists("Items.Sav"));
    SaveStoreCase({}, {{"Alpha", 1}, {"Beta", 2}},
                  [&] { ImportSaves(state.DataPath, file, EqualNames::Keep); });
}

TEST_F(PowerCutTest, InsertHighScore) {
    FixedText<60> name;
    for (int score : {12, 5, -3}) {
        name = "Spieler " + std::to_string(score);
        InsertHighScore(state, name, static_cast<std::int16_t>(score));
    }
    const auto beforeLines = HighScoreLines(state);
    // What a cut between creating and renaming left before, and a file of another pattern.
    test::WriteBytes(File(".HighScr1.qib.a1b2c3"), {1});
    test::WriteBytes(File(".HighScr2.qib.a1b2c3"), {1});
    name = "Neu";
    EveryPowerCut([&] { InsertHighScore(state, name, 7); },
                  [&](const Cut& cut, const DiskState& now) {
                      cut.ExpectOldOrNew(now, File("HighScr1.qib"));
                      if (cut.durableAfterReturn) {
                          EXPECT_EQ(Temporaries(now, "HighScr1.qib"), 0);
                      }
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
                      // The next write leaves no temporary of its own, old or just cut.
                      const DiskState later = ReadFolders(folders);
                      EXPECT_EQ(Temporaries(later, "HighScr1.qib"), 0);
                      EXPECT_TRUE(later.count(NormalFolder(File(".HighScr2.qib.a1b2c3"))));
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
    test::WriteBytes(dir / "config" / ".QuibGame.Ini.00ff00", {1});
    EveryPowerCut([&] { SaveSettings(game); },
                  [&](const Cut& cut, const DiskState& now) {
                      cut.ExpectOldOrNew(now, dir / "config" / "QuibGame.Ini");
                      if (cut.durableAfterReturn) {
                          EXPECT_EQ(Temporaries(now, "QuibGame.Ini"), 0);
                      }
                      // The next run starts and ends as usual.
                      Game next;
                      ASSERT_TRUE(LoadSettings(next, messages, end));
                      EXPECT_EQ(next.state.DataPath, state.DataPath);
                      EXPECT_TRUE(next.settings.Starts == 5 || next.settings.Starts == 6);
                      SaveSettings(next);
                      EXPECT_EQ(Temporaries(ReadFolders(folders), "QuibGame.Ini"), 0);
                  });
}

// The settings and high-score files kept as links to files elsewhere (as dotfile managers do):
// every cut leaves the link in place, pointing where it did, and its file old or new.
TEST_F(PowerCutTest, SymlinkedSettingsAndHighScoreFiles) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the browser's in-memory file system reads a relative link back as an absolute path";
#endif
    fs::create_directories(dir / "dotfiles");
    fs::create_directories(dir / "scores");
    folders.push_back(NormalFolder(dir / "dotfiles"));
    folders.push_back(NormalFolder(dir / "scores"));
    FixedText<60> name;
    name = "Alt";
    InsertHighScore(state, name, 3);
    fs::rename(File("HighScr1.qib"), dir / "scores" / "HighScr1.qib");
    fs::create_symlink("../scores/HighScr1.qib", File("HighScr1.qib"));
    test::WriteBytes(File("Level000.qib"), std::vector<std::uint8_t>(1016, 'x'));
    SettingsRecord r;
    r.DataFolder = state.DataPath;
    r.Starts = 4;
    test::WriteBytes(dir / "dotfiles" / "QuibGame.Ini", ToVector(r.Encode()));
    fs::create_symlink(dir / "dotfiles" / "QuibGame.Ini", dir / "config" / "QuibGame.Ini");
    auto linksIntact = [&] {
        EXPECT_EQ(fs::read_symlink(File("HighScr1.qib")), "../scores/HighScr1.qib");
        EXPECT_EQ(fs::read_symlink(dir / "config" / "QuibGame.Ini"),
                  dir / "dotfiles" / "QuibGame.Ini");
    };

    name = "Neu";
    EveryPowerCut([&] { InsertHighScore(state, name, 7); },
                  [&](const Cut& cut, const DiskState& now) {
                      linksIntact();
                      cut.ExpectOldOrNew(now, dir / "scores" / "HighScr1.qib");
                      FixedText<60> next;
                      next = "Danach";
                      InsertHighScore(state, next, 100);
                      EXPECT_EQ(HighScoreLines(state)[1].substr(0, 9), "-> Danach");
                      linksIntact();
                  });
    Game game;
    RecordedEnd end;
    ASSERT_TRUE(LoadSettings(game, messages, end));
    game.settings.Seconds = 75;
    EveryPowerCut([&] { SaveSettings(game); },
                  [&](const Cut& cut, const DiskState& now) {
                      linksIntact();
                      cut.ExpectOldOrNew(now, dir / "dotfiles" / "QuibGame.Ini");
                      Game next;
                      ASSERT_TRUE(LoadSettings(next, messages, end));
                      EXPECT_TRUE(next.settings.Starts == 5 || next.settings.Starts == 6);
                      SaveSettings(next);
                      linksIntact();
                  });
    EXPECT_EQ(Temporaries(ReadFolders(folders), "QuibGame.Ini"), 0);
    EXPECT_FALSE(fs::is_symlink(dir / "dotfiles" / "QuibGame.Ini"));
}

// A folder flush that fails for real (EIO) after a create, rename or delete is the operation's
// failure, at whichever flush it happens; the files are then old or new at every later cut and
// the next operation works. A file system that cannot flush folders (EINVAL, ENOTSUP) is no
// failure.
TEST_F(PowerCutTest, FolderFlushFailures) {
    struct Op {
        const char* what;
        Games before, after;
        std::function<void()> setUp, run;
    };
    const Games three = {{"Alpha", 1}, {"Beta", 2}, {"Gamma", 3}};
    const auto savesFile = SavesFileOf({{"Beta", 4}, {"Delta", 5}});
    const std::vector<Op> ops = {
        {"first game", {}, {{"Alpha", 1}}, [] {}, [&] { SaveAs(1, "Alpha"); }},
        {"save over a game", three, {{"Alpha", 1}, {"Beta", 5}, {"Gamma", 3}},
         [&] { SaveThree(); }, [&] { SaveAs(5, "Beta"); }},
        {"delete a game", three, {{"Alpha", 1}, {"Gamma", 3}}, [&] { SaveThree(); },
         [&] { DeleteGame(state, 2); }},
        {"delete all games", three, {}, [&] { SaveThree(); }, [&] { DeleteAllGames(state); }},
        {"import saves", three, {{"Alpha", 1}, {"Beta", 4}, {"Gamma", 3}, {"Delta", 5}},
         [&] { SaveThree(); },
         [&] { ImportSaves(state.DataPath, savesFile, EqualNames::Replace); }},
    };
    auto flushes = [](const FileChange& c) { return c.kind == FileChange::SyncFolder; };
    for (const Op& op : ops) {
        SCOPED_TRACE(op.what);
        for (const auto& e : fs::directory_iterator(dir / "data"))
            fs::remove(e.path());
        op.setUp();
        const DiskState initial = ReadFolders(folders);
        int steps = 0;
        {
            RecordingFileOps counting(std::vector<fs::path>(folders.begin(), folders.end()));
            counting.failWith = [&](const FileChange& c) { return flushes(c) ? (++steps, 0) : 0; };
            op.run();
        }
        ASSERT_GT(steps, 0);
        for (int err : {EINVAL, ENOTSUP}) {
            WriteFolders(folders, initial);
            RecordingFileOps layer(std::vector<fs::path>(folders.begin(), folders.end()));
            layer.failWith = [&](const FileChange& c) { return flushes(c) ? err : 0; };
            EXPECT_NO_THROW(op.run()) << std::strerror(err);
            EXPECT_EQ(ListedGames(), op.after);
        }
        for (int k = 1; k <= steps; ++k) {
            SCOPED_TRACE("EIO at folder flush " + std::to_string(k));
            WriteFolders(folders, initial);
            int step = 0;
            bool reported = false;
            EveryPowerCut(
                [&] {
                    try {
                        op.run();
                    } catch (const FileError& e) {
                        reported = e.error() == EIO &&
                                   e.reason().find("Ein-/Ausgabefehler") != std::string::npos;
                    }
                },
                [&](const Cut& cut, const DiskState& now) {
                    CheckSaveStore(cut, now, op.before, op.after);
                },
                [&](const FileChange& c) { return flushes(c) && ++step == k ? EIO : 0; }, true);
            EXPECT_TRUE(reported) << "the failed flush was not reported as EIO";
        }
        WriteFolders(folders, initial);
    }

    // The high-score table and the settings file: EIO at their one folder flush.
    FixedText<60> name;
    name = "Neu";
    bool reported = false;
    EveryPowerCut(
        [&] {
            try {
                InsertHighScore(state, name, 7);
            } catch (const FileError& e) {
                reported = e.error() == EIO && e.path() == File("HighScr1.qib");
            }
        },
        [&](const Cut& cut, const DiskState& now) {
            cut.ExpectOldOrNew(now, File("HighScr1.qib"));
            InsertHighScore(state, name, 8);
        },
        [&](const FileChange& c) { return flushes(c) ? EIO : 0; }, true);
    EXPECT_TRUE(reported);
}

// A settings folder that the game creates is made durable in its parent before the file in it
// is; a real failure of that flush is reported.
TEST_F(PowerCutTest, SettingsFolderCreationIsFlushedIntoItsParent) {
    fs::remove_all(dir / "config");
    folders = {NormalFolder(dir.path()), NormalFolder(dir / "config")};
    SettingsRecord r;
    {
        RecordingFileOps recording(std::vector<fs::path>(folders.begin(), folders.end()));
        WriteSettingsFile(r);
        const auto& changes = recording.Changes();
        const auto made = std::find_if(changes.begin(), changes.end(), [&](const FileChange& c) {
            return c.kind == FileChange::MakeFolder && c.path == folders[1];
        });
        ASSERT_NE(made, changes.end());
        EXPECT_NE(std::find_if(made, changes.end(),
                               [&](const FileChange& c) {
                                   return c.kind == FileChange::SyncFolder && c.path == folders[0];
                               }),
                  changes.end())
            << "the new folder was never flushed into its parent";
        EXPECT_TRUE(fs::is_regular_file(dir / "config" / "QuibGame.Ini"));
    }
    fs::remove_all(dir / "config");
    RecordingFileOps failing(std::vector<fs::path>(folders.begin(), folders.end()));
    failing.failWith = [&](const FileChange& c) {
        return c.kind == FileChange::SyncFolder && c.path == folders[0] ? EIO : 0;
    };
    try {
        WriteSettingsFile(r);
        ADD_FAILURE() << "no error reported";
    } catch (const FileError& e) {
        EXPECT_EQ(e.error(), EIO);
        EXPECT_EQ(e.path(), dir / "config" / "QuibGame.Ini");
    }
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
