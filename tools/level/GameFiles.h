#pragma once
// What the game reads of a data folder, by the game's own file-name rule: the level files, the
// rating file, the files the game writes itself (a site only seeds them) and the pictures
// folder. Everything else (hidden files, version-control folders, editor backups, notes) is left
// out, with the reason. Every file is opened by descriptor beneath the data folder: no folder is
// entered through a link, and a link to a file is followed only while it stays inside the data
// folder, so a folder swapped for a link while the walk runs cannot bring in an outside file.
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace quib::leveltool {

enum class GameFileRole { Content, Seed };

// A file the game reads, open for reading: a regular file.
struct GameFile {
    std::string name; // relative to the data folder, "/" between folders, as on the disk
    GameFileRole role = GameFileRole::Content;
    int fd = -1;      // the callback owns it
};

struct LeftOutFile {
    std::string name; // relative to the data folder, "/" between folders
    std::string why;  // "an editor backup"
};

// Picture names as the level files and the rating file give them (Windows-1252 as stored,
// relative to QuibPics), matched against files the way the game resolves them.
class NamedPictures {
public:
    void Add(std::string_view stored);
    // parts: the file's path below QuibPics, folder by folder.
    bool Has(const std::vector<std::string>& parts) const;

private:
    // By the number of parts and their length without trailing blanks, which letter case does
    // not change: few candidates are compared with the game's rule.
    std::set<std::pair<std::pair<std::size_t, std::size_t>, std::vector<std::string>>> names_;
};

struct GameFileWalk {
    NamedPictures pictures;
    std::set<std::pair<dev_t, ino_t>> skip; // folders never entered (a site being written)
    std::function<void(GameFile&)> take;
    std::function<void(const LeftOutFile&)> leftOut;
};

// Walks the data folder in name order. Throws std::runtime_error when the folder itself cannot
// be opened or read.
void WalkGameFiles(const std::filesystem::path& folder, const GameFileWalk& walk);

// The names in an open folder but "." and "..", sorted. Throws std::runtime_error naming shown.
std::vector<std::string> FolderEntries(int dirfd, const std::string& shown);

// The level number of a level file's name ("Level001.qib" and "LEVEL001.QIB  " give 1).
std::optional<int> LevelFileNumber(std::string_view name);

// Whether the game writes a file of this name (relative to the data folder, "/" between
// folders): the save files and the high-score table, which a site only seeds.
bool IsSeedFile(const std::string& relative);

// A browser keeps file names as (UTF-16) strings: a name that is no valid UTF-8 cannot get there.
bool IsValidUtf8(std::string_view s);

} // namespace quib::leveltool
