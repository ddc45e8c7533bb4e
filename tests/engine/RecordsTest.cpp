/*
 * Checks the byte layout of the fixed-size records. Each record's Encode puts its fields at fixed
 * offsets: text is padded with blanks, and integers are stored little-endian in two's complement.
 * Decode of those bytes must give back an equal record. The file also checks that
 * GameState::StartNewGame resets the run but keeps the player's name, and that LevelFileName pads
 * the level number to three digits.
 */
#include "engine/GameState.h"
#include "engine/Level.h"
#include "engine/Records.h"

#include <gtest/gtest.h>

using namespace quib;

namespace {
// Copies len raw bytes from offset off of an encoded array into a string, so that a field can be
// compared as text, NULs included.
template <std::size_t N>
std::string Bytes(const std::array<std::uint8_t, N>& a, std::size_t off, std::size_t len) {
    return std::string(reinterpret_cast<const char*>(a.data()) + off, len);
}
} // namespace

TEST(Records, FieldsSitAtTheirOffsetsAndRoundTrip) {
    // A count of -2 goes into the two bytes after the 40-byte name as 0xFE then 0xFF, low byte
    // first.
    ItemRecord item{FixedText<40>("Apfel"), -2};
    auto ib = item.Encode();
    EXPECT_EQ(Bytes(ib, 0, 40), "Apfel" + std::string(35, ' '));
    EXPECT_EQ(ib[40], 0xFE);
    EXPECT_EQ(ib[41], 0xFF);
    EXPECT_EQ(ItemRecord::Decode(ib.data()), item);

    // Fields that are never assigned stay all NUL in the bytes, as Height at offset 160 shows,
    // while assigned text is padded with blanks.
    SaveRecord save;
    save.SaveName = "Spiel 1";
    save.PlayerName = "Anna";
    save.EyeColour = "blau";
    save.IQ = -3;
    save.Level = 2;
    // 0x0107 lands low byte first: 7 at offset 284, then 1 at offset 285.
    save.Question = 0x0107;
    auto sb = save.Encode();
    EXPECT_EQ(Bytes(sb, 100, 4), "Anna");
    EXPECT_EQ(Bytes(sb, 160, 40), std::string(40, '\0')); // Height never assigned
    EXPECT_EQ(Bytes(sb, 240, 4), "blau");
    EXPECT_EQ(sb[280], 0xFD);
    EXPECT_EQ(sb[282], 2);
    EXPECT_EQ(sb[284], 7);
    EXPECT_EQ(sb[285], 1);
    EXPECT_EQ(SaveRecord::Decode(sb.data()), save);

    QuestionRecord q;
    q.PictureFile = "bild.gif";
    q.QuestionText = "Frage?";
    q.AnswerText[3] = "Vier";
    q.NextQuestion[2] = 9;
    q.Action[1] = "IQ";
    q.Amount[3] = -1;
    q.RequiredItem[0] = "Geld";
    // 300 is 0x012C, so its low byte 44 lands at 1014 and its high byte 1 at 1015.
    q.RequiredCount[3] = 300;
    auto qb = q.Encode();
    EXPECT_EQ(Bytes(qb, 12, 6), "Frage?");
    EXPECT_EQ(Bytes(qb, 572, 4), "Vier");
    EXPECT_EQ(qb[676], 9);
    EXPECT_EQ(Bytes(qb, 720, 2), "IQ");
    EXPECT_EQ(qb[846], 0xFF);
    EXPECT_EQ(Bytes(qb, 848, 4), "Geld");
    EXPECT_EQ(qb[1014], 300 & 0xFF);
    EXPECT_EQ(qb[1015], 300 >> 8);
    EXPECT_EQ(QuestionRecord::Decode(qb.data()), q);

    HighScoreRecord hs{FixedText<60>("Bob"), 12};
    auto hb = hs.Encode();
    EXPECT_EQ(hb[60], 12);
    EXPECT_EQ(HighScoreRecord::Decode(hb.data()), hs);

    SettingsRecord s;
    s.Status = "GEKLAPPT!";
    s.DataFolder = "C:\\Spiel";
    s.Starts = 1;
    s.Seconds = 0x01020304;
    s.Answers = -1;
    auto b = s.Encode();
    // The eight characters of DataFolder are followed by pad blanks, so the ninth byte at 444 is a
    // blank; the 90 bytes from 256 belong to a field never assigned.
    EXPECT_EQ(Bytes(b, 436, 9), "C:\\Spiel ");
    EXPECT_EQ(Bytes(b, 256, 90), std::string(90, '\0'));
    EXPECT_EQ(b[696], 4);
    EXPECT_EQ(b[699], 1);
    EXPECT_EQ(b[703], 0xFF);
    EXPECT_EQ(SettingsRecord::Decode(b.data()), s);
}

// StartNewGame sets IQ to 0 and level and question to 1, and empties every inventory slot to a NUL
// name with count 0, yet leaves Player untouched.
TEST(GameState, ClearInventoryAndNewGameKeepThePlayer) {
    GameState st;
    st.Inventory[0] = {FixedText<40>("IQ"), -10};
    st.Player.PlayerName = "Anna";
    st.IQ = 7;
    st.StartNewGame();
    EXPECT_EQ(st.IQ, 0);
    EXPECT_EQ(st.Level, 1);
    EXPECT_EQ(st.Question, 1);
    for (const ItemRecord& slot : st.Inventory) {
        EXPECT_EQ(slot.Count, 0);
        EXPECT_EQ(slot.Name.Str(), std::string(40, '\0'));
    }
    EXPECT_EQ(st.Player.PlayerName, FixedText<60>("Anna"));
}

TEST(LevelFileName, PadsTheNumberToThreeDigits) {
    EXPECT_EQ(LevelFileName(0), "Level000.qib");
    EXPECT_EQ(LevelFileName(1), "Level001.qib");
    EXPECT_EQ(LevelFileName(12), "Level012.qib");
    EXPECT_EQ(LevelFileName(123), "Level123.qib");
}
