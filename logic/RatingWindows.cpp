#include "logic/RatingWindows.h"

#include "data/Ratings.h"
#include "engine/HighScores.h"
#include "engine/Level.h"
#include "engine/Text.h"
#include "logic/Messages.h"

namespace quib::logic {

namespace {

RatingShown Shown(const Rating& rating) {
    return {Cp1252ToUtf8(rating.text), rating.picture};
}

// The numeric value of a score text: an optional minus sign and the digits that follow it;
// anything else ends the number.
int ScoreValue(std::string_view s) {
    std::size_t i = 0;
    const bool negative = i < s.size() && s[i] == '-';
    if (negative)
        ++i;
    int value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9' && value < 100000; ++i)
        value = value * 10 + (s[i] - '0');
    return negative ? -value : value;
}

// The last `count` characters of a UTF-8 text (characters of the Windows-1252 range).
std::string_view LastCharacters(std::string_view utf8, std::size_t count) {
    std::size_t at = utf8.size();
    while (at > 0 && count > 0) {
        --at;
        // Continuation bytes belong to the character that starts before them.
        if ((static_cast<unsigned char>(utf8[at]) & 0xC0) != 0x80)
            --count;
    }
    return utf8.substr(at);
}

} // namespace

std::optional<RatingShown> CurrentRating(const GameState& state) {
    if (auto rating = FindRating(state, IntText(state.IQ), RatingMatch::First))
        return Shown(*rating);
    return std::nullopt;
}

std::string RaiseIQ(GameState& state) {
    // IQ is a signed 16-bit value: at 32767 it stays there.
    state.IQ = SaturatingAdd16(state.IQ, 1);
    return IntText(state.IQ);
}

std::vector<std::string> HighScoreListLines(const GameState& state) {
    std::vector<std::string> lines;
    ForEachHighScoreLine(state, [&lines](std::string_view line) {
        lines.push_back(Cp1252ToUtf8(line));
    });
    return lines;
}

LineRating HighScoreLineRating(const GameState& state, std::string_view line) {
    const std::string s = Trim(LastCharacters(line, 4));
    LineRating result;
    if (s.empty()) {
        result.kind = LineRating::Kind::Cleared;
    } else if (ScoreValue(s) < 0) {
        result.kind = LineRating::Kind::Shown;
        result.rating = {std::string(kNotViableText),
                         PictureFile(state, "IQPic_00.gif").value_or(std::filesystem::path())};
    } else if (auto rating = FindRating(state, s, RatingMatch::Last)) {
        result.kind = LineRating::Kind::Shown;
        result.rating = Shown(*rating);
    }
    return result;
}

bool ClearHighScoreTable(Game& game, MessagePort& messages) {
    if (messages.Show(kClearQuestion, std::nullopt, MsgIcon::Question, MsgButtons::YesNo) !=
        MsgResult::Yes)
        return false;
    try {
        ClearHighScores(game.state);
    } catch (const FileError& e) {
        ReportFileError(messages, e, "Die HighScore-Liste konnte nicht gelöscht werden.");
        return false;
    }
    return true;
}

} // namespace quib::logic
