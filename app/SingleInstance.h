#pragma once
// One game at a time on one settings file: a second start does not start a second game on the
// same saves, high scores and counters; it asks the running game to bring its current window to
// the front and ends.
//
// The first game holds an exclusive lock (flock) on a file in the user's runtime folder, from
// before the start window loads the settings until the process ends (the system drops the lock
// with the process, also after a crash), and listens on a local socket beside it. A later start
// that finds the lock taken sends "raise" there and ends at once: it has read, created and
// written nothing, so the running game's counters stay its own.
#include <filesystem>

namespace quib {

// Where the lock and the socket live, and their names for the given settings file.
struct SingleInstancePaths {
    std::filesystem::path lock;
    std::filesystem::path socket;
};
SingleInstancePaths SingleInstancePathsFor(const std::filesystem::path& runtimeFolder,
                                           const std::filesystem::path& settingsFile);

// Needs the application object. Returns true when this process is the game; false when another
// game on the same settings file runs (it has been asked to show its window) and this process
// should end now. When no lock can be taken at all (no runtime folder), the game runs: a second
// game is the lesser harm than none.
bool ClaimSingleGame(const std::filesystem::path& settingsFile);

} // namespace quib
