/*
 * Holds the main window's menus and their commands. The menu bar is a set of constant tables.
 * MenuBar hands them out, and CommandForKey maps an F-key to an entry's command. RunMenuCommand
 * turns a command into an Outcome of window steps, asking the player first where a command
 * discards or ends the game. MainActivated and OrdinaryEnd build fixed outcomes for activation and
 * closing.
 */
#include "logic/MainMenu.h"

#include "engine/Level.h"
#include "logic/Intro.h"

#include <array>
#include <string>

namespace quib::logic {

namespace {

// Entries with an empty caption and no command are separators; their key is empty, as is Quit's.
constexpr std::array kDatei = {
    MenuEntry{"mnuDateiNeu", "&Neues Spiel beginnen", MenuCommand::NewGame, "F2"},
    MenuEntry{"mnuDateiTrennung2", "", std::nullopt, ""},
    MenuEntry{"mnuDateiLaden", "&Laden", MenuCommand::Load, "F4"},
    MenuEntry{"mnuDateiSichern", "&Sichern", MenuCommand::Save, "F5"},
    MenuEntry{"mnuDateiTrennung1", "", std::nullopt, ""},
    MenuEntry{"mnuDateiBeenden", "&Beenden", MenuCommand::Quit, ""},
};
constexpr std::array kOptionen = {
    MenuEntry{"mnuOptionenHighscore", "&HighScore betrachten", MenuCommand::HighScore, ""},
    MenuEntry{"mnuBewertung", "&Aktuelle Bewertung", MenuCommand::Rating, "F9"},
    MenuEntry{"mnuOptStatistik", "&Statistik", MenuCommand::Statistics, ""},
};
constexpr std::array kHilfe = {
    // F1 shows the instructions window, as the start window's third choice does.
    MenuEntry{"mnuHilfeSpielbeschreibung", "&Spielbeschreibung", MenuCommand::Instructions, "F1"},
    MenuEntry{"mnuHilfeTrennlinie", "", std::nullopt, ""},
    MenuEntry{"mnuHilfeInfo", "Informationen zum QuibGame", MenuCommand::Info, ""},
};
// The spans point into the namespace-scope arrays above, which live for the whole program, so
// MenuBar can return them.
constexpr std::array kMenus = {
    Menu{"mnuDatei", "&Datei", kDatei},
    Menu{"mnuOptionen", "&Optionen", kOptionen},
    Menu{"mnuHilfe", "&Hilfe", kHilfe},
};

// A single Show step, without endProcess.
Outcome Show(Window window) {
    Outcome o;
    o.steps = {{WindowAction::Show, window}};
    return o;
}

Outcome NewGame(Game& game, MainView& view, MessagePort& messages) {
    // Any answer but Yes returns an empty Outcome and changes nothing.
    if (messages.Show("Tatsächlich?", "", MsgIcon::Question, MsgButtons::YesNo) != MsgResult::Yes)
        return {};
    // IQ 0, level 1, question 1, empty inventory; the player's data stays.
    game.state.StartNewGame();
    // The list is filled before the form, both from the freshly reset state.
    FillInList(game.state, view);
    FillInForm(game.state, view);
    return {};
}

Outcome Quit(Game& game, MessagePort& messages) {
    const char* question = "Sorry die dumme Frage, doch rein theoretisch könnte es doch möglich "
                           "sein, dass Du vergessen hast, das Spiel zu speichern. Es wäre "
                           "eigentlich auch verstellbar, dass Du aus Versehen auf 'beenden' "
                           "geklickt hast. Deshalb:\r\rWillst Du das Spiel wirklich verlassen?";
    // Any answer but Yes leaves the game running with nothing written.
    if (messages.Show(question, "Adio", MsgIcon::Question, MsgButtons::YesNo) != MsgResult::Yes)
        return {};
    // The start window's unload: the run ends here.
    IntroUnload(game, messages);
    // The goodbye is shown even when writing the settings failed, because IntroUnload reports the
    // failure and returns.
    std::string goodbye =
        "Danke fürs Spielen vom prima Anti KXQ Adventure Game - Demo!\r\rDiese Demo Version "
        "besteht aus 3 Levels, wir hoffen es werden bald mehr!\r\rSchreib uns deine Meinung zu "
        "diesem Game. Wir suchen auch immer Leute, die weitere Levels oder Grafiken/Bilder für "
        "dieses coole Game machen wollen. Neue Levels kann man ganz einfach mit dem Level-Editor "
        "machen, den du zusammen mit dem Game erhalten haben solltest.\r\rEmail: ";
    goodbye += kMailAddress;
    goodbye += "\rHomepage: ";
    goodbye += kWebAddress;
    messages.Show(goodbye, std::nullopt, MsgIcon::None, MsgButtons::Ok);
    Outcome o;
    // No Unload step for Intro is returned; the settings were already written above.
    o.endProcess = true;
    return o;
}

} // namespace

std::span<const Menu> MenuBar() {
    return kMenus;
}

std::optional<MenuCommand> CommandForKey(std::string_view key) {
    // An empty key would match every entry without a key, separators and Quit among them, so it
    // returns nullopt at once.
    if (key.empty())
        return std::nullopt;
    // The first match is returned, searching the menus from left to right.
    for (const Menu& menu : kMenus)
        for (const MenuEntry& entry : menu.entries)
            if (entry.key == key)
                return entry.command;
    return std::nullopt;
}

Outcome RunMenuCommand(Game& game, MenuCommand command, MainView& view, MessagePort& messages) {
    switch (command) {
    case MenuCommand::NewGame:
        return NewGame(game, view, messages);
    case MenuCommand::Load:
        game.state.SaveDialogMode = "LOAD";
        return Show(Window::SAV);
    case MenuCommand::Save:
        game.state.SaveDialogMode = "SAVE";
        return Show(Window::SAV);
    case MenuCommand::Quit:
        return Quit(game, messages);
    case MenuCommand::HighScore:
        return Show(Window::HighScore);
    case MenuCommand::Rating:
        return Show(Window::Bewertung);
    case MenuCommand::Statistics:
        return Show(Window::Statistik);
    case MenuCommand::Instructions:
        return Show(Window::Help);
    case MenuCommand::Info:
        // Info breaks out to the final Show, which also receives any value outside the
        // enumeration.
        break;
    }
    return Show(Window::Info);
}

Outcome MainActivated() {
    Outcome o;
    // A Hide step is returned for each of the six windows, in this order, whether or not it is
    // showing.
    for (Window w : {Window::Info, Window::Bewertung, Window::Help, Window::HighScore, Window::SAV,
                     Window::Statistik})
        o.steps.push_back({WindowAction::Hide, w});
    return o;
}

Outcome OrdinaryEnd() {
    Outcome o;
    o.steps = {{WindowAction::Unload, Window::Intro}};
    o.endProcess = true;
    return o;
}

} // namespace quib::logic
