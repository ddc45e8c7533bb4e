/*
 * Builds and reads the saves file laid out in SaveTransfer.h. Export finishes any interrupted
 * change, counts the whole header records, refuses a store too big for one file, then writes the
 * fixed part, the two record blocks and a SHA-256 over all of it. Import first checks the whole
 * file with Parse, whose spans point into the caller's bytes, so those bytes must outlive the
 * parse. It then reads the store into memory and maps each name to its last slot. It refuses a
 * store that would grow too big before asking anything, then appends, replaces or keeps each game,
 * and rewrites both files through ReplaceBoth only when something changed.
 */
#include "SaveTransfer.h"
#include "SaveStoreFiles.h"
#include "Sha256.h"

#include "engine/Text.h"
#include "platform/Files.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

namespace fs = std::filesystem;

namespace quib {

using namespace savestore;

namespace {

constexpr std::string_view kMagic = "QuibGame saves\r\n";
// 16 bytes of magic, then 4 for the version, 4 for the games, 8 and 8 for the two lengths: 40, so
// the header records start at offset 40.
constexpr std::size_t kFixedPart = 40; // magic, version, games, the two lengths
constexpr std::size_t kChecksumSize = 32;
// One game in a saves file: its header record plus its 100 item records; the size limits below
// multiply this by the number of games.
constexpr std::uint64_t kGameBytes = kHeaderSize + kGameItemBytes;

constexpr const char* kNothingChanged = " Es wurde nichts ge\xC3\xA4ndert.";

// Returns rather than throws the error, so that SavesFileTooBig can hand it to a caller unthrown;
// every refusal text ends with kNothingChanged.
SavesFileError Refusal(SavesFileError::Kind kind) {
    std::string text;
    switch (kind) {
    case SavesFileError::Kind::Foreign:
        text = "Die Datei enth\xC3\xA4lt keine Spielst\xC3\xA4nde von QuibGame.";
        break;
    case SavesFileError::Kind::Damaged:
        text = "Die Datei mit den Spielst\xC3\xA4nden ist besch\xC3\xA4"
               "digt oder unvollst\xC3\xA4ndig.";
        break;
    case SavesFileError::Kind::TooNew:
        text = "Die Datei mit den Spielst\xC3\xA4nden stammt von einer neueren Version von "
               "QuibGame und kann mit dieser Version nicht gelesen werden.";
        break;
    case SavesFileError::Kind::TooBig:
        // Whole mebibytes by integer division: 64 * 1024 * 1024 / (1024 * 1024) gives "64".
        text = "Die Datei mit den Spielst\xC3\xA4nden ist zu gro\xC3\x9F (mehr als " +
               std::to_string(kMaxSavesFileBytes / (1024 * 1024)) + " MB).";
        break;
    }
    return SavesFileError(kind, text + kNothingChanged);
}

[[noreturn]] void Refuse(SavesFileError::Kind kind) {
    throw Refusal(kind);
}

// Assembles `width` bytes, lowest first; the caller must keep at + width within `bytes`, which
// Parse does by checking the minimum length before any read.
std::uint64_t ReadLE(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t width) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < width; ++i)
        v |= static_cast<std::uint64_t>(bytes[at + i]) << (8 * i);
    return v;
}

void WriteLE(std::vector<std::uint8_t>& out, std::uint64_t v, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

struct SavesFile {
    std::uint32_t games = 0;
    std::span<const std::uint8_t> headers, items;
};

// The checks run cheapest first, and each refuses with its own Kind before any later field is
// trusted.
SavesFile Parse(std::span<const std::uint8_t> file) {
    using Kind = SavesFileError::Kind;
    if (file.size() > kMaxSavesFileBytes)
        Refuse(Kind::TooBig);
    // The magic is compared only over the bytes the file has, so a short file is judged by its
    // prefix. A 10-byte file matching the magic's first 10 bytes is Damaged, and an empty file is
    // Damaged too, not Foreign.
    const std::size_t magicBytes = std::min(file.size(), kMagic.size());
    const bool magic = magicBytes > 0 && std::memcmp(file.data(), kMagic.data(), magicBytes) == 0;
    if (file.size() < kFixedPart + kChecksumSize)
        Refuse(magic || file.empty() ? Kind::Damaged : Kind::Foreign);
    if (!magic)
        Refuse(Kind::Foreign);
    // The version sits right after the 16 magic bytes; 0 is no format at all, so it counts as
    // damage, not as an older version.
    const std::uint64_t version = ReadLE(file, 16, 4);
    if (version > kSavesFileVersion)
        Refuse(Kind::TooNew);
    if (version == 0)
        Refuse(Kind::Damaged);
    SavesFile parsed;
    parsed.games = static_cast<std::uint32_t>(ReadLE(file, 20, 4));
    const std::uint64_t headerBytes = ReadLE(file, 24, 8), itemBytes = ReadLE(file, 32, 8);
    // Each length must fit the number of games (which cannot overflow: games < 2^32), and then
    // all of them the file's length.
    if (headerBytes != parsed.games * std::uint64_t{kHeaderSize} ||
        itemBytes != parsed.games * std::uint64_t{kGameItemBytes} ||
        file.size() != kFixedPart + headerBytes + itemBytes + kChecksumSize)
        Refuse(Kind::Damaged);
    // The checksum covers every byte before the last 32, the fixed part included, so a changed
    // count or length fails here even when the lengths happen to agree.
    const std::size_t body = file.size() - kChecksumSize;
    const auto sum = Sha256Of(file.data(), body);
    if (!std::equal(sum.begin(), sum.end(), file.begin() + static_cast<std::ptrdiff_t>(body)))
        Refuse(Kind::Damaged);
    parsed.headers = file.subspan(kFixedPart, headerBytes);
    parsed.items = file.subspan(kFixedPart + headerBytes, itemBytes);
    return parsed;
}

// The exists check keeps a missing header file from being created by opening it; an error from
// exists also counts as no file, that is 0 games. A trailing partial record is dropped by the
// integer division.
std::int64_t WholeRecordsOf(const fs::path& path, std::size_t recordLength) {
    std::error_code ec;
    if (!fs::exists(path, ec))
        return 0;
    RecordFile file(path, recordLength);
    return static_cast<std::int64_t>(file.Length() / recordLength);
}

// The saved games' header records and exactly 100 item records for each (records the item file
// lacks as zero bytes, the free slots they load as). Creates no file.
void ReadStore(const StorePaths& p, std::int64_t games, std::vector<std::uint8_t>& headers,
               std::vector<std::uint8_t>& items) {
    headers.clear();
    // The items start as zero bytes, so records the item file lacks stay free slots; the resizes
    // below fix both buffers at exactly `games` records whatever ReadRecords returned.
    items.assign(static_cast<std::size_t>(games) * kGameItemBytes, 0);
    if (games == 0)
        return;
    RecordFile header(p.header, kHeaderSize);
    header.ReadRecords(1, games, headers);
    headers.resize(static_cast<std::size_t>(games) * kHeaderSize);
    std::error_code ec;
    if (fs::exists(p.items, ec)) {
        RecordFile itemFile(p.items, kItemSize);
        itemFile.ReadRecords(1, games * kItemsPerGame, items);
        items.resize(static_cast<std::size_t>(games) * kGameItemBytes);
    }
}

// The save name is taken from the first kSaveNameWidth bytes of a header record.
std::string KeyOf(std::span<const std::uint8_t> header) {
    return SaveNameKey(
        std::string_view(reinterpret_cast<const char*>(header.data()), kSaveNameWidth));
}

} // namespace

std::vector<std::uint8_t> ExportSaves(const std::string& dataPath) {
    StorePaths p = StorePathsIn(dataPath);
    FinishInterruptedChange(p);
    // The size is checked from the record count alone, before any record is read into memory.
    const std::int64_t games = WholeRecordsOf(p.header, kHeaderSize);
    const std::uint64_t size =
        kFixedPart + static_cast<std::uint64_t>(games) * kGameBytes + kChecksumSize;
    if (size > kMaxSavesFileBytes)
        throw SavesFileError(SavesFileError::Kind::TooBig,
                             "Die gespeicherten Spiele sind zusammen zu gro\xC3\x9F f\xC3\xBCr "
                             "eine Datei (mehr als " +
                                 std::to_string(kMaxSavesFileBytes / (1024 * 1024)) + " MB).");
    std::vector<std::uint8_t> headers, items;
    ReadStore(p, games, headers, items);

    std::vector<std::uint8_t> out(kMagic.begin(), kMagic.end());
    out.reserve(static_cast<std::size_t>(size));
    WriteLE(out, kSavesFileVersion, 4);
    WriteLE(out, static_cast<std::uint64_t>(games), 4);
    // These lengths are exactly games * kHeaderSize and games * kGameItemBytes after ReadStore's
    // resizes, as Parse demands on the way back in.
    WriteLE(out, headers.size(), 8);
    WriteLE(out, items.size(), 8);
    out.insert(out.end(), headers.begin(), headers.end());
    out.insert(out.end(), items.begin(), items.end());
    const auto sum = Sha256Of(out.data(), out.size());
    out.insert(out.end(), sum.begin(), sum.end());
    return out;
}

std::uint32_t CheckSavesFile(std::span<const std::uint8_t> file) {
    return Parse(file).games;
}

SavesFileError SavesFileTooBig() {
    return Refusal(SavesFileError::Kind::TooBig);
}

ImportResult ImportSaves(const std::string& dataPath, std::span<const std::uint8_t> file,
                         const ReplaceQuestion& replace) {
    // A refused file throws here, before even an interrupted change is finished, so nothing on
    // disk is touched.
    const SavesFile in = Parse(file);
    StorePaths p = StorePathsIn(dataPath);
    FinishInterruptedChange(p);
    const std::int64_t games = WholeRecordsOf(p.header, kHeaderSize);
    // What is imported can always be exported again, and the store is never read into memory
    // when it could not be (a sparse header file of a broken disk).
    auto refuseBeyond = [](std::uint64_t storeGames) {
        if (kFixedPart + storeGames * kGameBytes + kChecksumSize > kMaxSavesFileBytes)
            throw SavesFileError(SavesFileError::Kind::TooBig,
                                 "Zusammen mit den gespeicherten Spielen w\xC3\xA4ren es zu viele "
                                 "Spielst\xC3\xA4nde (mehr als " +
                                     std::to_string(kMaxSavesFileBytes / (1024 * 1024)) + " MB)." +
                                     kNothingChanged);
    };
    refuseBeyond(static_cast<std::uint64_t>(games));
    std::vector<std::uint8_t> headers, items;
    ReadStore(p, games, headers, items);

    // The last slot (0-based) of each name, as saving under a listed name picks the last one.
    std::unordered_map<std::string, std::size_t> slotOf;
    for (std::size_t s = 0; s < static_cast<std::size_t>(games); ++s) {
        std::string key = KeyOf(std::span(headers).subspan(s * kHeaderSize, kHeaderSize));
        // Later slots overwrite earlier ones, so each name maps to its last slot; blank names are
        // never entered.
        if (!key.empty())
            slotOf[key] = s;
    }
    // The games the import appends do not depend on the answers (an equal name never adds a
    // game), so a store that would grow too big is refused before anyone is asked.
    std::uint64_t appended = 0;
    {
        // A copy of the names, so this dry count leaves slotOf alone. Example: store "Anna"; file
        // "Anna", "Bert", "Bert", "" appends 2: the second "Bert" meets the first, and a blank
        // name always appends.
        std::unordered_set<std::string> names;
        for (const auto& entry : slotOf)
            names.insert(entry.first);
        for (std::size_t g = 0; g < in.games; ++g) {
            std::string key = KeyOf(in.headers.subspan(g * kHeaderSize, kHeaderSize));
            // The bool adds 1 for a blank name or one not seen yet, 0 for a repeat.
            appended += key.empty() || names.insert(std::move(key)).second;
        }
    }
    refuseBeyond(static_cast<std::uint64_t>(games) + appended);

    ImportResult result;
    for (std::size_t g = 0; g < in.games; ++g) {
        auto header = in.headers.subspan(g * kHeaderSize, kHeaderSize);
        auto gameItems = in.items.subspan(g * kGameItemBytes, kGameItemBytes);
        std::string key = KeyOf(header);
        std::string name = Cp1252ToUtf8(key);
        // A blank name is never matched, as nothing is ever saved under one.
        auto equal = key.empty() ? slotOf.end() : slotOf.find(key);
        if (equal == slotOf.end()) {
            // The new game's 0-based slot is the record count before the insert; recording it lets
            // a later equal name in the same file meet this game.
            const std::size_t slot = headers.size() / kHeaderSize;
            headers.insert(headers.end(), header.begin(), header.end());
            items.insert(items.end(), gameItems.begin(), gameItems.end());
            if (!key.empty())
                slotOf[key] = slot;
            result.added.push_back(name);
        } else if (replace && replace(name)) {
            std::copy(header.begin(), header.end(),
                      headers.begin() + static_cast<std::ptrdiff_t>(equal->second * kHeaderSize));
            std::copy(gameItems.begin(), gameItems.end(),
                      items.begin() + static_cast<std::ptrdiff_t>(equal->second * kGameItemBytes));
            result.replaced.push_back(name);
        } else {
            result.kept.push_back(name);
        }
    }
    // When every game was kept, both files stay untouched.
    if (result.added.empty() && result.replaced.empty())
        return result;
    // Both files exist before the temporary copies are written, so that an interruption is
    // never taken for a change whose save files were already gone (see FinishInterruptedChange).
    { RecordFile header(p.header, kHeaderSize); }
    { RecordFile itemFile(p.items, kItemSize); }
    // `headers` and `items` hold complete contents, with 100 item records per header record as
    // ReplaceBoth requires.
    ReplaceBoth(p, headers, items);
    return result;
}

ImportResult ImportSaves(const std::string& dataPath, std::span<const std::uint8_t> file,
                         EqualNames equalNames) {
    return ImportSaves(dataPath, file, [equalNames](const std::string&) {
        return equalNames == EqualNames::Replace;
    });
}

ReplaceQuestion AskAsSaving(MessagePort& messages) {
    // The returned function holds `messages` by reference, so it must not be called after
    // `messages` is gone; the name is not shown in the question.
    return [&messages](const std::string&) {
        return messages.Show(kOverwriteText, kOverwriteTitle, MsgIcon::Question,
                             MsgButtons::YesNo) == MsgResult::Yes;
    };
}

} // namespace quib
