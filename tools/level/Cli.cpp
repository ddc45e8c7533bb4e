/*
 * Runs the quibgame-level command line. RunTool takes the arguments with the command first and
 * hands them to one handler per command. Each handler checks its argument count and options, reads
 * input files through ReadInput, calls the library function that does the work, and writes results
 * through WriteOutput. Normal output goes to out; diagnostics and usage messages go to err. Every
 * path ends in one of three exit codes, and RunTool turns any exception a handler lets escape into
 * exit code 1 with the command's name in front.
 */
#include "Cli.h"

#include "Check.h"
#include "LevelSource.h"
#include "Map.h"
#include "Play.h"
#include "Publish.h"
#include "Ratings.h"
#include "platform/Files.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace quib::leveltool {

namespace {

// These three values are the exit codes that the help text's last lines promise; every handler
// returns only these.
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

// This is the only user-facing description of the commands, so it must follow the parsing below.
// For example, play's documented defaults (seed 1, at most 1000 steps) are the value_or fallbacks
// in Play.
constexpr const char* kHelp = R"(quibgame-level: builds, inspects, checks and plays the level files of QuibGame,
and publishes a data folder as a web site.

Usage:
  quibgame-level build SOURCE.txt OUT.qib
      Compiles a level source (UTF-8 text, one "question N" block a record; see
      FORMAT.md) into a level file of 1016-byte question records. A text longer
      than its field or a character that Windows-1252 cannot hold is an error that
      names the file and line; nothing is written then.

  quibgame-level dump LEVEL.qib [OUT.txt]
      Writes the source form of a level file, to OUT.txt or to the standard output.
      Building the dump gives the same bytes, for any file: never-assigned fields,
      odd bytes, and bytes after the last whole record (kept in a "tail:" line).

  quibgame-level check DATA_FOLDER
      Checks a data folder as the game reads it: the level files and the ways through
      them, the pictures, the items that answers require, the rating file. Prints
      errors and warnings with level and question numbers.

  quibgame-level play DATA_FOLDER --answers 2,1,4,... [--name NAME] [--json]
      Plays from level 1, question 1 with the game's own rules and no screen: answer k
      (1 to 4) selects answer option k - 1 and presses the answer button, 0 presses
      it with nothing selected. Prints what the main window shows after each answer,
      the messages, and the state at the end; --json prints one JSON object a step
      instead. --name stores the player's name as the personal data window's OK does.
      A game over writes the folder's high-score file HighScr1.qib, as in the game.
      No settings file is read or written.

  quibgame-level play DATA_FOLDER --random N [--seed S] [--steps M] [--name NAME] [--json]
      Plays N games choosing among the offered answers at random (seed S, default 1;
      at most M answers a game, default 1000), on a temporary copy of the folder in
      $TMPDIR (else /tmp): the level files, HighScr1.qib, HighScr2.qib and QuibPics,
      regular files only; a link is copied only when it leads to a regular file inside
      the folder, FIFOs and devices are left out. The copy is removed afterwards.
      Reports how often each question was reached, which never were, and every game
      that got stuck: no answer offered, every offered answer refused, or a long run
      of answers that reached no new question. A game ends when the game-over page
      starts a new round.

  quibgame-level map DATA_FOLDER [-o FILE] [--level N] [--random N [--seed S]]
      Draws the story map: every question record as a box (L1Q3: level 1, question 3)
      in one frame per level, every offered answer as an arrow with its effect and
      requirement, NEXT LEVEL and GAME OVER arrows, and what "check" finds drawn where
      it is (unreachable, dead end, no way out, always refused, missing picture or
      record), with a legend. FILE ending in .svg, .png, .pdf or .dot (.gv) chooses the
      format; without -o, SVG goes to the standard output. In the SVG every question
      and answer shows its whole text as a tooltip. --level N draws only level N.
      --random N plays N games at random first (as play --random does, seed S,
      default 1) and shows how many reached each question (the fill) and how often
      each answer was chosen (the line width).

  quibgame-level ratings SOURCE.txt OUT
      Converts rating texts (UTF-8, groups of three lines: IQ values as #1#2#3#, the
      rating text, the picture file) into the rating file HighScr2.qib: Windows-1252,
      every line ending in CR LF.

  quibgame-level publish DATA_FOLDER -o SITE [--player DIR]
      Makes a static web site that plays the data folder in a browser: checks the
      folder as "check" does (any error stops it, nothing is written), then writes
      into SITE the web player's files and, in SITE/data, the files the game reads
      (the level files, HighScr2.qib, the pictures of QuibPics that the levels and
      the rating file name or that are BMP, GIF, PNG or JPEG pictures, and the
      files the game writes: QuibGame.Sav, Items.Sav, HighScr1.qib), same names,
      same bytes, with their list SITE/data/manifest.json: "seed" holds the files
      the game writes, which a browser takes only when it has none of its own,
      "content" everything else. Everything else (hidden files, version-control
      folders, editor backups, links out of the folder, FIFOs, names that are not
      UTF-8) is left out and listed. SITE/.quibgame-published records the files
      publish wrote: publishing again replaces and removes only those and keeps
      every other file (a .git, a CNAME). SITE must be new, empty or hold such a
      record; anything else is refused, and so is a second publish into SITE while
      one is at work there. Each file is put in place whole, so an interrupted
      publish leaves each one old or new and the next one mends it.
      The web player comes from --player DIR, else $QUIBGAME_WEB_PLAYER, else
      share/quibgame/web of the installation (scripts/web builds it).
      Serve SITE with any web server, e.g. "python3 -m http.server" in it.

  quibgame-level --help
      Shows this text.

  quibgame-level --version
      Shows the version.

Exit codes: 0 success, 1 errors found (or a file that cannot be read or written),
2 wrong usage.
)";

// Returns kUsage so that handlers can write "return Usage(err, ...)" and report and exit in one
// step.
int Usage(std::ostream& err, const std::string& message) {
    err << "quibgame-level: " << message << "\nRun \"quibgame-level --help\" for the usage.\n";
    return kUsage;
}

// Prints one line for each diagnostic as "file:line: kind: message". The ":line" part is left out
// when line is 0 or less, e.g. "a.txt: warning: ..." for a finding about the whole file.
void PrintDiagnostics(std::ostream& err, const std::vector<Diagnostic>& list, const char* kind) {
    for (const Diagnostic& d : list) {
        err << d.file;
        if (d.line > 0)
            err << ":" << d.line;
        err << ": " << kind << ": " << d.message << "\n";
    }
}

// Reads a whole input file; an absent file is an error here (ReadWholeFile would give nothing).
std::optional<std::vector<std::uint8_t>> ReadInput(const std::string& path, std::ostream& err,
                                                   const char* command) {
    // Uses stat before anything opens the path, so that a missing file, a folder and a special
    // file each get their own message instead of a read failure.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // errno is read straight after the failed stat, before any other call can change it. A
        // missing file gets the short "no such file" text; every other error uses strerror.
        err << "quibgame-level " << command << ": " << path << ": "
            << (errno == ENOENT ? "no such file" : std::strerror(errno)) << "\n";
        return std::nullopt;
    }
    if (S_ISDIR(st.st_mode)) {
        err << "quibgame-level " << command << ": " << path << " is a folder, not a file\n";
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        // Never opened: a FIFO would wait for a writer, a device might never end.
        err << "quibgame-level " << command << ": " << path << " is "
            << EnglishFileKind(st.st_mode) << ", not a regular file\n";
        return std::nullopt;
    }
    // Any exception from the read becomes a message with the command's name and an empty result,
    // so callers only need to test the optional.
    try {
        return ReadWholeFile(path);
    } catch (const std::exception& e) {
        err << "quibgame-level " << command << ": " << e.what() << "\n";
        return std::nullopt;
    }
}

// Turns any write failure into a message that names the path, and returns false. Callers map that
// to kFailed.
bool WriteOutput(const std::string& path, std::span<const std::uint8_t> bytes, std::ostream& err,
                 const char* command) {
    try {
        AtomicReplace(path, bytes);
        return true;
    } catch (const std::exception& e) {
        err << "quibgame-level " << command << ": cannot write " << path << ": " << e.what()
            << "\n";
        return false;
    }
}

// a holds {"build", SOURCE, OUT}, so exactly three entries are required; a fourth argument is a
// usage error too.
int Build(const std::vector<std::string>& a, std::ostream& out, std::ostream& err) {
    if (a.size() != 3)
        return Usage(err, "build needs a source and an output file: build SOURCE.txt OUT.qib");
    auto bytes = ReadInput(a[1], err, "build");
    if (!bytes)
        return kFailed;
    // The raw bytes go into the string unchanged. The parser gets them together with the source
    // path, which it uses to name the file in its diagnostics.
    std::string text(bytes->begin(), bytes->end());
    ParseResult r = ParseLevelSource(text, a[1]);
    // Warnings are printed even when the build succeeds. Errors stop it before anything is
    // encoded, so OUT stays as it was.
    PrintDiagnostics(err, r.errors, "error");
    PrintDiagnostics(err, r.warnings, "warning");
    if (!r.Ok()) {
        err << "quibgame-level build: " << r.errors.size()
            << (r.errors.size() == 1 ? " error" : " errors") << "; " << a[2] << " not written\n";
        return kFailed;
    }
    std::vector<std::uint8_t> level = r.level.Encode();
    if (!WriteOutput(a[2], level, err, "build"))
        return kFailed;
    // The summary chooses singular or plural, e.g. "x.qib: 1 question, ..." against "x.qib: 3
    // questions, ...".
    out << a[2] << ": " << r.level.questions.size()
        << (r.level.questions.size() == 1 ? " question, " : " questions, ") << level.size()
        << " bytes\n";
    return kOk;
}

// Accepts {"dump", LEVEL} or {"dump", LEVEL, OUT}. Without OUT, the source text goes to out.
int Dump(const std::vector<std::string>& a, std::ostream& out, std::ostream& err) {
    if (a.size() != 2 && a.size() != 3)
        return Usage(err, "dump needs a level file: dump LEVEL.qib [OUT.txt]");
    auto bytes = ReadInput(a[1], err, "dump");
    if (!bytes)
        return kFailed;
    // Only the file name, not the folder part, is passed in for the dump to name the file.
    std::string source = DumpLevel(*bytes, fs::path(a[1]).filename().string());
    // Bytes after the last whole record: for a file two records long plus 10 bytes, tail is 10.
    // This is only a warning; the dump still succeeds and keeps those bytes.
    std::size_t tail = bytes->size() % QuestionRecord::kSize;
    if (tail != 0)
        err << "quibgame-level dump: warning: " << a[1] << " is " << bytes->size()
            << " bytes long, not a multiple of " << QuestionRecord::kSize << "; the " << tail
            << " bytes after the last whole record are kept in the \"tail:\" line\n";
    if (a.size() == 3) {
        // Views the text's bytes as unsigned bytes for WriteOutput, without copying them.
        std::span<const std::uint8_t> s(reinterpret_cast<const std::uint8_t*>(source.data()),
                                        source.size());
        return WriteOutput(a[2], s, err, "dump") ? kOk : kFailed;
    }
    out << source;
    return kOk;
}

int Check(const std::vector<std::string>& a, std::ostream& out, std::ostream& err) {
    if (a.size() != 2)
        return Usage(err, "check needs a data folder: check DATA_FOLDER");
    std::error_code ec;
    // The error_code overloads keep a folder that cannot be read from throwing here. exists then
    // picks the message: if it also fails, the path is reported as not existing.
    if (!fs::is_directory(a[1], ec)) {
        err << "quibgame-level check: the data folder " << a[1]
            << (fs::exists(a[1], ec) ? " is not a folder\n" : " does not exist\n");
        return kFailed;
    }
    // The check always runs without keepRecords, because only the notes and findings are printed
    // here.
    CheckReport r = CheckDataFolder(a[1]);
    out << "Checking the data folder " << a[1] << "\n";
    for (const std::string& note : r.notes)
        out << "  " << note << "\n";
    for (const Finding& f : r.findings)
        out << f.Format() << "\n";
    out << r.Errors() << (r.Errors() == 1 ? " error, " : " errors, ") << r.Warnings()
        << (r.Warnings() == 1 ? " warning" : " warnings") << "\n";
    // Only errors fail the command; a folder with warnings alone still exits 0.
    return r.Errors() > 0 ? kFailed : kOk;
}

int Ratings(const std::vector<std::string>& a, std::ostream& out, std::ostream& err) {
    if (a.size() != 3)
        return Usage(err, "ratings needs a source and an output file: ratings SOURCE.txt OUT");
    auto bytes = ReadInput(a[1], err, "ratings");
    if (!bytes)
        return kFailed;
    std::string text(bytes->begin(), bytes->end());
    ConvertedRatings c = ConvertRatings(text, a[1]);
    PrintDiagnostics(err, c.result.errors, "error");
    PrintDiagnostics(err, c.result.warnings, "warning");
    if (!c.result.Ok()) {
        err << "quibgame-level ratings: " << c.result.errors.size()
            << (c.result.errors.size() == 1 ? " error" : " errors") << "; " << a[2]
            << " not written\n";
        return kFailed;
    }
    if (!WriteOutput(a[2], c.bytes, err, "ratings"))
        return kFailed;
    out << a[2] << ": " << c.result.groups.size() << " rating groups, " << c.bytes.size()
        << " bytes\n";
    return kOk;
}

// Succeeds only when the whole text is one number within [min, max]. "" fails, "3x" fails because
// parsing stops before the x, and " 3" and "+3" fail because from_chars accepts neither a leading
// space nor a plus sign. On failure value is left unchanged.
template <typename T>
bool ParseWhole(const std::string& text, T& value, T min, T max) {
    T v{};
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || p != text.data() + text.size() || v < min || v > max)
        return false;
    value = v;
    return true;
}

int Play(const std::vector<std::string>& a, std::ostream& out, std::ostream& err) {
    // a[1] must be the data folder, not an option (rfind at 0 is a starts-with test). Here only a
    // leading "--" is refused; publish and map refuse any leading "-".
    if (a.size() < 2 || a[1].rfind("--", 0) == 0)
        return Usage(err, "play needs a data folder: play DATA_FOLDER --answers 2,1,4 or "
                          "play DATA_FOLDER --random N");
    std::optional<std::vector<int>> answers;
    std::optional<int> random, steps;
    std::optional<std::uint64_t> seed;
    std::optional<std::string> name;
    bool json = false;
    for (std::size_t i = 2; i < a.size(); ++i) {
        const std::string& opt = a[i];
        // Takes the option's argument and moves i past it, so the loop does not read it as an
        // option. Returns false when the option is the last argument.
        auto value = [&](std::string& v) {
            if (i + 1 >= a.size())
                return false;
            v = a[++i];
            return true;
        };
        std::string v;
        if (opt == "--json") {
            json = true;
        } else if (opt == "--answers") {
            if (!value(v))
                return Usage(err, "--answers needs a list such as 2,1,4");
            answers.emplace();
            std::size_t pos = 0;
            // Splits on commas and trims spaces, so "2, 1,4" gives 2,1,4. An empty item, as in
            // "2,,4", a trailing comma, or an empty list, fails ParseWhole and is a usage error.
            // The loop ends at the break after the last item.
            while (pos <= v.size()) {
                std::size_t comma = v.find(',', pos);
                std::string item = v.substr(pos, comma == std::string::npos ? std::string::npos
                                                                             : comma - pos);
                while (!item.empty() && item.front() == ' ')
                    item.erase(0, 1);
                while (!item.empty() && item.back() == ' ')
                    item.pop_back();
                int k = 0;
                // 0 is allowed next to 1 to 4: it presses the answer button with nothing selected.
                if (!ParseWhole(item, k, 0, 4))
                    return Usage(err, "--answers: \"" + item +
                                          "\" is not an answer: give numbers 1 to 4 (0 presses "
                                          "the button with nothing selected), separated by commas");
                answers->push_back(k);
                if (comma == std::string::npos)
                    break;
                pos = comma + 1;
            }
        } else if (opt == "--name") {
            if (!value(v))
                return Usage(err, "--name needs the player's name");
            // An empty name is refused here in the same way as in the personal data window, and
            // the message quotes that window's notice.
            if (v.empty())
                return Usage(err, "--name: the personal data window takes no empty name "
                                  "(\"Auch wenn Du keinen Namen hast, gib einfach etwas ein...\")");
            name = v;
        } else if (opt == "--random") {
            int n = 0;
            if (!value(v) || !ParseWhole(v, n, 1, 1000000))
                return Usage(err, "--random needs the number of playthroughs (1 or more)");
            random = n;
        } else if (opt == "--seed") {
            std::uint64_t s = 0;
            if (!value(v) || !ParseWhole(v, s, std::uint64_t{0},
                                         std::numeric_limits<std::uint64_t>::max()))
                return Usage(err, "--seed needs a whole number of 0 or more");
            seed = s;
        } else if (opt == "--steps") {
            int n = 0;
            if (!value(v) || !ParseWhole(v, n, 1, 100000000))
                return Usage(err, "--steps needs the most answers a playthrough may give (1 or "
                                  "more)");
            steps = n;
        } else {
            return Usage(err, "play: unknown option \"" + opt + "\"");
        }
    }
    // Exactly one mode must be chosen. --seed and --steps apply only to --random, while --name and
    // --json work with both modes. When an option is repeated, the later value replaces the
    // earlier one.
    if (answers && random)
        return Usage(err, "play takes either --answers or --random, not both");
    if (!answers && !random)
        return Usage(err, "play needs --answers 2,1,4,... or --random N");
    if (answers && (seed || steps))
        return Usage(err, "--seed and --steps belong to --random");
    if (answers) {
        PlayOptions o;
        o.folder = a[1];
        o.answers = *answers;
        o.name = name;
        o.json = json;
        return PlayScripted(o, out, err);
    }
    RandomOptions o;
    o.folder = a[1];
    o.playthroughs = *random;
    // These defaults are the seed 1 and 1000 answers a game that the help text documents.
    o.seed = seed.value_or(1);
    o.steps = steps.value_or(1000);
    o.name = name;
    o.json = json;
    return PlayRandomAndReport(o, out, err);
}

int Publish(const std::vector<std::string>& a, std::ostream& out, std::ostream& err) {
    // Here any argument starting with "-" is taken as a missing folder, not as a folder name.
    if (a.size() < 2 || a[1].rfind("-", 0) == 0)
        return Usage(err, "publish needs a data folder: publish DATA_FOLDER -o SITE [--player DIR]");
    PublishOptions o;
    o.folder = a[1];
    std::optional<std::string> site;
    // Every publish option takes a value, so the options are read in pairs. An empty value counts
    // as missing; e.g. "-o ''" is refused.
    for (std::size_t i = 2; i < a.size(); i += 2) {
        const std::string& opt = a[i];
        const bool hasValue = i + 1 < a.size() && !a[i + 1].empty();
        if (opt == "-o" || opt == "--output") {
            if (!hasValue)
                return Usage(err, "-o needs the site folder to make");
            site = a[i + 1];
        } else if (opt == "--player") {
            if (!hasValue)
                return Usage(err, "--player needs the web player's folder");
            o.player = a[i + 1];
        } else {
            return Usage(err, "publish: unknown option \"" + opt + "\"");
        }
    }
    if (!site)
        return Usage(err, "publish needs the site folder: publish DATA_FOLDER -o SITE");
    o.site = *site;
    return PublishSite(o, out, err);
}

int DrawMapCommand(const std::vector<std::string>& a, std::ostream& out, std::ostream& err) {
    if (a.size() < 2 || a[1].rfind("-", 0) == 0)
        return Usage(err, "map needs a data folder: map DATA_FOLDER [-o FILE] [--level N] "
                          "[--random N [--seed S]]");
    MapOptions o;
    o.folder = a[1];
    std::optional<std::string> output;
    std::optional<std::uint64_t> seed;
    // Every map option takes a value: v is the next argument, or "" when there is none. The ++i at
    // the end of the loop body skips it, so each pass eats two arguments.
    for (std::size_t i = 2; i < a.size(); ++i) {
        const std::string& opt = a[i];
        std::string v = i + 1 < a.size() ? a[i + 1] : "";
        bool hasValue = i + 1 < a.size();
        if (opt == "-o" || opt == "--output") {
            if (!hasValue || v.empty())
                return Usage(err, "-o needs the output file (.svg, .png, .pdf or .dot)");
            // The format comes only from the file's ending, and is checked before anything is
            // drawn or written.
            std::optional<MapFormat> f = MapFormatOf(v);
            if (!f)
                return Usage(err, "map: cannot tell the format of \"" + v +
                                      "\": the output file must end in .svg, .png, .pdf or .dot");
            output = v;
            o.format = *f;
        } else if (opt == "--level") {
            int n = 0;
            // Levels 0 to 999 are accepted; whether the level exists is not checked here.
            if (!hasValue || !ParseWhole(v, n, 0, 999))
                return Usage(err, "--level needs a level number from 0 to 999");
            o.level = n;
        } else if (opt == "--random") {
            int n = 0;
            if (!hasValue || !ParseWhole(v, n, 1, 1000000))
                return Usage(err, "--random needs the number of playthroughs (1 or more)");
            o.playthroughs = n;
        } else if (opt == "--seed") {
            std::uint64_t s = 0;
            if (!hasValue ||
                !ParseWhole(v, s, std::uint64_t{0}, std::numeric_limits<std::uint64_t>::max()))
                return Usage(err, "--seed needs a whole number of 0 or more");
            seed = s;
        } else {
            return Usage(err, "map: unknown option \"" + opt + "\"");
        }
        ++i;
    }
    // --random accepts only 1 or more, so playthroughs still being 0 here means --random was not
    // given. A lone --seed is then a usage error.
    if (seed && o.playthroughs == 0)
        return Usage(err, "--seed belongs to --random");
    o.seed = seed.value_or(1);
    std::error_code ec;
    // The folder is checked only after the options, so usage errors are reported first and keep
    // exit code 2.
    if (!fs::is_directory(o.folder, ec)) {
        err << "quibgame-level map: the data folder " << a[1]
            << (fs::exists(o.folder, ec) ? " is not a folder\n" : " does not exist\n");
        return kFailed;
    }
    Map map;
    // Failures while drawing become exit code 1 with a "map:" prefix; nothing is written then.
    try {
        map = DrawMap(o);
    } catch (const std::exception& e) {
        err << "quibgame-level map: " << e.what() << "\n";
        return kFailed;
    }
    // Without -o, the drawing's bytes go straight to out, with no summary line that would mix into
    // them.
    if (!output) {
        out << map.bytes;
        return kOk;
    }
    std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(map.bytes.data()),
                                        map.bytes.size());
    if (!WriteOutput(*output, bytes, err, "map"))
        return kFailed;
    // The summary counts the questions and answers drawn and what the check found. It reports
    // those findings but does not change the exit code: the map command returns 0 even when there
    // are errors.
    out << *output << ": " << map.questions << (map.questions == 1 ? " question, " : " questions, ")
        << map.answers << (map.answers == 1 ? " answer" : " answers") << "; the check found "
        << map.errors << (map.errors == 1 ? " error, " : " errors, ") << map.warnings
        << (map.warnings == 1 ? " warning" : " warnings") << "\n";
    return kOk;
}

} // namespace

// args[0] is the command itself, not the program's name. --help, -h and help all print the usage
// text to out and succeed.
int RunTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty())
        return Usage(err, "no command given (build, dump, check, play, map, ratings, publish)");
    const std::string& cmd = args[0];
    if (cmd == "--help" || cmd == "-h" || cmd == "help") {
        out << kHelp;
        return kOk;
    }
    if (cmd == "--version") {
        // QUIB_VERSION is joined to the neighbouring literals at compile time, so it has to expand
        // to a string literal.
        out << "quibgame-level " QUIB_VERSION "\n";
        return kOk;
    }
    // Only the handlers are inside the try. An exception from any of them is reported with the
    // command's name and exit code 1. A command that matches none of them falls through to the
    // usage error below.
    try {
        if (cmd == "build")
            return Build(args, out, err);
        if (cmd == "dump")
            return Dump(args, out, err);
        if (cmd == "check")
            return Check(args, out, err);
        if (cmd == "play")
            return Play(args, out, err);
        if (cmd == "ratings")
            return Ratings(args, out, err);
        if (cmd == "map")
            return DrawMapCommand(args, out, err);
        if (cmd == "publish")
            return Publish(args, out, err);
    } catch (const std::exception& e) {
        err << "quibgame-level " << cmd << ": " << e.what() << "\n";
        return kFailed;
    }
    return Usage(err, "unknown command \"" + cmd + "\" (build, dump, check, play, map, ratings, publish)");
}

} // namespace quib::leveltool
