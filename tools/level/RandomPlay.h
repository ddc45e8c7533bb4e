#pragma once
// Random play: many games on a temporary copy of a data folder, choosing among the offered
// answers at random, and what they reached, where they got stuck and how they ended.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace quib::leveltool {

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

// What random play copies of a data folder before it plays (a game over writes the high-score
// file, and a level file that is missing would be created): what the game reads, as regular
// files. The level files, HighScr1.qib and HighScr2.qib of the folder itself, and every regular
// file in QuibPics and the folders in it. A symbolic link is copied as the file it leads to only
// when that is a regular file inside the data folder; any other link (out of the folder, to a
// folder, dangling), FIFO, device or socket is left out, so the copy never reads outside the
// folder, never waits on a FIFO and never grows beyond the folder's own files. Holes of sparse
// files stay holes. `to` must exist and be empty. Throws on a file that cannot be copied.
void CopyGameFiles(const std::filesystem::path& from, const std::filesystem::path& to);

// Plays N games choosing among the offered answers at random, on a temporary copy of the
// folder (so its high-score file stays as it is). The copy is removed however the play ends;
// SIGINT, SIGTERM or SIGHUP stop it at the next answer and then take their usual course.
RandomReport PlayRandom(const RandomOptions& options);
int PlayRandomAndReport(const RandomOptions& options, std::ostream& out, std::ostream& err);

} // namespace quib::leveltool
