#pragma once
// The start window's decisions: its timer (the run's seconds, the reveal of the choices after
// three ticks), the six start choices, the load and unload of the window (the settings record).
#include "engine/GameState.h"
#include "logic/Outcome.h"
#include "platform/Ports.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace quib::logic {

inline constexpr std::string_view kIntroTitle = "3 Level - Demo: Anti KXQ Adventure Game";
inline constexpr std::string_view kIntroFrameCaption = "Wähle eine Option und klick auf OK:";
// Opt(0) to Opt(5), UTF-8.
inline constexpr std::array<std::string_view, 6> kIntroOptionCaptions = {
    "Was muss ich tun? Was heisst \"Option\", was heisst \"OK\"?",
    "Ich möchte  ein neues Spiel beginnen, bitte im einfachsten Modus, wenn das machbar ist.",
    "Lade mein gespeichertes Spiel.",
    "Ich bin zum ersten Mal hier. Gibt's hier vielleicht irgendwo eine Spielanleitung?",
    "Oh ja! Wow, das QuibGame! Ich liebe Quib Wuttgerst!",
    "Gnade! Nein! Ich wollte dieses Spiel gar nicht starten, es war ein Versehen!",
};
// Every option's caption after OK without a choice.
inline constexpr std::string_view kIntroRenamedCaption =
    "Leider kann ich nicht richtig lesen und muss immer hirnlos drauflosklicken...";
// The timer's interval.
inline constexpr int kIntroTickMilliseconds = 1000;
// The tick at which the choices appear.
inline constexpr int kIntroRevealTick = 3;

// The start window's load: reads the settings record (data/Settings' LoadSettings, which may
// show messages and end the process through `end`). Returns whether the window goes on: only
// then the host starts the timer and shows the splash.
bool IntroLoad(Game& game, MessagePort& messages, ProcessEndPort& end);

// The start window's unload (the end of every ordinary run): writes the settings record back.
// A failure is reported and leaves the settings file as it was before this run.
void IntroUnload(Game& game, MessagePort& messages);

// One tick of the start window's timer (every second of the whole run): counts the second into
// the settings record, and counts `ticks` (from 0 at the load) up to kIntroRevealTick, where it
// stays. Returns true exactly on the tick that reaches it: the host shows the frame, the six
// options and OK then.
bool IntroTick(Game& game, std::int16_t& ticks);

// What happens after OK with option `selected` (0..5 checked, -1 none):
//   0  punishment message, IQ -10 and inventory slot 1 "IQ" -10; Show Daten, Hide Intro.
//   1  Show Daten, Hide Intro.
//   2  with a saved game: SaveDialogMode "1LAD"; Show SAV, Hide Intro; without: a message only.
//   3  Show Help.
//   4  message, then endProcess (at once: the settings record is not written).
//   5  message; Show Daten, Hide Intro.
//  -1  renameOptions: every option gets kIntroRenamedCaption.
// A failed read of the save files throws FileError (nothing has changed); a host reports it as
// every unexpected file error: ReportFileError(messages, error, "").
struct IntroOutcome : Outcome {
    bool renameOptions = false;
};
IntroOutcome IntroChoice(Game& game, int selected, MessagePort& messages);

} // namespace quib::logic
