#pragma once
// The main window's decisions: its menus with their commands and F-keys, what each command does
// to the game and which window it opens, the questions of "Neues Spiel" and "Beenden", and the
// windows it hides when it becomes the active one.
#include "engine/GameState.h"
#include "engine/MainView.h"
#include "logic/Outcome.h"
#include "platform/Ports.h"

#include <optional>
#include <span>
#include <string_view>

namespace quib::logic {

inline constexpr std::string_view kWebAddress = "https://www.quibgame.example/";
inline constexpr std::string_view kMailAddress = "quib@quibgame.example";
inline constexpr std::string_view kMainTitle =
    "DEMOVERSION - Mehr Infos auf: https://www.quibgame.example/";

enum class MenuCommand {
    NewGame,      // mnuDateiNeu, F2
    Load,         // mnuDateiLaden, F4
    Save,         // mnuDateiSichern, F5
    Quit,         // mnuDateiBeenden
    HighScore,    // mnuOptionenHighscore
    Rating,       // mnuBewertung, F9
    Statistics,   // mnuOptStatistik
    Instructions, // mnuHilfeSpielbeschreibung, F1
    Info,         // mnuHilfeInfo
};

// One line of a menu: a command, or a separator (no command).
struct MenuEntry {
    std::string_view name;    // "mnuDateiNeu", "mnuDateiTrennung2", ...
    std::string_view caption; // with "&" before the access key; empty for a separator
    std::optional<MenuCommand> command;
    std::string_view key; // "F2", or empty
};

struct Menu {
    std::string_view name;    // "mnuDatei"
    std::string_view caption; // "&Datei"
    std::span<const MenuEntry> entries;
};

// The menu bar from left to right: Datei, Optionen, Hilfe.
std::span<const Menu> MenuBar();

// The command of a function key ("F1", "F2", "F4", "F5", "F9"), or nullopt.
std::optional<MenuCommand> CommandForKey(std::string_view key);

// Runs a command of the menu:
//   NewGame       asks "Tatsächlich?" (Yes/No, empty title); Yes: IQ 0, level 1, question 1,
//                 empty inventory (the player's data stays), shown on `view` (list, then form).
//   Load / Save   SaveDialogMode "LOAD" / "SAVE"; Show SAV.
//   Quit          asks the "Adio" question; Yes: the settings record is written (as the start
//                 window's unload does; a failure is reported), the goodbye message, endProcess.
//   HighScore, Rating, Statistics, Instructions, Info: Show that window (HighScore, Bewertung,
//                 Statistik, Help, Info).
// The questions come before any change (see logic/Messages.h for hosts that cannot block).
Outcome RunMenuCommand(Game& game, MenuCommand command, MainView& view, MessagePort& messages);

// The main window became the active one: Hide Info, Bewertung, Help, HighScore, SAV, Statistik.
Outcome MainActivated();

// The close box of the main window or of the save window: an ordinary end without a question:
// Unload Intro (its unload routine writes the settings record, see IntroUnload), endProcess.
Outcome OrdinaryEnd();

} // namespace quib::logic
