// quibgame-setup, the stand-in for the separate setup tool: the settings file it writes is one
// the game starts from, and it never destroys the counters of an existing one.
#include "ToolTestSupport.h"
#include "data/Settings.h"

#include <gtest/gtest.h>

using namespace quib;
using namespace quib::test;

namespace {

// Runs the setup tool with the test's temporary folder catching its output.
ProcessResult RunSetup(const TempDir& tmp, const std::vector<std::string>& args) {
    return RunProgram(QUIB_SETUP_TOOL, tmp, args);
}

} // namespace

TEST(Setup, WritesASettingsFileTheGameStartsFrom) {
    TempDir tmp;
    std::filesystem::path data = tmp.path() / "Spiel";
    std::filesystem::create_directories(data);
    // The data folder holds one compiled level with one question.
    WriteBytes(data / "Level000.qib", BuildLevel("question 1\ntext: Aus.\n"));
    std::filesystem::path settings = tmp.path() / "config" / "QuibGame.Ini";

    ProcessResult r = RunSetup(tmp, {data.string()});
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<std::uint8_t> bytes = ReadBytes(settings);
    // The settings file is a fixed-size record of exactly SettingsRecord::kSize bytes.
    ASSERT_EQ(bytes.size(), SettingsRecord::kSize);
    SettingsRecord rec = SettingsRecord::Decode(bytes.data());
    // Both setup texts are written as 90 spaces. The data folder field is padded, hence the Trim.
    EXPECT_EQ(rec.SetupText1.Str(), std::string(90, ' '));
    EXPECT_EQ(rec.SetupText2.Str(), std::string(90, ' '));
    EXPECT_EQ(Trim(rec.DataFolder.Str()), data.string());
    EXPECT_EQ(rec.Starts, 0);
    EXPECT_EQ(rec.Seconds, 0);
    EXPECT_EQ(rec.Answers, 0);

    Game game;
    ScriptedMessages messages;
    RecordedEnd end;
    // LoadSettings reads this file without showing a message or ending the game, and adds the
    // trailing backslash to the path.
    EXPECT_TRUE(LoadSettings(game, messages, end));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(end.calls, 0);
    EXPECT_EQ(game.state.DataPath, data.string() + "\\");
}

TEST(Setup, KeepsAnExistingSettingsFileUnlessForced) {
    TempDir tmp;
    std::filesystem::path data = tmp.path() / "Spiel";
    std::filesystem::create_directories(data);
    std::filesystem::path settings = tmp.path() / "config" / "QuibGame.Ini";
    SettingsRecord played;
    played.DataFolder = "C:\\Alt";
    played.Starts = 7;
    played.Answers = 99;
    // This stands for the file of a game already played, with counters 7 and 99 and another data
    // folder.
    WriteBytes(settings, ToVector(played.Encode()));

    ProcessResult kept = RunSetup(tmp, {data.string()});
    // Without --force the tool fails, names the option and leaves the file byte for byte.
    EXPECT_NE(kept.code, 0);
    EXPECT_NE(kept.err.find("--force"), std::string::npos) << kept.err;
    EXPECT_EQ(ReadBytes(settings), ToVector(played.Encode()));

    ProcessResult forced = RunSetup(tmp, {data.string(), "--force"});
    ASSERT_EQ(forced.code, 0) << forced.err;
    SettingsRecord rec = SettingsRecord::Decode(ReadBytes(settings).data());
    EXPECT_EQ(Trim(rec.DataFolder.Str()), data.string());
    // Forcing writes a fresh record, so the counters are back at zero.
    EXPECT_EQ(rec.Starts, 0);
}

TEST(Setup, RefusesAFolderItCannotName) {
    TempDir tmp;
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const Case cases[] = {
        {{(tmp.path() / "nowhere").string()}, "does not exist"},
        {{}, "usage"},
        {{(tmp.path() / "a\\b").string()}, "backslash"},
    };
    // The backslash folder is made to exist, so only the backslash in its name can cause that
    // refusal.
    std::filesystem::create_directories(tmp.path() / "a\\b");
    for (const Case& c : cases) {
        ProcessResult r = RunSetup(tmp, c.args);
        // Each refusal exits with 2 and leaves no settings file behind.
        EXPECT_EQ(r.code, 2) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(tmp.path() / "config" / "QuibGame.Ini"));
    }
}
