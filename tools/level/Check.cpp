/*
 * Checks a game data folder (its level files, its rating file and its pictures folder) and gathers
 * the findings into a CheckReport. CheckDataFolder builds a Checker whose Run reads each level
 * file named like LevelNNN.qib. On that first read it keeps only each answer's kind and next
 * question. From these it works out which questions and levels play can reach, then reads each
 * level again into one shared buffer to check its questions. Action keywords, picture verdicts and
 * the item sets are shared across levels, and the item sets must be complete before any
 * requirement is checked, so Run's order of steps matters.
 */
#include "Check.h"

#include "LevelSource.h"
#include "Ratings.h"
#include "data/Ratings.h"
#include "engine/Level.h"
#include "platform/Files.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <deque>
#include <fcntl.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace quib::leveltool {

namespace {

// The text quoted in findings as what the game shows in place of a picture it cannot find.
constexpr const char* kNoPictureNotice = "Fehler: Es konnte kein Bild gefunden werden";

// Blanks only (or nothing): what Trim leaves empty, found without building a string.
bool Blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// An answer is offered when its text has any character other than a blank, so a text of NUL
// characters counts as offered; CheckAnswer then reports it as an empty option.
bool IsOffered(const QuestionRecord& q, std::size_t k) { return !Blank(q.AnswerText[k].View()); }

// What an answer does, worked out once per answer: the checks below ask it several times for
// each of the 400,000 answers of a large content set.
enum class Kind : std::uint8_t { NotOffered, Item, Iq, GameOver, NextLevel };

// Only these two kinds take the player out of the current level; Reach and CheckLevel do not
// follow the next-question field of such an answer.
bool Leaves(Kind k) { return k == Kind::GameOver || k == Kind::NextLevel; }

bool HasNul(std::string_view s) { return s.find('\0') != std::string_view::npos; }

std::string Show(std::string_view field) { return ShowField(field); }

std::string Quote(std::string_view field) { return "\"" + Show(field) + "\""; }

// Whether a name is a symbolic link whose file lies outside the folder root (canonical).
bool LinksOutside(const fs::path& p, const fs::path& root) {
    // Errors land in ec and read as no: an empty root, which is left when canonicalizing the data
    // folder failed, or a name that is not a symbolic link gives false.
    std::error_code ec;
    if (root.empty() || !fs::is_symlink(p, ec))
        return false;
    fs::path target = fs::canonical(p, ec);
    if (ec)
        return false; // dangling: reported as missing
    // lexically_relative gives an empty path when no relative path exists, and one starting with
    // ".." when the target lies above root; both count as outside. Example: root /data and target
    // /other/a.gif give ../other/a.gif.
    fs::path rel = target.lexically_relative(root);
    return rel.empty() || *rel.begin() == "..";
}

// What a name is when it exists but is no regular file, links followed ("a FIFO (named pipe)");
// empty for a regular file and for a name that is missing.
std::string NonRegularKind(const fs::path& p) {
    // stat follows links, so a link to a FIFO reports the FIFO; a failing stat (a missing or
    // dangling name) and a regular file both give the empty string.
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0 || S_ISREG(st.st_mode))
        return {};
    return EnglishFileKind(st.st_mode);
}

// "1-5, 7, 9-10"
std::string Ranges(const std::vector<int>& sorted) {
    std::string s;
    // Each pass takes one run of consecutive values, from index i to j, and the input must be
    // sorted ascending for runs to be found. Example: {1, 2, 3, 5, 7, 8} gives "1 to 3, 5, 7 to
    // 8"; an empty vector gives an empty string.
    for (std::size_t i = 0; i < sorted.size();) {
        std::size_t j = i;
        while (j + 1 < sorted.size() && sorted[j + 1] == sorted[j] + 1)
            ++j;
        if (!s.empty())
            s += ", ";
        s += std::to_string(sorted[i]);
        if (j > i)
            s += " to " + std::to_string(sorted[j]);
        i = j + 1;
    }
    return s;
}

// Where a QuestionRecord in memory has the layout of the file (little-endian, no padding), a level
// file is read straight into its records: a content set of 100 MB is then copied once, not
// decoded field by field. Elsewhere it is decoded.
#define QUIB_AT(field, offset) (offsetof(QuestionRecord, field) == (offset))
// Evaluated at compile time: if the byte order, the size or any field offset differs from the
// file's record layout, the decoding branch of ReadQuestions is compiled instead of the direct
// read.
constexpr bool kRecordIsFileLayout =
    std::endian::native == std::endian::little && sizeof(QuestionRecord) == QuestionRecord::kSize &&
    std::is_trivially_copyable_v<QuestionRecord> && std::is_standard_layout_v<QuestionRecord> &&
    QUIB_AT(PictureFile, 0) && QUIB_AT(QuestionText, 12) && QUIB_AT(AnswerText, 272) &&
    QUIB_AT(NextQuestion, 672) && QUIB_AT(Action, 680) && QUIB_AT(Amount, 840) &&
    QUIB_AT(RequiredItem, 848) && QUIB_AT(RequiredCount, 1008);
#undef QUIB_AT

// The whole records of a level file; returns the file's length.
std::uint64_t ReadQuestions(const fs::path& path, std::vector<QuestionRecord>& q) {
    if constexpr (kRecordIsFileLayout) {
        // The callback learns the file length before the read and sizes the vector to length /
        // kSize whole records. The span covers exactly their bytes, so a tail shorter than one
        // record has no room in it.
        return ReadWholeFileInto(path, [&](std::uint64_t length) {
            q.resize(static_cast<std::size_t>(length / QuestionRecord::kSize));
            return std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(q.data()),
                                           q.size() * QuestionRecord::kSize);
        });
    } else {
        // The length returned is the whole file's, tail included, so the caller can work out the
        // tail on either path.
        std::vector<std::uint8_t> bytes = ReadWholeFile(path);
        q = LevelContent::Decode(bytes).questions;
        return bytes.size();
    }
}

// Heterogeneous look-up of text keys by string_view, without building a string per look-up.
struct TextHash {
    using is_transparent = void;
    // is_transparent together with std::equal_to<> lets find take a string_view directly; a
    // string_view and a std::string with the same characters hash alike.
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using TextSet = std::unordered_set<std::string, TextHash, std::equal_to<>>;

// What is known of one level file between the two passes: its size and record count from the first
// read, each answer's kind and next question, and what the reachability searches found.
struct LevelData {
    int number = 0;
    fs::path path;
    std::uint64_t length = 0;
    std::size_t count = 0; // whole records: questions
    // Bytes after the last whole record: length % QuestionRecord::kSize.
    std::size_t tail = 0;
    // What the ways through the level need, kept for every level; the records themselves are
    // read again level by level for the checks of each question, so that a content set of
    // 100 MB is never held in memory at once.
    std::vector<std::array<Kind, 4>> kinds;               // index q - 1
    // The NextQuestion fields of the four answers, copied as read; the searches ignore values
    // outside 1 to count.
    std::vector<std::array<std::int16_t, 4>> next;        // index q - 1
    // Set by Reach: true for question 1 and for each question that offered item or IQ answers lead
    // to from there.
    std::vector<bool> reachable; // index q - 1
    bool reached = false;        // the game can come to this level
    // These two are set by Reach when a reachable question offers a NEXT LEVEL or a GAME OVER
    // answer.
    bool reachableNextLevel = false;
    bool reachableGameOver = false;
    // Reachable questions, other than dead ends, from which no path leads to a leaving answer;
    // filled by CheckLevel.
    std::vector<int> trapped;
    std::vector<QuestionRecord> questions; // only when the caller keeps the records
};

class Checker {
public:
    // keepRecords makes CheckLevel copy each level's records into LevelData::questions, which Run
    // then moves into the report.
    Checker(fs::path folder, bool keepRecords)
        : folder_(std::move(folder)), keepRecords_(keepRecords) {}

    // Run moves rep_ out, so it is called once per Checker. LoadLevels fills the item sets that
    // CollectGivenItems sorts; FollowLevels sets the reachability that CheckLevel reads;
    // CheckLevel and CheckRatings fill rep_.pictures before CheckLeftOut hands them on.
    CheckReport Run() {
        std::error_code ec;
        if (!fs::exists(folder_, ec)) {
            Add(Severity::Error, -1, 0, 0, "the data folder " + folder_.string() + " does not exist");
            return std::move(rep_);
        }
        if (!fs::is_directory(folder_, ec)) {
            Add(Severity::Error, -1, 0, 0, folder_.string() + " is not a folder");
            return std::move(rep_);
        }
        // The data path ends in a backslash because names are joined to it with backslashes, as in
        // "QuibPics\\IQPic_00.gif", before ResolveName is applied.
        state_.DataPath = fs::absolute(folder_).string() + "\\";
        picturesFolder_ = ResolveName(state_.DataPath + "QuibPics");
        // root_ stays empty if canonical fails, which makes LinksOutside answer false for every
        // name.
        root_ = fs::canonical(folder_, ec);
        picturesPresent_ = fs::is_directory(picturesFolder_, ec);

        LoadLevels();
        if (!picturesPresent_)
            Add(Severity::Error, -1, 0, 0,
                "the pictures folder QuibPics is missing: no picture of a question or rating can "
                "be shown");
        CollectGivenItems();
        FollowLevels();
        for (auto& [n, level] : levels_)
            CheckLevel(level);
        CheckLastLevel();
        CheckItemNames();
        CheckRatings();
        CheckLeftOut();
        for (auto& [n, level] : levels_)
            rep_.levels.push_back({n, std::move(level.questions), std::move(level.reachable),
                                   std::move(level.trapped)});
        // Findings without a file come first, ordered by level, question and answer; file findings
        // follow, ordered by line. stable_sort keeps the order of adding among equal keys.
        // Example: a folder-wide finding at level -1 sorts before one at level 0, question 3.
        std::stable_sort(rep_.findings.begin(), rep_.findings.end(),
                         [](const Finding& a, const Finding& b) {
                             auto key = [](const Finding& f) {
                                 return std::tuple(f.file.empty() ? 0 : 1, f.level, f.question,
                                                   f.answer, f.line);
                             };
                             return key(a) < key(b);
                         });
        return std::move(rep_);
    }

private:
    // The keyword and the keyword it looks like, of each distinct action field.
    struct ActionFacts {
        Kind kind = Kind::Item;
        std::string lookalike;
    };
    // Keyed by the whole action field, padding included, so fields that differ only in trailing
    // blanks are worked out separately. The returned reference stays valid because unordered_map
    // does not move its elements when it inserts or rehashes.
    const ActionFacts& Facts(std::string_view action) {
        auto it = actionFacts_.find(action);
        if (it != actionFacts_.end())
            return it->second;
        ActionFacts f;
        std::string kw = ActionKeyword(action);
        // Only an exact keyword result makes an answer leave the level or change the IQ; anything
        // else, a near miss included, is taken as an item name.
        f.kind = kw == "GAME OVER" ? Kind::GameOver : kw == "NEXT LEVEL" ? Kind::NextLevel
                 : kw == "IQ"      ? Kind::Iq
                                   : Kind::Item;
        f.lookalike = LookalikeKeyword(action);
        return actionFacts_.emplace(std::string(action), std::move(f)).first->second;
    }

    // Returns the new finding so that the caller can set its kind; the reference holds only until
    // the next finding is added, as the vector may then reallocate.
    Finding& Add(Severity s, int level, int question, int answer, std::string msg) {
        Finding f;
        f.severity = s;
        f.level = level;
        f.question = question;
        f.answer = answer;
        f.message = std::move(msg);
        return rep_.findings.emplace_back(std::move(f));
    }
    void AddFile(Severity s, std::string file, int line, std::string msg) {
        Finding f;
        f.severity = s;
        f.file = std::move(file);
        f.line = line;
        f.message = std::move(msg);
        rep_.findings.push_back(std::move(f));
    }

    // Example: "LEVEL007.QIB  " loses its trailing blanks, becomes "level007.qib" and gives 7.
    static std::optional<int> LevelNumberOf(std::string name) {
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        for (char& c : name)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        // After trimming and lowering, only "level", three characters and ".qib" pass, and the
        // three must be digits, so "level7.qib" and "level0007.qib" give nothing.
        if (name.size() != 12 || name.rfind("level", 0) != 0 || name.substr(8) != ".qib")
            return std::nullopt;
        int n = 0;
        for (int i = 5; i < 8; ++i) {
            if (name[static_cast<std::size_t>(i)] < '0' || name[static_cast<std::size_t>(i)] > '9')
                return std::nullopt;
            n = n * 10 + (name[static_cast<std::size_t>(i)] - '0');
        }
        return n;
    }

    void LoadLevels() {
        std::map<int, int> seen;
        std::error_code ec;
        // A listing error ends the loop without a finding. Names are counted by the number they
        // parse to, so "Level001.qib" and "LEVEL001.QIB " fall together.
        for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
            if (auto n = LevelNumberOf(it->path().filename().string()))
                ++seen[*n];
        }
        // seen is a std::map, so levels are loaded in ascending number; this order also makes
        // CollectItems keep an item's first naming answer from the lowest level.
        for (auto [n, count] : seen) {
            std::string name = LevelFileName(static_cast<std::int16_t>(n));
            if (count > 1)
                Add(Severity::Warning, n, 0, 0,
                    std::to_string(count) + " files are named " + name +
                        " when letter case and trailing blanks are ignored; the game reads "
                        "one of them");
            LevelData d;
            d.number = n;
            d.path = ResolveName(state_.DataPath + name);
            if (std::string kind = NonRegularKind(d.path); !kind.empty()) {
                // Never opened for reading: a FIFO would wait for a writer for ever.
                Add(Severity::Error, n, 0, 0,
                    d.path.filename().string() + " is " + kind +
                        ", not a regular file: the game cannot read it and " +
                        (n == 0 ? "does not start (\"nix Level!\")"
                                : "shows an empty page without answers at this level"));
                // A non-regular level is left out of levels_ altogether, so Level(n) gives null
                // for it and later checks treat it as missing.
                continue;
            }
            if (LinksOutside(d.path, root_))
                Add(Severity::Warning, n, 0, 0,
                    d.path.filename().string() +
                        " is a link to a file outside the data folder: the game reads it here, "
                        "but a copy of the folder (play --random, another computer) lacks it");
            try {
                // scratch_ is shared by every level, so the records of only one level are in
                // memory at a time.
                d.length = ReadQuestions(d.path, scratch_);
            } catch (const FileError& e) {
                Add(Severity::Error, n, 0, 0, "cannot read " + name + ": " + e.what());
                continue;
            }
            d.tail = static_cast<std::size_t>(d.length % QuestionRecord::kSize);
            d.count = scratch_.size();
            d.reachable.assign(d.count, false);
            d.kinds.resize(d.count);
            d.next.resize(d.count);
            // Only the kind and the next question of each answer are kept; keyword look-ups go
            // through the Facts cache.
            for (std::size_t i = 0; i < d.count; ++i) {
                const QuestionRecord& q = scratch_[i];
                d.next[i] = q.NextQuestion;
                for (std::size_t k = 0; k < 4; ++k)
                    d.kinds[i][k] = IsOffered(q, k) ? Facts(q.Action[k].View()).kind
                                                    : Kind::NotOffered;
            }
            // Item names and given sets are taken now, before the next level overwrites scratch_.
            CollectItems(d, scratch_);
            rep_.notes.push_back(d.path.filename().string() + ": " + std::to_string(d.count) +
                                 (d.count == 1 ? " question" : " questions"));
            // An empty file is still stored, with a count of 0, and Level(n) then treats it as
            // missing.
            if (d.length == 0)
                Add(Severity::Warning, n, 0, 0, name + " is empty: the game counts it as missing");
            else if (d.tail != 0)
                Add(Severity::Warning, n, 0, 0,
                    name + " is " + std::to_string(d.length) + " bytes long, not a multiple of " +
                        std::to_string(QuestionRecord::kSize) + ": the " +
                        std::to_string(d.tail) + " bytes after the last whole record are no question");
            levels_[n] = std::move(d);
        }
    }

    // Null both for a number never loaded and for a file without one whole record; callers treat
    // the two alike.
    LevelData* Level(int n) {
        auto it = levels_.find(n);
        if (it == levels_.end() || it->second.count == 0)
            return nullptr;
        return &it->second;
    }

    // The action fields that put an item into the inventory: exactly these names can meet a
    // requirement, which compares all 40 characters. And the item names for CheckItemNames, each
    // with the first answer that names it.
    void CollectItems(const LevelData& level, const std::vector<QuestionRecord>& records) {
        for (std::size_t i = 0; i < records.size(); ++i) {
            const QuestionRecord& q = records[i];
            for (std::size_t k = 0; k < 4; ++k) {
                Kind kind = level.kinds[i][k];
                if (kind == Kind::NotOffered || Leaves(kind))
                    continue;
                std::string_view action = q.Action[k].View();
                // find before emplace builds a std::string only for a name not held yet. given_
                // takes actions with a positive amount; givenAnyAmount_ takes them at any amount,
                // zero and negative included.
                if (q.Amount[k] > 0 && given_.find(action) == given_.end())
                    given_.emplace(action);
                if (givenAnyAmount_.find(action) == givenAnyAmount_.end())
                    givenAnyAmount_.emplace(action);
                // IQ actions count as given but are no item names for CheckItemNames.
                if (kind != Kind::Item)
                    continue;
                std::string t = Trim(action);
                // A blank action or one holding NUL after trimming is left out of the name checks.
                if (t.empty() || HasNul(t))
                    continue;
                // emplace keeps the first answer that names an item, in order of level, question
                // and answer.
                itemNames_.emplace(t, Where{level.number, static_cast<int>(i + 1),
                                            static_cast<int>(k + 1)});
            }
        }
    }

    void CollectGivenItems() {
        // Sorted so that UnmetHint names the first look-alike in order; run after all levels are
        // loaded.
        givenSorted_.assign(givenAnyAmount_.begin(), givenAnyAmount_.end());
        std::sort(givenSorted_.begin(), givenSorted_.end());
    }

    // A breadth-first search from question 1 along the next questions of offered item and IQ
    // answers. A question is marked before it is queued, so it is visited once. Example: if
    // question 1 leads to 2 and 0, and 2 says NEXT LEVEL, then 1 and 2 are reachable, 0 is out of
    // range, and reachableNextLevel is set.
    void Reach(LevelData& level) {
        if (level.count == 0)
            return;
        std::deque<int> todo{1};
        level.reachable[0] = true;
        while (!todo.empty()) {
            int qn = todo.front();
            todo.pop_front();
            const auto& nexts = level.next[static_cast<std::size_t>(qn - 1)];
            const auto& kinds = level.kinds[static_cast<std::size_t>(qn - 1)];
            for (std::size_t k = 0; k < 4; ++k) {
                if (kinds[k] == Kind::NotOffered)
                    continue;
                if (kinds[k] == Kind::GameOver) {
                    level.reachableGameOver = true;
                    continue;
                }
                if (kinds[k] == Kind::NextLevel) {
                    level.reachableNextLevel = true;
                    continue;
                }
                int next = nexts[k];
                if (next >= 1 && next <= static_cast<int>(level.count) &&
                    !level.reachable[static_cast<std::size_t>(next - 1)]) {
                    level.reachable[static_cast<std::size_t>(next - 1)] = true;
                    todo.push_back(next);
                }
            }
        }
    }

    void FollowLevels() {
        // Level 0 is not entered through NEXT LEVEL; it is marked reached directly as the
        // game-over level.
        LevelData* zero = Level(0);
        if (!zero)
            Add(Severity::Error, 0, 0, 0,
                "Level000.qib is missing or empty: the game does not start without it, and its "
                "question 1 is the game-over page");
        else
            zero->reached = true;
        LevelData* first = Level(1);
        if (!first)
            Add(Severity::Error, 1, 0, 0,
                "Level001.qib is missing or empty: every game starts at level 1, question 1");
        // Every loaded level gets its reachability, reached or not, so CheckLevel can report
        // unreachable questions in each.
        for (auto& [n, level] : levels_)
            Reach(level);
        // Levels follow one another through NEXT LEVEL, from level 1 on.
        for (int n = 1; first; ++n) {
            LevelData* l = Level(n);
            if (!l)
                break;
            l->reached = true;
            lastLevel_ = n;
            if (!l->reachableNextLevel)
                break;
        }
        for (auto& [n, level] : levels_) {
            // Empty levels are skipped here, as LoadLevels has warned of them already.
            if (!level.reached && level.count > 0)
                Add(Severity::Warning, n, 0, 0,
                    "no NEXT LEVEL leads to " + LevelFileName(static_cast<std::int16_t>(n)) +
                        ": the game never shows it");
        }
    }

    // What a picture name gives, found once per distinct name: a content set names the same few
    // pictures from thousands of questions.
    enum class PictureVerdict {
        Fine, HasNul, LeavesFolder, Missing, NotRegular, NotAPicture, LinksOutside
    };
    // Each distinct name is added to the report's picture list once. Without the pictures folder
    // only the name itself is judged, so any name without NUL that stays in the folder counts as
    // Fine; the missing folder is reported once by Run.
    PictureVerdict PictureOf(const std::string& name) {
        auto it = pictures_.find(name);
        if (it != pictures_.end())
            return it->second;
        rep_.pictures.Add(name);
        PictureVerdict v = PictureVerdict::Fine;
        if (HasNul(name)) {
            v = PictureVerdict::HasNul;
        } else if (auto file = PictureFile(state_, name); !file) {
            v = PictureVerdict::LeavesFolder;
        } else if (picturesPresent_) {
            std::error_code ec;
            // The kind of file is tested before its existence, so a FIFO or a folder is not
            // reported as missing. A dangling link fails both stat and is_regular_file and becomes
            // Missing.
            if (std::string kind = NonRegularKind(*file); !kind.empty()) {
                v = PictureVerdict::NotRegular;
                pictureKinds_[name] = kind;
            } else if (!fs::is_regular_file(*file, ec)) {
                v = PictureVerdict::Missing;
            } else if (PictureKind(*file).empty()) {
                v = PictureVerdict::NotAPicture;
            } else if (LinksOutside(*file, root_)) {
                v = PictureVerdict::LinksOutside;
            }
        }
        return pictures_.emplace(name, v).first->second;
    }

    void CheckPicture(const LevelData& level, int qn, const QuestionRecord& q) {
        // A blank field means no picture; a field of NUL characters is not blank and comes back as
        // HasNul.
        if (Blank(q.PictureFile.View()))
            return;
        std::string name = q.PictureFile.Str();
        switch (PictureOf(name)) {
        case PictureVerdict::Fine:
            break;
        case PictureVerdict::HasNul:
            Add(Severity::Warning, level.number, qn, 0,
                "the picture name " + Quote(name) +
                    " holds NUL characters (a field never assigned): the game finds no such "
                    "picture and shows \"" + kNoPictureNotice + "\"")
                .kind = FindingKind::MissingPicture;
            break;
        case PictureVerdict::LeavesFolder:
            Add(Severity::Error, level.number, qn, 0,
                "the picture name " + Quote(name) + " leaves the QuibPics folder")
                .kind = FindingKind::MissingPicture;
            break;
        case PictureVerdict::Missing:
            Add(Severity::Error, level.number, qn, 0,
                "the picture QuibPics\\" + Show(name) + " is missing (the game shows \"" +
                    kNoPictureNotice + "\" instead)")
                .kind = FindingKind::MissingPicture;
            break;
        case PictureVerdict::NotRegular:
            // The game's loader takes only regular files; any other failure than a missing
            // file leaves the picture of the question before on show, without the notice.
            Add(Severity::Error, level.number, qn, 0,
                "QuibPics\\" + Show(name) + " is " + pictureKinds_[name] +
                    ", not a regular file: the game cannot load it and keeps the picture shown "
                    "before (no notice)")
                .kind = FindingKind::MissingPicture;
            break;
        case PictureVerdict::LinksOutside:
            Add(Severity::Warning, level.number, qn, 0,
                "QuibPics\\" + Show(name) +
                    " is a link to a file outside the data folder: the game shows it here, but "
                    "a copy of the folder (play --random, another computer) lacks it");
            break;
        case PictureVerdict::NotAPicture:
            Add(Severity::Warning, level.number, qn, 0,
                "QuibPics\\" + Show(name) + " is not a BMP, GIF, PNG or JPEG picture");
            break;
        }
    }

    void CheckRequirement(const LevelData& level, int qn, const QuestionRecord& q, std::size_t k) {
        if (Blank(q.RequiredItem[k].View()))
            return;
        std::string req = q.RequiredItem[k].Str();
        int a = static_cast<int>(k) + 1;
        // A count of zero or less is met by any answer that names the item at any amount. A
        // positive count needs an answer adding a positive amount. The whole field is compared,
        // padding included.
        bool met = q.RequiredCount[k] <= 0 ? givenAnyAmount_.count(req) > 0 : given_.count(req) > 0;
        if (!met) {
            // The hint is the same for the same field and kind of count: worked out once.
            auto key = std::make_pair(req, q.RequiredCount[k] > 0);
            auto it = unmetHints_.find(key);
            if (it == unmetHints_.end())
                it = unmetHints_.emplace(key, UnmetHint(req, q.RequiredCount[k])).first;
            Add(Severity::Error, level.number, qn, a,
                "requires " + Quote(req) + ", but no answer of any level gives that item: the "
                                           "answer is always refused" + it->second)
                .kind = FindingKind::Refused;
            return;
        }
        if (q.RequiredCount[k] <= 0)
            Add(Severity::Warning, level.number, qn, a,
                "requires " + Quote(req) + " with the count " +
                    std::to_string(q.RequiredCount[k]) +
                    ": any slot carrying the name meets it, even one with the count 0");
    }

    std::string UnmetHint(const std::string& req, std::int16_t count) const {
        std::string hint;
        for (const std::string& g : givenSorted_) { // in order: the first look-alike is named
            if (g == req)
                continue; // the same field: its amounts are the trouble (below), not its spelling
            // Fields equal after Trim but not before differ only in what Trim removes; fields that
            // also differ after trimming but match upper-cased differ in letter case.
            if (UpperCase(Trim(g)) == UpperCase(Trim(req))) {
                hint = Trim(g) == Trim(req)
                           ? " (an answer gives " + Quote(g) +
                                 ", but the padding differs: NUL characters against blanks)"
                           : " (an answer gives " + Quote(g) +
                                 "; the requirement compares letter case exactly)";
                break;
            }
        }
        // Reached only when no look-alike was found: the exact field is given, but only at zero or
        // negative amounts.
        if (hint.empty() && count > 0 && givenAnyAmount_.count(req) > 0)
            hint = " (answers name it, but none adds a positive amount)";
        return hint;
    }

    void CheckAnswer(const LevelData& level, int qn, const QuestionRecord& q, std::size_t k) {
        int a = static_cast<int>(k) + 1;
        std::string_view text = q.AnswerText[k].View();
        const Kind kind = level.kinds[static_cast<std::size_t>(qn - 1)][k];
        if (kind == Kind::NotOffered) {
            // An answer without text is never offered, so any other field it sets is never used;
            // nothing more is checked for it.
            bool otherFields = q.NextQuestion[k] != 0 || !Blank(q.Action[k].View()) ||
                               q.Amount[k] != 0 || !Blank(q.RequiredItem[k].View()) ||
                               q.RequiredCount[k] != 0;
            if (otherFields)
                Add(Severity::Warning, level.number, qn, a,
                    "the answer has no text, so the game never offers it, but it has other "
                    "fields");
            return;
        }
        if (AllNul(text))
            Add(Severity::Warning, level.number, qn, a,
                "the answer text was never assigned (NUL characters): the game offers it as an "
                "empty option");
        std::string_view action = q.Action[k].View();
        const std::string& like = Facts(action).lookalike;
        // Taken from the cached kind, so it is set only for actions whose keyword matched exactly.
        const std::string kw = kind == Kind::GameOver    ? "GAME OVER"
                               : kind == Kind::NextLevel ? "NEXT LEVEL"
                                                         : "";
        // A near-miss keyword is reported here, and the answer is then checked further as an item
        // answer.
        if (!like.empty())
            Add(Severity::Error, level.number, qn, a,
                "the action " + Quote(action) + " looks like the keyword \"" + like +
                    "\" but is not one: the game takes it as an item name");
        if (kw == "GAME OVER" || kw == "NEXT LEVEL") {
            if (!Blank(q.RequiredItem[k].View()))
                Add(Severity::Warning, level.number, qn, a,
                    "the requirement " + Quote(q.RequiredItem[k].Str()) +
                        " is never checked: \"" + kw + "\" answers are always accepted");
            if (kw == "NEXT LEVEL") {
                // NEXT LEVEL goes to the next number, from level 4 to level 5, which must be
                // loaded with at least one record.
                int target = level.number + 1;
                if (!Level(target))
                    Add(Severity::Error, level.number, qn, a,
                        "NEXT LEVEL leads to level " + std::to_string(target) + ", but " +
                            LevelFileName(static_cast<std::int16_t>(target)) +
                            " is missing or empty").kind = FindingKind::MissingRecord;
            }
            // Leaving answers ignore their next question, amount and requirement, so the checks
            // below apply to item and IQ answers only.
            return;
        }
        int next = q.NextQuestion[k];
        int n = static_cast<int>(level.count);
        // Example: in a level of 12 questions, a next of 13 or of 0 is reported, and for 0 the
        // message adds a hint.
        if (next < 1 || next > n)
            Add(Severity::Error, level.number, qn, a,
                "the next question " + std::to_string(next) + " names no record of " +
                    LevelFileName(static_cast<std::int16_t>(level.number)) + " (questions 1 to " +
                    std::to_string(n) + ")" + (next == 0 ? ": no \"next:\" given?" : ""))
                .kind = FindingKind::MissingRecord;
        // An action of NUL characters is not blank, so it reaches the second case whatever its
        // amount.
        if (Blank(action) && q.Amount[k] != 0)
            Add(Severity::Warning, level.number, qn, a,
                "a blank action with the amount " + std::to_string(q.Amount[k]) +
                    " puts an item without a name into the inventory");
        else if (AllNul(action))
            Add(Severity::Warning, level.number, qn, a,
                "the action was never assigned (NUL characters): it names an item without a "
                "visible name");
        CheckRequirement(level, qn, q, k);
    }

    void CheckLevel(LevelData& level) {
        if (level.count == 0)
            return;
        // The records again, into the one buffer that every level uses in turn.
        try {
            // The file is read a second time. If the read fails or the record count changed since
            // LoadLevels, the stored kinds and next questions no longer fit the records, and the
            // level is not checked.
            ReadQuestions(level.path, scratch_);
        } catch (const FileError&) {
            scratch_.clear();
        }
        if (scratch_.size() != level.count) {
            Add(Severity::Error, level.number, 0, 0,
                level.path.filename().string() + " changed while it was checked: check again");
            return;
        }
        const std::vector<QuestionRecord>& records = scratch_;
        if (keepRecords_)
            level.questions = scratch_;
        int n = static_cast<int>(level.count);
        std::vector<int> deadEnds;
        for (int qn = 1; qn <= n; ++qn) {
            const QuestionRecord& q = records[static_cast<std::size_t>(qn - 1)];
            bool reachable = level.reachable[static_cast<std::size_t>(qn - 1)];
            if (!reachable)
                Add(Severity::Warning, level.number, qn, 0,
                    "no path from question 1 reaches this question")
                    .kind = FindingKind::Unreachable;
            if (AllNul(q.QuestionText.View()))
                Add(Severity::Warning, level.number, qn, 0,
                    "the question text was never assigned (NUL characters)");
            CheckPicture(level, qn, q);
            bool anyOffered = false;
            // Every answer slot is checked, offered or not; CheckAnswer warns about unoffered
            // answers that carry other fields.
            for (std::size_t k = 0; k < 4; ++k) {
                anyOffered = anyOffered || IsOffered(q, k);
                CheckAnswer(level, qn, q, k);
            }
            // Only reachable questions count as dead ends, since an unreachable one has its own
            // warning; at level 0 they are warnings rather than errors.
            if (!anyOffered && reachable) {
                deadEnds.push_back(qn);
                if (level.number == 0 && qn == 1)
                    Add(Severity::Warning, 0, 1, 0,
                        "the game-over page offers no answer: the player can only start a new "
                        "game from the menu").kind = FindingKind::DeadEnd;
                else
                    Add(level.number == 0 ? Severity::Warning : Severity::Error, level.number, qn,
                        0, "no answer is offered: the player is stuck here")
                        .kind = FindingKind::DeadEnd;
            }
        }
        // Which questions can still get out of the level (NEXT LEVEL or GAME OVER)? Searched
        // backwards from the answers that leave, along the answers that lead to a question.
        std::vector<bool> out(static_cast<std::size_t>(n), false);
        // For each question, the questions with an answer leading to it. A question can be listed
        // twice when two of its answers lead to the same place; the out check before each push
        // makes that harmless.
        std::vector<std::vector<int>> comesFrom(static_cast<std::size_t>(n));
        std::vector<int> todo;
        for (int qn = 1; qn <= n; ++qn) {
            const auto& kinds = level.kinds[static_cast<std::size_t>(qn - 1)];
            for (std::size_t k = 0; k < 4; ++k) {
                if (kinds[k] == Kind::NotOffered)
                    continue;
                int next = level.next[static_cast<std::size_t>(qn - 1)][k];
                if (Leaves(kinds[k])) {
                    if (!out[static_cast<std::size_t>(qn - 1)]) {
                        out[static_cast<std::size_t>(qn - 1)] = true;
                        todo.push_back(qn);
                    }
                } else if (next >= 1 && next <= n) {
                    comesFrom[static_cast<std::size_t>(next - 1)].push_back(qn);
                }
            }
        }
        // A depth-first walk backwards: a question that leads to one that can get out can get out
        // too. Example: 3 says NEXT LEVEL, 2 leads to 3, 1 leads to 2, and 4 leads only to itself:
        // out holds 1, 2 and 3, and 4 is trapped if it is reachable.
        while (!todo.empty()) {
            int qn = todo.back();
            todo.pop_back();
            for (int from : comesFrom[static_cast<std::size_t>(qn - 1)]) {
                if (!out[static_cast<std::size_t>(from - 1)]) {
                    out[static_cast<std::size_t>(from - 1)] = true;
                    todo.push_back(from);
                }
            }
        }
        std::vector<int> trapped;
        // Dead ends are left out because they are already reported as stuck.
        for (int qn = 1; qn <= n; ++qn) {
            if (level.reachable[static_cast<std::size_t>(qn - 1)] &&
                !out[static_cast<std::size_t>(qn - 1)] &&
                std::find(deadEnds.begin(), deadEnds.end(), qn) == deadEnds.end())
                trapped.push_back(qn);
        }
        level.trapped = trapped;
        // One finding covers all trapped questions and is placed at the first of them.
        if (!trapped.empty())
            Add(level.number == 0 ? Severity::Warning : Severity::Error, level.number, trapped[0],
                0,
                "no way out: from question" + std::string(trapped.size() > 1 ? "s " : " ") +
                    JoinNumbers(trapped) +
                    " no path leads to an answer with NEXT LEVEL or GAME OVER");
    }

    void CheckLastLevel() {
        // lastLevel_ is the end of the NEXT LEVEL chain found by FollowLevels; with level 1
        // missing it stays 0 and nothing is checked.
        LevelData* last = lastLevel_ > 0 ? Level(lastLevel_) : nullptr;
        if (!last || last->reachableGameOver)
            return;
        if (last->reachableNextLevel)
            return; // its NEXT LEVEL leads to a missing file: reported at that answer
        Add(Severity::Error, lastLevel_, 0, 0,
            "this is the last level, but no answer that the player can reach in it says GAME "
            "OVER or NEXT LEVEL: the game has no end");
    }

    // The inventory search finds an item by a part of its name, letter case ignored, so one item
    // name inside another lets an answer change the wrong item.
    void CheckItemNames() {
        const auto& names = itemNames_;
        // Every pair of item names is compared, so the time grows with the square of the number of
        // distinct names.
        for (const auto& [name, where] : names) {
            // Example: "Liquid" contains "iq" and gets this warning.
            if (ContainsNoCase(name, "IQ"))
                Add(Severity::Warning, where.level, where.question, where.answer,
                    "the item name \"" + Cp1252ToUtf8(name) +
                        "\" contains \"iq\": an IQ answer changes this item when it stands "
                        "above the IQ item in the inventory");
            for (const auto& [other, otherWhere] : names) {
                // Only pairs where name lies inside other, letter case ignored, go on. Example:
                // "Key" and "Golden key" give a warning at the answer that names "Key".
                if (other == name || !ContainsNoCase(other, name))
                    continue;
                if (UpperCase(other) == UpperCase(name)) {
                    // Names that differ only in letter case contain each other both ways; the name
                    // < other test reports each such pair once.
                    if (name < other)
                        Add(Severity::Warning, where.level, where.question, where.answer,
                            "the item is spelled \"" + Cp1252ToUtf8(name) + "\" here and \"" +
                                Cp1252ToUtf8(other) + "\" at level " +
                                std::to_string(otherWhere.level) + ", question " +
                                std::to_string(otherWhere.question) +
                                ": answers find either, but requirements compare letter case");
                    continue;
                }
                Add(Severity::Warning, where.level, where.question, where.answer,
                    "the action \"" + Cp1252ToUtf8(name) + "\" also finds the item \"" +
                        Cp1252ToUtf8(other) + "\" (level " + std::to_string(otherWhere.level) +
                        ", question " + std::to_string(otherWhere.question) +
                        "): the inventory search matches a part of a name, letter case ignored");
            }
        }
    }

    void CheckRatings() {
        const std::string name(kRatingFile);
        fs::path path = ResolveName(state_.DataPath + name);
        std::error_code ec;
        if (std::string kind = NonRegularKind(path); !kind.empty()) {
            AddFile(Severity::Error, name, 0,
                    "the rating file is " + kind +
                        ", not a regular file: the game reads no rating from it, as if it were "
                        "missing");
        } else if (!fs::is_regular_file(path, ec)) {
            AddFile(Severity::Error, name, 0,
                    "the rating file is missing: the rating and high-score windows cannot read it");
        } else {
            std::vector<std::uint8_t> bytes;
            try {
                bytes = ReadWholeFile(path);
            } catch (const FileError& e) {
                AddFile(Severity::Error, name, 0, std::string("cannot read it: ") + e.what());
                return;
            }
            std::vector<std::string> lines;
            std::string line;
            // lfOnly counts lone line ends so that only the first one gets a warning; a CR
            // directly before an LF is one line end.
            int lfOnly = 0, noEnd = 0;
            for (std::size_t i = 0; i < bytes.size(); ++i) {
                char c = static_cast<char>(bytes[i]);
                if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                    lines.push_back(std::move(line));
                    line.clear();
                    ++i;
                } else if (c == '\n' || c == '\r') {
                    if (lfOnly++ == 0)
                        AddFile(Severity::Warning, name, static_cast<int>(lines.size() + 1),
                                "the line ends in a lone LF or CR; the game's files end their "
                                "lines in CR LF");
                    lines.push_back(std::move(line));
                    line.clear();
                } else {
                    line += c;
                }
            }
            // A last line without an end is still read; an empty remainder after a final line end
            // adds no line.
            if (!line.empty()) {
                lines.push_back(std::move(line));
                noEnd = 1;
            }
            if (noEnd)
                AddFile(Severity::Warning, name, static_cast<int>(lines.size()),
                        "the last line has no CR LF at its end");
            // The rating lines' own diagnostics are filed under the rating file with their line
            // numbers.
            RatingsResult r = ReadRatingLines(lines, name);
            for (const Diagnostic& d : r.errors)
                AddFile(Severity::Error, name, d.line, d.message);
            for (const Diagnostic& d : r.warnings)
                AddFile(Severity::Warning, name, d.line, d.message);
            std::set<int> covered;
            // covered collects the IQ values of every group for the gap check, groups without a
            // picture included.
            for (const RatingGroup& g : r.groups) {
                covered.insert(g.values.begin(), g.values.end());
                if (g.picture.empty())
                    continue;
                rep_.pictures.Add(g.picture);
                // Judged like question pictures but without the cache; without a pictures folder
                // only a name that leaves it is reported.
                auto file = PictureFile(state_, g.picture);
                if (!file)
                    AddFile(Severity::Error, name, g.line + 2,
                            "the picture name \"" + Cp1252ToUtf8(g.picture) +
                                "\" leaves the QuibPics folder");
                else if (std::string kind = picturesPresent_ ? NonRegularKind(*file) : "";
                         !kind.empty())
                    AddFile(Severity::Error, name, g.line + 2,
                            "QuibPics\\" + Cp1252ToUtf8(g.picture) + " is " + kind +
                                ", not a regular file: the window cannot load it and shows no "
                                "picture");
                else if (picturesPresent_ && !fs::is_regular_file(*file, ec))
                    AddFile(Severity::Error, name, g.line + 2,
                            "the picture QuibPics\\" + Cp1252ToUtf8(g.picture) + " is missing");
                else if (picturesPresent_ && PictureKind(*file).empty())
                    AddFile(Severity::Warning, name, g.line + 2,
                            "QuibPics\\" + Cp1252ToUtf8(g.picture) +
                                " is not a BMP, GIF, PNG or JPEG picture");
            }
            if (!covered.empty()) {
                std::vector<int> gaps;
                // Walks from the lowest to the highest covered value and stops after 1,000 gaps,
                // so a wide span stays bounded. Example: values {1, 2, 5, 6, 9} give the gaps 3,
                // 4, 7 and 8, shown as "3 to 4, 7 to 8".
                for (int v = *covered.begin(); v <= *covered.rbegin() && gaps.size() < 1000; ++v)
                    if (!covered.count(v))
                        gaps.push_back(v);
                rep_.notes.push_back(name + ": " + std::to_string(r.groups.size()) +
                                     " rating groups for the IQ values " +
                                     std::to_string(*covered.begin()) + " to " +
                                     std::to_string(*covered.rbegin()));
                if (!gaps.empty())
                    AddFile(Severity::Warning, name, 0,
                            "no group covers the IQ values " + Ranges(gaps) +
                                ": the rating window then shows nothing new");
            }
        }
        // Added to the picture list in any case, so CheckLeftOut counts it as read; it is checked
        // only when the folder exists, since a missing folder is reported already.
        rep_.pictures.Add("IQPic_00.gif");
        if (picturesPresent_) {
            fs::path fixed = ResolveName(state_.DataPath + "QuibPics\\IQPic_00.gif");
            if (std::string kind = NonRegularKind(fixed); !kind.empty())
                AddFile(Severity::Error, "QuibPics\\IQPic_00.gif", 0,
                        "is " + kind + ", not a regular file: the high-score window cannot load "
                        "it and shows no picture for a negative score");
            else if (!fs::is_regular_file(fixed, ec))
                AddFile(Severity::Error, "QuibPics\\IQPic_00.gif", 0,
                        "missing: the high-score window shows it for every negative score");
        }
    }

    // What publish would leave out of a site: files the game never reads.
    void CheckLeftOut() {
        GameFileWalk walk;
        // The picture list must be complete here, so this runs after CheckLevel and CheckRatings.
        // Each file the walk reports becomes a LeftOut warning with its name in the file field and
        // no line.
        walk.pictures = rep_.pictures;
        walk.leftOut = [&](const LeftOutFile& f) {
            Finding& added = rep_.findings.emplace_back();
            added.severity = Severity::Warning;
            added.file = f.name;
            added.message = "publish leaves it out: " + f.why;
            added.kind = FindingKind::LeftOut;
        };
        try {
            WalkGameFiles(folder_, walk);
        } catch (const std::exception& e) {
            // Any exception from the walk becomes one warning with an empty file name.
            AddFile(Severity::Warning, "", 0,
                    std::string("cannot tell what publish would leave out: ") + e.what());
        }
    }

    fs::path folder_;
    bool keepRecords_ = false;
    fs::path picturesFolder_;
    fs::path root_; // the data folder, canonical
    bool picturesPresent_ = false;
    GameState state_;
    CheckReport rep_;
    std::map<int, LevelData> levels_;
    // Whole action fields, padding included: given_ holds those added at a positive amount,
    // givenAnyAmount_ those named at any amount.
    TextSet given_, givenAnyAmount_;
    std::vector<std::string> givenSorted_;
    std::vector<QuestionRecord> scratch_; // the records of the level being read
    struct Where {
        int level, question, answer;
    };
    std::map<std::string, Where> itemNames_; // trimmed name -> first answer naming it
    std::unordered_map<std::string, ActionFacts, TextHash, std::equal_to<>> actionFacts_;
    // One verdict per distinct picture name; pictureKinds_ keeps the kind text of NotRegular names
    // for their messages.
    std::map<std::string, PictureVerdict> pictures_;
    std::map<std::string, std::string> pictureKinds_; // of the names found NotRegular
    // Hint text per requirement field and per whether its count is positive.
    std::map<std::pair<std::string, bool>, std::string> unmetHints_;
    int lastLevel_ = 0;
};

} // namespace

// A file finding shows the file and, when positive, the line. Otherwise a level of -1 shows no
// place, and question and answer appear only when above 0.
std::string Finding::Format() const {
    std::string s = severity == Severity::Error ? "error: " : "warning: ";
    if (!file.empty()) {
        s += file;
        if (line > 0)
            s += " line " + std::to_string(line);
        s += ": ";
    } else if (level >= 0) {
        s += "level " + std::to_string(level);
        if (question > 0)
            s += ", question " + std::to_string(question);
        if (answer > 0)
            s += ", answer " + std::to_string(answer);
        s += ": ";
    }
    return s + message;
}

int CheckReport::Errors() const {
    return static_cast<int>(std::count_if(findings.begin(), findings.end(), [](const Finding& f) {
        return f.severity == Severity::Error;
    }));
}

int CheckReport::Warnings() const {
    // Every finding that is not an error counts as a warning here.
    return static_cast<int>(findings.size()) - Errors();
}

CheckReport CheckDataFolder(const fs::path& folder, bool keepRecords) {
    // A fresh Checker per call, as Run moves its report out.
    return Checker(folder, keepRecords).Run();
}

std::string ShowField(std::string_view field) {
    // Trimmed first; EscapeValue is used when NUL, CR, LF or tab remain, Cp1252ToUtf8 otherwise.
    std::string t = Trim(field);
    if (HasNul(t) || t.find_first_of("\r\n\t") != std::string::npos)
        return EscapeValue(t);
    return Cp1252ToUtf8(t);
}

} // namespace quib::leveltool
