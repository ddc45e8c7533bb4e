#pragma once
// The windows under the offscreen platform: a data folder built from a few question records, a
// settings file naming it, scripted message boxes and random numbers, and a recorded end.
#include "TestSupport.h"
#include "engine/Records.h"
#include "ui/Session.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QWidget>

#include <deque>
#include <memory>
#include <vector>

class QAction;

namespace quib {
class FrmMain;
}

namespace quib::test {

// One answer of a question record: text, next question, action, amount, required item/count.
struct Answer {
    Answer(std::string text_, std::int16_t next_ = 1, std::string action_ = "",
           std::int16_t amount_ = 0, std::string required_ = "", std::int16_t requiredCount_ = 0)
        : text(std::move(text_)), next(next_), action(std::move(action_)), amount(amount_),
          required(std::move(required_)), requiredCount(requiredCount_) {}
    std::string text;
    std::int16_t next;
    std::string action;
    std::int16_t amount;
    std::string required;
    std::int16_t requiredCount;
};
QuestionRecord Question(const std::string& picture, const std::string& text,
                        const std::vector<Answer>& answers);
void WriteLevel(const std::filesystem::path& file, const std::vector<QuestionRecord>& questions);

class UiTest : public ::testing::Test {
  protected:
    UiTest();
    ~UiTest() override;

    // The settings file that names the data folder, with the given counters.
    void WriteSettings(std::int32_t starts = 4, std::int32_t seconds = 100,
                       std::int32_t answers = 7);
    std::filesystem::path SettingsFile() const { return dir / "config" / "QuibGame.Ini"; }

    // Runs the process entry; the start window's timer is stopped so that the tests tick it.
    void StartRun();
    // The three ticks that reveal the choices.
    void Reveal();
    // Selects start choice i (or none for -1) and presses OK.
    void Choose(int i);
    // From the start to the main window through choice 1 and a name.
    void StartGame(const std::string& name = "Anna");
    // Chooses a menu item of the main window as a player does: turning to the main window
    // first, which hides the secondary windows. Starts a game when there is no main window.
    void ChooseMenuItem(QAction* FrmMain::*item);

    template <class T = QWidget> T* Find(QWidget* form, const char* name) {
        T* w = form->findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    TempDir dir;
    std::filesystem::path data;
    Game game;
    ScriptedMessages messages;
    RecordedEnd end;
    ScriptedRandom random;
    std::unique_ptr<Session> session;
};

} // namespace quib::test
