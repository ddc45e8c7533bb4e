#pragma once
// Level files and the display of a question.
#include "engine/GameState.h"
#include "engine/MainView.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quib {

// "Level" + the level number padded with "0" to three characters + ".qib".
std::string LevelFileName(std::int16_t level);

// Resolves DataPath + name on the file system (names matched without regard to letter case
// and trailing blanks).
std::filesystem::path DataFile(const GameState& state, const std::string& name);

// The picture file of a content file's picture name, inside DataPath + "QuibPics\". A name that
// is absolute or has ".." parts would leave the folder: std::nullopt, and the caller treats the
// picture as missing. name is Windows-1252 as stored.
std::optional<std::filesystem::path> PictureFile(const GameState& state, std::string_view name);

// Reads question `question` of a level file; std::nullopt when the file has no such record
// (missing, empty or too short). Opening creates a missing file empty.
std::optional<QuestionRecord> ReadQuestion(const std::filesystem::path& levelFile,
                                           std::int16_t question);

// Shows the current question: text, picture or notice, visible answers, level and IQ.
void FillInForm(GameState& state, MainView& view);
// Rebuilds the inventory list.
void FillInList(const GameState& state, MainView& view);
// The inventory list's lines in slot order (Windows-1252).
std::vector<std::string> InventoryLines(const GameState& state);

} // namespace quib
