/*
 * Turns the save window's buttons into calls on the save store and into flags for the host.
 * SaveModeOf reads the mode text that the opener left in the game state. Activate and Ok both
 * choose their behaviour from that mode. Each button method returns a SaveStep that tells the host
 * to clear the text box and read the list again, and RefreshList does that reading. gameLoaded_ is
 * set only by a successful load in Ok, and Activate reads it to decide whether "Schliessen" is
 * disabled in start-up mode.
 */
#include "logic/SaveWindow.h"

#include "engine/Text.h"
#include "logic/Messages.h"

namespace quib::logic {

namespace {

// Runs a step of the save store; a failed file operation is reported with what was meant.
template <class Step> bool Attempt(MessagePort& messages, std::string_view what, Step&& step) {
    // Only FileError is caught here. QuestionPending is not an exception of that kind, so it
    // passes on to the host, and the caller returns no SaveStep for that run.
    try {
        step();
        return true;
    } catch (const FileError& e) {
        ReportFileError(messages, e, what);
        return false;
    }
}

} // namespace

SaveMode SaveModeOf(const GameState& state) {
    const std::string mode = state.SaveDialogMode.Str();
    // The mode texts are compared exactly, including case; any other text gives Unknown.
    if (mode == "SAVE")
        return SaveMode::Save;
    if (mode == "LOAD")
        return SaveMode::Load;
    if (mode == "1LAD")
        return SaveMode::FirstLoad;
    return SaveMode::Unknown;
}

SaveWindowLook SaveWindow::Activate() const {
    SaveWindowLook look;
    look.mode = SaveModeOf(game_.state);
    switch (look.mode) {
    case SaveMode::Save:
        look.okCaption = "&Speichern";
        look.prompt = kSavePrompt;
        look.accessibleName = "QuibGame - Spiel speichern";
        look.textReadOnly = false;
        look.focus = "txtSAV";
        break;
    case SaveMode::FirstLoad:
        // At start-up there is no game to go back to until one has been loaded.
        look.disableClose = !gameLoaded_;
        // Start-up loading takes every other part of its look from Load mode.
        [[fallthrough]];
    case SaveMode::Load:
        look.okCaption = "&Laden";
        look.prompt = kLoadPrompt;
        look.accessibleName = "QuibGame - Spiel laden";
        look.textReadOnly = true;
        look.focus = "lstSAV";
        break;
    case SaveMode::Unknown:
        // Leaves the defaults: empty captions and focus, and nothing disabled.
        break;
    }
    return look;
}

void SaveWindow::RefreshList(SaveListPort& list, MessagePort& messages) {
    // The bool result is dropped; the report is the only sign of a failure.
    Attempt(messages, "Die gespeicherten Spiele konnten nicht gelesen werden.",
            [&] { ListeAktualisieren(game_.state, list); });
}

SaveStep SaveWindow::Ok(std::string_view typed, int selectedRow, const SaveNames& listed,
                        const std::function<MainView&()>& mainView, MessagePort& messages) {
    SaveStep step;
    // Only the blank check uses the trimmed text. In Save mode the name is passed on exactly as
    // typed.
    if (Trim(typed).empty())
        return step;
    GameState& state = game_.state;
    const SaveMode mode = SaveModeOf(state);
    if (mode == SaveMode::Save) {
        // The list's entries are the names it shows, read from the file as it was listed.
        Attempt(messages,
                "Das Spiel konnte nicht gespeichert werden. Die gespeicherten Spiele sind "
                "unverändert.",
                [&] { step.saved = SaveGameListed(state, std::string(typed), listed, messages); });
    } else if (mode == SaveMode::Load || mode == SaveMode::FirstLoad) {
        step.clearText = true;
        // The text box is only filled by selecting an entry, so one is selected here.
        if (selectedRow >= 0) {
            // mainView is called only when a row is selected, so the main window is not loaded for
            // nothing.
            MainView& view = mainView();
            Attempt(messages, "Das Spiel konnte nicht geladen werden.",
                    [&] { step.loaded = LoadGame(state, selectedRow + 1, view); });
            if (step.loaded)
                gameLoaded_ = true;
        }
    }
    // Set even after a reported failure, or when no row was selected.
    step.refreshList = true;
    return step;
}

int SaveWindow::FirstSelection(int rows, int current) {
    if (rows <= 0)
        return -1;
    // For example, with rows = 3, current = 5 gives 0 and current = 1 gives 1.
    return current >= 0 && current < rows ? current : 0;
}

std::string SaveWindow::EntryText(std::string_view entry) {
    return Trim(entry);
}

SaveStep SaveWindow::Delete(int selectedRow, std::string_view selectedEntry,
                            MessagePort& messages) {
    SaveStep step;
    // The text box is cleared even when nothing is deleted.
    step.clearText = true;
    if (selectedRow >= 0 && !Trim(selectedEntry).empty()) {
        const int slot = selectedRow + 1;
        Attempt(messages,
                "Das Spiel konnte nicht gelöscht werden. Die gespeicherten Spiele sind "
                "unverändert.",
                [&] { DeleteGame(game_.state, slot); });
    }
    step.refreshList = true;
    return step;
}

SaveStep SaveWindow::DeleteAll(std::int64_t listedCount, MessagePort& messages) {
    SaveStep step;
    // Only a count of exactly zero skips the work; the returned step then asks the host for
    // nothing.
    if (listedCount == 0)
        return step;
    step.clearText = true;
    Attempt(messages, "Die gespeicherten Spiele konnten nicht gelöscht werden.",
            [&] { DeleteAllGames(game_.state); });
    step.refreshList = true;
    return step;
}

Outcome SaveWindow::Close() {
    Outcome o;
    // SAV is hidden before Main is shown.
    o.steps = {{WindowAction::Hide, Window::SAV}, {WindowAction::Show, Window::Main}};
    return o;
}

} // namespace quib::logic
