#pragma once
// The rating texts: "HighScr2.qib" in the data folder, groups of three lines (tag line with the
// covered IQ values each enclosed in "#", rating text, picture name). The program only reads it.
#include "engine/GameState.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quib {

inline constexpr std::string_view kRatingFile = "HighScr2.qib";

// First match for the rating window, last match for the high-score window.
enum class RatingMatch { First, Last };

struct Rating {
    std::string text;              // the rating text, Windows-1252, not trimmed
    std::filesystem::path picture; // in the pictures folder; empty when the picture line names
                                   // no file there (blank, absolute or leaving the folder), which
                                   // the caller treats as a missing picture
};

// The rating of the value n (plain integer text, without "#"): the group whose tag line
// contains "#" + n + "#" (case-sensitive substring, so "#1#" is found in "#1#2#" but not in
// "#11#"). The file is read on every call. Lines may end in CR LF, LF or CR. What cannot be read
// counts as not found: a missing or unreadable file, and a last group cut off by the end of the
// file (an empty last line included); the whole groups before it are still searched.
std::optional<Rating> FindRating(const GameState& state, std::string_view n, RatingMatch mode);

} // namespace quib
