// The Yes/No questions of the windows, answered by a host that cannot wait: the replaying port
// itself, and every decision that asks, run again with the answers so far. Before its last
// answer a decision must have changed nothing, neither the game nor a file.
#include "LogicFixture.h"
#include "data/SaveStore.h"
#include "data/Settings.h"
#include "engine/HighScores.h"
#include "logic/MainMenu.h"
#include "logic/Messages.h"
#include "logic/RatingWindows.h"
#include "logic/SaveWindow.h"

#include <functional>
#include <map>

namespace quib::test {
namespace {

using logic::Message;
using logic::QuestionPending;
using logic::ReplayMessages;

// Every file below the test folder (data and settings) with its bytes, and the game.
struct Snapshot {
    // The map is keyed by path, so two snapshots compare equal no matter which order the directory
    // walk found the files in.
    std::map<std::string, std::vector<std::uint8_t>> files;
    // The player record, then one byte each for IQ, Level and Question, then every inventory item,
    // then the settings, all in that order.
    std::vector<std::uint8_t> game;
    // The defaulted comparison compares the files and the game bytes, member by member.
    bool operator==(const Snapshot&) const = default;
};

Snapshot Take(const TempDir& dir, const Game& game) {
    Snapshot s;
    // The walk is recursive, so files in subfolders count, and folders themselves are skipped.
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
        if (e.is_regular_file())
            s.files[e.path().string()] = ReadBytes(e.path());
    const GameState& st = game.state;
    const auto player = st.Player.Encode();
    s.game.assign(player.begin(), player.end());
    // Only the low byte of each value is kept, so 263 (0x107) and 7 give the same byte.
    for (std::int16_t v : {st.IQ, st.Level, st.Question})
        s.game.push_back(static_cast<std::uint8_t>(v));
    for (const ItemRecord& item : st.Inventory) {
        const auto bytes = item.Encode();
        s.game.insert(s.game.end(), bytes.begin(), bytes.end());
    }
    const auto settings = game.settings.Encode();
    s.game.insert(s.game.end(), settings.begin(), settings.end());
    return s;
}

// Runs a decision as a browser host does: on each pending question it records the question,
// checks that nothing has changed yet, answers from `answers` and runs the decision again.
struct Drive {
    // The port hands back answers that were already given, in order, on every new run.
    ReplayMessages port;
    std::vector<Message> asked;
    std::vector<Message> shown; // the OK messages, each once, in order
    // Counts every run of the decision, including the last one that returns.
    int runs = 0;

    template <class Decision>
    auto operator()(std::deque<MsgResult> answers, const std::function<Snapshot()>& take,
                    Decision decision) {
        // Taken once, before the first run. Every pending question is compared against this state,
        // not against the state of the run before.
        const Snapshot before = take();
        for (;;) {
            ++runs;
            // Each run starts the replay from the first question again, so the decision sees its
            // earlier answers in the same order.
            port.BeginRun();
            try {
                auto result = decision(port);
                // Only the messages that are new in this run are added, so an OK message shown
                // before a question is recorded once, even though the decision runs again.
                shown.insert(shown.end(), port.Fresh().begin(), port.Fresh().end());
                return result;
            } catch (const QuestionPending& q) {
                shown.insert(shown.end(), port.Fresh().begin(), port.Fresh().end());
                asked.push_back(q.question);
                // A decision that asks must not touch the game or any file until its last answer
                // is in.
                EXPECT_EQ(take(), before) << "changed before question " << asked.size();
                if (answers.empty()) {
                    ADD_FAILURE() << "unexpected question: " << q.question.text;
                    // With no answer left the test fails and returns a value-initialized result,
                    // such as an empty Outcome, false or an empty string, so the caller can still
                    // go on.
                    return decltype(decision(port))();
                }
                port.Answer(answers.front());
                answers.pop_front();
            }
        }
    }
};

// Trace: run 1 shows "Vorher" and asks "Eins?", answered No. Run 2 replays No and asks "Zwei?",
// answered Yes. Run 3 replays both, builds "NJ" and shows "Nachher NJ". That is three runs, two
// questions, and "Vorher" recorded only once.
TEST(LogicReplay, EarlierMessagesAreNotShownAgainAndEarlierAnswersAreReplayed) {
    Drive drive;
    auto decision = [](MessagePort& m) {
        m.Show("Vorher", std::nullopt, MsgIcon::Information, MsgButtons::Ok);
        std::string said;
        for (const char* q : {"Eins?", "Zwei?"})
            said += m.Show(q, "", MsgIcon::Question, MsgButtons::YesNo) == MsgResult::Yes ? 'J'
                                                                                        : 'N';
        m.Show("Nachher " + said, "T", MsgIcon::None, MsgButtons::Ok);
        return said;
    };
    // The snapshot function always returns an empty Snapshot, so the no-change check cannot fail
    // in this case.
    EXPECT_EQ(drive({MsgResult::No, MsgResult::Yes}, [] { return Snapshot(); }, decision), "NJ");
    EXPECT_EQ(drive.runs, 3);
    ASSERT_EQ(drive.asked.size(), 2u);
    EXPECT_EQ(drive.asked[1].text, "Zwei?");
    EXPECT_EQ(drive.asked[1].title, "");
    EXPECT_EQ(drive.asked[1].buttons, MsgButtons::YesNo);
    ASSERT_EQ(drive.shown.size(), 2u);
    EXPECT_EQ(drive.shown[0].text, "Vorher");
    EXPECT_EQ(drive.shown[1], (Message{"Nachher NJ", "T", MsgIcon::None, MsgButtons::Ok}));

    // After Reset the port serves a new decision from the start.
    drive.port.Reset();
    drive.port.BeginRun();
    // Reset dropped the earlier answers, so the first question is pending again.
    EXPECT_THROW(decision(drive.port), QuestionPending);
    // "Vorher" counts as new again after Reset, because the port has forgotten what it showed
    // before.
    ASSERT_EQ(drive.port.Fresh().size(), 1u);
    ASSERT_TRUE(drive.port.Pending());
    EXPECT_EQ(drive.port.Pending()->text, "Eins?");
    drive.port.Answer(MsgResult::Yes);
    // Answering clears the pending question until the next run asks again.
    EXPECT_FALSE(drive.port.Pending());
}

class LogicQuestions : public LogicTest {
  protected:
    Drive drive;
    // Snapshots the fixture's folder and game, so any write before an answer is caught.
    std::function<Snapshot()> take = [this] { return Take(dir, game); };
};

TEST_F(LogicQuestions, NewGameOnlyAfterYes) {
    state.IQ = 7;
    state.Question = 3;
    for (MsgResult answer : {MsgResult::No, MsgResult::Yes}) {
        // Clearing both per answer makes asked[0] the question of this answer's run only.
        drive.asked.clear();
        drive.port.Reset();
        drive({answer}, take, [&](MessagePort& m) {
            return logic::RunMenuCommand(game, logic::MenuCommand::NewGame, view, m);
        });
        ASSERT_EQ(drive.asked.size(), 1u);
        EXPECT_EQ(drive.asked[0], (Message{"Tatsächlich?", "", MsgIcon::Question,
                                           MsgButtons::YesNo}));
    }
    // The values are checked only after the Yes run, so they show the new game's start state.
    EXPECT_EQ(state.IQ, 0);
    EXPECT_EQ(state.Question, 1);
    // The IQ label carries a leading space.
    EXPECT_EQ(view.iqLabel, " 0");
}

TEST_F(LogicQuestions, QuitWritesTheSettingsSaysGoodbyeAndEndsOnlyAfterYes) {
    logic::Outcome o = drive({MsgResult::No}, take, [&](MessagePort& m) {
        return logic::RunMenuCommand(game, logic::MenuCommand::Quit, view, m);
    });
    // After No, nothing is returned and the settings file is still missing.
    EXPECT_TRUE(o.Empty());
    EXPECT_FALSE(std::filesystem::exists(SettingsFilePath()));

    drive.port.Reset();
    o = drive({MsgResult::Yes}, take, [&](MessagePort& m) {
        return logic::RunMenuCommand(game, logic::MenuCommand::Quit, view, m);
    });
    EXPECT_TRUE(o.endProcess);
    EXPECT_TRUE(o.steps.empty()); // the settings are written already
    // asked is not cleared between the two drives, so entry 0 is the No run's question and entry 1
    // is the Yes run's question.
    ASSERT_EQ(drive.asked.size(), 2u);
    EXPECT_EQ(drive.asked[1].title, "Adio");
    ASSERT_EQ(drive.shown.size(), 1u);
    EXPECT_EQ(drive.shown[0].icon, MsgIcon::None);
    EXPECT_EQ(drive.shown[0].text.rfind("Danke fürs Spielen", 0), 0u);
    // The settings are read back from the bytes on disk, not from the game in memory.
    SettingsRecord written = SettingsRecord::Decode(ReadBytes(SettingsFilePath()).data());
    EXPECT_EQ(Trim(written.Status.Str()), "GEKLAPPT!");
}

// The save list's names as a host gets them.
struct NamesPort : SaveListPort {
    SaveNames names;
    void Clear() override { names = SaveNames(); }
    void Add(const std::string&) override {}
    void Fill(const SaveNames& n) override { names = n; }
};

// Two slots hold "Gleich". The window asks once for each of them, a No ends the save at once, and
// only two Yes answers write the game.
TEST_F(LogicQuestions, SavingUnderAListedNameAsksForEachEqualEntryAndTheFirstNoStops) {
    state.IQ = 1;
    ASSERT_TRUE(SaveGame(state, "Gleich", {}, messages));
    ASSERT_TRUE(SaveGame(state, "Anders", {}, messages));
    ASSERT_TRUE(SaveGame(state, "Gleich", {}, messages)); // not listed: a new slot
    state.SaveDialogMode = "SAVE";
    // IQ 42 tells the overwritten slot apart from the slots saved with IQ 1.
    state.IQ = 42;
    logic::SaveWindow window(game);
    NamesPort list;
    window.RefreshList(list, messages);
    ASSERT_EQ(list.names.Count(), 3);
    auto ok = [&](MessagePort& m) {
        // Row -1 means no selection. The surrounding spaces must still match the listed "Gleich".
        return window.Ok(" Gleich ", -1, list.names, [&]() -> MainView& { return view; }, m);
    };

    struct Case {
        std::deque<MsgResult> answers;
        std::size_t questions;
        bool saved;
    };
    for (const Case& c : {Case{{MsgResult::No}, 1, false},
                          Case{{MsgResult::Yes, MsgResult::No}, 2, false},
                          Case{{MsgResult::Yes, MsgResult::Yes}, 2, true}}) {
        drive.port.Reset();
        drive.asked.clear();
        // Drive checks that a No leaves the save files exactly as they were.
        const logic::SaveStep step = drive(c.answers, take, ok);
        EXPECT_EQ(drive.asked.size(), c.questions);
        EXPECT_EQ(step.saved, c.saved);
        // Every case asks for the list to be read again, whether or not the game was saved.
        EXPECT_TRUE(step.refreshList);
        for (const Message& q : drive.asked)
            EXPECT_EQ(q, (Message{"Gespeichertes Spiel überschreiben?", "Warnung Nr. 21f",
                                  MsgIcon::Question, MsgButtons::YesNo}));
    }
    // The last Yes gave the third slot; the list is unchanged in length.
    window.RefreshList(list, messages);
    ASSERT_EQ(list.names.Count(), 3);
    ASSERT_TRUE(LoadGame(state, 3, view));
    EXPECT_EQ(state.IQ, 42);
    ASSERT_TRUE(LoadGame(state, 1, view));
    EXPECT_EQ(state.IQ, 1);
}

TEST_F(LogicQuestions, TheHighScoresAreClearedOnlyAfterYes) {
    InsertHighScore(state, FixedText<60>("Anna"), 12);
    for (MsgResult answer : {MsgResult::No, MsgResult::Yes}) {
        drive.port.Reset();
        drive.asked.clear();
        const bool cleared =
            drive({answer}, take, [&](MessagePort& m) { return logic::ClearHighScoreTable(game, m); });
        EXPECT_EQ(cleared, answer == MsgResult::Yes);
        ASSERT_EQ(drive.asked.size(), 1u);
        // The title here is absent (nullopt), which is not equal to the empty title of the
        // new-game question.
        EXPECT_EQ(drive.asked[0], (Message{"HighScore kaltblütig killen?", std::nullopt,
                                           MsgIcon::Question, MsgButtons::YesNo}));
        // The list is empty exactly when the Yes cleared it, and a No keeps Anna's entry.
        EXPECT_EQ(logic::HighScoreListLines(state).empty(), cleared);
    }
}

} // namespace
} // namespace quib::test
