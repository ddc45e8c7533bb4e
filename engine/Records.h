#pragma once
// The records of the game's files, with byte-exact encoding at their fixed offsets: fields
// follow one another without padding, integers are two's complement little-endian, text fields
// are FixedText in Windows-1252.
#include "engine/Text.h"

#include <array>
#include <cstdint>

namespace quib {

// Little-endian integer access for the record codecs.
std::int16_t GetI16(const std::uint8_t* p);
std::int32_t GetI32(const std::uint8_t* p);
void PutI16(std::uint8_t* p, std::int16_t v);
void PutI32(std::uint8_t* p, std::int32_t v);

// One inventory slot; Count 0 marks a free slot.
struct ItemRecord {
    static constexpr std::size_t kSize = 42;
    FixedText<40> Name;
    std::int16_t Count = 0;

    std::array<std::uint8_t, kSize> Encode() const;
    static ItemRecord Decode(const std::uint8_t* bytes); // kSize bytes
    bool operator==(const ItemRecord&) const = default;
};

// The player's data; also the header record of a saved game.
struct SaveRecord {
    static constexpr std::size_t kSize = 286;
    FixedText<100> SaveName;
    FixedText<60> PlayerName;
    FixedText<40> Height;
    FixedText<40> HairColour;
    FixedText<40> EyeColour;
    std::int16_t IQ = 0;
    std::int16_t Level = 0;
    std::int16_t Question = 0;

    std::array<std::uint8_t, kSize> Encode() const;
    static SaveRecord Decode(const std::uint8_t* bytes);
    bool operator==(const SaveRecord&) const = default;
};

// One question of a level file. Arrays are indexed by answer k - 1 (answer option k - 1).
struct QuestionRecord {
    static constexpr std::size_t kSize = 1016;
    FixedText<12> PictureFile;
    FixedText<260> QuestionText;
    std::array<FixedText<100>, 4> AnswerText;
    std::array<std::int16_t, 4> NextQuestion{};
    std::array<FixedText<40>, 4> Action;
    std::array<std::int16_t, 4> Amount{};
    std::array<FixedText<40>, 4> RequiredItem;
    std::array<std::int16_t, 4> RequiredCount{};

    std::array<std::uint8_t, kSize> Encode() const;
    static QuestionRecord Decode(const std::uint8_t* bytes);
    // Every text field blank and every number 0: what a missing record shows (no answers).
    static QuestionRecord Blank();
    bool operator==(const QuestionRecord&) const = default;
};

// One entry of the high-score table.
struct HighScoreRecord {
    static constexpr std::size_t kSize = 62;
    FixedText<60> PlayerName;
    std::int16_t Score = 0;

    std::array<std::uint8_t, kSize> Encode() const;
    static HighScoreRecord Decode(const std::uint8_t* bytes);
    bool operator==(const HighScoreRecord&) const = default;
};

// The one record of the settings file.
struct SettingsRecord {
    static constexpr std::size_t kSize = 704;
    FixedText<256> Status;
    FixedText<90> SetupText1;
    FixedText<90> SetupText2;
    FixedText<256> DataFolder;
    std::int32_t Starts = 0;
    std::int32_t Seconds = 0;
    std::int32_t Answers = 0;

    std::array<std::uint8_t, kSize> Encode() const;
    static SettingsRecord Decode(const std::uint8_t* bytes);
    bool operator==(const SettingsRecord&) const = default;
};

} // namespace quib
