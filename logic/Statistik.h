#pragma once
// The statistics window's lines: how often the game was started, how many answers were given,
// and the running time in total and per start, from the settings record's counters.
#include "engine/Records.h"

#include <array>
#include <string>
#include <string_view>

namespace quib::logic {

inline constexpr std::string_view kStatistikTitle = "Statistik zum coolsten Game aller Games";
inline constexpr std::string_view kPlayTimeCaption = "Spieldauer =";
inline constexpr std::string_view kPerStartCaption = "pro Spiel:";
// The timer that refreshes the time figures while the window is visible (a hidden window keeps
// still; showing it again shows the figures of that moment).
inline constexpr int kStatistikTickMilliseconds = 1000;

struct StatistikLines {
    std::string starts;  // lblAnzahl
    std::string answers; // lblAntworten
    // lblSekunden, lblMinuten, lblStunden, lblTage, then per start: lblSekPro, lblMinPro,
    // lblStdPro, lblTagePro.
    std::array<std::string, 8> times;
};

// All lines, as on every activation.
StatistikLines StatistikShown(const SettingsRecord& settings);
// The time figures only, as on every tick of the timer while the window is visible.
std::array<std::string, 8> StatistikTimes(const SettingsRecord& settings);

// The figures as one text for screen readers (read at OK): the two sentences, then
// "Spieldauer = s, m, h, d." and "pro Spiel: s, m, h, d.", each line ending in a full stop.
std::string StatistikSummary(const StatistikLines& lines);

} // namespace quib::logic
