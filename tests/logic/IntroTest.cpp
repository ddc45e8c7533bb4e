// The start window's decisions: the six choices, OK without a choice, the timer.
#include "LogicFixture.h"
#include "data/SaveStore.h"
#include "logic/Intro.h"

namespace quib::test {
namespace {

using logic::Window;

// One row per start-window choice. It holds the option selected (-1 for none) and whether a game
// is saved beforehand. It also holds the expected window steps, process end, option renaming,
// message titles, and IQ and SaveDialogMode after the call.
struct ChoiceCase {
    int selected;
    bool gameSaved;
    std::vector<logic::WindowStep> steps;
    bool endProcess;
    bool renameOptions;
    std::vector<std::string> titles; // of the messages shown
    std::int16_t iq;
    std::string mode; // SaveDialogMode afterwards
};

class LogicIntroChoice : public LogicTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(LogicIntroChoice, DecidesWindowsMessagesAndState) {
    const ChoiceCase& c = GetParam();
    // Choice 2 opens the load window only when a saved game exists; without one it shows an error
    // message instead.
    if (c.gameSaved) {
        ASSERT_TRUE(SaveGame(state, "Alt", {}, messages));
    }
    // Messages from the save are cleared, so only IntroChoice's are compared; SaveDialogMode
    // starts as "SAVE", so a case that leaves it alone expects "SAVE".
    messages.shown.clear();
    state.SaveDialogMode = "SAVE";
    const logic::IntroOutcome o = logic::IntroChoice(game, c.selected, messages);
    EXPECT_EQ(o.steps, c.steps);
    EXPECT_EQ(o.endProcess, c.endProcess);
    EXPECT_EQ(o.renameOptions, c.renameOptions);
    EXPECT_EQ(Titles(), c.titles);
    EXPECT_EQ(state.IQ, c.iq);
    EXPECT_EQ(state.SaveDialogMode.Str(), c.mode);
    // Choice 0 alone puts an item "IQ" with count -10 into the first inventory slot, matching its
    // IQ of -10.
    if (c.selected == 0) {
        EXPECT_EQ(Trim(state.Inventory[0].Name.Str()), "IQ");
        EXPECT_EQ(state.Inventory[0].Count, -10);
    } else {
        EXPECT_EQ(state.Inventory[0].Count, 0);
    }
}

// Choices that go on to the player's details show that window first and hide the start window
// after it.
const std::vector<logic::WindowStep> kToDaten = {ShowW(Window::Daten), HideW(Window::Intro)};

// Without a choice (-1), nothing opens and the options are renamed. Choice 4 ends the process.
// Choice 5's message has no title, so Titles reports it as "<app>". Loading sets the mode to
// "1LAD".
INSTANTIATE_TEST_SUITE_P(
    Cases, LogicIntroChoice,
    ::testing::Values(
        ChoiceCase{0, false, kToDaten, false, false, {"Fehler Nr. 12,3433:42,443"}, -10, "SAVE"},
        ChoiceCase{1, false, kToDaten, false, false, {}, 0, "SAVE"},
        ChoiceCase{2, true, {ShowW(Window::SAV), HideW(Window::Intro)}, false, false, {}, 0,
                   "1LAD"},
        ChoiceCase{2, false, {}, false, false, {"Fehler in {4R39-3992-0030-4FF3}"}, 0, "SAVE"},
        ChoiceCase{3, false, {ShowW(Window::Help)}, false, false, {}, 0, "SAVE"},
        ChoiceCase{4, false, {}, true, false,
                   {"Schwerer Ausnahmefehler 0E in Modul FANFILTR.DLL bei 0137:BFF9A5D0"}, 0,
                   "SAVE"},
        ChoiceCase{5, false, kToDaten, false, false, {"<app>"}, 0, "SAVE"},
        ChoiceCase{-1, false, {}, false, true, {}, 0, "SAVE"}));

// Each tick adds one second to settings.Seconds, so six ticks take 10 to 16. Only the third tick
// returns true, and the tick counter stays at 3 after it.
TEST_F(LogicTest, IntroTimerRevealsTheChoicesOnTheThirdTickAndCountsEverySecond) {
    std::int16_t ticks = 0;
    game.settings.Seconds = 10;
    std::vector<bool> reveals;
    for (int i = 0; i < 6; ++i)
        reveals.push_back(logic::IntroTick(game, ticks));
    EXPECT_EQ(reveals, (std::vector<bool>{false, false, true, false, false, false}));
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(game.settings.Seconds, 16);
    // The run's seconds stop at the largest value rather than wrapping.
    game.settings.Seconds = 2147483647;
    logic::IntroTick(game, ticks);
    EXPECT_EQ(game.settings.Seconds, 2147483647);
}

} // namespace
} // namespace quib::test
