#pragma once
// The rating window ("Aktuelle Bewertung") and the high-score window: which rating text and
// picture they show, the high-score table's lines, the rating of a selected line, and clearing
// the table.
#include "engine/GameState.h"
#include "platform/Ports.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quib::logic {

inline constexpr std::string_view kBewertungTitle = "Aktuelle Bewertung";
inline constexpr std::string_view kHighScoreTitle = "HighScore";
inline constexpr std::string_view kNotViableText = "Mit diesem IQ bist Du weniger als lebensfähig.";
inline constexpr std::string_view kClearQuestion = "HighScore kaltblütig killen?";
inline constexpr std::string_view kClearedText = "alles futsch!";

// A rating to show: the text (UTF-8) in the rating label, the picture made visible and loaded
// from `picture`; an empty path, or a picture that cannot be loaded, leaves the picture empty.
struct RatingShown {
    std::string text;
    std::filesystem::path picture;
    bool operator==(const RatingShown&) const = default;
};

// The rating window on every activation: the first rating of the current IQ; nullopt when there
// is none (the window keeps what it showed).
std::optional<RatingShown> CurrentRating(const GameState& state);

// The rating window's IQ button (Command1): IQ one up (at 32767 it stays). Returns the button's
// new caption, the IQ as text. The host then activates the window again (CurrentRating).
std::string RaiseIQ(GameState& state);

// The high-score table's lines (UTF-8), grouped by score, as on every activation of the window.
std::vector<std::string> HighScoreListLines(const GameState& state);

// The rating of a selected line of the table (UTF-8). The score is the last four characters of
// a line; a header line ends in blanks.
struct LineRating {
    enum class Kind {
        Cleared,   // header line: picture hidden, label empty
        Shown,     // `rating`: negative scores get kNotViableText and "IQPic_00.gif"
        Unchanged, // no rating for the score: the window keeps what it shows
    };
    Kind kind = Kind::Unchanged;
    RatingShown rating;
    bool operator==(const LineRating&) const = default;
};
LineRating HighScoreLineRating(const GameState& state, std::string_view line);

// "Löschen": asks kClearQuestion (Yes/No, application title; see logic/Messages.h for hosts
// that cannot block); Yes clears the table. Returns true when it was cleared: the host then
// shows kClearedText, hides the picture and rebuilds the list. A failure is reported and
// returns false.
bool ClearHighScoreTable(Game& game, MessagePort& messages);

} // namespace quib::logic
