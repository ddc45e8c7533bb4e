#include "Statistics.h"

#include "engine/Text.h"

#include <cmath>

namespace quib {

namespace {

// Round to the nearest whole number, halves to the even neighbour (the default rounding mode).
double RoundHalfEven(double v) {
    return std::nearbyint(v);
}

// A rounded count of tenths or hundredths, divided in double and shown in single precision.
std::string Scaled(double rounded, double divisor, const char* unit) {
    return StrNumber(static_cast<float>(rounded / divisor)) + unit;
}

} // namespace

std::string StartsSentence(std::int32_t starts) {
    return "QuibGame wird nun zum " + StrNumber(starts) + ". Mal gespielt.";
}

std::string AnswersSentence(std::int32_t answers) {
    return "Ausserdem hat Quib schon " + StrNumber(answers) + " dumme Antworten von sich gegeben.";
}

std::array<std::string, 8> TimeFigures(std::int32_t seconds, std::int32_t starts) {
    // Every step in double precision, left to right as written: S / 60 first, then x 10, then
    // / N; the same operations in the same order give the same halves to round.
    const double s = seconds;
    const bool perStart = starts >= 1;
    const double n = perStart ? starts : 1.0;
    auto per = [&](double rounded) { return perStart ? rounded : 0.0; };
    // A whole number of seconds per start fits a signed 32-bit integer: |S / N| <= |S|.
    const auto secondsPerStart = static_cast<std::int32_t>(per(RoundHalfEven(s / n)));
    return {
        StrNumber(seconds) + " Sekunden",
        Scaled(RoundHalfEven(s / 60 * 10), 10, " Minuten"),
        Scaled(RoundHalfEven(s / 3600 * 100), 100, " Stunden"),
        Scaled(RoundHalfEven(s / 86400 * 100), 100, " Tage"),
        StrNumber(secondsPerStart) + " Sekunden",
        Scaled(per(RoundHalfEven(s / 60 * 10 / n)), 10, " Minuten"),
        Scaled(per(RoundHalfEven(s / 3600 * 100 / n)), 100, " Stunden"),
        Scaled(per(RoundHalfEven(s / 86400 * 100 / n)), 100, " Tage"),
    };
}

} // namespace quib
