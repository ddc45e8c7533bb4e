/*
 * Resets the game state: ClearInventory empties every slot, and StartNewGame calls it before
 * setting the counters.
 */
#include "GameState.h"

namespace quib {

void GameState::ClearInventory() {
    for (ItemRecord& slot : Inventory) {
        slot.Name.SetNul();
        slot.Count = 0;
    }
}

void GameState::StartNewGame() {
    ClearInventory();
    IQ = 0;
    Level = 1;
    Question = 1;
}

} // namespace quib
