#pragma once
// Checks a whole data folder as the game will read it: the level files and the ways through
// them, the pictures, the items that answers require, and the rating file.
#include <filesystem>
#include <string>
#include <vector>

namespace quib::leveltool {

enum class Severity { Error, Warning };

struct Finding {
    Severity severity = Severity::Error;
    int level = -1;    // -1: not about one level
    int question = 0;  // 0: the level (or file) as a whole
    int answer = 0;    // 0: the question as a whole
    std::string file;  // for findings about a file other than a level: its name
    int line = 0;      // and the line in it, if any
    std::string message;

    // "error: level 1, question 4, answer 2: ..."
    std::string Format() const;
};

struct CheckReport {
    std::vector<std::string> notes; // what was found, one line each
    std::vector<Finding> findings;  // in folder order: level by level, question by question

    int Errors() const;
    int Warnings() const;
};

CheckReport CheckDataFolder(const std::filesystem::path& folder);

// What kind of picture a file holds, from its first bytes: "BMP", "GIF", "PNG", "JPEG", or empty
// when it is none of these.
std::string PictureKind(const std::filesystem::path& file);

} // namespace quib::leveltool
