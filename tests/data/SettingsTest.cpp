#include "data/Settings.h"
#include "engine/Records.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quib;
using namespace quib::test;

namespace {

// A data folder with a non-empty Level000.Qib and a settings file that names it.
struct SettingsFixture : ::testing::Test {
    TempDir dir;
    ScriptedMessages messages;
    RecordedEnd end;
    Game game;

    std::filesystem::path DataFolder() const { return dir / "data"; }
    std::filesystem::path Ini() const { return dir / "config" / "QuibGame.Ini"; }

    SettingsRecord WriteSettings(const std::string& dataFolder) {
        SettingsRecord r;
        r.Status = "alt";
        r.SetupText1 = "Setup eins";
        r.SetupText2 = "Setup zwei";
        r.DataFolder = dataFolder;
        r.Starts = 4;
        r.Seconds = 100;
        r.Answers = 7;
        WriteBytes(Ini(), ToVector(r.Encode()));
        return r;
    }
    void WriteLevel0(std::size_t bytes) {
        std::filesystem::create_directories(DataFolder());
        WriteBytes(DataFolder() / "Level000.qib", std::vector<std::uint8_t>(bytes, 1));
    }
};

} // namespace

TEST_F(SettingsFixture, MissingSettingsFileShowsSetupMessageLeavesEmptyFileAndEnds) {
    EXPECT_FALSE(LoadSettings(game, messages, end));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              "Bitte zuerst das QuibGame Setup starten, und dort mindestens den PFAD einstellen!");
    EXPECT_EQ(messages.shown[0].title, "nix function!");
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::Information);
    EXPECT_EQ(end.calls, 1);
    EXPECT_TRUE(std::filesystem::exists(Ini()));
    EXPECT_EQ(std::filesystem::file_size(Ini()), 0u);
}

TEST_F(SettingsFixture, Level0CheckDeletesTheEmptyFileAndLeavesSettingsUntouched) {
    for (bool existsEmpty : {false, true}) {
        WriteSettings(DataFolder().string());
        auto before = ReadBytes(Ini());
        std::filesystem::create_directories(DataFolder());
        if (existsEmpty)
            WriteLevel0(0);
        messages.shown.clear();
        EXPECT_FALSE(LoadSettings(game, messages, end));
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].title, "nix Level!");
        EXPECT_EQ(messages.shown[0].text,
                  "Die Datei Level000.Qib ist beschädigt oder konnte nicht gefunden werden. "
                  "Wahrscheinlich ist der Pfad falsch festgelegt.\r\r-> Starte das QuibGame Setup!");
        EXPECT_FALSE(std::filesystem::exists(DataFolder() / "Level000.Qib"));
        EXPECT_FALSE(std::filesystem::exists(DataFolder() / "Level000.qib"));
        EXPECT_EQ(ReadBytes(Ini()), before);
    }
    EXPECT_EQ(end.calls, 2);
}

// A FIFO or a device in place of Level000 is no level file: the start is refused with the
// usual message at once (no wait for a writer), and the name is left as it was.
TEST_F(SettingsFixture, Level0ThatIsNoRegularFileIsRefusedWithoutWaiting) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the browser's in-memory file system has no FIFOs and no /dev/zero";
#endif
    WriteSettings(DataFolder().string());
    std::filesystem::create_directories(DataFolder());
    const auto level0 = DataFolder() / "Level000.qib";
    ASSERT_EQ(::mkfifo(level0.c_str(), 0444), 0);
    EXPECT_FALSE(LoadSettings(game, messages, end));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, "nix Level!");
    EXPECT_TRUE(std::filesystem::is_fifo(level0));
    std::filesystem::remove(level0);
    std::filesystem::create_symlink("/dev/zero", level0);
    EXPECT_FALSE(LoadSettings(game, messages, end));
    EXPECT_EQ(messages.shown.size(), 2u);
    EXPECT_TRUE(std::filesystem::is_symlink(level0));
}

TEST_F(SettingsFixture, OneByteLevel0PassesAndStartsANewGame) {
    WriteSettings(DataFolder().string());
    WriteLevel0(1);
    game.state.IQ = 5;
    game.state.Inventory[3].Count = 2;
    ASSERT_TRUE(LoadSettings(game, messages, end));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(game.settings.Starts, 5);
    EXPECT_EQ(game.state.IQ, 0);
    EXPECT_EQ(game.state.Level, 1);
    EXPECT_EQ(game.state.Question, 1);
    EXPECT_EQ(game.state.Inventory[3].Count, 0);
    EXPECT_EQ(game.state.DataPath, DataFolder().string() + "\\");
}

TEST(DeriveDataPath, TrimsAndEndsInBackslash) {
    struct {
        std::string folder, path;
    } cases[] = {{"C:\\Spiel", "C:\\Spiel\\"},   {"C:\\Spiel\\", "C:\\Spiel\\"},
                 {"  C:\\Spiel  ", "C:\\Spiel\\"}, {"   ", "\\"},
                 {"/home/x/Qu\xE4l", "/home/x/Quäl\\"},
                 // the name ends at its first NUL, whatever follows it
                 {std::string("C:\\Spiel\0\0 x", 12), "C:\\Spiel\\"},
                 {std::string("\0C:\\Spiel", 9), "\\"}};
    for (auto& c : cases)
        EXPECT_EQ(DeriveDataPath(FixedText<256>(c.folder)), c.path) << c.folder;
}

TEST_F(SettingsFixture, OrdinaryRunWritesCountersBackByteForByte) {
    SettingsRecord before = WriteSettings("  " + DataFolder().string() + "  ");
    WriteLevel0(QuestionRecord::kSize);
    ASSERT_TRUE(LoadSettings(game, messages, end));
    for (int tick = 0; tick < 75; ++tick)
        game.settings.Seconds = SaturatingAdd32(game.settings.Seconds, 1);
    for (int answer = 0; answer < 12; ++answer)
        game.settings.Answers = SaturatingAdd32(game.settings.Answers, 1);
    SaveSettings(game);

    SettingsRecord expected = before;
    expected.Status = "GEKLAPPT!";
    expected.Starts = before.Starts + 1;
    expected.Seconds = before.Seconds + 75;
    expected.Answers = before.Answers + 12;
    EXPECT_EQ(ReadBytes(Ini()), ToVector(expected.Encode()));
}

TEST_F(SettingsFixture, ShortSettingsFileReadsWhatIsThereAndBlanksTheRest) {
    SettingsRecord full;
    full.DataFolder = DataFolder().string();
    auto bytes = ToVector(full.Encode());
    bytes.resize(436 + DataFolder().string().size()); // ends inside DataFolder
    WriteBytes(Ini(), bytes);
    WriteLevel0(1);
    ASSERT_TRUE(LoadSettings(game, messages, end));
    EXPECT_EQ(game.state.DataPath, DataFolder().string() + "\\");
    EXPECT_EQ(game.settings.Starts, 1);
    EXPECT_EQ(game.settings.Seconds, 0);
}

TEST_F(SettingsFixture, StartsAtTheTopOfTheRangeStaysThere) {
    SettingsRecord r = WriteSettings(DataFolder().string());
    r.Starts = std::numeric_limits<std::int32_t>::max();
    WriteBytes(Ini(), ToVector(r.Encode()));
    WriteLevel0(1);
    ASSERT_TRUE(LoadSettings(game, messages, end));
    EXPECT_EQ(game.settings.Starts, std::numeric_limits<std::int32_t>::max());
}

TEST_F(SettingsFixture, DataFolderThatDoesNotExistIsRefusedLikeAMissingLevelFile) {
    WriteSettings((dir / "gibtsnicht").string());
    EXPECT_FALSE(LoadSettings(game, messages, end));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, "nix Level!");
    EXPECT_FALSE(std::filesystem::exists(dir / "gibtsnicht"));
}

// The write-back builds the new file beside the old one and renames it into place: written in
// place, an interruption could leave a settings file without the DataFolder that only the setup
// tool can restore. A second name of the old file shows that its bytes were never touched.
TEST_F(SettingsFixture, WriteBackReplacesTheFileInsteadOfWritingIntoIt) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the browser's in-memory file system has no hard links to tell the old file by";
#endif
    WriteSettings(DataFolder().string());
    WriteLevel0(1);
    ASSERT_TRUE(LoadSettings(game, messages, end));
    const auto old = ReadBytes(Ini());
    std::filesystem::create_hard_link(Ini(), dir / "old-settings");

    SaveSettings(game);

    EXPECT_EQ(ReadBytes(dir / "old-settings"), old);
    EXPECT_EQ(ReadBytes(Ini()), ToVector(game.settings.Encode()));
    for (const auto& entry : std::filesystem::directory_iterator(dir / "config"))
        EXPECT_EQ(entry.path().filename(), "QuibGame.Ini") << "left behind: " << entry.path();
}

// A DataFolder field that the setup program filled with NULs after the folder's name names that
// folder: start-up finds its level-0 file.
TEST_F(SettingsFixture, DataFolderEndsAtItsFirstNul) {
    SettingsRecord r;
    r.DataFolder = DataFolder().string();
    auto bytes = ToVector(r.Encode());
    const std::string name = DataFolder().string();
    std::fill(bytes.begin() + 436 + static_cast<long>(name.size()), bytes.begin() + 692, 0);
    WriteBytes(Ini(), bytes);
    WriteLevel0(1);
    ASSERT_TRUE(LoadSettings(game, messages, end));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(game.state.DataPath, name + "\\");
    EXPECT_TRUE(std::filesystem::exists(DataFolder() / "Level000.qib"));
}

// Only record 1 belongs to the game: a longer settings file keeps every byte after it.
TEST_F(SettingsFixture, WriteBackKeepsEveryByteAfterTheRecord) {
    SettingsRecord r = WriteSettings(DataFolder().string());
    auto bytes = ToVector(r.Encode());
    std::vector<std::uint8_t> tail(1000);
    for (std::size_t i = 0; i < tail.size(); ++i)
        tail[i] = static_cast<std::uint8_t>(i * 7);
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    WriteBytes(Ini(), bytes);
    WriteLevel0(1);
    ASSERT_TRUE(LoadSettings(game, messages, end));
    SaveSettings(game);

    auto after = ReadBytes(Ini());
    ASSERT_EQ(after.size(), 704u + tail.size());
    auto record = ToVector(game.settings.Encode());
    EXPECT_TRUE(std::equal(record.begin(), record.end(), after.begin()));
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), after.begin() + 704));
}

namespace {

// Sets or unsets an environment variable for one scope.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

} // namespace

// One rule for the settings file and the player's data folder: an absolute XDG variable, else the
// home folder from HOME, else from the password database; relative values count as unset.
TEST(UserBaseFolder, AbsoluteXdgElseHomeElsePasswordDatabase) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the browser has no password database";
#endif
    const passwd* pw = getpwuid(getuid());
    ASSERT_NE(pw, nullptr);
    const std::filesystem::path account = pw->pw_dir;
    struct Case {
        const char* xdg;
        const char* home;
        std::filesystem::path expected; // for the config folder
    };
    const Case cases[] = {
        {"/x/cfg", "/h", "/x/cfg"},
        {"/x/cfg", nullptr, "/x/cfg"},
        {"rel/cfg", "/h", "/h/.config"}, // relative: ignored
        {"./cfg", "/h", "/h/.config"},
        {"", "/h", "/h/.config"},
        {nullptr, "/h", "/h/.config"},
        {nullptr, "", account / ".config"}, // no usable HOME: the account's home
        {nullptr, nullptr, account / ".config"},
        {"rel", "relhome", account / ".config"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " / " +
                     (c.home ? c.home : "(unset)"));
        ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
        ScopedEnv data("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(UserBaseFolder("XDG_CONFIG_HOME", ".config"), c.expected);
        EXPECT_EQ(SettingsFilePath(), c.expected / "QuibGame.Ini");
        // The data folder follows the same rule with its own variable.
        const std::filesystem::path dataBase = c.expected.filename() == ".config"
                                                   ? c.expected.parent_path() / ".local" / "share"
                                                   : c.expected;
        EXPECT_EQ(UserBaseFolder("XDG_DATA_HOME", std::filesystem::path(".local") / "share"),
                  dataBase);
    }
}
