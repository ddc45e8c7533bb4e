#pragma once
// One game at a time on one settings file: a second start does not start a second game on the
// same saves, high scores and counters; it asks the running game to bring its current window to
// the front and ends.
//
// The first game holds an exclusive lock (flock) on a file in the user's runtime folder, from
// before the start window loads the settings until the process ends (the system drops the lock
// with the process, also after a crash). Once its start window is on the screen it owns a name
// on the session bus, where it answers org.freedesktop.Application.Activate by raising its
// current window. A later start that finds the lock taken calls Activate (trying for a few
// seconds while the name has no owner yet) and ends: it has read, created and written nothing,
// so the running game's counters stay its own. Without a session bus the lock alone keeps the
// second game out, and the second start tells the player in a message box that a game runs.
// Where no lock can be had, the name, asked for at once, decides instead.
#include <filesystem>
#include <string>

namespace quib {

// The lock file and the bus name with its object path, for the given settings file.
struct SingleInstanceNames {
    std::filesystem::path lock;
    std::string busName;
    std::string objectPath;
};
SingleInstanceNames SingleInstanceNamesFor(const std::filesystem::path& runtimeFolder,
                                           const std::filesystem::path& settingsFile);

// Needs the application object. Returns true when this process is the game; false when another
// game on the same settings file runs (it has been asked to show its window, or the player has
// been told) and this process should end now. When neither a lock nor the bus name can be had
// (no runtime folder, no session bus), the game runs: a second game is the lesser harm than none.
bool ClaimSingleGame(const std::filesystem::path& settingsFile);

} // namespace quib
