/*
 * Holds the start window's logic, built on the settings record and the game state. IntroLoad and
 * IntroUnload read and write the settings, and IntroTick counts the run's seconds and reveals the
 * choices once. IntroChoice turns the checked option into messages, state changes and window
 * steps. Windows are shown or hidden only through the returned outcome's steps.
 */
#include "logic/Intro.h"

#include "data/SaveStore.h"
#include "data/Settings.h"
#include "engine/Text.h"
#include "logic/Messages.h"

#include <optional>

namespace quib::logic {

bool IntroLoad(Game& game, MessagePort& messages, ProcessEndPort& end) {
    return LoadSettings(game, messages, end);
}

void IntroUnload(Game& game, MessagePort& messages) {
    try {
        SaveSettings(game);
    } catch (const FileError& e) {
        ReportFileError(messages, e,
                        "Die Spielstatistik konnte nicht gespeichert werden. "
                        "Die Einstellungsdatei bleibt, wie sie vor diesem Spiel war.");
    }
}

bool IntroTick(Game& game, std::int16_t& ticks) {
    // Seconds grows on every tick, also after the reveal, and saturates instead of wrapping.
    game.settings.Seconds = SaturatingAdd32(game.settings.Seconds, 1);
    // Example: ticks 2 becomes 3 and the call returns true; later calls see 3, change nothing and
    // return false, so the reveal happens once.
    if (ticks >= kIntroRevealTick)
        return false;
    ++ticks;
    return ticks == kIntroRevealTick;
}

namespace {

IntroOutcome HandOverToPersonalData() {
    IntroOutcome o;
    o.steps = {{WindowAction::Show, Window::Daten}, {WindowAction::Hide, Window::Intro}};
    return o;
}

} // namespace

IntroOutcome IntroChoice(Game& game, int selected, MessagePort& messages) {
    GameState& state = game.state;
    auto message = [&](std::string_view text, std::optional<std::string_view> title) {
        messages.Show(text, title, MsgIcon::Information, MsgButtons::Ok);
    };
    IntroOutcome o;
    switch (selected) {
    case 0:
        message("Deine idiodische Frage muss bestraft werden. Du beginnst das Spiel mit "
                "erschwerten Bedingungen, das heisst, Dein Anfangs-IQ wird auf -10 gesetzt!",
                "Fehler Nr. 12,3433:42,443");
        state.IQ = -10;
        // Inventory slot 0 repeats the IQ as a named entry with count -10.
        state.Inventory[0].Name = "IQ";
        state.Inventory[0].Count = -10;
        return HandOverToPersonalData();
    case 1:
        return HandOverToPersonalData();
    case 2:
        if (AnyGameSaved(state)) {
            state.SaveDialogMode = "1LAD";
            o.steps = {{WindowAction::Show, Window::SAV}, {WindowAction::Hide, Window::Intro}};
        } else {
            message("Du Schleimsack hast noch gar kein Spiel abgespeichert, und wahrscheinlich "
                    "auch noch gar nie eins gespielt!",
                    "Fehler in {4R39-3992-0030-4FF3}");
        }
        return o;
    case 3:
        o.steps = {{WindowAction::Show, Window::Help}};
        return o;
    case 4:
        message("Zugang verweigert!\rFans von Quib Wuttgerst haben hier nichts verloren. Wer so "
                "etwas freiwillig sagt, braucht kein Spiel, sondern dringend einen Termin beim "
                "Onkel Doktor. Das Programm schützt sich jetzt vor Dir und beendet sich.",
                "Schwerer Ausnahmefehler 0E in Modul FANFILTR.DLL bei 0137:BFF9A5D0");
        // No steps are returned, so nothing is hidden or unloaded before the end.
        o.endProcess = true;
        return o;
    case 5:
        message("Quib Wuttgerst kennt keine Gnade\r\r(er kennt eigentlich prinzipiell NICHTS, "
                "sonst könnte man ja noch meinen er sei so ein linksextremer Intellektueller!)",
                std::nullopt);
        return HandOverToPersonalData();
    // Any value outside 0..5, such as -1 for no choice, renames the options.
    default:
        o.renameOptions = true;
        return o;
    }
}

} // namespace quib::logic
