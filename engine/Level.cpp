#include "Level.h"

#include "platform/Files.h"

namespace quib {

std::string LevelFileName(std::int16_t level) {
    std::string digits = IntText(level);
    if (digits.size() < 3)
        digits.insert(0, 3 - digits.size(), '0');
    return "Level" + digits + ".qib";
}

std::filesystem::path DataFile(const GameState& state, const std::string& name) {
    return ResolveName(state.DataPath + name);
}

std::optional<std::filesystem::path> PictureFile(const GameState& state, std::string_view name) {
    std::string utf8 = Cp1252ToUtf8(name);
    std::string trimmed = Trim(utf8);
    if (trimmed.empty() || trimmed.front() == '\\' || trimmed.front() == '/' ||
        (trimmed.size() >= 2 && trimmed[1] == ':'))
        return std::nullopt;
    for (const std::string& part : SplitName(trimmed)) {
        if (Trim(part) == "..")
            return std::nullopt;
    }
    return ResolveName(state.DataPath + "QuibPics\\" + utf8);
}

std::optional<QuestionRecord> ReadQuestion(const std::filesystem::path& levelFile,
                                           std::int16_t question) {
    if (question < 1)
        return std::nullopt;
    RecordFile file(levelFile, QuestionRecord::kSize);
    std::array<std::uint8_t, QuestionRecord::kSize> raw{};
    if (file.Read(question, raw) < raw.size())
        return std::nullopt;
    return QuestionRecord::Decode(raw.data());
}

} // namespace quib
