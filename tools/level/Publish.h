#pragma once
// A data folder as a static web site: the web player's files and the data folder's files, with
// the list of what the player copies into its own data folder in the browser.
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace quib::leveltool {

struct PublishOptions {
    std::filesystem::path folder; // the data folder
    std::filesystem::path site;   // the site folder to make
    std::optional<std::filesystem::path> player; // --player; else QUIBGAME_WEB_PLAYER, else built in
};

// The web player's folder: --player, else the environment variable QUIBGAME_WEB_PLAYER (when
// set and not empty), else the folder the build was configured with.
std::filesystem::path WebPlayerFolder(const std::optional<std::filesystem::path>& option);

// Whether the game writes a file of this name (relative to the data folder, "/" between
// folders): the save files and the high-score table, which a site only seeds.
bool IsSeedFile(const std::string& relative);

// The manifest of a site: {"content": [...], "seed": [...]}, each list in the order given.
std::string ManifestJson(const std::vector<std::string>& content,
                         const std::vector<std::string>& seed);

// Checks the data folder as "check" does and, without errors, makes the site; prints what it
// did to out and every problem to err. Returns the tool's exit code (0 or 1).
int PublishSite(const PublishOptions& options, std::ostream& out, std::ostream& err);

} // namespace quib::leveltool
