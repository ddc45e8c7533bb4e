#pragma once
// The engine tests' game on a temporary data folder, with a player named, for the window logic.
#include "../engine/EngineFixture.h"
#include "logic/Outcome.h"

#include <string>
#include <vector>

namespace quib::test {

class LogicTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        state.Player.PlayerName = "Anna";
    }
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
