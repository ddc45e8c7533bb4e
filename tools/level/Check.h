#pragma once
// Checks a whole data folder as the game will read it: the level files and the ways through
// them, the pictures, the items that answers require, and the rating file.
#include "GameFiles.h"
#include "engine/Records.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quib::leveltool {

enum class Severity { Error, Warning };

// What a finding is about, for tools that draw the findings where they are (the story map);
// Other for everything that has no place of its own there.
enum class FindingKind {
    Other,
    Unreachable,    // a question that no way from question 1 reaches
    DeadEnd,        // a reachable question that offers no answer
    Refused,        // an answer that is always refused: no answer gives the required item
    MissingPicture, // the game shows the no-picture notice in place of the question's picture
    MissingRecord,  // an answer leads to a record (or a level) that the folder lacks
    LeftOut,        // a file the game never reads, which publish leaves out
};

struct Finding {
    Severity severity = Severity::Error;
    int level = -1;    // -1: not about one level
    int question = 0;  // 0: the level (or file) as a whole
    int answer = 0;    // 0: the question as a whole
    std::string file;  // for findings about a file other than a level: its name
    int line = 0;      // and the line in it, if any
    std::string message;
    FindingKind kind = FindingKind::Other;

    // "error: level 1, question 4, answer 2: ..."
    std::string Format() const;
};

// A level file as the check read it.
struct CheckedLevel {
    int number = 0;
    std::vector<QuestionRecord> questions; // only when the check was asked to keep them
    std::vector<bool> reachable; // index question - 1: some way from question 1 leads there
    std::vector<int> trapped;    // reachable questions with answers, but no way to NEXT LEVEL
                                 // or GAME OVER
};

struct CheckReport {
    std::vector<std::string> notes; // what was found, one line each
    std::vector<Finding> findings;  // in folder order: level by level, question by question
    std::vector<CheckedLevel> levels; // the level files read, in level order
    NamedPictures pictures; // the picture names the levels and the rating file give

    int Errors() const;
    int Warnings() const;
};

// keepRecords: the report's levels carry their question records too (the story map draws
// them); without it only what the ways through the levels need is kept, level by level.
CheckReport CheckDataFolder(const std::filesystem::path& folder, bool keepRecords = false);

// A Windows-1252 field for a message: UTF-8, trimmed, NUL and line-break characters escaped.
std::string ShowField(std::string_view field);

} // namespace quib::leveltool
