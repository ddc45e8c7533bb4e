#include "SaveStore.h"
#include "SaveStoreFiles.h"

#include "engine/Level.h"
#include "platform/Files.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <system_error>

namespace fs = std::filesystem;

namespace quib {

using namespace savestore;

namespace {

SaveStoreStepHook& StepHook() {
    static SaveStoreStepHook hook;
    return hook;
}

void Step(std::string_view action, const fs::path& file) {
    if (StepHook())
        StepHook()(std::string(action) + " " + file.filename().string());
}

StorePaths PathsOf(const GameState& state) {
    return StorePathsIn(state.DataPath);
}

bool Exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

std::uint64_t SizeOf(const fs::path& path) {
    std::error_code ec;
    std::uint64_t size = fs::file_size(path, ec);
    return ec ? 0 : size;
}

void Rename(const fs::path& from, const fs::path& to) {
    Step("rename", from);
    RenameFile(from, to);
}

void Delete(const fs::path& path) {
    if (!Exists(path))
        return;
    Step("delete", path);
    DeleteFile(path);
}

// Cleanup after a failure that is already being reported: a second error would hide the first.
void DeleteQuietly(const fs::path& path) {
    try {
        DeleteFile(path);
    } catch (const FileError&) {
    }
}

void TruncateQuietly(RecordFile& file, std::uint64_t length) {
    try {
        file.Truncate(length);
        file.Sync();
    } catch (const FileError&) {
    }
}

} // namespace

namespace savestore {

StorePaths StorePathsIn(const std::string& dataPath) {
    // As DataFile resolves a name of the data folder.
    auto file = [&dataPath](std::string_view name) {
        return ResolveName(dataPath + std::string(name));
    };
    return {file(kSaveHeaderFile), file(kSaveItemsFile), file(kSaveNewHeaderFile),
            file(kSaveNewItemsFile)};
}

std::string SaveNameKey(std::string_view cp1252) {
    return Trim(cp1252);
}

// Brings the data folder back to exactly two save files after an interrupted change (see the
// header): finishes a change whose item file is already in place, drops one that was not yet
// decided. The temporary files never outlive this call.
void FinishInterruptedChange(const StorePaths& p) {
    bool newHeader = Exists(p.newHeader);
    bool newItems = Exists(p.newItems);
    if (!newHeader && !newItems)
        return;
    if (newHeader && !newItems) {
        // The new item file was renamed into place; the new header file belongs to it when
        // their lengths agree. Anything else is a header copy cut short, not a decided change.
        // A decided change always keeps at least one game (deleting the last one deletes both
        // files instead), so an empty copy is never one, even beside a missing item file.
        std::uint64_t headerLength = SizeOf(p.newHeader);
        if (headerLength > 0 && headerLength % kHeaderSize == 0 &&
            SizeOf(p.items) == headerLength / kHeaderSize * kGameItemBytes)
            Rename(p.newHeader, p.header);
        else
            Delete(p.newHeader);
        return;
    }
    if (newHeader && !Exists(p.header)) {
        // The save files were deleted before the temporary files took their place: these are
        // the only copy of the games.
        Rename(p.newItems, p.items);
        Rename(p.newHeader, p.header);
        return;
    }
    if (!newHeader && !Exists(p.items)) {
        Rename(p.newItems, p.items); // the same, with the header file already in place
        return;
    }
    // Not decided yet: the save files are complete. The header copy goes first, so that it is
    // never left alone, which would mark the change as decided.
    Delete(p.newHeader);
    Delete(p.newItems);
}

// Writes a whole file from nothing: emptied first, so a leftover never leaks records into it.
void WriteWholeFile(const fs::path& path, std::size_t recordLength,
                    std::span<const std::uint8_t> bytes) {
    RecordFile file(path, recordLength);
    Step("empty", path);
    file.Truncate(0);
    if (!bytes.empty()) {
        Step("write", path);
        file.WriteRecords(1, bytes);
    }
    Step("flush", path);
    file.Sync();
}

// Replaces both save files so that each is at every moment complete, old or new, and an
// interruption between the two renames is finished by FinishInterruptedChange.
void ReplaceBoth(const StorePaths& p, std::span<const std::uint8_t> headers,
                 std::span<const std::uint8_t> items) {
    try {
        WriteWholeFile(p.newItems, kItemSize, items);
        WriteWholeFile(p.newHeader, kHeaderSize, headers);
        Rename(p.newItems, p.items); // from here on the change is decided
    } catch (...) {
        if (!Exists(p.newItems) && Exists(p.newHeader)) {
            // The rename took place and only the flush of the folder failed: the change is
            // decided, and the header copy must not be dropped beside the new item file. It
            // is finished as the next operation would finish it, and the failure reported.
            try {
                RenameFile(p.newHeader, p.header);
            } catch (const FileError&) {
            }
            throw;
        }
        DeleteQuietly(p.newHeader);
        DeleteQuietly(p.newItems);
        throw;
    }
    Rename(p.newHeader, p.header);
}

} // namespace savestore

namespace {

std::int64_t WholeRecords(const RecordFile& file) {
    return static_cast<std::int64_t>(file.Length() / file.RecordLength());
}

// The first item record of a save slot.
std::int64_t FirstItemRecord(std::int64_t slot) {
    return (slot - 1) * kItemsPerGame + 1;
}

std::vector<std::uint8_t> EncodeInventory(const GameState& state) {
    std::vector<std::uint8_t> bytes(kGameItemBytes);
    for (std::size_t k = 0; k < state.Inventory.size(); ++k) {
        auto raw = state.Inventory[k].Encode();
        std::copy(raw.begin(), raw.end(),
                  bytes.begin() + static_cast<std::ptrdiff_t>(k * kItemSize));
    }
    return bytes;
}

std::string Cut(std::string text, std::size_t width) {
    if (text.size() > width)
        text.resize(width);
    return text;
}

} // namespace

void SetSaveStoreStepHook(SaveStoreStepHook hook) {
    StepHook() = std::move(hook);
}

std::vector<std::string> SaveNames::Read(std::int64_t first, std::int64_t count) const {
    std::vector<std::string> names;
    if (first < 0 || count <= 0 || first >= count_)
        return names;
    count = std::min(count, count_ - first);
    RecordFile header(header_, kHeaderSize);
    std::vector<std::uint8_t> bytes;
    header.ReadRecords(first + 1, count, bytes);
    names.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        const char* name = reinterpret_cast<const char*>(bytes.data()) + i * kHeaderSize;
        names.push_back(Cp1252ToUtf8(SaveNameKey(std::string_view(name, kSaveNameWidth))));
    }
    return names;
}

void SaveListPort::Fill(const SaveNames& names) {
    constexpr std::int64_t kBlock = 4096;
    for (std::int64_t first = 0; first < names.Count(); first += kBlock)
        for (const std::string& name : names.Read(first, kBlock))
            Add(name);
}

void ListeAktualisieren(const GameState& state, SaveListPort& list) {
    list.Clear();
    StorePaths p = PathsOf(state);
    FinishInterruptedChange(p);
    std::int64_t games = 0;
    {
        RecordFile header(p.header, kHeaderSize); // created empty when missing
        games = WholeRecords(header);
    }
    list.Fill(SaveNames(p.header, games));
}

namespace {

// The entries that equal the name are asked about; the last Yes gives the slot (0: a new game),
// the first No ends the save (nothing).
using EntryBlocks = std::function<std::vector<std::string>(std::int64_t first)>;
std::optional<std::int64_t> SlotToOverwrite(const std::string& key, const EntryBlocks& blockAt,
                                            MessagePort& messages) {
    std::int64_t slot = 0;
    for (std::int64_t first = 0;;) {
        std::vector<std::string> block = blockAt(first);
        if (block.empty())
            return slot;
        for (std::size_t i = 0; i < block.size(); ++i) {
            if (SaveNameKey(Utf8ToCp1252(block[i])) != key)
                continue;
            slot = first + static_cast<std::int64_t>(i) + 1;
            if (messages.Show(kOverwriteText, kOverwriteTitle, MsgIcon::Question,
                              MsgButtons::YesNo) != MsgResult::Yes)
                return std::nullopt;
        }
        first += static_cast<std::int64_t>(block.size());
    }
}

// Stores the game under `name` (as it will be stored) in `slot`, or after the last game when the
// slot is 0 or beyond the games in the file.
bool SaveGameAt(GameState& state, const std::string& name, std::int64_t slot);

} // namespace

bool SaveGame(GameState& state, const std::string& nameUtf8,
              const std::vector<std::string>& entriesUtf8, MessagePort& messages) {
    // Compared as it will be stored: Windows-1252, at most the width of SaveName.
    std::string name = Cut(Utf8ToCp1252(nameUtf8), kSaveNameWidth);
    std::string key = SaveNameKey(name);
    if (key.empty())
        return false;
    std::optional<std::int64_t> slot = SlotToOverwrite(
        key,
        [&](std::int64_t first) { return first == 0 ? entriesUtf8 : std::vector<std::string>{}; },
        messages);
    return slot && SaveGameAt(state, name, *slot);
}

bool SaveGameListed(GameState& state, const std::string& nameUtf8, const SaveNames& entries,
                    MessagePort& messages) {
    std::string name = Cut(Utf8ToCp1252(nameUtf8), kSaveNameWidth);
    std::string key = SaveNameKey(name);
    if (key.empty())
        return false;
    std::optional<std::int64_t> slot = SlotToOverwrite(
        key, [&](std::int64_t first) { return entries.Read(first, 4096); }, messages);
    return slot && SaveGameAt(state, name, *slot);
}

namespace {

bool SaveGameAt(GameState& state, const std::string& name, std::int64_t slot) {
    SaveRecord record = state.Player;
    record.SaveName = name;
    record.IQ = state.IQ;
    record.Level = state.Level;
    record.Question = state.Question;
    const auto recordBytes = record.Encode();
    const std::vector<std::uint8_t> items = EncodeInventory(state);

    StorePaths p = PathsOf(state);
    FinishInterruptedChange(p);
    std::vector<std::uint8_t> headers, allItems;
    {
        RecordFile header(p.header, kHeaderSize);
        RecordFile itemFile(p.items, kItemSize);
        std::int64_t games = WholeRecords(header);
        if (slot == 0 || slot > games) {
            // A new game after the last one (an entry beyond the file's games is one too). Items
            // first: until its header record is complete the game does not exist.
            slot = games + 1;
            const std::uint64_t headerLength = header.Length(), itemsLength = itemFile.Length();
            try {
                Step("write", p.items);
                itemFile.WriteRecords(FirstItemRecord(slot), items);
                Step("flush", p.items);
                itemFile.Sync();
                Step("write", p.header);
                header.Write(slot, recordBytes);
                Step("flush", p.header);
                header.Sync();
            } catch (const FileError&) {
                // A game that could not be stored completely (a full disk) leaves both files
                // exactly as they were, not with a part of a record at their ends.
                TruncateQuietly(header, headerLength);
                TruncateQuietly(itemFile, itemsLength);
                throw;
            }
            state.Player = record;
            return true;
        }
        // Overwriting changes a game saved before: both files are replaced as a whole.
        header.ReadRecords(1, games, headers);
        itemFile.ReadRecords(1, games * kItemsPerGame, allItems);
    }
    std::copy(recordBytes.begin(), recordBytes.end(),
              headers.begin() + static_cast<std::ptrdiff_t>((slot - 1) * kHeaderSize));
    std::copy(items.begin(), items.end(),
              allItems.begin() + static_cast<std::ptrdiff_t>((slot - 1) * kGameItemBytes));
    ReplaceBoth(p, headers, allItems);
    state.Player = record;
    return true;
}

} // namespace

bool LoadGame(GameState& state, int slot, MainView& view) {
    StorePaths p = PathsOf(state);
    FinishInterruptedChange(p);
    SaveRecord record;
    std::vector<std::uint8_t> items;
    {
        RecordFile header(p.header, kHeaderSize);
        RecordFile itemFile(p.items, kItemSize);
        if (slot < 1 || slot > WholeRecords(header))
            return false;
        std::array<std::uint8_t, kHeaderSize> raw{};
        header.Read(slot, raw);
        record = SaveRecord::Decode(raw.data());
        // Records the item file lacks read as zero bytes: free slots with 40 NUL as Name.
        itemFile.ReadRecords(FirstItemRecord(slot), kItemsPerGame, items);
    }
    state.Player = record;
    state.IQ = record.IQ;
    state.Level = record.Level;
    state.Question = record.Question;
    for (std::size_t k = 0; k < state.Inventory.size(); ++k)
        state.Inventory[k] = ItemRecord::Decode(items.data() + k * kItemSize);
    FillInForm(state, view);
    FillInList(state, view);
    return true;
}

void DeleteGame(GameState& state, int slot) {
    StorePaths p = PathsOf(state);
    FinishInterruptedChange(p);
    std::int64_t games = 0;
    std::vector<std::uint8_t> headers, items;
    {
        RecordFile header(p.header, kHeaderSize);
        games = WholeRecords(header);
        if (slot < 1 || slot > games)
            return;
        if (games > 1) {
            RecordFile itemFile(p.items, kItemSize);
            header.ReadRecords(1, games, headers);
            // Exactly 100 item records per remaining game, whatever the item file's length: a
            // short file gives free slots, records beyond the last game are dropped.
            itemFile.ReadRecords(1, games * kItemsPerGame, items);
        }
    }
    if (games == 1) {
        DeleteAllGames(state);
        return;
    }
    auto headerAt = headers.begin() + static_cast<std::ptrdiff_t>((slot - 1) * kHeaderSize);
    headers.erase(headerAt, headerAt + kHeaderSize);
    auto itemsAt = items.begin() + static_cast<std::ptrdiff_t>((slot - 1) * kGameItemBytes);
    items.erase(itemsAt, itemsAt + static_cast<std::ptrdiff_t>(kGameItemBytes));
    ReplaceBoth(p, headers, items);

    // The working record was the buffer of the copy: it holds the last record copied, with the
    // player's own name put back.
    SaveRecord last = SaveRecord::Decode(headers.data() + headers.size() - kHeaderSize);
    last.PlayerName = state.Player.PlayerName;
    state.Player = last;
}

void DeleteAllGames(const GameState& state) {
    StorePaths p = PathsOf(state);
    FinishInterruptedChange(p);
    // Header file first: without it no game is listed, whatever is left of the item file.
    Delete(p.header);
    Delete(p.items);
}

bool AnyGameSaved(const GameState& state) {
    StorePaths p = PathsOf(state);
    FinishInterruptedChange(p);
    RecordFile header(p.header, kHeaderSize);
    return WholeRecords(header) > 0;
}

} // namespace quib
