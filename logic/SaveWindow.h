#pragma once
// The save and load window's decisions, in its three modes (GameState::SaveDialogMode, set by
// the opener): "SAVE" stores the current game under a typed name, "LOAD" loads a saved game
// during play, "1LAD" loads one at start-up, before the main window has been shown (so
// "Schliessen" stays disabled until a game has been loaded). The file work is data/SaveStore's.
#include "data/SaveStore.h"
#include "engine/GameState.h"
#include "engine/MainView.h"
#include "logic/Outcome.h"
#include "platform/Ports.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace quib::logic {

inline constexpr std::string_view kSaveWindowTitle = "QuibGame ";
inline constexpr std::string_view kSavePrompt =
    "Gib eine Bezeichnung für das zu speichernde Spiel ein:";
inline constexpr std::string_view kLoadPrompt = "Wähle ein zu ladendes Spiel:";
// The text box holds at most this many characters.
inline constexpr int kSaveNameMaxLength = 100;

enum class SaveMode {
    Save,      // "SAVE"
    Load,      // "LOAD"
    FirstLoad, // "1LAD"
    Unknown,   // anything else: the window changes none of its captions
};
SaveMode SaveModeOf(const GameState& state);

// How the window looks in its mode, set on every activation (before the list is read afresh).
struct SaveWindowLook {
    SaveMode mode = SaveMode::Unknown;
    // Empty for SaveMode::Unknown: the captions stay as they are.
    std::string okCaption;      // "&Speichern" / "&Laden"
    std::string prompt;         // lblSAV: kSavePrompt / kLoadPrompt
    std::string accessibleName; // "QuibGame - Spiel speichern" / "QuibGame - Spiel laden"
    bool textReadOnly = false;  // the text box is filled by picking an entry when loading
    // "Schliessen" is disabled now (at start-up until a game has been loaded); otherwise it keeps
    // its state.
    bool disableClose = false;
    // Where the keyboard goes after the list is read: "txtSAV" (save), "lstSAV" (load; the entry
    // that has the keyboard is then selected, the first one when none has), "" (unknown).
    std::string focus;
};

// What a step of the window did, for the host to show; in this order: clear the text box, (the
// step's own work), read the list afresh (RefreshList), then the effects of saved/loaded.
struct SaveStep {
    bool clearText = false;
    bool refreshList = false;
    bool saved = false;  // the game was written
    bool loaded = false; // a game was loaded: "Schliessen" enabled and focused after the refresh
};

// One window of this kind, for one run: it remembers whether a game has been loaded.
class SaveWindow {
  public:
    explicit SaveWindow(Game& game) : game_(game) {}

    // On every activation: the look for the current mode. The host then clears the list and
    // the text box, applies the look and calls RefreshList.
    SaveWindowLook Activate() const;

    // Reads the saved games' names into `list` (ListeAktualisieren). A failure is reported; the
    // list stays empty then.
    void RefreshList(SaveListPort& list, MessagePort& messages);

    // OK ("Speichern"/"Laden", or Enter in the text box). `typed` is the text box (UTF-8);
    // nothing happens when it is blank. Save mode: SaveGameListed with the listed names – it
    // asks "Gespeichertes Spiel überschreiben?" for each listed name equal to it (see
    // logic/Messages.h for hosts that cannot block); a failure is reported. Load modes: the text
    // box is cleared and the game at `selectedRow` (0-based; -1: none) is loaded onto the main
    // window's view, which `mainView` gives (loading that window hidden when needed); a failure
    // is reported. The list is read afresh in every case but a blank name.
    SaveStep Ok(std::string_view typed, int selectedRow, const SaveNames& listed,
                const std::function<MainView&()>& mainView, MessagePort& messages);

    // The entry selected when the list takes the keyboard for loading: the one that has the
    // keyboard (`current`, 0-based; -1 none), else the first; -1 when the list is empty.
    static int FirstSelection(int rows, int current);

    // A click on (or selection of) a list entry: the text the box takes, the entry (UTF-8)
    // without blanks around it.
    static std::string EntryText(std::string_view entry);

    // "Eintrag löschen": clears the text box, deletes the selected game (row -1 or a blank entry:
    // none), reads the list afresh. A failure is reported.
    SaveStep Delete(int selectedRow, std::string_view selectedEntry, MessagePort& messages);

    // "Alle löschen": with an empty list nothing; otherwise clears the text box, deletes both
    // save files, reads the list afresh. A failure is reported.
    SaveStep DeleteAll(std::int64_t listedCount, MessagePort& messages);

    // "Schliessen": Hide SAV, Show Main. (The close box ends the run: OrdinaryEnd.)
    static Outcome Close();

    bool GameLoaded() const { return gameLoaded_; }

  private:
    Game& game_;
    bool gameLoaded_ = false;
};

} // namespace quib::logic
