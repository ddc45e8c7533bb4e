#pragma once
// Saves that travel: every saved game of a data folder in one file, to keep a copy or to move
// the games to another data folder (the desktop game's, or a web page's), and that file merged
// back into a data folder's saves.
//
// The file ("saves file"); numbers are little-endian:
//
//   offset    length  contents
//   0         16      "QuibGame saves\r\n", so that it tells what it is when opened as text
//   16        4       format version, 1
//   20        4       N, the number of games
//   24        8       H, the length of the header records: N * 286
//   32        8       I, the length of the item records: N * 100 * 42
//   40        H       the games' header records, the first N records of "QuibGame.Sav" as they
//                     are stored (whole records only)
//   40 + H    I       their item records, the first N * 100 records of "Items.Sav" as they are
//                     stored; records the item file lacks are written as the free slots they
//                     load as (zero bytes)
//   40 + H + I  32    SHA-256 of all bytes before it
//
// A file is read only when all of it is consistent: the magic line, a version this program
// knows, lengths that fit the number of games and the file's length, at most
// kMaxSavesFileBytes, and the checksum. Anything else is refused before anything is changed.
#include "platform/Ports.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace quib {

inline constexpr std::uint32_t kSavesFileVersion = 1;
// Larger files are refused unread (about 14,900 games): the web page holds the whole file and
// both save files in memory.
inline constexpr std::uint64_t kMaxSavesFileBytes = 64ull * 1024 * 1024;

// A saves file that cannot be read, or saves that do not fit in one. what() is the German
// message for the player.
class SavesFileError : public std::runtime_error {
  public:
    enum class Kind {
        Foreign, // not a saves file at all
        Damaged, // cut short, changed, or lengths that do not agree
        TooNew,  // a later format version
        TooBig,  // more than kMaxSavesFileBytes
    };
    SavesFileError(Kind kind, const std::string& germanMessage)
        : std::runtime_error(germanMessage), kind_(kind) {}
    Kind kind() const { return kind_; }

  private:
    Kind kind_;
};

// Every saved game of the data folder `dataPath` (as GameState::DataPath: the folder's name
// ending in a separator) as a saves file. Finishes an interrupted change first, as every save
// store operation does. Throws FileError when the save files cannot be read, SavesFileError
// (TooBig) when the games do not fit in a saves file.
std::vector<std::uint8_t> ExportSaves(const std::string& dataPath);

// What an import did, by save name (UTF-8, without blanks around it), in the file's order.
struct ImportResult {
    std::vector<std::string> added;    // new names, appended after the games already saved
    std::vector<std::string> replaced; // equal names whose saved game the imported one replaced
    std::vector<std::string> kept;     // equal names whose saved game stayed; not imported
};

// Whether the imported game replaces the saved game of an equal name (asked once per such
// game of the file, before anything is written).
using ReplaceQuestion = std::function<bool(const std::string& nameUtf8)>;
enum class EqualNames { Keep, Replace };

// Merges a saves file into the data folder's saves. The games are taken in the file's order as
// if each were saved under its name: a name equal to a saved game's (as saving under a listed
// name compares them: without blanks around them, letter case counting) replaces that game in
// its slot when `replace` says so (the last such game, as saving does), else the saved game
// stays and the imported one is skipped; any other game is appended. Games of the file with
// equal names among themselves meet in the same way. The games saved before keep their slots, so
// a save and load list shown before the import still names the same games.
//
// The whole file is checked before anything changes (SavesFileError when it is refused, and
// TooBig when the saved games together with the ones it appends would not fit in a saves file),
// and both save files are then replaced at once by the save store's crash-safe protocol: an
// interruption or a power cut leaves all the old saves or all the new ones. Throws FileError
// when the save files cannot be read or written; the saves are then the old ones, or, when it
// failed after the item file was renamed into place, the new ones once the next save store
// operation has finished the change.
ImportResult ImportSaves(const std::string& dataPath, std::span<const std::uint8_t> file,
                         const ReplaceQuestion& replace);
ImportResult ImportSaves(const std::string& dataPath, std::span<const std::uint8_t> file,
                         EqualNames equalNames);

// The question saving under a listed name asks ("Gespeichertes Spiel überschreiben?", Yes/No),
// for an import that asks per equal name.
ReplaceQuestion AskAsSaving(MessagePort& messages);

// Checks a saves file completely and returns its number of games. Throws SavesFileError.
std::uint32_t CheckSavesFile(std::span<const std::uint8_t> file);

// The refusal of a file over kMaxSavesFileBytes, for a caller that knows the size before it
// reads the file (the web page refuses such a file unread).
SavesFileError SavesFileTooBig();

} // namespace quib
