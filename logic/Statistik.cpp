/*
 * Builds the statistics window's text from the settings record. The window shows a starts
 * sentence, an answers sentence and eight time figures. StatistikSummary joins the same lines into
 * one paragraph: the starts sentence, the answers sentence, a play-time line and a per-start line,
 * each ending in a full stop.
 */
#include "logic/Statistik.h"

#include "engine/Statistics.h"

namespace quib::logic {

StatistikLines StatistikShown(const SettingsRecord& settings) {
    return {StartsSentence(settings.Starts), AnswersSentence(settings.Answers),
            StatistikTimes(settings)};
}

std::array<std::string, 8> StatistikTimes(const SettingsRecord& settings) {
    return TimeFigures(settings.Seconds, settings.Starts);
}

namespace {

std::string_view Trimmed(std::string_view s) {
    constexpr std::string_view kSpace = " \t\r\n\v\f";
    const auto first = s.find_first_not_of(kSpace);
    if (first == std::string_view::npos)
        return {};
    // A text made only of blanks gives an empty view.
    return s.substr(first, s.find_last_not_of(kSpace) - first + 1);
}

} // namespace

std::string StatistikSummary(const StatistikLines& lines) {
    const auto& t = lines.times;
    const std::string all[] = {
        lines.starts,
        lines.answers,
        std::string(kPlayTimeCaption) + ' ' + t[0] + ", " + t[1] + ", " + t[2] + ", " + t[3],
        std::string(kPerStartCaption) + ' ' + t[4] + ", " + t[5] + ", " + t[6] + ", " + t[7],
    };
    std::string summary;
    for (const std::string& line : all) {
        std::string piece(Trimmed(line));
        // A line without a final full stop is used trimmed and gets one added. For example, "  12
        // Starts" becomes "12 Starts.", and a blank line becomes just ".".
        if (piece.empty() || piece.back() != '.')
            piece += '.';
        else
            piece = line; // ends in a full stop already: as it is
        if (!summary.empty())
            summary += ' ';
        summary += piece;
    }
    return summary;
}

} // namespace quib::logic
