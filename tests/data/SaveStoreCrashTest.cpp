// Interrupting the save-game store at every step that changes a file: a child process ends
// itself there (as a crash or power cut would end the program), or the step fails with an
// error. Afterwards every game saved before still lists and loads with its own items, each save
// file is its complete old or its complete new version, and later changes work.
#include "SaveStoreFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/wait.h>
#include <unistd.h>

using namespace quib;
using namespace quib::test;

namespace {

using Games = std::vector<std::pair<std::string, int>>;
using Files = std::map<std::string, std::vector<std::uint8_t>>;

constexpr int kEndedAtStep = 77;

enum class Stop { Interrupt, Fail };

struct Operation {
    const char* what;
    std::function<void(SaveStoreFixture&)> run;
    Games after; // the games listed once the operation is complete
};

const Games kBefore = {{"Alpha", 1}, {"Beta", 2}, {"Gamma", 3}};

std::vector<Operation> Operations() {
    return {
        {"delete slot 2",
         [](SaveStoreFixture& f) { DeleteGame(f.state, 2); },
         {{"Alpha", 1}, {"Gamma", 3}}},
        {"delete slot 1",
         [](SaveStoreFixture& f) { DeleteGame(f.state, 1); },
         {{"Beta", 2}, {"Gamma", 3}}},
        {"save a new game",
         [](SaveStoreFixture& f) { f.SaveAs(4, "Delta"); },
         {{"Alpha", 1}, {"Beta", 2}, {"Gamma", 3}, {"Delta", 4}}},
        {"overwrite a game",
         [](SaveStoreFixture& f) { f.SaveAs(5, "Beta"); },
         {{"Alpha", 1}, {"Beta", 5}, {"Gamma", 3}}},
        {"delete all games", [](SaveStoreFixture& f) { DeleteAllGames(f.state); }, {}},
    };
}

std::vector<std::uint8_t> FileOr(const Files& files, const std::string& name) {
    auto it = files.find(name);
    return it == files.end() ? std::vector<std::uint8_t>{} : it->second;
}

struct CrashTest : SaveStoreFixture, ::testing::WithParamInterface<Stop> {
    CrashTest() {
        SaveAs(1, "Alpha");
        SaveAs(2, "Beta");
        SaveAs(3, "Gamma");
    }

    // Runs op and stops it at its step k (counted from 1). Returns false when op completed
    // before reaching step k.
    bool RunStoppedAt(int k, const std::function<void()>& op) {
        if (GetParam() == Stop::Fail) {
            int step = 0;
            SetSaveStoreStepHook([&](std::string_view what) {
                if (++step == k)
                    throw FileError(std::string(what), "injected failure");
            });
            bool stopped = false;
            try {
                op();
            } catch (const FileError&) {
                stopped = true;
            }
            SetSaveStoreStepHook({});
            return stopped;
        }
        pid_t child = fork();
        if (child == 0) {
            int step = 0;
            SetSaveStoreStepHook([&](std::string_view) {
                if (++step == k)
                    _exit(kEndedAtStep);
            });
            try {
                op();
            } catch (...) {
                _exit(1);
            }
            _exit(0);
        }
        int status = 0;
        EXPECT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_NE(WEXITSTATUS(status), 1) << "the operation failed in the child";
        return WEXITSTATUS(status) == kEndedAtStep;
    }

    // The save files as they are on disk, without the level files that loading creates.
    Files SaveFiles() const {
        Files files;
        for (const char* name : {"QuibGame.Sav", "Items.Sav", "QuibSAV1.tmp", "QuibSAV2.tmp"})
            if (Exists(name))
                files[name] = ReadBytes(File(name));
        return files;
    }
};

} // namespace

TEST_P(CrashTest, EveryGameSavedBeforeSurvivesAStopAtAnyStep) {
#ifdef __EMSCRIPTEN__
    if (GetParam() == Stop::Interrupt)
        GTEST_SKIP() << "the browser has no fork to stop a process in";
#endif
    const Files initial = Snapshot();
    for (const Operation& op : Operations()) {
        SCOPED_TRACE(op.what);
        // The outcome when nothing stops it.
        Restore(initial);
        op.run(*this);
        const Files complete = SaveFiles();
        ASSERT_EQ(ListedGames(), op.after);

        int steps = 0;
        for (int k = 1;; ++k) {
            SCOPED_TRACE("stopped at step " + std::to_string(k));
            Restore(initial);
            if (!RunStoppedAt(k, [&] { op.run(*this); }))
                break;
            steps = k;
            // Each save file is, on its own, its complete old or complete new version.
            Files now = SaveFiles();
            for (const char* name : {"QuibGame.Sav", "Items.Sav"}) {
                auto bytes = FileOr(now, name);
                EXPECT_TRUE(bytes == FileOr(initial, name) || bytes == FileOr(complete, name))
                    << name << " is neither old nor new";
            }
            // Listing finishes or drops the interrupted change: the games of before or after.
            Games listed = ListedGames();
            EXPECT_TRUE(listed == kBefore || listed == op.after);
            EXPECT_FALSE(Exists("QuibSAV1.tmp"));
            EXPECT_FALSE(Exists("QuibSAV2.tmp"));

            // Later changes work from here.
            SaveAs(6, "Später");
            Games later = ListedGames();
            ASSERT_FALSE(later.empty());
            EXPECT_EQ(later.back(), (std::pair<std::string, int>{"Später", 6}));
            DeleteGame(state, 1);
            Games rest = ListedGames();
            EXPECT_EQ(rest, Games(later.begin() + 1, later.end()));
        }
        EXPECT_GE(steps, 2) << "the operation has no steps to stop at";
    }
}

// An interrupted change that is already decided (the item file is new, the header file not yet)
// is finished by whatever runs next, even when that is interrupted too.
TEST_P(CrashTest, AnInterruptedFinishIsFinishedLater) {
#ifdef __EMSCRIPTEN__
    if (GetParam() == Stop::Interrupt)
        GTEST_SKIP() << "the browser has no fork to stop a process in";
#endif
    const Files initial = Snapshot();
    Games expected = {{"Alpha", 1}, {"Gamma", 3}};
    // Step 7 of a deletion is the rename of the header copy, after the item file's rename.
    int firstRename = 0;
    {
        std::vector<std::string> steps;
        SetSaveStoreStepHook([&](std::string_view s) { steps.emplace_back(s); });
        DeleteGame(state, 2);
        SetSaveStoreStepHook({});
        for (std::size_t i = 0; i < steps.size(); ++i)
            if (steps[i] == "rename QuibSAV2.tmp")
                firstRename = static_cast<int>(i) + 1;
        ASSERT_EQ(steps.size(), static_cast<std::size_t>(firstRename + 1));
        EXPECT_EQ(steps.back(), "rename QuibSAV1.tmp");
    }
    Restore(initial);
    ASSERT_TRUE(RunStoppedAt(firstRename + 1, [&] { DeleteGame(state, 2); }));
    EXPECT_TRUE(Exists("QuibSAV1.tmp"));
    EXPECT_FALSE(Exists("QuibSAV2.tmp"));
    // The next operation's finishing step is stopped as well.
    ASSERT_TRUE(RunStoppedAt(1, [&] { AnyGameSaved(state); }));
    EXPECT_TRUE(Exists("QuibSAV1.tmp"));
    EXPECT_EQ(ListedGames(), expected);
}

INSTANTIATE_TEST_SUITE_P(Stops, CrashTest, ::testing::Values(Stop::Interrupt, Stop::Fail),
                         [](const auto& info) {
                             return info.param == Stop::Interrupt ? "Interrupted" : "StepThrows";
                         });

// Temporary files found at the start of an operation, as an interruption (of this program or of
// one that deleted the save files before renaming) can leave them.
TEST_F(SaveStoreFixture, LeftoverTemporaryFilesAreFinishedOrDropped) {
    SaveAs(1, "Alpha");
    SaveAs(2, "Beta");
    SaveAs(3, "Gamma");
    const Files initial = Snapshot();
    const auto oldHeader = initial.at("QuibGame.Sav");
    const auto oldItems = initial.at("Items.Sav");
    // The files of a deletion of slot 2.
    DeleteGame(state, 2);
    const auto newHeader = FileBytes("QuibGame.Sav");
    const auto newItems = FileBytes("Items.Sav");
    const Games before = {{"Alpha", 1}, {"Beta", 2}, {"Gamma", 3}};
    const Games after = {{"Alpha", 1}, {"Gamma", 3}};
    using B = std::vector<std::uint8_t>;
    const B none;

    struct Case {
        const char* what;
        B header, items, tmpHeader, tmpItems; // empty: no such file
        Games listed;
    };
    const Case cases[] = {
        {"decided: new items, header copy waiting", oldHeader, newItems, newHeader, none, after},
        {"header copy cut short", oldHeader, oldItems,
         B(newHeader.begin(), newHeader.begin() + 286), none, before},
        {"both copies, save files intact", oldHeader, oldItems, newHeader, newItems, before},
        {"item copy only", oldHeader, oldItems, none, B(newItems.begin(), newItems.begin() + 100),
         before},
        {"save files deleted before the renames", none, none, newHeader, newItems, after},
        {"header renamed, item file missing", newHeader, none, none, newItems, after},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {"QuibGame.Sav", "Items.Sav", "QuibSAV1.tmp", "QuibSAV2.tmp"})
            std::filesystem::remove(File(name));
        if (!c.header.empty())
            WriteBytes(File("QuibGame.Sav"), c.header);
        if (!c.items.empty())
            WriteBytes(File("Items.Sav"), c.items);
        if (!c.tmpHeader.empty())
            WriteBytes(File("QuibSAV1.tmp"), c.tmpHeader);
        if (!c.tmpItems.empty())
            WriteBytes(File("QuibSAV2.tmp"), c.tmpItems);
        EXPECT_EQ(ListedGames(), c.listed);
        EXPECT_FALSE(Exists("QuibSAV1.tmp"));
        EXPECT_FALSE(Exists("QuibSAV2.tmp"));
    }
}

// An empty header copy left alone beside a missing item file has the lengths of a finished change
// of nothing; it is no such change, and the games of the header file stay listed.
TEST_F(SaveStoreFixture, AnEmptyHeaderCopyNeverReplacesTheGames) {
    SaveAs(1, "Alpha");
    SaveAs(2, "Beta");
    std::filesystem::remove(File("Items.Sav"));
    WriteBytes(File("QuibSAV1.tmp"), {});

    EXPECT_EQ(List(), (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_EQ(FileBytes("QuibGame.Sav").size(), 2u * 286);
    EXPECT_FALSE(Exists("QuibSAV1.tmp"));
}
