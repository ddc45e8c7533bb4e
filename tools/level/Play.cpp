/*
 * Plays one game on a data folder without a window and reports each step. Playthrough holds the
 * game, a recording view and a recording message port. Start fills the view for the first
 * question. Each Answer selects an option, runs AnswerQuestion and takes a Snapshot of the state,
 * the messages shown since the last step and the view. PlayScripted builds a Playthrough, feeds it
 * the answer list in order and writes each Step as one JSON line or as readable text; the text
 * form ends with the final state and, after a game over, the high-score table.
 */
#include "Play.h"

#include "Json.h"
#include "LevelSource.h"

#include "engine/HighScores.h"
#include "engine/Level.h"
#include "engine/Text.h"
#include "platform/Files.h"

#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace quib::leveltool {

// ---- the recording message port ---------------------------------------------------------------

MsgResult RecordingMessages::Show(std::string_view text, std::optional<std::string_view>,
                                  MsgIcon, MsgButtons buttons) {
    // Every box is kept for the next Snapshot; an OK-only box answers Ok and any other answers
    // Yes, so a yes/no question is always accepted.
    shown_.emplace_back(text);
    return buttons == MsgButtons::Ok ? MsgResult::Ok : MsgResult::Yes;
}

std::vector<std::string> RecordingMessages::TakeShown() {
    std::vector<std::string> r;
    // Swapping hands the list over and leaves shown_ empty, so each message is reported once, in
    // the step whose answer caused it.
    r.swap(shown_);
    return r;
}

std::string OutcomeName(AnswerOutcome outcome) {
    switch (outcome) {
    case AnswerOutcome::NothingSelected: return "nothing_selected";
    case AnswerOutcome::GameOver: return "game_over";
    case AnswerOutcome::NextLevel: return "next_level";
    case AnswerOutcome::RefusedMissing: return "refused_missing";
    case AnswerOutcome::RefusedTooFew: return "refused_too_few";
    case AnswerOutcome::Accepted: return "accepted";
    }
    // Reached only for a value outside the listed enumerators, such as a cast integer.
    return "unknown";
}

// ---- one game ---------------------------------------------------------------------------------

namespace {

// The folder is made absolute here, so a later change of the working directory does not move it; a
// backslash is appended after the name.
std::string DataPathOf(const fs::path& folder) { return fs::absolute(folder).string() + "\\"; }

} // namespace

Playthrough::Playthrough(const fs::path& folder, const std::optional<std::string>& playerName) {
    // With ec no check throws: an unreadable folder counts as absent, and an unreadable level-0
    // file counts as missing.
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        throw std::runtime_error("the data folder " + folder.string() + " does not exist");
    game_.state.DataPath = DataPathOf(folder);
    // The start-up check: without a non-empty level-0 file the game does not start. Only looked
    // at here, so that no file is created in the folder.
    fs::path level0 = DataFile(game_.state, "Level000.Qib");
    // is_regular_file is tested first, so a size of 0 here means an empty file.
    if (!fs::is_regular_file(level0, ec) || fs::file_size(level0, ec) == 0)
        throw std::runtime_error("Level000.qib is missing or empty in " + folder.string() +
                                 ": the game does not start without it");
    // The new game starts only after both checks have passed.
    game_.state.StartNewGame();
    if (playerName) {
        // The personal data window's OK with only the name typed in.
        game_.state.Player.PlayerName = Utf8ToCp1252(*playerName);
        game_.state.Player.Height = "(keine Angabe)";
        game_.state.Player.HairColour = "(streng geheim)";
        game_.state.Player.EyeColour = "(bin blind...)";
    }
}

// Answer has already advanced steps_, so the start is step 0 and the first answer is step 1.
Step Playthrough::Snapshot(int answer, std::string caption, std::string outcome) {
    Step s;
    s.number = steps_;
    s.answer = answer;
    s.caption = std::move(caption);
    s.outcome = std::move(outcome);
    s.messages = messages_.TakeShown();
    const GameState& st = game_.state;
    s.iq = st.IQ;
    s.level = st.Level;
    s.question = st.Question;
    s.answers = game_.settings.Answers;
    for (std::size_t i = 0; i < st.Inventory.size(); ++i) {
        const ItemRecord& slot = st.Inventory[i];
        // A slot with Count 0 and an all-NUL name was never assigned and is skipped.
        if (slot.Count == 0 && AllNul(slot.Name.Str()))
            continue;
        // Slot numbers are 1-based and keep their index even when earlier slots are skipped: index
        // 2 is reported as slot 3.
        s.inventory.push_back(
            {static_cast<int>(i + 1), Cp1252ToUtf8(Trim(slot.Name.Str())), slot.Count});
    }
    s.screen = Current();
    return s;
}

Screen Playthrough::Current() const {
    Screen s;
    s.levelLabel = view_.levelLabel;
    s.iqLabel = view_.iqLabel;
    s.questionText = view_.questionText;
    // Only the file name is kept, so the output does not depend on where the data folder lies.
    if (view_.pictureVisible && !view_.picture.empty())
        s.picture = view_.picture.filename().string();
    s.noPictureNotice = view_.noticeVisible;
    // Hidden options stay nullopt and keep their position: option 3 stays at index 2 even when
    // option 2 is hidden.
    for (std::size_t i = 0; i < 4; ++i)
        if (view_.visible[i])
            s.options[i] = view_.captions[i];
    s.inventory = view_.inventory;
    return s;
}

Step Playthrough::Start() {
    FillInForm(game_.state, view_);
    FillInList(game_.state, view_);
    // Answer -1 and outcome "start" mark step 0.
    return Snapshot(-1, "", "start");
}

std::vector<int> Playthrough::Offered() const {
    std::vector<int> r;
    for (int i = 0; i < 4; ++i)
        if (view_.visible[static_cast<std::size_t>(i)])
            r.push_back(i + 1);
    return r;
}

std::optional<Step> Playthrough::Answer(int k, std::string& error) {
    std::string caption;
    // Clearing every selection makes the button press see nothing selected.
    if (k == 0) {
        for (int i = 0; i < 4; ++i)
            view_.SetAnswerSelected(i, false);
    } else {
        // The range is checked before visible is indexed. For example, k = 3 with options 1 and 2
        // on show gives "answer 3 is not offered at level L, question Q (offered: 1, 2)". The game
        // and steps_ stay untouched.
        if (k < 1 || k > 4 || !view_.visible[static_cast<std::size_t>(k - 1)]) {
            std::string offered;
            for (int o : Offered())
                offered += (offered.empty() ? "" : ", ") + std::to_string(o);
            error = "answer " + std::to_string(k) + " is not offered at level " +
                    std::to_string(game_.state.Level) + ", question " +
                    std::to_string(game_.state.Question) + " (offered: " +
                    (offered.empty() ? "none" : offered) + ")";
            return std::nullopt;
        }
        view_.SetAnswerSelected(k - 1, true);
        caption = view_.captions[static_cast<std::size_t>(k - 1)];
    }
    // Advanced before the answer so that Snapshot numbers this step.
    ++steps_;
    AnswerOutcome outcome = AnswerQuestion(game_, view_, messages_);
    if (outcome == AnswerOutcome::GameOver)
        gameOverSeen_ = true;
    return Snapshot(k, std::move(caption), OutcomeName(outcome));
}

// ---- printing ---------------------------------------------------------------------------------

namespace {

std::string TrimRight(std::string s) {
    // Strips trailing spaces and NUL bytes; a string of nothing but these becomes empty.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0'))
        s.pop_back();
    return s;
}

// Word wrap for the terminal; counts bytes, which is close enough for German text.
std::vector<std::string> Wrap(const std::string& text, std::size_t width) {
    std::vector<std::string> lines;
    std::istringstream words(text);
    std::string word, line;
    while (words >> word) {
        // A line is broken only when it already holds a word, so a word wider than width stands
        // alone, unbroken. With width 10, "ab cdefgh ij" gives "ab cdefgh" (9 bytes), because
        // adding " ij" would make 12.
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

std::vector<std::string> SplitCr(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (true) {
        std::size_t cr = text.find('\r', pos);
        // With no CR left, cr is npos and substr takes the rest. "a\rb\r" gives "a", "b" and a
        // final empty line.
        lines.push_back(TrimRight(text.substr(pos, cr - pos)));
        if (cr == std::string::npos)
            break;
        pos = cr + 1;
    }
    return lines;
}

void PrintScreen(std::ostream& out, const Screen& s) {
    out << "  Level label \"" << s.levelLabel << "\", IQ label \"" << s.iqLabel << "\", ";
    if (s.picture)
        out << "picture " << *s.picture;
    else if (s.noPictureNotice)
        out << "no picture: \"Fehler: Es konnte kein Bild gefunden werden\"";
    else
        out << "no picture on show";
    out << "\n";
    for (const std::string& line : Wrap(s.questionText, 74))
        out << "    " << line << "\n";
    for (std::size_t i = 0; i < 4; ++i)
        if (s.options[i])
            out << "  " << i + 1 << ") " << *s.options[i] << "\n";
    out << "  Inventory: ";
    if (s.inventory.empty())
        out << "(empty)";
    for (std::size_t i = 0; i < s.inventory.size(); ++i)
        out << (i ? ", " : "") << s.inventory[i];
    out << "\n";
}

std::string OutcomeText(const std::string& outcome) {
    if (outcome == "refused_missing")
        return "refused (item missing)";
    if (outcome == "refused_too_few")
        return "refused (too few)";
    if (outcome == "nothing_selected")
        return "nothing selected";
    if (outcome == "next_level")
        return "next level";
    if (outcome == "game_over")
        return "game over";
    return outcome;
}

void PrintStep(std::ostream& out, const Step& s, const Step* previous) {
    if (s.answer < 0) {
        out << "Start: level " << s.level << ", question " << s.question << ", IQ " << s.iq << "\n";
    } else {
        out << "Step " << s.number << ": ";
        if (s.answer == 0)
            out << "answer button pressed with nothing selected";
        else
            out << "answer " << s.answer << " \"" << s.caption << "\"";
        out << " -> " << OutcomeText(s.outcome) << "; now level " << s.level << ", question "
            << s.question << ", IQ " << s.iq << ", answers counted " << s.answers << "\n";
    }
    for (const std::string& m : s.messages) {
        out << "  Message:\n";
        for (const std::string& line : SplitCr(m))
            out << "    | " << line << "\n";
    }
    // Uses Screen's defaulted comparison. The start passes no previous step, so its screen is
    // always printed.
    if (previous && previous->screen == s.screen)
        out << "  (the main window shows the same as before)\n";
    else
        PrintScreen(out, s.screen);
}

void PrintEnd(std::ostream& out, const Playthrough& play, const Step& last) {
    // Reads the live game rather than the last Step; nothing changes after the last snapshot, so
    // both agree.
    const GameState& st = play.game().state;
    out << "\nEnd after " << last.number << (last.number == 1 ? " answer" : " answers")
        << ": level " << st.Level << ", question " << st.Question << ", IQ " << st.IQ
        << ", answers counted " << play.game().settings.Answers << "\n";
    out << "Inventory slots:";
    if (last.inventory.empty())
        out << " none";
    out << "\n";
    for (const SlotState& slot : last.inventory)
        out << "  slot " << slot.slot << ": \"" << slot.name << "\", count " << slot.count << "\n";
    if (play.GameOverSeen()) {
        out << "High-score table (HighScr1.qib):\n";
        // High-score lines are converted from CP1252 and lose their trailing padding.
        for (const std::string& line : HighScoreLines(st))
            out << "  " << TrimRight(Cp1252ToUtf8(line)) << "\n";
    }
}

} // namespace

namespace {

std::string StepJson(const Step& s) {
    std::ostringstream o;
    o << "{\"step\":" << s.number << ",\"answer\":";
    // The start has answer -1 and prints null. The caption is null unless an option was chosen
    // (answer > 0), and a missing picture or hidden option is null.
    if (s.answer < 0)
        o << "null";
    else
        o << s.answer;
    o << ",\"caption\":" << (s.answer > 0 ? JsonString(s.caption) : "null");
    o << ",\"outcome\":" << JsonString(s.outcome) << ",\"messages\":[";
    for (std::size_t i = 0; i < s.messages.size(); ++i)
        o << (i ? "," : "") << JsonString(s.messages[i]);
    o << "],\"iq\":" << s.iq << ",\"level\":" << s.level << ",\"question\":" << s.question
      << ",\"answers\":" << s.answers << ",\"inventory\":[";
    for (std::size_t i = 0; i < s.inventory.size(); ++i)
        o << (i ? "," : "") << "{\"slot\":" << s.inventory[i].slot
          << ",\"name\":" << JsonString(s.inventory[i].name)
          << ",\"count\":" << s.inventory[i].count << "}";
    const Screen& sc = s.screen;
    o << "],\"screen\":{\"level\":" << JsonString(sc.levelLabel)
      << ",\"iq\":" << JsonString(sc.iqLabel) << ",\"text\":" << JsonString(sc.questionText)
      << ",\"picture\":" << (sc.picture ? JsonString(*sc.picture) : "null")
      << ",\"noPictureNotice\":" << (sc.noPictureNotice ? "true" : "false") << ",\"options\":[";
    for (std::size_t i = 0; i < 4; ++i)
        o << (i ? "," : "") << (sc.options[i] ? JsonString(*sc.options[i]) : "null");
    o << "],\"inventory\":[";
    for (std::size_t i = 0; i < sc.inventory.size(); ++i)
        o << (i ? "," : "") << JsonString(sc.inventory[i]);
    o << "]}}";
    return o.str();
}

} // namespace

int PlayScripted(const PlayOptions& options, std::ostream& out, std::ostream& err) {
    std::optional<Playthrough> play;
    try {
        // Constructor failures, such as a missing folder or level-0 file, are reported before any
        // output and give 1.
        play.emplace(options.folder, options.name);
    } catch (const std::exception& e) {
        err << "quibgame-level play: " << e.what() << "\n";
        return 1;
    }
    try {
        Step previous = play->Start();
        if (options.json)
            out << StepJson(previous) << "\n";
        else {
            out << "Playing " << options.folder.string() << " from level 1, question 1";
            if (options.name)
                out << " as \"" << *options.name << "\"";
            out << "\n\n";
            PrintStep(out, previous, nullptr);
        }
        // Answers are given in order. The first one not on show stops the run with 1, and the
        // steps already printed stay.
        for (int k : options.answers) {
            std::string error;
            std::optional<Step> step = play->Answer(k, error);
            if (!step) {
                // Flushed so that the printed steps come before the error when both streams share
                // a terminal.
                out.flush();
                // previous.number + 1 names the failed step: a failing third answer reports step
                // 3.
                err << "quibgame-level play: step " << previous.number + 1 << ": " << error
                    << "; stopped\n";
                return 1;
            }
            if (options.json) {
                out << StepJson(*step) << "\n";
            } else {
                out << "\n";
                PrintStep(out, *step, &previous);
            }
            // Kept for the next "same as before" comparison and for PrintEnd's answer count.
            previous = std::move(*step);
        }
        // The JSON form has no end summary; its last line already carries the final state.
        if (!options.json)
            PrintEnd(out, *play, previous);
    } catch (const std::exception& e) {
        err << "quibgame-level play: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

} // namespace quib::leveltool
