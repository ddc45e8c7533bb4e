// The main window's menu: its table, the F-keys, what the commands without a question do.
#include "LogicFixture.h"
#include "logic/MainMenu.h"

namespace quib::test {
namespace {

using logic::MenuCommand;
using logic::Window;

// Walks the menu bar in order, collecting each menu's and entry's name. An entry has a command
// exactly when it has a caption, so separators carry neither. An entry's key must lead back to
// that same command through CommandForKey.
TEST(LogicMenu, EveryCommandIsOnTheMenuOnceAndEveryKeyLeadsToItsEntry) {
    std::vector<std::string> names;
    std::vector<MenuCommand> commands;
    for (const logic::Menu& menu : logic::MenuBar()) {
        names.emplace_back(menu.name);
        for (const logic::MenuEntry& e : menu.entries) {
            names.emplace_back(e.name);
            EXPECT_EQ(e.command.has_value(), !e.caption.empty()) << e.name;
            if (e.command)
                commands.push_back(*e.command);
            if (!e.key.empty()) {
                EXPECT_EQ(logic::CommandForKey(e.key), e.command) << e.key;
            }
        }
    }
    EXPECT_EQ(names, (std::vector<std::string>{
                         "mnuDatei", "mnuDateiNeu", "mnuDateiTrennung2", "mnuDateiLaden",
                         "mnuDateiSichern", "mnuDateiTrennung1", "mnuDateiBeenden", "mnuOptionen",
                         "mnuOptionenHighscore", "mnuBewertung", "mnuOptStatistik", "mnuHilfe",
                         "mnuHilfeSpielbeschreibung", "mnuHilfeTrennlinie", "mnuHilfeInfo"}));
    // Fifteen names less three menus and three separators leave nine commands.
    EXPECT_EQ(commands.size(), 9u);
    struct Key {
        std::string_view key;
        std::optional<MenuCommand> command;
    };
    // Keys without an entry, such as F3 or an empty key, give no command.
    for (const Key& k : std::initializer_list<Key>{{"F1", MenuCommand::Instructions},
                                                   {"F2", MenuCommand::NewGame},
                                                   {"F3", std::nullopt},
                                                   {"F4", MenuCommand::Load},
                                                   {"F5", MenuCommand::Save},
                                                   {"F9", MenuCommand::Rating},
                                                   {"", std::nullopt}})
        EXPECT_EQ(logic::CommandForKey(k.key), k.command) << k.key;
}

// Each of these commands only shows its window, with no message and no end of the process. Load
// and Save also set SaveDialogMode to "LOAD" or "SAVE"; the others leave it as set before the
// call.
TEST_F(LogicTest, CommandsWithoutAQuestionOpenTheirWindow) {
    struct Case {
        MenuCommand command;
        Window window;
        std::string mode; // SaveDialogMode afterwards ("" unchanged)
    };
    for (const Case& c : std::initializer_list<Case>{
             {MenuCommand::Load, Window::SAV, "LOAD"},
             {MenuCommand::Save, Window::SAV, "SAVE"},
             {MenuCommand::HighScore, Window::HighScore, ""},
             {MenuCommand::Rating, Window::Bewertung, ""},
             {MenuCommand::Statistics, Window::Statistik, ""},
             {MenuCommand::Instructions, Window::Help, ""},
             {MenuCommand::Info, Window::Info, ""},
         }) {
        // Reset on each pass, so that a mode set by Load or Save cannot carry into the next case.
        state.SaveDialogMode = "";
        const logic::Outcome o = logic::RunMenuCommand(game, c.command, view, messages);
        EXPECT_EQ(o.steps, std::vector<logic::WindowStep>{ShowW(c.window)});
        EXPECT_FALSE(o.endProcess);
        EXPECT_EQ(Trim(state.SaveDialogMode.Str()), c.mode);
    }
    EXPECT_TRUE(messages.shown.empty());
}

// MainActivated only hides windows, these six in this order; OrdinaryEnd unloads the start window
// and ends the process.
TEST(LogicMenu, TheMainWindowHidesTheOthersAndAClosedWindowEndsTheRunInOrder) {
    std::vector<Window> hidden;
    for (const logic::WindowStep& s : logic::MainActivated().steps) {
        EXPECT_EQ(s.action, logic::WindowAction::Hide);
        hidden.push_back(s.window);
    }
    EXPECT_EQ(hidden, (std::vector<Window>{Window::Info, Window::Bewertung, Window::Help,
                                           Window::HighScore, Window::SAV, Window::Statistik}));
    const logic::Outcome end = logic::OrdinaryEnd();
    EXPECT_EQ(end.steps, std::vector<logic::WindowStep>{UnloadW(Window::Intro)});
    EXPECT_TRUE(end.endProcess);
}

} // namespace
} // namespace quib::test
