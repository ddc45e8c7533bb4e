#pragma once
// Plays a data folder without a screen, through the same FillInForm, AnswerQuestion and GameOver
// that the main window uses: a recording main view takes the window's place and a recording
// message port answers every message box with OK.
#include "engine/Answering.h"
#include "engine/GameState.h"
#include "engine/RecordingView.h"
#include "platform/Ports.h"

// The play command's other half: the command and the story map use both.
#include "RandomPlay.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace quib::leveltool {

// What the main window shows, as the rules left it.
struct Screen {
    std::string levelLabel, iqLabel;
    std::string questionText;                     // UTF-8, untrimmed
    std::optional<std::string> picture;           // file name of the picture on show
    bool noPictureNotice = false;                 // "Fehler: Es konnte kein Bild gefunden werden"
    std::array<std::optional<std::string>, 4> options; // captions of the visible options
    std::vector<std::string> inventory;           // lines of the inventory list
    bool operator==(const Screen&) const = default;
};

// Records every message box and answers it with OK (Yes for a question).
class RecordingMessages : public MessagePort {
public:
    MsgResult Show(std::string_view text, std::optional<std::string_view> title, MsgIcon icon,
                   MsgButtons buttons) override;
    std::vector<std::string> TakeShown();

private:
    std::vector<std::string> shown_;
};

struct SlotState {
    int slot = 0;
    std::string name; // UTF-8, blanks at both ends removed (NUL characters kept)
    int count = 0;
};

// One answer and what followed it. Step 0 is the start of the game.
struct Step {
    int number = 0;
    int answer = -1;      // 1..4; 0: the button pressed with nothing selected; -1: the start
    std::string caption;  // the selected option's caption
    std::string outcome;  // "start", "accepted", "refused_missing", "refused_too_few",
                          // "next_level", "game_over", "nothing_selected"
    std::vector<std::string> messages;
    int iq = 0, level = 0, question = 0;
    std::int32_t answers = 0;         // the Answers counter
    std::vector<SlotState> inventory; // slots whose Count is not 0 or whose Name was assigned
    Screen screen;
};

std::string OutcomeName(AnswerOutcome outcome);

// One game on a data folder, from level 1, question 1.
class Playthrough {
public:
    // Throws std::runtime_error when the folder has no level-0 file (the game would not start).
    explicit Playthrough(const std::filesystem::path& folder,
                         const std::optional<std::string>& playerName = std::nullopt);

    // The main window's load: the first question and the inventory.
    Step Start();
    // Selects answer k (1..4, option k - 1) and presses the answer button; 0 presses it with
    // nothing selected. std::nullopt (with error set) when option k - 1 is not on show.
    std::optional<Step> Answer(int k, std::string& error);
    // The answers 1..4 that the window offers now.
    std::vector<int> Offered() const;

    const Game& game() const { return game_; }
    bool GameOverSeen() const { return gameOverSeen_; }

private:
    Step Snapshot(int answer, std::string caption, std::string outcome);
    Screen Current() const;

    Game game_;
    RecordingView view_;
    RecordingMessages messages_;
    int steps_ = 0;
    bool gameOverSeen_ = false;
};

struct PlayOptions {
    std::filesystem::path folder;
    std::vector<int> answers;
    std::optional<std::string> name;
    bool json = false;
};
// Plays the answers in turn and prints every step; 0 when all could be given.
int PlayScripted(const PlayOptions& options, std::ostream& out, std::ostream& err);

} // namespace quib::leveltool
