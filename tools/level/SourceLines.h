#pragma once
// The line splitter of the level tool's text sources (level sources, rating texts).
#include <string_view>

namespace quib::leveltool {

// Calls fn(line, lineNo) for every line of a text source, numbered from 1: a byte order mark
// that some editors write is skipped, lines end in LF or CR LF (the CR is not part of the line),
// and a final line end starts no further line.
template <typename Fn> void ForEachSourceLine(std::string_view text, Fn&& fn) {
    std::size_t pos = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    int lineNo = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        fn(line, ++lineNo);
        pos = end + 1;
    }
}

} // namespace quib::leveltool
