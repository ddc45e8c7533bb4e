/*
 * Reads the rating file in groups of three lines and returns the rating whose tag line holds the
 * value wrapped in "#".
 */
#include "Ratings.h"

#include "engine/Level.h"
#include "platform/Files.h"

namespace quib {

std::optional<Rating> FindRating(const GameState& state, std::string_view n, RatingMatch mode) {
    // For n "12" the key is "#12#": "#11#12#" matches, "#112#" does not.
    std::string key(1, '#');
    key.append(n);
    key.push_back('#');
    std::optional<TextLineReader> reader;
    try {
        reader.emplace(DataFile(state, std::string(kRatingFile)));
    } catch (const FileError&) {
        return std::nullopt;
    }
    std::optional<Rating> found;
    std::string tag, text, picture;
    while (reader->ReadLine(tag)) {
        if (!reader->ReadLine(text) || !reader->ReadLine(picture))
            break; // a group cut off by the end of the file
        if (tag.find(key) == std::string::npos)
            continue;
        found = Rating{text, PictureFile(state, Trim(picture)).value_or(std::filesystem::path())};
        // Otherwise each later match replaces found, so Last keeps the final one.
        if (mode == RatingMatch::First)
            break;
    }
    return found;
}

} // namespace quib
