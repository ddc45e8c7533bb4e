// AnswerQuestion: the outcomes, the requirement check and the inventory update.
#include "engine/Answering.h"
#include "EngineFixture.h"

#include <limits>
#include <optional>
#include <utility>

using namespace quib;
using namespace quib::test;

namespace {

using Slots = std::vector<std::pair<int, ItemRecord>>;

// The required name as a refusal message quotes it: "Gold" blank-padded to the 40 characters of an
// item name field, 4 + 36.
const std::string kGoldPadded = "Gold" + std::string(36, ' ');

// Each case calls Start to write three levels and reset the game, view and message recorder, then
// calls Answer to pick an option; Inventory builds the expected array for the comparison.
class AnswerTest : public EngineTest {
  protected:
    // Level 1: question 1 carries the answer under test as option 1 (answer 2), behind a decoy
    // answer; questions 2 and 3 are plain pages. Level 0 is the game-over page, level 2 a start.
    void Start(const A& answer, const Slots& held, std::int16_t iq) {
        // The game-over page; its text "Game over" is what the view shows after a GameOver
        // outcome, as the last test checks.
        WriteLevel(0, {Q("Game over", {{"Nochmal", 1, "NEXT LEVEL"}})});
        // The decoy is option 0 and would go to question 3 and add "Falle", so ending on the
        // case's question with the case's item proves that the selected index was read.
        WriteLevel(1, {Q("Erste Frage", {{"Anders", 3, "Falle", 1}, answer}),
                       Q("Zweite Frage", {{"weiter", 1}}), Q("Dritte Frage", {{"weiter", 1}})});
        WriteLevel(2, {Q("Level zwei", {{"los", 1}})});
        // IQ and slots are set only after the new game is started, so the case's values are the
        // ones AnswerQuestion starts from.
        state.StartNewGame();
        state.IQ = iq;
        for (const auto& [s, item] : held)
            Slot(s) = item;
        // Fresh settings put the answer counter at 0, so each case expects exactly 1 afterwards.
        game.settings = SettingsRecord{};
        view = FakeView{};
        messages = ScriptedMessages{};
        // FillInForm loads question 1 of level 1 into the state and the view and sets the IQ
        // label; AnswerQuestion works on that loaded question, and a refused answer leaves this
        // label as it is.
        FillInForm(state, view);
        FillInList(state, view);
        // Starting in the inventory view lets the checks tell that only an accepted answer
        // switches to the picture view.
        view.ShowInventoryView();
    }
    // Options count from 0, so 1 is the answer under test and -1 means nothing is selected.
    AnswerOutcome Answer(int option) {
        view.selected = option;
        return AnswerQuestion(game, view, messages);
    }
    // The whole inventory as the cleared one with these slots set.
    static std::array<ItemRecord, kInventorySlots> Inventory(const Slots& slots) {
        GameState cleared;
        cleared.ClearInventory();
        for (const auto& [s, item] : slots)
            cleared.Inventory.at(static_cast<std::size_t>(s - 1)) = item;
        return cleared.Inventory;
    }
};

} // namespace

TEST_F(AnswerTest, OutcomesAndTheStateAfterThem) {
    using O = AnswerOutcome;
    // Worked row "IQ, the IQ item follows": IQ -10 plus amount 5 gives -5, the IQ item in slot 1
    // goes from -10 to -5, the answer's next 2 becomes the question, and the list shows "IQ (-5)".
    // A count of 1 is listed as the bare name, and a count of 0 is not listed.
    struct Case {
        const char* what;
        A answer;
        Slots held;
        std::int16_t iq;
        int selected;
        O outcome;
        // GameOver ends on level 0 and NextLevel on level 2 question 1; an accepted answer ends on
        // its next question, and refusals stay on question 1.
        std::int16_t iqAfter, level, question;
        Slots after;
        std::string message; // "" when none
        // The IQ label text, a blank or minus sign before the digits, such as " 3" or "-5".
        std::string iqLabel;
        // Left unset where the list is not checked; an empty vector expects an empty list.
        std::optional<std::vector<std::string>> lines; // the inventory list afterwards
        // clang-format off
    } cases[] = {
        {"nothing selected", {"Nehmen", 2, "Apfel", 1}, {}, 3, -1, O::NothingSelected, 3, 1, 1, {}, "", " 3", {}},
        {"game over, nothing else looked at", {"Aufgeben", 2, " game Over ", 5, "Gold", 3}, {{3, Item("Apfel", 2)}}, 7, 1,
         O::GameOver, 7, 0, 1, {{3, Item("Apfel", 2)}}, "", " 7", {}},
        {"next level, requirement not looked at", {"Weiter", 2, "next level", 5, "Gold", 3}, {}, 0, 1,
         O::NextLevel, 0, 2, 1, {}, "", " 0", {}},
        {"keyword with other text is an item", {"Bonus", 2, "IQ bonus", 3}, {}, 0, 1,
         O::Accepted, 0, 1, 2, {{1, Item("IQ bonus", 3)}}, "", " 0", {{"IQ bonus (3)"}}},
        {"IQ, the IQ item follows", {"Klug", 2, "IQ", 5}, {{1, Item("IQ", -10)}}, -10, 1,
         O::Accepted, -5, 1, 2, {{1, Item("IQ", -5)}}, "", "-5", {{"IQ (-5)"}}},
        {"IQ without an IQ item adds one as stored", {"Klug", 2, " iq", 4}, {}, 0, 1,
         O::Accepted, 4, 1, 2, {{1, Item(" iq", 4)}}, "", " 4", {{"iq (4)"}}},
        {"IQ refused keeps the change, label stale", {"Klug", 2, "IQ", 5, "Gold", 1}, {}, 0, 1,
         O::RefusedMissing, 5, 1, 1, {}, "Dir fehlt folgendes:\r\r-> " + kGoldPadded, " 0", {}},
        {"refused, too few", {"Kaufen", 2, "Brot", 1, "Gold", 3}, {{4, Item("Gold", 2)}}, 0, 1,
         O::RefusedTooFew, 0, 1, 1, {{4, Item("Gold", 2)}}, "Du besitzt zu wenig von:\r\r-> " + kGoldPadded, " 0", {}},
        {"accepted, requirement kept, item added", {"Kaufen", 2, "Brot", 1, "Gold", 3}, {{1, Item("Gold", 3)}}, 0, 1,
         O::Accepted, 0, 1, 2, {{1, Item("Gold", 3)}, {2, Item("Brot", 1)}}, "", " 0", {{"Gold (3)", "Brot"}}},
        {"change, letter case ignored", {"Essen", 3, "apfel", -1}, {{3, Item("Apfel", 2)}}, 0, 1,
         O::Accepted, 0, 1, 3, {{3, Item("Apfel", 1)}}, "", " 0", {{"Apfel"}}},
        {"count reaching 0 blanks the name", {"Essen", 2, "Apfel", -2}, {{3, Item("Apfel", 2)}}, 0, 1,
         O::Accepted, 0, 1, 2, {{3, Item("", 0)}}, "", " 0", {{}}},
        {"amount 0 removes whatever the count", {"Weg", 2, "Apfel", 0}, {{3, Item("Apfel", 7)}}, 0, 1,
         O::Accepted, 0, 1, 2, {{3, Item("", 0)}}, "", " 0", {{}}},
        {"amount 0, not held: the name goes into a free slot", {"Merken", 2, "Schl\xFCssel", 0}, {{1, Item("Apfel", 1)}}, 0, 1,
         O::Accepted, 0, 1, 2, {{1, Item("Apfel", 1)}, {2, Item("Schl\xFCssel", 0)}}, "", " 0", {{"Apfel"}}},
        {"negative amount, not held", {"Schulden", 2, "Geld", -3}, {}, 0, 1,
         O::Accepted, 0, 1, 2, {{1, Item("Geld", -3)}}, "", " 0", {{"Geld (-3)"}}},
        {"blank action with an amount", {"Nichts", 2, "   ", 3}, {}, 0, 1,
         O::Accepted, 0, 1, 2, {{1, Item("", 3)}}, "", " 0", {{" (3)"}}},
        {"blank action, amount 0", {"Nichts", 2, "", 0}, {}, 0, 1,
         O::Accepted, 0, 1, 2, {{1, Item("", 0)}}, "", " 0", {{}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start(c.answer, c.held, c.iq);
        // The question text before answering, compared at the end to tell whether a new page was
        // loaded.
        const std::string pageBefore = view.questionText;

        EXPECT_EQ(Answer(c.selected), c.outcome);

        EXPECT_EQ(game.settings.Answers, 1);
        EXPECT_EQ(state.IQ, c.iqAfter);
        EXPECT_EQ(state.Level, c.level);
        EXPECT_EQ(state.Question, c.question);
        EXPECT_EQ(state.Inventory, Inventory(c.after));
        EXPECT_EQ(view.iqLabel, c.iqLabel);
        if (c.lines) {
            EXPECT_EQ(view.inventory, *c.lines);
        }
        // A refusal shows one OK box with no title and no icon; every other outcome shows nothing.
        if (c.message.empty()) {
            EXPECT_TRUE(messages.shown.empty());
        } else {
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_EQ(messages.shown[0].text, c.message);
            EXPECT_EQ(messages.shown[0].title, std::nullopt);
            EXPECT_EQ(messages.shown[0].icon, MsgIcon::None);
            EXPECT_EQ(messages.shown[0].buttons, MsgButtons::Ok);
        }
        // Only an accepted answer turns to the picture view and focuses the answer button.
        const bool accepted = c.outcome == O::Accepted;
        EXPECT_EQ(view.pictureView, accepted);
        EXPECT_EQ(view.answerFocus, accepted ? 1 : 0);
        // Game over, next level and an accepted answer load another page; refusals and an empty
        // selection leave the question text as it was.
        const bool moved = accepted || c.outcome == O::GameOver || c.outcome == O::NextLevel;
        EXPECT_EQ(view.questionText != pageBefore, moved);
    }
}

// The requirement matches the held name case-sensitively over all 40 bytes, and where several
// slots hold that name the last one's count is compared; the held count must be at least the
// required one, so -2 meets -5 but not 0.
TEST_F(AnswerTest, RequirementComparesTheWholeFieldAndTheLastSlotDecides) {
    // "IQ" followed by 38 NULs differs byte for byte from "IQ" padded with blanks, so it does not
    // meet an "IQ" requirement.
    FixedText<40> iqWithNuls;
    iqWithNuls.CopyFrom(
        reinterpret_cast<const std::uint8_t*>(("IQ" + std::string(38, '\0')).data()));
    using O = AnswerOutcome;
    struct Case {
        const char* what;
        Slots held;
        std::string required;
        std::int16_t count;
        O outcome;
        // clang-format off
    } cases[] = {
        {"letter case counts", {{3, Item("Apfel", 1)}}, "apfel", 1, O::RefusedMissing},
        {"later slot decides: too few", {{2, Item("Gold", 5)}, {7, Item("Gold", 1)}}, "Gold", 3, O::RefusedTooFew},
        {"later slot decides: met", {{2, Item("Gold", 1)}, {7, Item("Gold", 5)}}, "Gold", 3, O::Accepted},
        {"count 0 required: a free slot with the name", {{4, Item("Gold", 0)}}, "Gold", 0, O::Accepted},
        {"negative required count", {{4, Item("Gold", -2)}}, "Gold", -5, O::Accepted},
        {"negative count held", {{4, Item("Gold", -2)}}, "Gold", 0, O::RefusedTooFew},
        {"NUL padding is not blank padding", {{1, {iqWithNuls, 5}}}, "IQ", 1, O::RefusedMissing},
        {"a part of the name is not the name", {{1, Item("Goldbarren", 5)}}, "Gold", 1, O::RefusedMissing},
        {"blank requirement", {}, "    ", 9, O::Accepted},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The answer adds "Brot" and requires c.count of c.required; the held slots are the
        // case's.
        Start({"Kaufen", 2, "Brot", 1, c.required, c.count}, c.held, 0);
        EXPECT_EQ(Answer(1), c.outcome);
    }
    // The refusal message quotes the name as the answer spells it, "apfel" padded with 35 blanks,
    // not as the held "Apfel".
    Start({"Kaufen", 2, "Brot", 1, "apfel", 1}, {{3, Item("Apfel", 1)}}, 0);
    Answer(1);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Dir fehlt folgendes:\r\r-> apfel" + std::string(35, ' '));
}

// Applying an action finds the first slot whose name contains the action's name, letter case
// ignored, so "Bier" changes "Freibier" and "Liquor" catches "IQ" before the real IQ item, while
// the IQ itself still goes from 0 to 5.
TEST_F(AnswerTest, InventorySearchFindsAPartOfAnyNameInSlotOrder) {
    struct Case {
        const char* what;
        Slots held;
        A answer;
        Slots after;
        std::int16_t iqAfter;
        // clang-format off
    } cases[] = {
        {"Bier changes Freibier", {{4, Item("Freibier", 1)}}, {"Trinken", 2, "Bier", 1}, {{4, Item("Freibier", 2)}}, 0},
        {"Liquor takes the IQ changes", {{1, Item("Liquor", 1)}, {2, Item("IQ", -10)}}, {"Klug", 2, "IQ", 5},
         {{1, Item("Liquor", 6)}, {2, Item("IQ", -10)}}, 5},
        {"IQ with amount 0 removes the IQ item", {{1, Item("IQ", -10)}}, {"Vergessen", 2, "IQ", 0}, {{1, Item("", 0)}}, 0},
        {"a free slot keeping a name is found first", {{1, Item("Apfelkuchen", 0)}, {3, Item("Apfel", 2)}},
         {"Backen", 2, "apfel", 1}, {{1, Item("Apfelkuchen", 1)}, {3, Item("Apfel", 2)}}, 0},
        {"umlauts compare without letter case", {{2, Item("SCHL\xDCSSEL", 1)}}, {"Finden", 2, "schl\xFCssel", 1},
         {{2, Item("SCHL\xDCSSEL", 2)}}, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start(c.answer, c.held, 0);
        EXPECT_EQ(Answer(1), AnswerOutcome::Accepted);
        EXPECT_EQ(state.Inventory, Inventory(c.after));
        EXPECT_EQ(state.IQ, c.iqAfter);
    }
}

TEST_F(AnswerTest, ANameKeptWithAmountZeroIsFoundByALaterAnswer) {
    // Amount 0 for an unheld name stores "Schirm" with count 0 in slot 1; next 1 keeps the game on
    // question 1, and the empty list shows that such a slot is not listed.
    Start({"Merken", 1, "Schirm", 0}, {}, 0);
    Answer(1);
    EXPECT_EQ(Slot(1), Item("Schirm", 0));
    EXPECT_TRUE(view.inventory.empty());

    // Rewrites question 1 so that option 1 adds 2 of "schirm", and FillInForm must reload it
    // before answering; the search finds slot 1 despite the letter case, giving 0 + 2 = 2, and
    // slot 2 stays free.
    WriteLevel(1, {Q("Erste Frage", {{"Anders"}, {"Nehmen", 1, "schirm", 2}})});
    FillInForm(state, view);
    Answer(1);
    EXPECT_EQ(Slot(1), Item("Schirm", 2));
    EXPECT_EQ(Slot(2).Count, 0);
    EXPECT_EQ(view.inventory, (std::vector<std::string>{"Schirm (2)"}));
}

TEST_F(AnswerTest, AFullInventoryDropsTheNewItemSilently) {
    Slots full;
    for (int s = 1; s <= kInventorySlots; ++s)
        full.push_back({s, Item("Ding " + std::to_string(s), 1)});
    // Every slot holds one item, so "Hut" finds no free slot; the answer is still accepted and
    // moves to question 2, with no message and no slot changed.
    Start({"Nehmen", 2, "Hut", 1}, full, 0);

    EXPECT_EQ(Answer(1), AnswerOutcome::Accepted);
    EXPECT_EQ(state.Inventory, Inventory(full));
    EXPECT_EQ(state.Question, 2);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(AnswerTest, CountersStopAtTheEndsOfTheirRange) {
    constexpr auto kMax16 = std::numeric_limits<std::int16_t>::max();
    constexpr auto kMin16 = std::numeric_limits<std::int16_t>::min();
    // IQ kMax16 - 5 plus 100 and the IQ item kMax16 - 1 plus 100 both stop at kMax16 instead of
    // wrapping.
    Start({"Klug", 2, "IQ", 100}, {{1, Item("IQ", kMax16 - 1)}}, kMax16 - 5);
    game.settings.Answers = std::numeric_limits<std::int32_t>::max();
    Answer(1);
    EXPECT_EQ(state.IQ, kMax16);
    EXPECT_EQ(Slot(1).Count, kMax16);
    EXPECT_EQ(game.settings.Answers, std::numeric_limits<std::int32_t>::max());

    // kMin16 + 5 minus 100 stops at kMin16; the unheld "Gold" refuses the answer, but the IQ
    // change stays.
    Start({"Dumm", 2, "IQ", -100, "Gold"}, {}, kMin16 + 5); // refused, the change stays
    Answer(1);
    EXPECT_EQ(state.IQ, kMin16);

    // NEXT LEVEL from the highest level keeps the level at kMax16 and still goes to question 1.
    Start({"Weiter", 2, "NEXT LEVEL"}, {}, 0);
    state.Level = kMax16;
    Answer(1);
    EXPECT_EQ(state.Level, kMax16);
    EXPECT_EQ(state.Question, 1);
}

TEST_F(AnswerTest, GameOverEntersThePlayerAndReportsATableThatCannotBeWritten) {
    // Game over enters the player with the IQ of 12 as the score, so the table holds exactly one
    // record with the name as a 60-character field.
    Start({"Aufgeben", 2, "GAME OVER"}, {}, 12);
    state.Player.PlayerName = "Anna";
    EXPECT_EQ(Answer(1), AnswerOutcome::GameOver);
    EXPECT_EQ(ReadBytes(Data("HighScr1.qib")),
              ToVector(HighScoreRecord{FixedText<60>("Anna"), 12}.Encode()));
    EXPECT_TRUE(messages.shown.empty());

    // A folder named like the table makes the write fail; the game over still takes place and
    // shows level 0's page, and a warning box names the file.
    std::filesystem::remove(Data("HighScr1.qib"));
    std::filesystem::create_directory(Data("HighScr1.qib")); // no file can be made there
    Start({"Aufgeben", 2, "GAME OVER"}, {}, 12);
    EXPECT_EQ(Answer(1), AnswerOutcome::GameOver);
    EXPECT_EQ(state.Level, 0);
    EXPECT_EQ(Trim(view.questionText), "Game over");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::Warning);
    EXPECT_NE(messages.shown[0].text.find("HighScr1.qib"), std::string::npos);
}
