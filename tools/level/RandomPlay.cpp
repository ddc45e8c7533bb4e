/*
 * Plays the game of a data folder many times with answers chosen at random, on a temporary copy of
 * the files the game reads, and reports which questions were reached, where play got stuck and how
 * many answers each game took. CopyGameFiles fills the copy with the level files, the high-score
 * and rating files and the QuibPics tree; it follows a symlink only when its target lies inside
 * the data folder. PlayRandom sets up StopSignals before TempCopy, so a stop removes the copy
 * before the signal is raised again. Each playthrough drives a Playthrough one answer at a time.
 * PlayRandomAndReport writes the report as JSON or text and returns 1 when any playthrough got
 * stuck.
 */
#include "RandomPlay.h"

#include "GameFiles.h"
#include "Json.h"
#include "LevelSource.h"
#include "Play.h"

#include "data/Ratings.h"
#include "engine/HighScores.h"
#include "engine/Records.h"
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

namespace {

// Whether inner lies inside folder (both canonical).
bool Inside(const fs::path& inner, const fs::path& folder) {
    // lexically_relative gives "" when the paths share no root and "." when inner equals folder;
    // both count as outside, as does a result starting with "..". For example, folder /d and inner
    // /d/QuibPics/a.png give QuibPics/a.png (inside), while inner /e/x gives ../e/x (outside).
    fs::path rel = inner.lexically_relative(folder);
    return !rel.empty() && *rel.begin() != ".." && *rel.begin() != ".";
}

// Always throws; err is an errno value captured before another call could overwrite it.
[[noreturn]] void CopyFailed(const fs::path& file, int err) {
    throw std::runtime_error("cannot copy " + file.string() + " into the temporary folder: " +
                             std::strerror(err));
}

// Copies a regular file; its holes stay holes, so a large sparse file costs next to nothing.
void CopyRegularFile(int from, const fs::path& fromName, const fs::path& to, off_t size) {
    // O_EXCL makes the open fail when the name already exists in the target folder, instead of
    // writing through it.
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0)
        CopyFailed(fromName, errno);
    std::vector<char> buf(1 << 16);
    int err = 0;
    // Walks the data segments: SEEK_DATA finds the next data at or after pos and SEEK_HOLE finds
    // where it ends. Only that range is read and written, at the same offsets, so holes are never
    // written into the output.
    for (off_t pos = 0; err == 0 && pos < size;) {
        off_t data = ::lseek(from, pos, SEEK_DATA);
        // ENXIO means no data lies between pos and the end; the remaining length is set by the
        // ftruncate below.
        if (data < 0 && errno == ENXIO)
            break; // only a hole is left
        // Any other error (SEEK_DATA unsupported) copies from pos; SEEK_HOLE then normally reports
        // the end.
        if (data < 0)
            data = pos; // no hole information: copied whole
        off_t hole = ::lseek(from, data, SEEK_HOLE);
        // A failure, or a hole reported past size because the file grew, is capped at size, so no
        // more than the size taken from fstat is copied.
        if (hole < 0 || hole > size)
            hole = size;
        for (pos = data; err == 0 && pos < hole;) {
            ssize_t r = ::pread(from, buf.data(),
                                static_cast<std::size_t>(std::min<off_t>(hole - pos, 1 << 16)), pos);
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0) {
                // A read of 0 bytes before the segment's end means the file shrank after fstat;
                // this is reported as EIO.
                err = r < 0 ? errno : EIO; // shorter than it said: changed while copied
                break;
            }
            if (::pwrite(out, buf.data(), static_cast<std::size_t>(r), pos) != r) {
                // A short write that leaves errno at 0 is reported as ENOSPC.
                err = errno ? errno : ENOSPC;
                break;
            }
            pos += r;
        }
        if (hole >= size)
            break;
    }
    // Gives the output its full length, including a trailing hole. For example, a 1 GiB file with
    // data only in its first 4 KiB gets 4 KiB written and is then extended to 1 GiB.
    if (err == 0 && ::ftruncate(out, size) != 0)
        err = errno;
    ::close(out);
    // A partial output file stays in place; TempCopy removes the whole folder.
    if (err != 0)
        CopyFailed(fromName, err);
}

// The folder `from` (below the data folder `root`) into `to`. top: the data folder itself,
// where only the game's own files are taken; below it (the pictures) every regular file is.
void CopyFolder(const fs::path& root, const fs::path& from, const fs::path& to, bool top) {
    // This iterator takes no error code, so a folder that cannot be read throws and ends the whole
    // copy.
    for (const fs::directory_entry& e : fs::directory_iterator(from)) {
        std::string name = e.path().filename().string();
        struct stat st {};
        // lstat sees a symlink as itself, so S_ISDIR is false for a link to a folder and it is
        // never descended into.
        if (::lstat(e.path().c_str(), &st) != 0)
            continue; // gone meanwhile
        if (S_ISDIR(st.st_mode)) {
            // At the top, only a folder whose name matches QuibPics under SameFileName is copied;
            // below it, every subfolder is.
            if (!top || SameFileName(name, "QuibPics")) {
                fs::create_directory(to / name);
                CopyFolder(root, e.path(), to / name, false);
            }
            continue;
        }
        // At the top, a file is kept only if it is a level file, the high-score file or the rating
        // file.
        if (top && !LevelFileNumber(name) && !SameFileName(name, kHighScoreFile) &&
            !SameFileName(name, kRatingFile))
            continue;
        fs::path source = e.path();
        // A symlink is replaced by its canonical target, which must lie inside root; the target's
        // bytes are copied under the link's own name.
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
        // The size comes from the opened descriptor rather than from the earlier lstat. A file
        // whose fstat fails is skipped.
        if (::fstat(fd, &opened) == 0) {
            // The descriptor is closed before rethrowing so it is not leaked when the copy fails.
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

// root is made canonical once so that Inside compares like with like; fs::canonical throws when
// from does not exist.
void CopyGameFiles(const fs::path& from, const fs::path& to) {
    fs::path root = fs::canonical(from);
    CopyFolder(root, root, to, true);
}

namespace {

// Ctrl+C, a closed terminal or a kill while random play runs: the signal is noted, the play
// stops at the next answer, the copy is removed, and then the signal takes its usual course.
volatile std::sig_atomic_t g_stopSignal = 0;

// Only stores the number; writing a volatile sig_atomic_t is all the handler does.
extern "C" void NoteStopSignal(int signal) {
    g_stopSignal = signal;
}

// Scoped guard: the constructor saves the old actions for SIGINT, SIGTERM and SIGHUP and installs
// NoteStopSignal; the destructor restores them and raises any noted signal.
class StopSignals {
public:
    StopSignals() {
        // Cleared so that a signal noted under an earlier guard does not stop this run.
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
        // The old actions are restored first, so the raised signal meets them rather than
        // NoteStopSignal.
        for (std::size_t i = 0; i < kSignals.size(); ++i)
            ::sigaction(kSignals[i], &previous_[i], nullptr);
        if (g_stopSignal != 0)
            ::raise(g_stopSignal);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
    // Polled by PlayRandom between steps; the exception unwinds TempCopy first, then this guard.
    static void ThrowIfStopped() {
        if (g_stopSignal != 0)
            throw std::runtime_error("stopped by a signal");
    }

private:
    // Indexed in step with previous_.
    static constexpr std::array<int, 3> kSignals = {SIGINT, SIGTERM, SIGHUP};
    std::array<struct sigaction, 3> previous_{};
};

// A copy of what the game reads from the data folder (CopyGameFiles), removed again; random
// play writes its high scores there. It is made in $TMPDIR (else /tmp), and whatever fails,
// nothing of it is left behind.
class TempCopy {
public:
    explicit TempCopy(const fs::path& folder) {
        // mkdtemp replaces the six X's in place, hence name.data().
        std::string name = (fs::temp_directory_path() / "quibgame-level-XXXXXX").string();
        if (!::mkdtemp(name.data()))
            throw std::runtime_error("cannot create a temporary folder " + name + ": " +
                                     std::strerror(errno));
        // path_ is set before copying so that Remove in the catch deletes the partly filled
        // folder.
        path_ = name;
        try {
            CopyGameFiles(folder, path_);
        } catch (...) {
            Remove();
            throw;
        }
    }
    // Removal errors are ignored, so the destructor never throws.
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
    // Maps each level number to its record count.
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
        // Integer division drops a partial trailing record, so a file 2.5 records long counts as
        // 2. std::max keeps the larger count when several entries give the same level number.
        levels[n] = std::max(levels[n], static_cast<int>(size / QuestionRecord::kSize));
    }
    return levels;
}

} // namespace

RandomReport PlayRandom(const RandomOptions& o) {
    std::error_code ec;
    if (!fs::is_directory(o.folder, ec))
        throw std::runtime_error("the data folder " + o.folder.string() + " does not exist");
    // The guard is built before the copy so that it is destroyed after it: the folder is gone
    // before a noted signal is raised.
    StopSignals stopSignals;
    TempCopy copy(o.folder);
    // Catches a signal that arrived during the copy.
    StopSignals::ThrowIfStopped();
    // Counted on the copy, which is what the plays read.
    std::map<int, int> records = LevelRecords(copy.path());
    std::map<std::pair<int, int>, RandomReport::Reach> reach;
    // Every question 1..n of every level gets a zero entry, so a question that is never visited
    // lands in report.never.
    for (auto [level, n] : records)
        for (int q = 1; q <= n; ++q)
            reach[{level, q}];

    RandomReport report;
    // The loop window is half the step limit, kept between 1 and 250: 100 steps give 50, 1000 give
    // 250, 1 gives 1.
    report.loopWindow = std::max(1, std::min(250, o.steps / 2));
    // The same seed with the same folder and options gives the same answers, so a run can be
    // repeated.
    std::mt19937_64 rng(o.seed);
    std::map<int, int> gameOverFrom;
    std::vector<int> lengths;

    for (int p = 1; p <= o.playthroughs; ++p) {
        StopSignals::ThrowIfStopped();
        Playthrough play(copy.path(), o.name);
        Step s = play.Start();
        // The start position counts as reached by this playthrough.
        std::set<std::pair<int, int>> seen{{s.level, s.question}};
        reach[{s.level, s.question}].playthroughs++;
        reach[{s.level, s.question}].visits++;
        std::vector<int> answers;
        std::set<int> refused;
        // Lists the repeated positions, for the loop message.
        std::set<std::pair<int, int>> circling; // questions since the last new one
        int lastNew = 0;
        bool firstGameOver = true;
        std::optional<StuckPlay> stuck;
        bool finished = false;
        for (int step = 1; step <= o.steps; ++step) {
            StopSignals::ThrowIfStopped();
            const GameState& st = play.game().state;
            std::vector<int> offered = play.Offered();
            // No answers on a game-over page at level 0 is a normal end; anywhere else the
            // playthrough is stuck with "no_answer".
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
            // Picks by modulo: with 3 offered answers, rng() % 3 selects an index from 0 to 2.
            int k = offered[static_cast<std::size_t>(rng() % offered.size())];
            answers.push_back(k);
            int levelBefore = st.Level;
            // Counts, per (level, question, answer), how often the answer was chosen and how often
            // it was refused.
            RandomReport::Taken& taken = report.taken[{st.Level, st.Question, k}];
            ++taken.chosen;
            std::string error;
            Step r = *play.Answer(k, error);
            // gameOvers counts a playthrough once; gameOverFrom records the level the answer came
            // from only for its first game over.
            if (r.outcome == "game_over") {
                report.gameOvers += firstGameOver;
                if (firstGameOver)
                    gameOverFrom[levelBefore]++;
                firstGameOver = false;
            }
            // Refused answers collect in refused; once every offered answer has been refused in a
            // row, the playthrough is stuck with "all_refused".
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
                // An accepted answer moves play on, so the refusals gathered so far no longer
                // apply.
                refused.clear();
                // NEXT LEVEL from level 0 starts a new round; the playthrough ends as finished
                // before the new round is counted.
                if (r.outcome == "next_level" && levelBefore == 0) {
                    finished = true; // the game-over page starts a new round: this game ends
                    break;
                }
                auto& at = reach[{r.level, r.question}];
                at.visits++;
                // A first visit in this playthrough counts once toward playthroughs and restarts
                // the loop window.
                if (seen.insert({r.level, r.question}).second) {
                    at.playthroughs++;
                    lastNew = step;
                    circling.clear();
                } else {
                    circling.insert({r.level, r.question});
                }
            }
            // Checked after every answer, refused ones included. For example, with a window of 50
            // and lastNew at 10, play stops at step 60.
            if (step - lastNew >= report.loopWindow) {
                // Circling the game-over pages at level 0 counts as finished, not stuck.
                if (r.level == 0 && play.GameOverSeen()) {
                    finished = true; // wandering the game-over pages: the player would start anew
                } else {
                    std::string where;
                    // Only question numbers are listed; the level named is r.level.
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
        // Unfinished means the steps ran out with no stop, no finish and no game-over page seen.
        if (stuck)
            report.stuck.push_back(std::move(*stuck));
        else if (!finished && !play.GameOverSeen())
            report.unfinished++;
        lengths.push_back(static_cast<int>(answers.size()));
    }
    // reach is a map, so report.reached comes out in (level, question) order.
    for (auto& [pos, r] : reach) {
        report.reached.push_back({pos, r});
        if (r.playthroughs == 0)
            report.never.push_back(pos);
    }
    report.gameOverFrom.assign(gameOverFrom.begin(), gameOverFrom.end());
    if (!lengths.empty()) {
        // The median is the upper middle when the count is even: lengths 3, 5, 8, 9 give index 2,
        // which is 8. With no playthroughs, the three stay at RandomReport's defaults.
        std::sort(lengths.begin(), lengths.end());
        report.minAnswers = lengths.front();
        report.maxAnswers = lengths.back();
        report.medianAnswers = lengths[lengths.size() / 2];
    }
    return report;
}

int PlayRandomAndReport(const RandomOptions& o, std::ostream& out, std::ostream& err) {
    RandomReport r;
    // When the restored action for a noted signal ends the process, it does so while PlayRandom
    // unwinds, before anything here is printed.
    try {
        r = PlayRandom(o);
    } catch (const std::exception& e) {
        err << "quibgame-level play: " << e.what() << "\n";
        return 1;
    }
    // The JSON is one line; gameOverFrom's keys are level numbers written as strings.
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
    // At most ten stuck playthroughs are printed, each with its answers for replay.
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
    // Prints six cells to a row within each level and starts a new row for every level.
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
        // Pads each cell to 16 characters with at least one space: " q12 3/17" is 9 characters and
        // gets 7 spaces.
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
    // Returns 1 when any playthrough got stuck, even though the full report has been printed.
    return r.stuck.empty() ? 0 : 1;
}

} // namespace quib::leveltool
