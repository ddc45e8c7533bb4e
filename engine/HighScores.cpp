#include "HighScores.h"

#include "engine/Level.h"
#include "platform/Files.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace quib {

namespace {

// Both spellings that the game uses name the same file of the data folder.
constexpr const char* kTableName = kHighScoreFile.data(); // a literal: ends in NUL
constexpr const char* kTableNameForClear = "HighScr1.Qib";
constexpr std::size_t kRec = HighScoreRecord::kSize;
constexpr std::size_t kScoreOffset = 60;

// Reads the whole records of the table in one call; a trailing part of a record, which this
// program never writes, is left out. Opening creates a missing file empty. `reserve` leaves room
// for that many more records, so that an insertion moves the tail inside the same buffer.
std::vector<std::uint8_t> ReadTable(const std::filesystem::path& path, std::size_t reserve) {
    RecordFile file(path, kRec);
    const std::uint64_t n = file.Length() / kRec;
    std::vector<std::uint8_t> table;
    table.reserve(static_cast<std::size_t>(n + reserve) * kRec);
    std::size_t got = file.ReadRecords(1, static_cast<std::int64_t>(n), table);
    table.resize(got / kRec * kRec); // the file may have shrunk since its length was taken
    return table;
}

std::int16_t ScoreAt(const std::vector<std::uint8_t>& table, std::size_t record) {
    return GetI16(table.data() + record * kRec + kScoreOffset);
}

// "MIT GENAU" + StrNumber(score) + " PUNKTE(N):     ", written into `line` (whose capacity is
// reused from line to line).
void HeaderLine(std::int16_t score, std::string& line) {
    static constexpr std::string_view kHead = "MIT GENAU";
    static constexpr std::string_view kTail = " PUNKTE(N):     ";
    char digits[8];
    auto res = std::to_chars(digits, digits + sizeof digits, score);
    const auto len = static_cast<std::size_t>(res.ptr - digits);
    const std::size_t sign = score < 0 ? 0 : 1; // StrNumber's blank in the sign column
    line.assign(kHead.size() + sign + len + kTail.size(), ' ');
    std::memcpy(line.data(), kHead.data(), kHead.size());
    std::memcpy(line.data() + kHead.size() + sign, digits, len);
    std::memcpy(line.data() + kHead.size() + sign + len, kTail.data(), kTail.size());
}

// "-> " + all 60 characters of the name + four blanks + the plain score, written into `line`:
// a table of many thousand entries is listed at once.
void EntryLine(const std::uint8_t* record, std::string& line) {
    char digits[8];
    auto res = std::to_chars(digits, digits + sizeof digits, GetI16(record + kScoreOffset));
    const auto len = static_cast<std::size_t>(res.ptr - digits);
    line.assign(3 + 60 + 4 + len, ' ');
    std::memcpy(line.data(), "-> ", 3);
    std::memcpy(line.data() + 3, record, 60);
    std::memcpy(line.data() + 67, digits, len);
}

// A first run of -100 gets no header line: the score equals the starting value.
constexpr std::int32_t kNoScoreYet = -100;

// Hands every line of the table, in display order, to emit(std::string_view).
template <typename Emit> void EmitLines(const std::vector<std::uint8_t>& table, Emit emit) {
    const std::size_t n = table.size() / kRec;
    std::string line;
    std::int32_t previous = kNoScoreYet;
    for (std::size_t i = 0; i < n; ++i) {
        const std::int16_t score = ScoreAt(table, i);
        if (score != previous) {
            previous = score;
            HeaderLine(score, line);
            emit(std::string_view(line));
        }
        EntryLine(table.data() + i * kRec, line);
        emit(std::string_view(line));
    }
}

} // namespace

void GameOver(GameState& state, MainView& view) {
    state.Level = 0;
    state.Question = 1;
    FillInForm(state, view);
    FillInList(state, view);
    InsertHighScore(state, state.Player.PlayerName, state.IQ);
}

void InsertHighScore(const GameState& state, const FixedText<60>& playerName, std::int16_t score) {
    const std::filesystem::path path = DataFile(state, kTableName);
    std::vector<std::uint8_t> table = ReadTable(path, 1);
    const std::size_t n = table.size() / kRec;

    // The first record whose score is not above the new one: the new record goes before it, so
    // among equal scores the newest stands first. None: it goes at the end.
    std::size_t i = 0;
    while (i < n && ScoreAt(table, i) > score)
        ++i;

    HighScoreRecord record{playerName, score};
    const auto bytes = record.Encode();
    table.insert(table.begin() + static_cast<std::ptrdiff_t>(i * kRec), bytes.begin(), bytes.end());

    // The whole new table replaces the old file in one step: an interruption leaves the old or
    // the new table, never a half-moved tail.
    AtomicReplace(path, table, ReplaceLinks::SameNameOnly);
}

std::vector<std::string> HighScoreLines(const GameState& state) {
    const std::vector<std::uint8_t> table = ReadTable(DataFile(state, kTableName), 0);
    const std::size_t n = table.size() / kRec;
    std::size_t headers = 0; // counted first, so the list is allocated once
    for (std::size_t i = 0; i < n; ++i)
        headers += ScoreAt(table, i) != (i == 0 ? kNoScoreYet : ScoreAt(table, i - 1));
    std::vector<std::string> lines;
    lines.reserve(n + headers);
    EmitLines(table, [&lines](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

void ForEachHighScoreLine(const GameState& state,
                          const std::function<void(std::string_view)>& line) {
    EmitLines(ReadTable(DataFile(state, kTableName), 0), line);
}

void ClearHighScores(const GameState& state) {
    // No file: nothing to clear and nothing to report.
    DeleteFile(DataFile(state, kTableNameForClear));
}

} // namespace quib
