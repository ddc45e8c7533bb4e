#pragma once
// The save-game store: saved games in the data folder.
//
// "QuibGame.Sav" holds one 286-byte SaveRecord per saved game; record s is save slot s and the
// list entry at position s - 1. "Items.Sav" holds 100 ItemRecords of 42 bytes per game: slot s
// owns item records (s - 1) * 100 + 1 to s * 100, in Inventory order.
//
// Only whole header records are games. A header file that ends inside a record, or an item file
// with fewer records than the games need, never makes an operation fail: a missing (or cut off)
// item record loads as a free slot (Name 40 NUL, Count 0).
//
// Crash safety. Changes that touch games already saved (overwriting one, deleting one) build the
// new files completely as "QuibSAV2.tmp" (items) and "QuibSAV1.tmp" (headers), emptied first and
// flushed, and then rename "QuibSAV2.tmp" over "Items.Sav" and "QuibSAV1.tmp" over "QuibGame.Sav".
// Each file is therefore always either its complete old or its complete new version. The first
// rename is the point of no return: from then on "QuibSAV1.tmp" exists without "QuibSAV2.tmp",
// and every operation below first finishes such an interrupted change (renames "QuibSAV1.tmp"
// into place) before it reads anything, so a new header file is never read beside an old item
// file or the other way round. Before that point the old files are untouched and leftover
// temporary files are simply removed. A new game is appended without temporary files: its item
// records are written and flushed first, its header record last, so an interruption leaves at
// most item records beyond the last game (never listed, overwritten by the next new game) or a
// part of a header record (not a whole record, so not a game); a write that fails (a full disk)
// cuts both files back to their old lengths.
//
// Each operation opens and closes the files it needs itself; a caller need not open them first.
// Every failed file operation throws FileError with the file's path and the system's reason.
#include "engine/GameState.h"
#include "engine/HighScores.h"
#include "engine/MainView.h"
#include "platform/Ports.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quib {

// The save store's files in the data folder: the headers, the items, and the two temporary
// copies of a change.
inline constexpr std::string_view kSaveHeaderFile = "QuibGame.Sav";
inline constexpr std::string_view kSaveItemsFile = "Items.Sav";
inline constexpr std::string_view kSaveNewHeaderFile = "QuibSAV1.tmp";
inline constexpr std::string_view kSaveNewItemsFile = "QuibSAV2.tmp";
// Every file the game itself writes in its data folder (the save store's and the high-score
// table): a site or a content tool that copies a data folder only seeds them, never replaces
// a player's.
inline constexpr std::string_view kGameWrittenFiles[] = {
    kSaveHeaderFile, kSaveItemsFile, kSaveNewHeaderFile, kSaveNewItemsFile, kHighScoreFile};

// The saved games' names as the header file holds them, read when asked for instead of all at
// once, so that a header file of any size (a broken disk may leave a sparse gigabyte) lists
// without holding its names in memory. Count is fixed when the list is read; the file is opened
// for each Read only, and a name beyond the file's current end reads as empty.
class SaveNames {
public:
    SaveNames() = default;
    SaveNames(std::filesystem::path header, std::int64_t count)
        : header_(std::move(header)), count_(count) {}
    std::int64_t Count() const { return count_; }
    // The names of `count` games from list position `first` (slot first + 1), UTF-8, without
    // blanks around them. Throws FileError when the file cannot be read.
    std::vector<std::string> Read(std::int64_t first, std::int64_t count) const;

private:
    std::filesystem::path header_;
    std::int64_t count_ = 0;
};

// The save and load window's list of saved games. Text is UTF-8.
class SaveListPort {
public:
    virtual ~SaveListPort() = default;
    virtual void Clear() = 0;
    virtual void Add(const std::string& utf8) = 0;
    // All names at once; a list that shows them as they are scrolled to keeps `names` and reads
    // them then. By default every name is added, a block at a time.
    virtual void Fill(const SaveNames& names);
};

// Replaces the list's entries with the saved games' names (SaveName without blanks around it),
// in slot order, through list.Fill. Creates an empty header file when there is none.
void ListeAktualisieren(const GameState& state, SaveListPort& list);

// Stores the current game under nameUtf8 (the text box as typed; a blank name stores nothing).
// Every list entry (entriesUtf8, in list order) that equals the name, both without blanks around
// them and with letter case counting, is asked about with "Gespeichertes Spiel überschreiben?"
// (Yes/No, question icon, title "Warnung Nr. 21f"): No ends at once and writes nothing, and the
// last Yes gives the slot to overwrite. Without a match the game goes into a new slot after the
// last one. The working SaveRecord gets SaveName := the name as typed and IQ, Level, Question of
// the game. Returns whether the game was written.
bool SaveGame(GameState& state, const std::string& nameUtf8,
              const std::vector<std::string>& entriesUtf8, MessagePort& messages);
// SaveGame with the entries as SaveNames, for a list that reads its names when shown.
bool SaveGameListed(GameState& state, const std::string& nameUtf8, const SaveNames& entries,
                    MessagePort& messages);

// Makes the game in save slot `slot` the current one: the whole working SaveRecord (the player's
// name included), IQ, Level, Question and all 100 Inventory slots; then FillInForm and
// FillInList show it on `view`. A slot that holds no saved game changes nothing and returns
// false. Both files are read completely before the game state changes.
bool LoadGame(GameState& state, int slot, MainView& view);

// Deletes the game in save slot `slot` and closes the gap: later games move down one slot with
// their items. Deleting the only game deletes both files. A slot that holds no saved game changes
// nothing. The working SaveRecord keeps its PlayerName; its other fields take the values of the
// last header record copied (the new last game).
void DeleteGame(GameState& state, int slot);

// Deletes both save files (and any temporary file left by an interrupted change).
void DeleteAllGames(const GameState& state);

// Whether at least one game is saved, for the start window. Creates an empty header file when
// there is none. A header file shorter than one record holds no game.
bool AnyGameSaved(const GameState& state);

// Test seam: when set, called before every step that changes the save files (writing, emptying,
// flushing, renaming or deleting a file), with a short description such as
// "rename QuibSAV2.tmp". A test throws there to make the step fail, or ends a child process
// there to interrupt the operation at that step. Pass an empty function to remove it.
using SaveStoreStepHook = std::function<void(std::string_view step)>;
void SetSaveStoreStepHook(SaveStoreStepHook hook);

} // namespace quib
