#pragma once
#include "engine/Records.h"

#include <array>
#include <cstdint>
#include <string>

namespace quib {

inline constexpr int kInventorySlots = 100;

// The process-wide state of the running game.
struct GameState {
    std::int16_t IQ = 0;
    std::int16_t Level = 0;
    std::int16_t Question = 0;
    // Slot s (1..100) is Inventory[s - 1].
    std::array<ItemRecord, kInventorySlots> Inventory{};
    SaveRecord Player;              // the working SaveRecord: the player's data
    QuestionRecord CurrentQuestion; // the record that FillInForm read last
    std::string LevelFile;          // file name of the current level, rebuilt by FillInForm
    std::string DataPath;           // the data folder, UTF-8, always ending in "\"
    FixedText<4> SaveDialogMode;    // "SAVE", "LOAD" or "1LAD"

    // Every slot's Name := 40 NUL characters, Count := 0.
    void ClearInventory();
    // IQ 0, Level 1, Question 1, empty inventory: the start of a new game. Player is kept.
    void StartNewGame();
};

// The one game object of a process: the game state and the settings record beside it.
struct Game {
    GameState state;
    SettingsRecord settings;
};

} // namespace quib
