#pragma once
// A game on a temporary data folder for the window logic, with the scripted ports of
// tests/support.
#include "TestSupport.h"
#include "engine/GameState.h"
#include "engine/Text.h"
#include "logic/Outcome.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace quib::test {

class LogicTest : public ::testing::Test {
  protected:
    TempDir dir;
    Game game;
    GameState& state = game.state;
    ScriptedMessages messages;
    FakeView view;

    void SetUp() override {
        state.DataPath = dir.DataPath("data");
        state.StartNewGame();
        state.Player.PlayerName = "Anna";
    }
    std::filesystem::path Data(const std::string& name) const { return dir / "data" / name; }
    std::vector<std::string> Titles() const {
        std::vector<std::string> titles;
        for (const auto& m : messages.shown)
            titles.push_back(m.title.value_or("<app>"));
        return titles;
    }
};

inline logic::WindowStep ShowW(logic::Window w) {
    return {logic::WindowAction::Show, w};
}
inline logic::WindowStep HideW(logic::Window w) {
    return {logic::WindowAction::Hide, w};
}
inline logic::WindowStep UnloadW(logic::Window w) {
    return {logic::WindowAction::Unload, w};
}

} // namespace quib::test
