// File-system faults while the game writes: a full disk at each write step, a read-only data
// folder, a data folder that disappears during play, a settings file that cannot be written at
// the end. Each gives a FileError that names the file and the system's reason (the windows show
// it, in German), and leaves every stored file as it was; once the fault is gone the next
// operation works.
#include "RecordingFileOps.h"
#include "SaveStoreFixture.h"
#include "data/Ratings.h"
#include "data/Settings.h"
#include "engine/HighScores.h"
#include "engine/Level.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <grp.h>
#include <pwd.h>
#ifndef __EMSCRIPTEN__
#include <sys/mount.h>
#endif
#include <sys/wait.h>
#include <unistd.h>

using namespace quib;
using namespace quib::test;
namespace fs = std::filesystem;

namespace {

using Games = std::vector<std::pair<std::string, int>>;

struct FaultTest : SaveStoreFixture {
    std::vector<fs::path> folders{dir / "data", dir / "config"};

    FaultTest() {
        SaveAs(1, "Alpha");
        SaveAs(2, "Beta");
        SaveAs(3, "Gamma");
        FixedText<60> name;
        name = "Anna";
        InsertHighScore(state, name, 12);
        InsertHighScore(state, name, 5);
        WriteFile(File("Level000.qib"), std::vector<std::uint8_t>(1016, ' '));
        SettingsRecord r;
        r.DataFolder = state.DataPath;
        WriteFile(dir / "config" / "QuibGame.Ini", ToVector(r.Encode()));
    }
    static void WriteFile(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
        WriteBytes(p, bytes);
    }

    // Runs op with the layer failing as fail says; expects a FileError that names one of the
    // files and carries the reason err (in German), and every file of the folders as it was
    // before.
    void ExpectFailsCleanly(const std::function<void()>& op,
                            const std::function<int(const FileChange&)>& fail, int err) {
        const std::string reason = GermanSystemReason(err, true);
        const DiskState before = ReadFolders(Names());
        {
            RecordingFileOps layer(folders);
            layer.failWith = fail;
            try {
                op();
                ADD_FAILURE() << "no error reported";
            } catch (const FileError& e) {
                EXPECT_EQ(e.error(), err) << e.what();
                EXPECT_NE(e.reason().find(reason), std::string::npos) << e.reason();
                EXPECT_NE(std::string(e.what()).find(e.path().string()), std::string::npos);
                EXPECT_TRUE(e.path().string().rfind((dir / "").string(), 0) == 0) << e.what();
            }
        }
        EXPECT_EQ(ReadFolders(Names()), before) << "a stored file changed";
    }
    std::vector<std::string> Names() const {
        return {NormalFolder(dir / "data"), NormalFolder(dir / "config")};
    }

    // The operations that write, each with what it must leave once it succeeded.
    struct Writer {
        const char* what;
        std::function<void(FaultTest&)> run;
    };
    static std::vector<Writer> Writers() {
        return {
            {"save a new game", [](FaultTest& f) { f.SaveAs(4, "Delta"); }},
            {"save over a game", [](FaultTest& f) { f.SaveAs(5, "Beta"); }},
            {"delete a game", [](FaultTest& f) { DeleteGame(f.state, 2); }},
            {"delete the last game", [](FaultTest& f) { DeleteGame(f.state, 3); }},
            {"game over", [](FaultTest& f) {
                 FixedText<60> name;
                 name = "Neu";
                 InsertHighScore(f.state, name, 7);
             }},
            {"settings write-back", [](FaultTest& f) {
                 Game game;
                 RecordedEnd end;
                 ASSERT_TRUE(LoadSettings(game, f.messages, end));
                 SaveSettings(game);
             }},
        };
    }

    // The state every check starts from again.
    void Check3Games() { EXPECT_EQ(ListedGames(), (Games{{"Alpha", 1}, {"Beta", 2}, {"Gamma", 3}})); }
};

bool WriteStep(const FileChange& c) {
    return c.kind == FileChange::Create || c.kind == FileChange::Write ||
           c.kind == FileChange::Sync;
}

} // namespace

// "No space left on device" at the first, second, ... write step of each operation, until the
// operation has no more steps.
TEST_F(FaultTest, FullDiskAtEveryWriteStep) {
    const DiskState initial = ReadFolders(Names());
    for (const Writer& w : Writers()) {
        SCOPED_TRACE(w.what);
        int steps = 0;
        {
            RecordingFileOps counting(folders);
            counting.failWith = [&](const FileChange& c) {
                steps += WriteStep(c);
                return 0;
            };
            w.run(*this);
        }
        ASSERT_GT(steps, 0);
        for (int k = 1; k <= steps; ++k) {
            SCOPED_TRACE("full at write step " + std::to_string(k));
            WriteFolders(Names(), initial);
            int step = 0;
            ExpectFailsCleanly([&] { w.run(*this); },
                               [&](const FileChange& c) {
                                   return WriteStep(c) && ++step == k ? ENOSPC : 0;
                               },
                               ENOSPC);
            Check3Games();
            // With room again, the operation works.
            WriteFolders(Names(), initial);
            w.run(*this);
        }
        WriteFolders(Names(), initial);
    }
}

// A read-only data folder and settings folder: reading works (list, load, the question, the
// high scores, the rating), every change is refused with a message and changes nothing.
TEST_F(FaultTest, ReadOnlyFolders) {
    auto readOnly = [](const FileChange& c) {
        return c.kind == FileChange::Sync ? 0 : EROFS;
    };
    for (const Writer& w : Writers()) {
        SCOPED_TRACE(w.what);
        ExpectFailsCleanly([&] { w.run(*this); }, readOnly, EROFS);
    }
    ExpectFailsCleanly([&] { DeleteAllGames(state); }, readOnly, EROFS);
    ExpectFailsCleanly([&] { ClearHighScores(state); }, readOnly, EROFS);

    RecordingFileOps layer(folders);
    layer.failWith = readOnly;
    Check3Games();
    EXPECT_EQ(HighScoreLines(state).size(), 4u);
    state.Level = 0;
    state.Question = 1;
    FillInForm(state, view);
    EXPECT_TRUE(AnyGameSaved(state));
}

// The data folder disappears during play (a removed stick, a folder deleted by hand): every
// operation on it reports the missing file, nothing is created elsewhere, the question display
// and the rating lookup carry on without a message.
TEST_F(FaultTest, DataFolderVanishesDuringPlay) {
    fs::remove_all(dir / "data");
    auto expectMissing = [&](const char* what, const std::function<void()>& op) {
        SCOPED_TRACE(what);
        try {
            op();
            ADD_FAILURE() << "no error reported";
        } catch (const FileError& e) {
            EXPECT_EQ(e.error(), ENOENT) << e.what();
            EXPECT_NE(e.reason().find("der Ordner fehlt"), std::string::npos) << e.reason();
            EXPECT_EQ(e.path().parent_path(), dir / "data") << e.what();
        }
    };
    expectMissing("list", [&] { List(); });
    expectMissing("save", [&] { SaveAs(4, "Delta"); });
    expectMissing("load", [&] { LoadGame(state, 1, view); });
    expectMissing("delete", [&] { DeleteGame(state, 1); });
    expectMissing("start window", [&] { AnyGameSaved(state); });
    expectMissing("game over", [&] { GameOver(state, view); });
    expectMissing("high scores", [&] { HighScoreLines(state); });
    DeleteAllGames(state); // nothing to delete is no fault
    ClearHighScores(state);
    FillInForm(state, view);
    EXPECT_FALSE(FindRating(state, "12", RatingMatch::First));
    EXPECT_FALSE(fs::exists(dir / "data"));
}

// The settings file cannot be written at the end of a run: the message names it, the file keeps
// its old content.
TEST_F(FaultTest, SettingsFileUnwritableAtTheEnd) {
    Game game;
    RecordedEnd end;
    ASSERT_TRUE(LoadSettings(game, messages, end));
    const fs::path ini = dir / "config" / "QuibGame.Ini";
    const auto before = ReadBytes(ini);
    for (int err : {EACCES, EROFS, ENOSPC}) {
        SCOPED_TRACE(std::strerror(err));
        RecordingFileOps layer(folders);
        layer.failWith = [&](const FileChange&) { return err; };
        try {
            SaveSettings(game);
            ADD_FAILURE() << "no error reported";
        } catch (const FileError& e) {
            EXPECT_EQ(e.path(), ini);
            EXPECT_EQ(e.error(), err);
            EXPECT_NE(e.reason().find(GermanSystemReason(err, true)), std::string::npos);
        }
        EXPECT_EQ(ReadBytes(ini), before);
        EXPECT_EQ(ReadFolders({NormalFolder(dir / "config")}).size(), 1u) << "a temporary file stayed";
    }
}

// Once on a real file system that fills up: a small tmpfs as the data folder. Needs the right to
// mount (root); skipped otherwise.
TEST(RealFullDisk, SmallTmpfsFillsUp) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the browser's in-memory file system cannot mount a small one; the full disk "
                    "is tested through the file layer only";
#else
    TempDir dir;
    fs::path mnt = dir / "small";
    fs::create_directories(mnt);
    if (::mount("quibtest", mnt.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno)
                     << "); the full disk is tested through the file layer only";
    struct Unmount {
        fs::path at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{mnt};

    struct Fixture : SaveStoreFixture {
        void TestBody() override {}
    } f;
    f.state.DataPath = mnt.string() + "\\";
    auto file = [&](const char* n) { return mnt / n; };
    // Save until the disk is full.
    int saved = 0;
    std::string error;
    for (int id = 1; id <= 100 && error.empty(); ++id) {
        try {
            f.SaveAs(id, "Spiel " + std::to_string(id));
            saved = id;
        } catch (const FileError& e) {
            error = e.what();
        }
    }
    ASSERT_FALSE(error.empty()) << "64 KiB never filled up";
    EXPECT_NE(error.find(std::strerror(ENOSPC)), std::string::npos) << error;
    EXPECT_EQ(fs::file_size(file("QuibGame.Sav")), static_cast<std::uintmax_t>(saved) * 286);
    EXPECT_EQ(fs::file_size(file("Items.Sav")), static_cast<std::uintmax_t>(saved) * 4200);

    // Every game saved before lists and loads; changes that need room fail and keep them.
    auto games = f.ListedGames();
    ASSERT_EQ(games.size(), static_cast<std::size_t>(saved));
    for (int id = 1; id <= saved; ++id)
        EXPECT_EQ(games[static_cast<std::size_t>(id - 1)].second, id);
    const auto header = ReadBytes(file("QuibGame.Sav"));
    const auto items = ReadBytes(file("Items.Sav"));
    // A deletion and an overwrite need room for a copy of the files: they fail and keep them.
    for (auto op : std::vector<std::function<void()>>{[&] { DeleteGame(f.state, 1); },
                                                      [&] { f.SaveAs(50, "Spiel 2"); }}) {
        try {
            op();
            ADD_FAILURE() << "a full disk took a copy of the save files";
        } catch (const FileError& e) {
            EXPECT_NE(std::string(e.what()).find(std::strerror(ENOSPC)), std::string::npos);
        }
        EXPECT_EQ(ReadBytes(file("QuibGame.Sav")), header);
        EXPECT_EQ(ReadBytes(file("Items.Sav")), items);
        EXPECT_FALSE(fs::exists(file("QuibSAV1.tmp")));
        EXPECT_FALSE(fs::exists(file("QuibSAV2.tmp")));
    }
    // Game overs until the high-score table no longer fits: the last table that fitted stays.
    FixedText<60> name;
    name = "Voll";
    std::vector<std::uint8_t> table;
    try {
        for (int i = 0; i < 2000; ++i) {
            InsertHighScore(f.state, name, 1);
            table = ReadBytes(file("HighScr1.qib"));
        }
        ADD_FAILURE() << "the table never filled the disk";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find(std::strerror(ENOSPC)), std::string::npos);
    }
    EXPECT_EQ(ReadBytes(file("HighScr1.qib")), table);
    const std::size_t entries = table.size() / 62; // all of score 1: one header line
    EXPECT_EQ(HighScoreLines(f.state).size(), entries == 0 ? 0 : entries + 1);
    EXPECT_EQ(f.ListedGames().size(), static_cast<std::size_t>(saved));
    // Room again: the games can be deleted.
    fs::remove(file("HighScr1.qib"));
    DeleteAllGames(f.state);
    EXPECT_TRUE(f.List().empty());
#endif
}

// A data folder and a settings folder that the player may only read, for real: the reasons are
// the ones the system gives for the write that was refused (no write permission), in German,
// never "Bad file descriptor" of a file opened read-only; reading still works. Root ignores
// permissions, so as root the operations run in a child process as the user nobody.
TEST(ReadOnlyDataFolder, RefusedWritesGiveTheRealReasonInGerman) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the browser's in-memory file system has no users and grants every permission";
#endif
    struct Fixture : SaveStoreFixture {
        void TestBody() override {}
    } f;
    f.SaveAs(1, "Alpha");
    f.SaveAs(2, "Beta");
    FixedText<60> name;
    name = "Anna";
    InsertHighScore(f.state, name, 12);
    WriteBytes(f.File("Level000.qib"), std::vector<std::uint8_t>(1016, ' '));
    SettingsRecord r;
    r.DataFolder = f.state.DataPath;
    WriteBytes(f.dir / "config" / "QuibGame.Ini", ToVector(r.Encode()));
    fs::permissions(f.dir.path(), fs::perms(0755));
    for (const char* folder : {"data", "config"}) {
        for (const auto& e : fs::directory_iterator(f.dir / folder))
            fs::permissions(e.path(), fs::perms(0444));
        fs::permissions(f.dir / folder, fs::perms(0555));
    }
    struct RestorePermissions {
        const TempDir& dir;
        ~RestorePermissions() {
            std::error_code ec;
            for (const char* folder : {"data", "config"})
                fs::permissions(dir / folder, fs::perms(0755), ec);
        }
    } restore{f.dir};

    // Each operation: what it is, the step that fails, the file it names.
    struct Expected {
        const char* what;
        const char* step;
        const char* file;
        std::function<void()> run;
    };
    const std::string permission = "nicht m\xC3\xB6glich: keine Schreibberechtigung";
    const std::vector<Expected> cases = {
        {"save a new game", "Schreiben ", "Items.Sav", [&] { f.SaveAs(3, "Gamma"); }},
        {"save over a game", "Anlegen ", "QuibSAV2.tmp", [&] { f.SaveAs(4, "Beta"); }},
        {"delete a game", "Anlegen ", "QuibSAV2.tmp", [&] { DeleteGame(f.state, 1); }},
        {"delete all games", "L\xC3\xB6schen ", "QuibGame.Sav", [&] { DeleteAllGames(f.state); }},
        {"game over", "Anlegen einer Zwischendatei ", "HighScr1.qib",
         [&] { InsertHighScore(f.state, name, 7); }},
        {"clear the high scores", "L\xC3\xB6schen ", "HighScr1.qib",
         [&] { ClearHighScores(f.state); }},
        {"settings write-back", "Anlegen einer Zwischendatei ", "QuibGame.Ini",
         [&] {
             Game game;
             RecordedEnd end;
             if (LoadSettings(game, f.messages, end))
                 SaveSettings(game);
         }},
    };
    // One line per case: "ok" or what went wrong; run where permissions count.
    auto runAll = [&]() -> std::string {
        std::string report;
        if (f.ListedGames() != Games{{"Alpha", 1}, {"Beta", 2}})
            report += "reading: the saved games are not listed as before\n";
        for (const Expected& c : cases) {
            try {
                c.run();
                report += std::string(c.what) + ": no error reported\n";
            } catch (const FileError& e) {
                const std::string expected = std::string(c.step) + permission;
                if (e.reason() != expected || e.error() != EACCES ||
                    e.path().filename() != c.file)
                    report += std::string(c.what) + ": \"" + e.reason() + "\" (" +
                              e.path().string() + "), expected \"" + expected + "\" (" + c.file +
                              ")\n";
            }
        }
        return report;
    };

    if (::geteuid() != 0) {
        EXPECT_EQ(runAll(), "");
        return;
    }
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody)
        GTEST_SKIP() << "no user nobody to run as; permissions cannot be tested as root";
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFds[0]);
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 ||
            ::setuid(nobody->pw_uid) != 0)
            std::_Exit(77);
        std::string report = runAll();
        if (report.empty())
            report = "ok";
        (void)!::write(pipeFds[1], report.data(), report.size());
        std::_Exit(0);
    }
    ::close(pipeFds[1]);
    std::string report;
    char buf[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;)
        report.append(buf, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "cannot become the user nobody here; permissions cannot be tested as root";
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child failed: " << report;
    EXPECT_EQ(report, "ok");
}
