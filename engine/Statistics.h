#pragma once
// The play statistics as the statistics window shows them: total running time and the time per
// start, from the counters of the settings record.
#include <array>
#include <cstdint>
#include <string>

namespace quib {

// The two sentences, each with StrNumber's blank before the number.
std::string StartsSentence(std::int32_t starts);
std::string AnswersSentence(std::int32_t answers);

// The eight time figures in display order: seconds, minutes, hours and days in total, then the
// same per start. Each is rounded half to even (minutes to one decimal, hours and days to two,
// seconds per start to a whole number); the decimal ones pass through single precision and are
// written with StrNumber. The rounded values are not limited to a signed 16-bit integer, so a
// long-played game shows the right figures instead of failing. With no start counted (starts
// below 1) the figures per start are 0.
std::array<std::string, 8> TimeFigures(std::int32_t seconds, std::int32_t starts);

} // namespace quib
