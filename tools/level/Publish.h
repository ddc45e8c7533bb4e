#pragma once
// A data folder as a static web site: the web player's files and the files of the data folder
// that the game reads, with the list of what the player copies into its own data folder in the
// browser. Publish owns only what it wrote: a record at the site's root lists those files, and
// publishing again replaces and removes only them.
#include "GameFiles.h"

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace quib::leveltool {

struct PublishOptions {
    std::filesystem::path folder; // the data folder
    std::filesystem::path site;   // the site folder to make or renew
    std::optional<std::filesystem::path> player; // --player; else QUIBGAME_WEB_PLAYER, else built in
};

// The record of the files publish wrote into a site, at the site's root: a first line of its own,
// then one file a line, relative to the site, "/" between folders.
inline constexpr const char* kSiteRecord = ".quibgame-published";

// The web player's folder: --player, else the environment variable QUIBGAME_WEB_PLAYER (when
// set and not empty), else the folder the build was configured with.
std::filesystem::path WebPlayerFolder(const std::optional<std::filesystem::path>& option);

// A file's name in the manifest with the SHA-256 of its bytes (64 lower-case hex digits).
using FileDigests = std::vector<std::pair<std::string, std::string>>;

// The manifest of a site: {"content": [...], "seed": [...], "sha256": {name: digest, ...}}, each
// list in the order given; without digests there is no "sha256". A page that knows no digests
// reads only the two lists; one that does fetches only the files whose digest changed.
std::string ManifestJson(const std::vector<std::string>& content,
                         const std::vector<std::string>& seed, const FileDigests& sha256 = {});

// Checks the data folder as "check" does and, without errors, makes or renews the site; prints
// what it did to out and every problem and every file left out to err. Returns the tool's exit
// code (0 or 1).
int PublishSite(const PublishOptions& options, std::ostream& out, std::ostream& err);

} // namespace quib::leveltool
