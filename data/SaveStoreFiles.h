#pragma once
// The save store's file protocol, shared by the operations in SaveStore.cpp and the import of
// saves in SaveTransfer.cpp, so that both change the two files the same crash-safe way. Not for
// the layers above: they use SaveStore.h.
#include "engine/GameState.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace quib::savestore {

inline constexpr std::size_t kHeaderSize = SaveRecord::kSize;
inline constexpr std::size_t kItemSize = ItemRecord::kSize;
inline constexpr std::int64_t kItemsPerGame = kInventorySlots;
inline constexpr std::size_t kGameItemBytes = kItemsPerGame * kItemSize;
inline constexpr std::size_t kSaveNameWidth = decltype(SaveRecord::SaveName)::kSize;

// The question before a saved game is replaced.
inline constexpr std::string_view kOverwriteText = "Gespeichertes Spiel \xC3\xBC"
                                                   "berschreiben?";
inline constexpr std::string_view kOverwriteTitle = "Warnung Nr. 21f";

struct StorePaths {
    std::filesystem::path header;    // "QuibGame.Sav"
    std::filesystem::path items;     // "Items.Sav"
    std::filesystem::path newHeader; // "QuibSAV1.tmp"
    std::filesystem::path newItems;  // "QuibSAV2.tmp"
};

// The files in the data folder `dataPath` (as GameState::DataPath: ending in a separator).
StorePaths StorePathsIn(const std::string& dataPath);

// Finishes or drops a change that an interruption left (see SaveStore.h); every operation calls
// it before it reads the files.
void FinishInterruptedChange(const StorePaths& p);

// Replaces both files with complete new contents (whole records; `items` exactly 100 records
// per header record, and at least one game): through the temporary files and the two renames.
void ReplaceBoth(const StorePaths& p, std::span<const std::uint8_t> headers,
                 std::span<const std::uint8_t> items);

// The name a save is matched by, from its Windows-1252 bytes (stored, or typed and cut to the
// width of SaveName): without blanks around it, letter case counting. Saving under a listed name
// and importing saves compare by this one rule.
std::string SaveNameKey(std::string_view cp1252);

} // namespace quib::savestore
