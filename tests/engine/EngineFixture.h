#pragma once
// A game on a temporary data folder, with level files written from a few records in the test.
#include "TestSupport.h"
#include "engine/GameState.h"
#include "engine/Level.h"
#include "engine/Records.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace quib::test {

// One answer of a question, in the order of the record's fields.
struct A {
    std::string text{};
    std::int16_t next = 0;
    std::string action{};
    std::int16_t amount = 0;
    std::string required{};
    std::int16_t requiredCount = 0;
};

// A question record with all text fields assigned (blank-padded) and up to four answers.
inline QuestionRecord Q(const std::string& text, std::initializer_list<A> answers,
                        const std::string& picture = "") {
    QuestionRecord q = QuestionRecord::Blank();
    q.QuestionText = text;
    q.PictureFile = picture;
    std::size_t k = 0;
    for (const A& a : answers) {
        q.AnswerText[k] = a.text;
        q.NextQuestion[k] = a.next;
        q.Action[k] = a.action;
        q.Amount[k] = a.amount;
        q.RequiredItem[k] = a.required;
        q.RequiredCount[k] = a.requiredCount;
        ++k;
    }
    return q;
}

inline ItemRecord Item(const std::string& name, std::int16_t count) {
    return {FixedText<40>(name), count};
}

class EngineTest : public ::testing::Test {
  protected:
    TempDir dir;
    Game game;
    GameState& state = game.state;
    FakeView view;
    ScriptedMessages messages;

    void SetUp() override {
        state.DataPath = dir.DataPath("data");
        state.StartNewGame();
    }
    std::filesystem::path Data(const std::string& name) const { return dir / "data" / name; }

    void WriteLevel(std::int16_t level, std::initializer_list<QuestionRecord> questions) {
        std::vector<std::uint8_t> bytes;
        for (const QuestionRecord& q : questions) {
            auto raw = q.Encode();
            bytes.insert(bytes.end(), raw.begin(), raw.end());
        }
        WriteBytes(Data(LevelFileName(level)), bytes);
    }
    // Slot s counts from 1.
    ItemRecord& Slot(int s) { return state.Inventory.at(static_cast<std::size_t>(s - 1)); }
};

} // namespace quib::test
