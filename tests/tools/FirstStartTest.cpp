// quibgame-setup --play, the start from the desktop menu: an installation laid out under a
// temporary prefix (the setup tool, a stand-in game that records how it was started, the demo
// in share/quibgame/demo) and a fresh home folder.
#include "ToolTestSupport.h"
#include "data/Settings.h"

#include <gtest/gtest.h>

#include <map>

using namespace quib;
using namespace quib::test;
namespace fs = std::filesystem;

namespace {

// Sets an environment variable for one test (unset for nullptr) and restores it afterwards.
class EnvVar {
  public:
    EnvVar(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        if (old)
            old_ = old;
        had_ = old != nullptr;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~EnvVar() { had_ ? setenv(name_, old_.c_str(), 1) : unsetenv(name_); }

  private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

std::map<std::string, std::string> Tree(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file())
            files[fs::relative(e.path(), root).string()] = ReadText(e.path());
    return files;
}

class FirstStart : public ::testing::Test {
  protected:
    FirstStart() {
        fs::path bin = tmp.path() / "prefix" / "bin";
        fs::create_directories(bin);
        fs::create_directories(home);
        setup = bin / "quibgame-setup";
        fs::copy_file(QUIB_SETUP_TOOL, setup);
        // The stand-in game notes its arguments and whether the settings file was there.
        WriteText(bin / "quibgame", "#!/bin/sh\necho \"$*\" > '" + started.string() +
                                        "'\n[ -s '" + SettingsFilePath().string() +
                                        "' ] && echo settings >> '" + started.string() + "'\nexit 0\n");
        fs::permissions(bin / "quibgame", fs::perms::owner_all);
        demo = MakeFolder(tmp, {{0, "question 1\ntext: Aus.\n"}}, {"bild.gif"}, "demo-source");
        fs::create_directories(installedDemo().parent_path());
        fs::rename(demo, installedDemo());
        demo = installedDemo();
    }
    fs::path installedDemo() const { return tmp.path() / "prefix" / "share" / "quibgame" / "demo"; }

    ProcessResult Play(const std::vector<std::string>& gameArgs = {}) {
        fs::remove(started);
        std::vector<std::string> args{"--play"};
        args.insert(args.end(), gameArgs.begin(), gameArgs.end());
        return RunProgram(setup.string(), tmp, args);
    }
    std::string NamedFolder() {
        std::vector<std::uint8_t> bytes = ReadBytes(SettingsFilePath());
        if (bytes.size() != SettingsRecord::kSize)
            return "<no settings>";
        return Trim(SettingsRecord::Decode(bytes.data()).DataFolder.Str());
    }

    TempDir tmp;
    fs::path home = tmp.path() / "home";
    fs::path setup, demo;
    fs::path started = tmp.path() / "started.txt";
    EnvVar homeVar{"HOME", home.c_str()};
    EnvVar dataVar{"XDG_DATA_HOME", nullptr};
};

TEST_F(FirstStart, CopiesTheDemoWritesTheSettingsAndStartsTheGame) {
    ProcessResult r = Play({"-x", "y z"});
    ASSERT_EQ(r.code, 0) << r.err;
    fs::path data = home / ".local" / "share" / "QuibGame";
    EXPECT_EQ(Tree(data), Tree(demo));
    EXPECT_EQ(NamedFolder(), data.string());
    EXPECT_EQ(ReadText(started), "-x y z\nsettings\n");
    // Nothing is left beside the data folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(data.parent_path()), {}), 1);

    Game game;
    ScriptedMessages messages;
    RecordedEnd end;
    EXPECT_TRUE(LoadSettings(game, messages, end));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(FirstStart, LaterStartsAndAPlayersOwnFolderAreNeverOverwritten) {
    fs::path data = home / ".local" / "share" / "QuibGame";
    // A data folder of the player's own, and no settings file: only the settings are written.
    WriteText(data / "HighScr1.qib", "mine");
    ASSERT_EQ(Play().code, 0);
    EXPECT_EQ(Tree(data), (std::map<std::string, std::string>{{"HighScr1.qib", "mine"}}));
    EXPECT_EQ(NamedFolder(), data.string());

    // A settings file that holds counters stays byte for byte, whatever folder it names.
    SettingsRecord played;
    played.DataFolder = "/anderswo";
    played.Starts = 12;
    WriteBytes(SettingsFilePath(), ToVector(played.Encode()));
    fs::remove_all(data);
    ProcessResult r = Play();
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(ReadBytes(SettingsFilePath()), ToVector(played.Encode()));
    EXPECT_FALSE(fs::exists(data));
    EXPECT_EQ(ReadText(started), "\nsettings\n");
}

TEST_F(FirstStart, AnInterruptedCopyIsNotTakenForAPreparedFolder) {
    fs::path share = home / ".local" / "share";
    // What a copy cut off by a crash leaves: a half folder under a temporary name of a process
    // that is gone, and the empty settings file a start of the bare game leaves behind.
    fs::path half = share / ".QuibGame-999999999-abcdef";
    WriteText(half / "Level000.qib", "");
    WriteText(SettingsFilePath(), "");

    ASSERT_EQ(Play().code, 0);
    EXPECT_EQ(Tree(share / "QuibGame"), Tree(demo));
    EXPECT_FALSE(fs::exists(half));
    EXPECT_EQ(NamedFolder(), (share / "QuibGame").string());
}

TEST_F(FirstStart, DataHomeFollowsXdgDataHomeWhenItIsAbsolute) {
    struct Case {
        const char* xdg;
        fs::path expected;
    };
    const std::string absolute = (tmp.path() / "xdg-data").string();
    const Case cases[] = {
        {absolute.c_str(), tmp.path() / "xdg-data" / "QuibGame"},
        {"relative/data", home / ".local" / "share" / "QuibGame"},
        {"", home / ".local" / "share" / "QuibGame"},
    };
    for (const Case& c : cases) {
        EnvVar xdg("XDG_DATA_HOME", c.xdg);
        fs::remove(SettingsFilePath());
        ASSERT_EQ(Play().code, 0) << c.xdg;
        EXPECT_EQ(NamedFolder(), c.expected.string()) << c.xdg;
        EXPECT_EQ(Tree(c.expected), Tree(demo)) << c.xdg;
    }
}

TEST_F(FirstStart, WithoutTheInstalledDemoTheGameStartsAndSaysWhatIsMissing) {
    fs::remove_all(demo);
    ProcessResult r = Play();
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.err.find("share/quibgame/demo"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(SettingsFilePath()));
    EXPECT_FALSE(fs::exists(home / ".local" / "share" / "QuibGame"));
    // The game runs and shows the player its own message about the missing settings.
    EXPECT_EQ(ReadText(started), "\n");
}

} // namespace
