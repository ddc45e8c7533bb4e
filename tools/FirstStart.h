#pragma once
// What quibgame-setup does: write the settings file that names a data folder, and, for a start
// from the desktop menu, prepare the player's own copy of the installed demo on a first start.
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

namespace quib::setup {

// Exit codes of quibgame-setup.
inline constexpr int kOk = 0;
inline constexpr int kFailed = 1;
inline constexpr int kUsage = 2;

// Writes the settings file naming `folder` (which must exist). An existing, non-empty settings
// file holds the play counters and is replaced only with `force`. Returns an exit code and says
// why on `err`.
int WriteSettingsFor(const std::string& folder, bool force, std::ostream& out, std::ostream& err);

// The player's data folder: $XDG_DATA_HOME/QuibGame, else ~/.local/share/QuibGame (a relative
// XDG_DATA_HOME is ignored, as the XDG rules say).
std::filesystem::path PlayerDataFolder();

// The folder of the running program, from /proc/self/exe (else from argv0).
std::filesystem::path ProgramFolder(const char* argv0);

// The pristine demo that came with the programs in `programFolder`: ../share/quibgame/demo of
// an installation (any prefix), or the built demo folder when the program runs from its build
// tree. Nothing when neither is there.
std::optional<std::filesystem::path> FindDemo(const std::filesystem::path& programFolder);

// The game program beside `programFolder`'s setup tool (or in the build tree's app folder).
std::filesystem::path FindGame(const std::filesystem::path& programFolder);

// Copies `demo` to `target` unless `target` exists: into a temporary sibling folder first,
// flushed, then renamed, so an interrupted copy is never taken for a prepared folder. Returns
// false when `target` existed already (it is left as it is). Throws on failure; the temporary
// folder is removed then.
bool CopyDemoTo(const std::filesystem::path& demo, const std::filesystem::path& target);

// The first start from the menu: when there is no settings file (or an empty one, as a start of
// the game without one leaves behind), the player's data folder is prepared from the demo unless
// it exists, and the settings file naming it is written. An existing settings file or data
// folder is never overwritten. Returns an exit code.
int PrepareFirstStart(const std::filesystem::path& programFolder, std::ostream& out,
                      std::ostream& err);

} // namespace quib::setup
