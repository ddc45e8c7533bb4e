#pragma once
// The story map: a data folder's questions and answers drawn as one graph, laid out and rendered
// by the Graphviz library. Nodes are question records (L<level>Q<question>), edges the answers the
// game offers; what the folder check finds is drawn where it is and named in the SVG class
// attribute (unreachable, deadend, trapped, refused, missing-picture, missing-record).
#include "engine/Records.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace quib::leveltool {

enum class MapFormat { Svg, Png, Pdf, Dot };

// The format an output file's name asks for (by its suffix, any letter case); std::nullopt for
// any other name.
std::optional<MapFormat> MapFormatOf(const std::filesystem::path& file);

struct MapOptions {
    std::filesystem::path folder;
    MapFormat format = MapFormat::Svg;
    std::optional<int> level; // draw only this level
    int playthroughs = 0;     // more than 0: random play first, its figures on the map
    std::uint64_t seed = 1;
};

struct Map {
    std::string bytes; // the drawing in the asked format
    int questions = 0, answers = 0, errors = 0, warnings = 0;
};

// Draws the map. Throws std::runtime_error with a message for the user: the folder or the level
// is missing, or Graphviz lacks the plugin for the layout or the format.
Map DrawMap(const MapOptions& options);

// Answer k's (0..3) effect in short: "IQ +2", "+1 Wartemarke", "Formular -3", "Wartemarke weg";
// empty when it changes nothing. Keyword answers give the keyword.
std::string AnswerEffect(const QuestionRecord& q, std::size_t k);
// Answer k's requirement: "braucht Formular ×3" ("braucht Formular" for a count of 1), or empty.
std::string AnswerRequirement(const QuestionRecord& q, std::size_t k);

} // namespace quib::leveltool
