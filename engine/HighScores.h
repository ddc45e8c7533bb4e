#pragma once
// Game over and the high-score table "HighScr1.qib".
#include "engine/GameState.h"
#include "engine/MainView.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quib {

// The table's file in the data folder.
inline constexpr std::string_view kHighScoreFile = "HighScr1.qib";

// Moves to the game-over page (level 0, question 1) and enters the player into the table.
void GameOver(GameState& state, MainView& view);
// Inserts one record at its sorted place (descending Score, newest first among equals).
void InsertHighScore(const GameState& state, const FixedText<60>& playerName, std::int16_t score);
// Header and entry lines of the whole table, in display order (Windows-1252).
std::vector<std::string> HighScoreLines(const GameState& state);
// The same lines handed one by one to `line`, without a list of them: for a window that
// converts each line at once. The text is valid only during the call.
void ForEachHighScoreLine(const GameState& state,
                          const std::function<void(std::string_view)>& line);
// Deletes the table file; nothing happens when there is none.
void ClearHighScores(const GameState& state);

} // namespace quib
