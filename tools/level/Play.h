#pragma once
// Plays a data folder without a screen, through the same FillInForm, AnswerQuestion and GameOver
// that the main window uses: a recording main view takes the window's place and a recording
// message port answers every message box with OK.
#include "engine/Answering.h"
#include "engine/GameState.h"
#include "engine/MainView.h"
#include "platform/Ports.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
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

// A main window that records what it is told to show. Picture loads succeed for files that
// start like a BMP, GIF, PNG or JPEG picture, as the window's loader would.
class RecordingView : public MainView {
public:
    void SetQuestionText(const std::string& text) override { screen_.questionText = text; }
    PictureLoadResult LoadPicture(const std::filesystem::path& file) override;
    void SetPictureVisible(bool visible) override { pictureVisible_ = visible; }
    void SetNoPictureNoticeVisible(bool visible) override { screen_.noPictureNotice = visible; }
    void SetAnswerCaption(int option, const std::string& caption) override;
    void SetAnswerVisible(int option, bool visible) override;
    void SetAnswerSelected(int option, bool selected) override;
    int SelectedAnswer() const override { return selected_; }
    void SetLevelLabel(const std::string& text) override { screen_.levelLabel = text; }
    void SetIQLabel(const std::string& text) override { screen_.iqLabel = text; }
    void ClearInventoryList() override { screen_.inventory.clear(); }
    void AddInventoryLine(const std::string& line) override { screen_.inventory.push_back(line); }
    void ShowPictureView() override { pictureVisible_ = true; }
    void FocusAnswerButton() override {}

    Screen Current() const;
    bool OptionVisible(int option) const { return visible_.at(static_cast<std::size_t>(option)); }

private:
    Screen screen_;
    std::array<std::string, 4> captions_;
    std::array<bool, 4> visible_{};
    int selected_ = -1;
    bool pictureVisible_ = true;
    std::optional<std::string> picture_;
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

struct RandomOptions {
    std::filesystem::path folder;
    int playthroughs = 1;
    std::uint64_t seed = 1;
    int steps = 1000;
    std::optional<std::string> name;
    bool json = false;
};

struct StuckPlay {
    int playthrough = 0;
    std::string kind; // "no_answer", "all_refused", "loop"
    std::string description;
    int level = 0, question = 0;
    std::vector<int> answers; // the answers given, to replay it with --answers
};

struct RandomReport {
    // (level, question) -> in how many playthroughs it was reached, and how often in all
    struct Reach {
        int playthroughs = 0;
        long long visits = 0;
    };
    std::vector<std::pair<std::pair<int, int>, Reach>> reached; // every record of every level
    // (level, question, answer 1..4) -> how often random play chose it, and how often of these
    // the answer was refused
    struct Taken {
        long long chosen = 0, refused = 0;
    };
    std::map<std::tuple<int, int, int>, Taken> taken;
    std::vector<std::pair<int, int>> never;
    std::vector<StuckPlay> stuck;
    int unfinished = 0; // reached the step cap while still finding new questions
    std::vector<std::pair<int, int>> gameOverFrom; // level -> playthroughs whose first game over it was
    int gameOvers = 0;
    int minAnswers = 0, medianAnswers = 0, maxAnswers = 0;
    int loopWindow = 0;
};

// Plays N games choosing among the offered answers at random, on a temporary copy of the
// folder (so its high-score file stays as it is).
// What random play copies of a data folder before it plays (a game over writes the high-score
// file, and a level file that is missing would be created): what the game reads, as regular
// files. The level files, HighScr1.qib and HighScr2.qib of the folder itself, and every regular
// file in QuibPics and the folders in it. A symbolic link is copied as the file it leads to only
// when that is a regular file inside the data folder; any other link (out of the folder, to a
// folder, dangling), FIFO, device or socket is left out, so the copy never reads outside the
// folder, never waits on a FIFO and never grows beyond the folder's own files. Holes of sparse
// files stay holes. `to` must exist and be empty. Throws on a file that cannot be copied.
void CopyGameFiles(const std::filesystem::path& from, const std::filesystem::path& to);

RandomReport PlayRandom(const RandomOptions& options);
int PlayRandomAndReport(const RandomOptions& options, std::ostream& out, std::ostream& err);

} // namespace quib::leveltool
