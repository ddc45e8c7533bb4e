#pragma once
// The rating file "HighScr2.qib": groups of three lines (IQ values between "#", rating text,
// picture file), Windows-1252, every line ending in CR LF.
#include "LevelSource.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quib::leveltool {

struct RatingGroup {
    int line = 0;        // line of the tag line, counted from 1
    std::string tags;    // the tag line, e.g. "#1#2#3#"
    std::string text;    // the rating text
    std::string picture; // the picture file, blanks around it removed
    std::vector<int> values;
};

struct RatingsResult {
    std::vector<RatingGroup> groups;
    std::vector<Diagnostic> errors;
    std::vector<Diagnostic> warnings;
    bool Ok() const { return errors.empty(); }
};

// Checks the lines of a rating file (Windows-1252, without their line ends) as the game reads
// them: whole groups of three lines, tag lines of IQ values between "#" characters, a picture.
RatingsResult ReadRatingLines(const std::vector<std::string>& lines, const std::string& file);

// The IQ values of a tag line "#1#2#-3#"; false when the line is not of that form.
bool ParseTagLine(std::string_view tags, std::vector<int>& values);

struct ConvertedRatings {
    std::vector<std::uint8_t> bytes; // the rating file; empty when there are errors
    RatingsResult result;
};
// Converts a UTF-8 source (LF or CR LF line ends) into the rating file.
ConvertedRatings ConvertRatings(std::string_view utf8, const std::string& file);

} // namespace quib::leveltool
