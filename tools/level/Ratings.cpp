/*
 * Checks and converts the rating file. ConvertRatings splits a UTF-8 source into lines, turns each
 * into Windows-1252 and hands the lines to ReadRatingLines. That function takes them in groups of
 * three and parses each tag line with ParseTagLine. Errors from conversion and from checking are
 * merged so that each line is reported once, and bytes with CR LF line ends are produced only when
 * no error remains.
 */
#include "Ratings.h"
#include "SourceLines.h"

#include <charconv>
#include <limits>

namespace quib::leveltool {

bool ParseTagLine(std::string_view tags, std::vector<int>& values) {
    values.clear();
    // The shortest valid line is one value between two '#', as in "#5#"; "##" and an empty line
    // fail here.
    if (tags.size() < 3 || tags.front() != '#' || tags.back() != '#')
        return false;
    std::size_t pos = 1;
    while (pos < tags.size()) {
        // The closing '#' ends the last value. For "#1#2#" the values are "1" (end 2) and "2" (end
        // 4), then pos becomes 5, the size, and the loop stops.
        std::size_t end = tags.find('#', pos);
        std::string_view v = tags.substr(pos, end - pos);
        long long n = 0;
        auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
        // Rejects empty values as in "#1##2#", text or trailing characters such as "1a" or "1 ",
        // and a leading '+'.
        if (v.empty() || ec != std::errc() || p != v.data() + v.size() || v.front() == '+')
            return false;
        // Clamps to the int range, so 99999999999 becomes INT_MAX and is still warned about by the
        // 16-bit check below.
        values.push_back(n < std::numeric_limits<int>::min()   ? std::numeric_limits<int>::min()
                         : n > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                                : static_cast<int>(n));
        pos = end + 1;
    }
    return true;
}

RatingsResult ReadRatingLines(const std::vector<std::string>& lines, const std::string& file) {
    RatingsResult r;
    if (lines.empty()) {
        r.errors.push_back({file, 0, "no rating group: the file is empty, and the game cannot "
                                     "read a rating from it"});
        return r;
    }
    // The error is reported, but the whole groups before the broken one are still checked.
    if (lines.size() % 3 != 0) {
        r.errors.push_back(
            {file, static_cast<int>(lines.size()),
             std::to_string(lines.size()) + " lines: the file ends inside a group (a group is "
                                            "three lines: IQ values, rating text, picture file)"});
    }
    for (std::size_t i = 0; i + 2 < lines.size(); i += 3) {
        RatingGroup g;
        g.line = static_cast<int>(i + 1);
        g.tags = lines[i];
        g.text = lines[i + 1];
        g.picture = Trim(lines[i + 2]);
        if (!ParseTagLine(g.tags, g.values)) {
            r.errors.push_back(
                {file, g.line,
                 "a tag line lists IQ values between \"#\" characters, as in #1#2#3#; \"" +
                     Cp1252ToUtf8(g.tags) + "\" is not one (a line missing or one too many above?)"});
            // A group with a bad tag line is neither checked further nor added to groups.
            continue;
        }
        for (int v : g.values) {
            if (v < std::numeric_limits<std::int16_t>::min() ||
                v > std::numeric_limits<std::int16_t>::max())
                r.warnings.push_back({file, g.line,
                                      "the IQ value " + std::to_string(v) +
                                          " is never reached: IQ is a 16-bit number"});
        }
        if (Trim(g.text).empty())
            r.warnings.push_back({file, g.line + 1, "the rating text is empty"});
        if (g.picture.empty())
            r.errors.push_back({file, g.line + 2, "the picture line is empty: the group names no "
                                                  "picture to load"});
        r.groups.push_back(std::move(g));
    }
    return r;
}

ConvertedRatings ConvertRatings(std::string_view utf8, const std::string& file) {
    ConvertedRatings c;
    std::vector<std::string> lines;
    ForEachSourceLine(utf8, [&](std::string_view line, int lineNo) {
        if (line.find('\r') != std::string_view::npos) {
            c.result.errors.push_back({file, lineNo, "a CR inside the line would split it in two"});
            lines.emplace_back();
            return;
        }
        std::string error;
        auto bytes = Utf8ToCp1252Strict(line, error);
        if (!bytes) {
            c.result.errors.push_back({file, lineNo, error});
            lines.emplace_back();
            return;
        }
        lines.push_back(std::move(*bytes));
    });
    RatingsResult checked = ReadRatingLines(lines, file);
    c.result.groups = std::move(checked.groups);
    // Tag lines that failed to convert are reported once, by the conversion.
    for (Diagnostic& d : checked.errors) {
        // The match is on the line number alone, so any conversion error on a line hides every
        // check error for that same line.
        bool known = false;
        for (const Diagnostic& e : c.result.errors)
            known = known || e.line == d.line;
        if (!known)
            c.result.errors.push_back(std::move(d));
    }
    c.result.warnings = std::move(checked.warnings);
    // Warnings are kept even when there are errors, but bytes stay empty then.
    if (!c.result.errors.empty())
        return c;
    for (const std::string& l : lines) {
        c.bytes.insert(c.bytes.end(), l.begin(), l.end());
        // Every line, the last one included, ends in CR LF.
        c.bytes.push_back('\r');
        c.bytes.push_back('\n');
    }
    return c;
}

} // namespace quib::leveltool
