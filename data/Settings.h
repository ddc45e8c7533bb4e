#pragma once
// The settings file: where the data folder is, and the play counters kept across runs.
#include "engine/GameState.h"
#include "platform/Ports.h"

#include <filesystem>
#include <string_view>

namespace quib {

// A per-user base folder, by one rule for the game and its setup tool, so that a start from the
// menu and one from a terminal find the same files: the XDG variable `xdgVariable` when it holds
// an absolute path (a relative one is ignored, as the XDG rules say), else `underHome` inside the
// home folder: $HOME when absolute, else the account's entry in the password database. Empty
// when there is no home folder at all.
std::filesystem::path UserBaseFolder(const char* xdgVariable, const std::filesystem::path& underHome);

// UserBaseFolder("XDG_CONFIG_HOME", ".config") / "QuibGame.Ini".
std::filesystem::path SettingsFilePath();

// DataFolder up to its first NUL, with blanks around it removed and a "\" appended when it does
// not end in one; converted to UTF-8 for the file system.
std::string DeriveDataPath(const FixedText<256>& dataFolder);

// Reads the settings, counts the start, derives DataPath, checks the level-0 file and sets up a
// new game. On a failed check it shows its message, asks `end` to end the process and returns
// false; nothing is written to the settings file then.
bool LoadSettings(Game& game, MessagePort& messages, ProcessEndPort& end);

// Writes the settings record back with Status "GEKLAPPT!" and the counters as counted, replacing
// the file atomically. Throws FileError when the file cannot be written.
void SaveSettings(Game& game);

// The record a first start writes: no status or set-up texts yet, counters at zero, and the data
// folder as Windows-1252 bytes.
SettingsRecord FirstStartSettings(std::string_view dataFolderBytes);

// Writes the record as record 1 of the settings file, replacing the file atomically and creating
// its folder when missing; every byte after the record stays as it was. Throws FileError when the
// file cannot be read or written.
void WriteSettingsFile(const SettingsRecord& record);

} // namespace quib
