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

// The player's data folder: UserBaseFolder("XDG_DATA_HOME", ".local/share") / "QuibGame", by the
// same rule as the settings file. Empty when there is no home folder.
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

// The start from the menu (--play), before the game starts:
// - the settings file's place must be usable: its folder can be created and written, an existing
//   settings file read and written;
// - on a first start (no settings file, or the empty one a start of the game leaves behind), the
//   demo is copied into PlayerDataFolder, and the settings naming it written;
// - the player's own data folder (PlayerDataFolder), when it is missing or has no Level000.qib
//   (deleted by hand), is prepared again from the demo: what is missing is copied, nothing the
//   player has there (saves, high scores) is replaced, and existing settings with their
//   counters stay;
// - when they name another folder that is missing or has no readable Level000.qib, nothing is
//   changed.
// Returns nothing when the game can start; else a message in German for the player, naming the
// file or folder, the real reason and what to do. The game does not start then. A copy of the
// demo made here is removed again when the settings cannot be written.
std::optional<std::string> PrepareToPlay(const std::filesystem::path& programFolder,
                                         std::ostream& out, std::ostream& err);

// --export-saves: writes every saved game of the data folder that the settings file names into
// `file`, a saves file (data/SaveTransfer.h), through a temporary file in its folder, so that
// `file` is never a part of one. An existing `file` is replaced only with `force`. Returns an
// exit code and says why on `err`, in German.
int ExportSavesTo(const std::string& file, bool force, std::ostream& out, std::ostream& err);

// --import-saves: merges the saves file `file` into the saves of the data folder that the
// settings file names, all or nothing. A game whose name is saved already keeps the saved game
// unless `replace`; every game is listed on `out` with what became of it. A file that is refused
// changes nothing. Returns an exit code and says why on `err`, in German.
int ImportSavesFrom(const std::string& file, bool replace, std::ostream& out, std::ostream& err);

// The reason of a failed file operation in German, for the player.
std::string GermanReason(int error);

} // namespace quib::setup
