/*
 * Converts each record type to and from its fixed-size byte image. Encode starts from a zeroed
 * array and writes each field at its offset, so any uncovered byte stays 0. Decode reads the same
 * offsets back and needs at least kSize bytes at its pointer. Integers go through the
 * little-endian helpers, and text goes through FixedText's CopyTo and CopyFrom.
 */
#include "Records.h"

namespace quib {

// The low byte comes first, and the 16 bits are read as two's complement: bytes FF 7F give 32767,
// and 00 80 give -32768.
std::int16_t GetI16(const std::uint8_t* p) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}

// Each byte is widened to 32 unsigned bits before shifting, so the top byte cannot overflow a
// signed int: 01 00 00 80 gives -2147483647.
std::int32_t GetI32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) |
                                     (static_cast<std::uint32_t>(p[1]) << 8) |
                                     (static_cast<std::uint32_t>(p[2]) << 16) |
                                     (static_cast<std::uint32_t>(p[3]) << 24));
}

// Writes the two's complement bits low byte first: -2 becomes FE FF.
void PutI16(std::uint8_t* p, std::int16_t v) {
    auto u = static_cast<std::uint16_t>(v);
    p[0] = static_cast<std::uint8_t>(u & 0xFF);
    p[1] = static_cast<std::uint8_t>(u >> 8);
}

void PutI32(std::uint8_t* p, std::int32_t v) {
    auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>((u >> (8 * i)) & 0xFF);
}

std::array<std::uint8_t, ItemRecord::kSize> ItemRecord::Encode() const {
    std::array<std::uint8_t, kSize> b{};
    Name.CopyTo(b.data());
    PutI16(b.data() + 40, Count);
    return b;
}

ItemRecord ItemRecord::Decode(const std::uint8_t* b) {
    ItemRecord r;
    r.Name.CopyFrom(b);
    r.Count = GetI16(b + 40);
    return r;
}

// SaveName takes bytes 0..99 and PlayerName 100..159, followed by three 40-byte texts from 160;
// the int16 fields at 280, 282 and 284 end exactly at kSize 286.
std::array<std::uint8_t, SaveRecord::kSize> SaveRecord::Encode() const {
    std::array<std::uint8_t, kSize> b{};
    SaveName.CopyTo(b.data());
    PlayerName.CopyTo(b.data() + 100);
    Height.CopyTo(b.data() + 160);
    HairColour.CopyTo(b.data() + 200);
    EyeColour.CopyTo(b.data() + 240);
    PutI16(b.data() + 280, IQ);
    PutI16(b.data() + 282, Level);
    PutI16(b.data() + 284, Question);
    return b;
}

SaveRecord SaveRecord::Decode(const std::uint8_t* b) {
    SaveRecord r;
    r.SaveName.CopyFrom(b);
    r.PlayerName.CopyFrom(b + 100);
    r.Height.CopyFrom(b + 160);
    r.HairColour.CopyFrom(b + 200);
    r.EyeColour.CopyFrom(b + 240);
    r.IQ = GetI16(b + 280);
    r.Level = GetI16(b + 282);
    r.Question = GetI16(b + 284);
    return r;
}

// Fields are grouped by kind, not by answer. Answer k = 1 has its text at 372, NextQuestion at
// 674, Action at 720, Amount at 842, RequiredItem at 888 and RequiredCount at 1010, and the last
// count ends at 1016 = kSize.
std::array<std::uint8_t, QuestionRecord::kSize> QuestionRecord::Encode() const {
    std::array<std::uint8_t, kSize> b{};
    PictureFile.CopyTo(b.data());
    QuestionText.CopyTo(b.data() + 12);
    for (std::size_t k = 0; k < 4; ++k) {
        AnswerText[k].CopyTo(b.data() + 272 + 100 * k);
        PutI16(b.data() + 672 + 2 * k, NextQuestion[k]);
        Action[k].CopyTo(b.data() + 680 + 40 * k);
        PutI16(b.data() + 840 + 2 * k, Amount[k]);
        RequiredItem[k].CopyTo(b.data() + 848 + 40 * k);
        PutI16(b.data() + 1008 + 2 * k, RequiredCount[k]);
    }
    return b;
}

QuestionRecord QuestionRecord::Decode(const std::uint8_t* b) {
    QuestionRecord r;
    r.PictureFile.CopyFrom(b);
    r.QuestionText.CopyFrom(b + 12);
    for (std::size_t k = 0; k < 4; ++k) {
        r.AnswerText[k].CopyFrom(b + 272 + 100 * k);
        r.NextQuestion[k] = GetI16(b + 672 + 2 * k);
        r.Action[k].CopyFrom(b + 680 + 40 * k);
        r.Amount[k] = GetI16(b + 840 + 2 * k);
        r.RequiredItem[k].CopyFrom(b + 848 + 40 * k);
        r.RequiredCount[k] = GetI16(b + 1008 + 2 * k);
    }
    return r;
}

// The number arrays are already 0 from their member initializers, so only the text fields are
// assigned.
QuestionRecord QuestionRecord::Blank() {
    QuestionRecord r;
    r.PictureFile = "";
    r.QuestionText = "";
    for (std::size_t k = 0; k < 4; ++k) {
        r.AnswerText[k] = "";
        r.Action[k] = "";
        r.RequiredItem[k] = "";
    }
    return r;
}

std::array<std::uint8_t, HighScoreRecord::kSize> HighScoreRecord::Encode() const {
    std::array<std::uint8_t, kSize> b{};
    PlayerName.CopyTo(b.data());
    PutI16(b.data() + 60, Score);
    return b;
}

HighScoreRecord HighScoreRecord::Decode(const std::uint8_t* b) {
    HighScoreRecord r;
    r.PlayerName.CopyFrom(b);
    r.Score = GetI16(b + 60);
    return r;
}

// DataFolder takes 436..691, and the three int32 counters fill 692..703.
std::array<std::uint8_t, SettingsRecord::kSize> SettingsRecord::Encode() const {
    std::array<std::uint8_t, kSize> b{};
    Status.CopyTo(b.data());
    SetupText1.CopyTo(b.data() + 256);
    SetupText2.CopyTo(b.data() + 346);
    DataFolder.CopyTo(b.data() + 436);
    PutI32(b.data() + 692, Starts);
    PutI32(b.data() + 696, Seconds);
    PutI32(b.data() + 700, Answers);
    return b;
}

SettingsRecord SettingsRecord::Decode(const std::uint8_t* b) {
    SettingsRecord r;
    r.Status.CopyFrom(b);
    r.SetupText1.CopyFrom(b + 256);
    r.SetupText2.CopyFrom(b + 346);
    r.DataFolder.CopyFrom(b + 436);
    r.Starts = GetI32(b + 692);
    r.Seconds = GetI32(b + 696);
    r.Answers = GetI32(b + 700);
    return r;
}

} // namespace quib
