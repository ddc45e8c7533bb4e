#include "Play.h"

#include "GameFiles.h"
#include "Json.h"

#include "Check.h"
#include "LevelSource.h"
#include "data/Ratings.h"
#include "engine/HighScores.h"
#include "engine/Level.h"
#include "platform/Files.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace quib::leveltool {

// ---- the recording ports ----------------------------------------------------------------------

PictureLoadResult RecordingView::LoadPicture(const fs::path& file) {
    PictureLoadResult r = ProbePictureFile(file);
    if (r == PictureLoadResult::Loaded) {
        if (PictureKind(file).empty())
            return PictureLoadResult::OtherFailure; // the window's loader cannot decode it
        picture_ = file.filename().string();
    }
    return r;
}

void RecordingView::SetAnswerCaption(int option, const std::string& caption) {
    captions_.at(static_cast<std::size_t>(option)) = caption;
}

void RecordingView::SetAnswerVisible(int option, bool visible) {
    visible_.at(static_cast<std::size_t>(option)) = visible;
}

void RecordingView::SetAnswerSelected(int option, bool selected) {
    if (selected)
        selected_ = option; // option buttons of one group: selecting one clears the others
    else if (selected_ == option)
        selected_ = -1;
}

Screen RecordingView::Current() const {
    Screen s = screen_;
    for (std::size_t i = 0; i < 4; ++i)
        s.options[i] = visible_[i] ? std::optional<std::string>(captions_[i]) : std::nullopt;
    s.picture = pictureVisible_ ? picture_ : std::nullopt;
    return s;
}

MsgResult RecordingMessages::Show(std::string_view text, std::optional<std::string_view>,
                                  MsgIcon, MsgButtons buttons) {
    shown_.emplace_back(text);
    return buttons == MsgButtons::Ok ? MsgResult::Ok : MsgResult::Yes;
}

std::vector<std::string> RecordingMessages::TakeShown() {
    std::vector<std::string> r;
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
    return "unknown";
}

// ---- one game ---------------------------------------------------------------------------------

namespace {

std::string DataPathOf(const fs::path& folder) { return fs::absolute(folder).string() + "\\"; }

} // namespace

Playthrough::Playthrough(const fs::path& folder, const std::optional<std::string>& playerName) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        throw std::runtime_error("the data folder " + folder.string() + " does not exist");
    game_.state.DataPath = DataPathOf(folder);
    // The start-up check: without a non-empty level-0 file the game does not start. Only looked
    // at here, so that no file is created in the folder.
    fs::path level0 = DataFile(game_.state, "Level000.Qib");
    if (!fs::is_regular_file(level0, ec) || fs::file_size(level0, ec) == 0)
        throw std::runtime_error("Level000.qib is missing or empty in " + folder.string() +
                                 ": the game does not start without it");
    game_.state.StartNewGame();
    if (playerName) {
        // The personal data window's OK with only the name typed in.
        game_.state.Player.PlayerName = Utf8ToCp1252(*playerName);
        game_.state.Player.Height = "(keine Angabe)";
        game_.state.Player.HairColour = "(streng geheim)";
        game_.state.Player.EyeColour = "(bin blind...)";
    }
}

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
        if (slot.Count == 0 && AllNul(slot.Name.Str()))
            continue;
        s.inventory.push_back(
            {static_cast<int>(i + 1), Cp1252ToUtf8(Trim(slot.Name.Str())), slot.Count});
    }
    s.screen = view_.Current();
    return s;
}

Step Playthrough::Start() {
    FillInForm(game_.state, view_);
    FillInList(game_.state, view_);
    return Snapshot(-1, "", "start");
}

std::vector<int> Playthrough::Offered() const {
    std::vector<int> r;
    for (int i = 0; i < 4; ++i)
        if (view_.OptionVisible(i))
            r.push_back(i + 1);
    return r;
}

std::optional<Step> Playthrough::Answer(int k, std::string& error) {
    std::string caption;
    if (k == 0) {
        for (int i = 0; i < 4; ++i)
            view_.SetAnswerSelected(i, false);
    } else {
        if (k < 1 || k > 4 || !view_.OptionVisible(k - 1)) {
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
        caption = view_.Current().options[static_cast<std::size_t>(k - 1)].value_or("");
    }
    ++steps_;
    AnswerOutcome outcome = AnswerQuestion(game_, view_, messages_);
    if (outcome == AnswerOutcome::GameOver)
        gameOverSeen_ = true;
    return Snapshot(k, std::move(caption), OutcomeName(outcome));
}

// ---- printing ---------------------------------------------------------------------------------

namespace {

std::string TrimRight(std::string s) {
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
    if (previous && previous->screen == s.screen)
        out << "  (the main window shows the same as before)\n";
    else
        PrintScreen(out, s.screen);
}

void PrintEnd(std::ostream& out, const Playthrough& play, const Step& last) {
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
        for (const std::string& line : HighScoreLines(st))
            out << "  " << TrimRight(Cp1252ToUtf8(line)) << "\n";
    }
}

} // namespace

namespace {

std::string StepJson(const Step& s) {
    std::ostringstream o;
    o << "{\"step\":" << s.number << ",\"answer\":";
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
        for (int k : options.answers) {
            std::string error;
            std::optional<Step> step = play->Answer(k, error);
            if (!step) {
                out.flush();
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
            previous = std::move(*step);
        }
        if (!options.json)
            PrintEnd(out, *play, previous);
    } catch (const std::exception& e) {
        err << "quibgame-level play: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

// ---- random play ------------------------------------------------------------------------------

namespace {

// Whether inner lies inside folder (both canonical).
bool Inside(const fs::path& inner, const fs::path& folder) {
    fs::path rel = inner.lexically_relative(folder);
    return !rel.empty() && *rel.begin() != ".." && *rel.begin() != ".";
}

[[noreturn]] void CopyFailed(const fs::path& file, int err) {
    throw std::runtime_error("cannot copy " + file.string() + " into the temporary folder: " +
                             std::strerror(err));
}

// Copies a regular file; its holes stay holes, so a large sparse file costs next to nothing.
void CopyRegularFile(int from, const fs::path& fromName, const fs::path& to, off_t size) {
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0)
        CopyFailed(fromName, errno);
    std::vector<char> buf(1 << 16);
    int err = 0;
    for (off_t pos = 0; err == 0 && pos < size;) {
        off_t data = ::lseek(from, pos, SEEK_DATA);
        if (data < 0 && errno == ENXIO)
            break; // only a hole is left
        if (data < 0)
            data = pos; // no hole information: copied whole
        off_t hole = ::lseek(from, data, SEEK_HOLE);
        if (hole < 0 || hole > size)
            hole = size;
        for (pos = data; err == 0 && pos < hole;) {
            ssize_t r = ::pread(from, buf.data(),
                                static_cast<std::size_t>(std::min<off_t>(hole - pos, 1 << 16)), pos);
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0) {
                err = r < 0 ? errno : EIO; // shorter than it said: changed while copied
                break;
            }
            if (::pwrite(out, buf.data(), static_cast<std::size_t>(r), pos) != r) {
                err = errno ? errno : ENOSPC;
                break;
            }
            pos += r;
        }
        if (hole >= size)
            break;
    }
    if (err == 0 && ::ftruncate(out, size) != 0)
        err = errno;
    ::close(out);
    if (err != 0)
        CopyFailed(fromName, err);
}

// The folder `from` (below the data folder `root`) into `to`. top: the data folder itself,
// where only the game's own files are taken; below it (the pictures) every regular file is.
void CopyFolder(const fs::path& root, const fs::path& from, const fs::path& to, bool top) {
    for (const fs::directory_entry& e : fs::directory_iterator(from)) {
        std::string name = e.path().filename().string();
        struct stat st {};
        if (::lstat(e.path().c_str(), &st) != 0)
            continue; // gone meanwhile
        if (S_ISDIR(st.st_mode)) {
            if (!top || SameFileName(name, "QuibPics")) {
                fs::create_directory(to / name);
                CopyFolder(root, e.path(), to / name, false);
            }
            continue;
        }
        if (top && !LevelFileNumber(name) && !SameFileName(name, kHighScoreFile) &&
            !SameFileName(name, kRatingFile))
            continue;
        fs::path source = e.path();
        if (S_ISLNK(st.st_mode)) {
            std::error_code ec;
            source = fs::canonical(e.path(), ec);
            if (ec || !Inside(source, root))
                continue;
        }
        // O_NOFOLLOW: what is opened is the file just looked at, or the open fails; only a
        // regular file is opened, and a FIFO swapped in never blocks.
        int fd = OpenRegularFile(source, O_RDONLY | O_NOFOLLOW);
        if (fd < 0)
            continue;
        struct stat opened {};
        if (::fstat(fd, &opened) == 0) {
            try {
                CopyRegularFile(fd, e.path(), to / name, opened.st_size);
            } catch (...) {
                ::close(fd);
                throw;
            }
        }
        ::close(fd);
    }
}

} // namespace

void CopyGameFiles(const fs::path& from, const fs::path& to) {
    fs::path root = fs::canonical(from);
    CopyFolder(root, root, to, true);
}

namespace {

// Ctrl+C, a closed terminal or a kill while random play runs: the signal is noted, the play
// stops at the next answer, the copy is removed, and then the signal takes its usual course.
volatile std::sig_atomic_t g_stopSignal = 0;

extern "C" void NoteStopSignal(int signal) {
    g_stopSignal = signal;
}

class StopSignals {
public:
    StopSignals() {
        g_stopSignal = 0;
        struct sigaction note {};
        note.sa_handler = NoteStopSignal;
        sigemptyset(&note.sa_mask);
        for (std::size_t i = 0; i < kSignals.size(); ++i) {
            ::sigaction(kSignals[i], nullptr, &previous_[i]);
            // A signal ignored on purpose (nohup, a background job) stays ignored.
            if (previous_[i].sa_handler != SIG_IGN)
                ::sigaction(kSignals[i], &note, nullptr);
        }
    }
    // Runs after the copy is gone (it was made after this guard).
    ~StopSignals() {
        for (std::size_t i = 0; i < kSignals.size(); ++i)
            ::sigaction(kSignals[i], &previous_[i], nullptr);
        if (g_stopSignal != 0)
            ::raise(g_stopSignal);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
    static void ThrowIfStopped() {
        if (g_stopSignal != 0)
            throw std::runtime_error("stopped by a signal");
    }

private:
    static constexpr std::array<int, 3> kSignals = {SIGINT, SIGTERM, SIGHUP};
    std::array<struct sigaction, 3> previous_{};
};

// A copy of what the game reads from the data folder (CopyGameFiles), removed again; random
// play writes its high scores there. It is made in $TMPDIR (else /tmp), and whatever fails,
// nothing of it is left behind.
class TempCopy {
public:
    explicit TempCopy(const fs::path& folder) {
        std::string name = (fs::temp_directory_path() / "quibgame-level-XXXXXX").string();
        if (!::mkdtemp(name.data()))
            throw std::runtime_error("cannot create a temporary folder " + name + ": " +
                                     std::strerror(errno));
        path_ = name;
        try {
            CopyGameFiles(folder, path_);
        } catch (...) {
            Remove();
            throw;
        }
    }
    ~TempCopy() { Remove(); }
    TempCopy(const TempCopy&) = delete;
    TempCopy& operator=(const TempCopy&) = delete;
    const fs::path& path() const { return path_; }

private:
    void Remove() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }

    fs::path path_;
};

// Every record of every level file in the folder: (level, number of records).
std::map<int, int> LevelRecords(const fs::path& folder) {
    std::map<int, int> levels;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::optional<int> number = LevelFileNumber(it->path().filename().string());
        if (!number)
            continue;
        const int n = *number;
        // Only a file has records: a folder or an unreadable entry of that name has none (its
        // size would come back as the error value).
        std::error_code sizeError;
        if (!it->is_regular_file(sizeError))
            continue;
        std::uintmax_t size = it->file_size(sizeError);
        if (sizeError)
            continue;
        levels[n] = std::max(levels[n], static_cast<int>(size / QuestionRecord::kSize));
    }
    return levels;
}

} // namespace

RandomReport PlayRandom(const RandomOptions& o) {
    std::error_code ec;
    if (!fs::is_directory(o.folder, ec))
        throw std::runtime_error("the data folder " + o.folder.string() + " does not exist");
    StopSignals stopSignals;
    TempCopy copy(o.folder);
    StopSignals::ThrowIfStopped();
    std::map<int, int> records = LevelRecords(copy.path());
    std::map<std::pair<int, int>, RandomReport::Reach> reach;
    for (auto [level, n] : records)
        for (int q = 1; q <= n; ++q)
            reach[{level, q}];

    RandomReport report;
    report.loopWindow = std::max(1, std::min(250, o.steps / 2));
    std::mt19937_64 rng(o.seed);
    std::map<int, int> gameOverFrom;
    std::vector<int> lengths;

    for (int p = 1; p <= o.playthroughs; ++p) {
        StopSignals::ThrowIfStopped();
        Playthrough play(copy.path(), o.name);
        Step s = play.Start();
        std::set<std::pair<int, int>> seen{{s.level, s.question}};
        reach[{s.level, s.question}].playthroughs++;
        reach[{s.level, s.question}].visits++;
        std::vector<int> answers;
        std::set<int> refused;
        std::set<std::pair<int, int>> circling; // questions since the last new one
        int lastNew = 0;
        bool firstGameOver = true;
        std::optional<StuckPlay> stuck;
        bool finished = false;
        for (int step = 1; step <= o.steps; ++step) {
            StopSignals::ThrowIfStopped();
            const GameState& st = play.game().state;
            std::vector<int> offered = play.Offered();
            if (offered.empty()) {
                if (st.Level == 0 && play.GameOverSeen()) {
                    finished = true; // a game-over page without answers: the menu goes on
                } else {
                    stuck = StuckPlay{p, "no_answer",
                                      "no answer is offered at level " + std::to_string(st.Level) +
                                          ", question " + std::to_string(st.Question),
                                      st.Level, st.Question, answers};
                }
                break;
            }
            int k = offered[static_cast<std::size_t>(rng() % offered.size())];
            answers.push_back(k);
            int levelBefore = st.Level;
            RandomReport::Taken& taken = report.taken[{st.Level, st.Question, k}];
            ++taken.chosen;
            std::string error;
            Step r = *play.Answer(k, error);
            if (r.outcome == "game_over") {
                report.gameOvers += firstGameOver;
                if (firstGameOver)
                    gameOverFrom[levelBefore]++;
                firstGameOver = false;
            }
            if (r.outcome == "refused_missing" || r.outcome == "refused_too_few") {
                ++taken.refused;
                refused.insert(k);
                if (std::includes(refused.begin(), refused.end(), offered.begin(), offered.end())) {
                    stuck = StuckPlay{p, "all_refused",
                                      "every offered answer (" + JoinNumbers(offered) +
                                          ") is refused at level " + std::to_string(r.level) +
                                          ", question " + std::to_string(r.question),
                                      r.level, r.question, answers};
                    break;
                }
            } else {
                refused.clear();
                if (r.outcome == "next_level" && levelBefore == 0) {
                    finished = true; // the game-over page starts a new round: this game ends
                    break;
                }
                auto& at = reach[{r.level, r.question}];
                at.visits++;
                if (seen.insert({r.level, r.question}).second) {
                    at.playthroughs++;
                    lastNew = step;
                    circling.clear();
                } else {
                    circling.insert({r.level, r.question});
                }
            }
            if (step - lastNew >= report.loopWindow) {
                if (r.level == 0 && play.GameOverSeen()) {
                    finished = true; // wandering the game-over pages: the player would start anew
                } else {
                    std::string where;
                    for (auto [l, q] : circling)
                        where += (where.empty() ? "" : ", ") + std::to_string(q);
                    stuck = StuckPlay{p, "loop",
                                      std::to_string(report.loopWindow) +
                                          " answers in a row reached no new question; they "
                                          "went round level " + std::to_string(r.level) +
                                          ", questions " + where,
                                      r.level, r.question, answers};
                }
                break;
            }
        }
        if (stuck)
            report.stuck.push_back(std::move(*stuck));
        else if (!finished && !play.GameOverSeen())
            report.unfinished++;
        lengths.push_back(static_cast<int>(answers.size()));
    }
    for (auto& [pos, r] : reach) {
        report.reached.push_back({pos, r});
        if (r.playthroughs == 0)
            report.never.push_back(pos);
    }
    report.gameOverFrom.assign(gameOverFrom.begin(), gameOverFrom.end());
    if (!lengths.empty()) {
        std::sort(lengths.begin(), lengths.end());
        report.minAnswers = lengths.front();
        report.maxAnswers = lengths.back();
        report.medianAnswers = lengths[lengths.size() / 2];
    }
    return report;
}

int PlayRandomAndReport(const RandomOptions& o, std::ostream& out, std::ostream& err) {
    RandomReport r;
    try {
        r = PlayRandom(o);
    } catch (const std::exception& e) {
        err << "quibgame-level play: " << e.what() << "\n";
        return 1;
    }
    if (o.json) {
        out << "{\"playthroughs\":" << o.playthroughs << ",\"seed\":" << o.seed
            << ",\"steps\":" << o.steps << ",\"gameOvers\":" << r.gameOvers
            << ",\"gameOverFrom\":{";
        for (std::size_t i = 0; i < r.gameOverFrom.size(); ++i)
            out << (i ? "," : "") << "\"" << r.gameOverFrom[i].first
                << "\":" << r.gameOverFrom[i].second;
        out << "},\"answers\":{\"min\":" << r.minAnswers << ",\"median\":" << r.medianAnswers
            << ",\"max\":" << r.maxAnswers << "},\"unfinished\":" << r.unfinished
            << ",\"questions\":[";
        for (std::size_t i = 0; i < r.reached.size(); ++i)
            out << (i ? "," : "") << "{\"level\":" << r.reached[i].first.first
                << ",\"question\":" << r.reached[i].first.second
                << ",\"playthroughs\":" << r.reached[i].second.playthroughs
                << ",\"visits\":" << r.reached[i].second.visits << "}";
        out << "],\"never\":[";
        for (std::size_t i = 0; i < r.never.size(); ++i)
            out << (i ? "," : "") << "{\"level\":" << r.never[i].first
                << ",\"question\":" << r.never[i].second << "}";
        out << "],\"stuck\":[";
        for (std::size_t i = 0; i < r.stuck.size(); ++i) {
            const StuckPlay& s = r.stuck[i];
            out << (i ? "," : "") << "{\"playthrough\":" << s.playthrough
                << ",\"kind\":" << JsonString(s.kind) << ",\"level\":" << s.level
                << ",\"question\":" << s.question
                << ",\"description\":" << JsonString(s.description) << ",\"answers\":["
                << JoinNumbers(s.answers, ",") << "]}";
        }
        out << "]}\n";
        return r.stuck.empty() ? 0 : 1;
    }
    out << "Random play of " << o.folder.string() << ": " << o.playthroughs
        << " playthroughs, seed " << o.seed << ", at most " << o.steps << " answers each\n";
    out << "A playthrough starts a new game at level 1, question 1, chooses among the offered "
           "answers at random,\nand ends when the game-over page starts a new round (NEXT LEVEL), "
           "or gets stuck.\n\n";
    out << "Reached the game-over page: " << r.gameOvers << " of " << o.playthroughs;
    if (!r.gameOverFrom.empty()) {
        out << " (first game over from ";
        for (std::size_t i = 0; i < r.gameOverFrom.size(); ++i)
            out << (i ? ", " : "") << "level " << r.gameOverFrom[i].first << ": "
                << r.gameOverFrom[i].second;
        out << ")";
    }
    out << "\nAnswers per playthrough: " << r.minAnswers << " to " << r.maxAnswers << ", median "
        << r.medianAnswers << "\n";
    out << "Stuck: " << (r.stuck.empty() ? "none" : std::to_string(r.stuck.size())) << "\n";
    const std::size_t shown = 10;
    for (std::size_t i = 0; i < r.stuck.size() && i < shown; ++i) {
        const StuckPlay& s = r.stuck[i];
        out << "  playthrough " << s.playthrough << " after " << s.answers.size()
            << " answers: " << s.description << "\n    replay: --answers " << JoinNumbers(s.answers, ",")
            << "\n";
    }
    if (r.stuck.size() > shown)
        out << "  ... and " << r.stuck.size() - shown << " more\n";
    out << "Unfinished (" << o.steps << " answers given while still finding new questions): "
        << r.unfinished << "\n";
    out << "  (stuck: no answer offered; every offered answer refused; or " << r.loopWindow
        << " answers in a row without reaching a new question)\n\n";
    out << "Questions reached: question: playthroughs that reached it / visits in all\n";
    int currentLevel = -1;
    int col = 0;
    for (const auto& [pos, reach] : r.reached) {
        if (pos.first != currentLevel) {
            out << (currentLevel >= 0 ? "\n" : "") << "  Level " << pos.first << ":";
            currentLevel = pos.first;
            col = 0;
        }
        if (col == 6) {
            out << "\n          ";
            col = 0;
        }
        std::ostringstream cell;
        cell << " q" << pos.second << " " << reach.playthroughs << "/" << reach.visits;
        std::string c = cell.str();
        out << c << std::string(c.size() < 16 ? 16 - c.size() : 1, ' ');
        ++col;
    }
    if (currentLevel >= 0)
        out << "\n";
    out << "Never reached: ";
    if (r.never.empty())
        out << "none";
    for (std::size_t i = 0; i < r.never.size(); ++i)
        out << (i ? ", " : "") << "level " << r.never[i].first << " question " << r.never[i].second;
    out << "\n";
    return r.stuck.empty() ? 0 : 1;
}

} // namespace quib::leveltool
