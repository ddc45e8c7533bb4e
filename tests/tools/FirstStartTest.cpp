// quibgame-setup --play, the start from the desktop menu: an installation laid out under a
// temporary prefix (the setup tool, a stand-in game that records how it was started, the demo
// in share/quibgame/demo) and a fresh home folder.
#include "ToolTestSupport.h"
#include "data/Settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <unistd.h>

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
    // The messages of --play go to stderr only: no screen for a message box.
    EnvVar platformVar{"QT_QPA_PLATFORM", "offscreen"};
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
    WriteText(data / "Level000.qib", "own level");
    ASSERT_EQ(Play().code, 0);
    EXPECT_EQ(Tree(data), (std::map<std::string, std::string>{{"HighScr1.qib", "mine"},
                                                              {"Level000.qib", "own level"}}));
    EXPECT_EQ(NamedFolder(), data.string());

    // A settings file that holds counters stays byte for byte, whatever folder it names.
    SettingsRecord played;
    played.DataFolder = (tmp.path() / "anderswo").string();
    played.Starts = 12;
    WriteText(tmp.path() / "anderswo" / "LEVEL000.QIB", "x");
    WriteBytes(SettingsFilePath(), ToVector(played.Encode()));
    fs::remove_all(data);
    ProcessResult r = Play();
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(ReadBytes(SettingsFilePath()), ToVector(played.Encode()));
    EXPECT_FALSE(fs::exists(data));
    EXPECT_EQ(ReadText(started), "\nsettings\n");
}

// The player deleted the data folder that the menu start had prepared (or only its levels):
// the next menu start prepares it again, keeps the counters and what is left of the player's
// files, and starts the game.
TEST_F(FirstStart, ADeletedOwnDataFolderIsPreparedAgain) {
    fs::path data = home / ".local" / "share" / "QuibGame";
    ASSERT_EQ(Play().code, 0);
    SettingsRecord played = SettingsRecord::Decode(ReadBytes(SettingsFilePath()).data());
    played.Starts = 7;
    WriteBytes(SettingsFilePath(), ToVector(played.Encode()));
    const auto settings = ReadBytes(SettingsFilePath());

    fs::remove_all(data);
    ProcessResult r = Play();
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Tree(data), Tree(demo));
    EXPECT_EQ(ReadBytes(SettingsFilePath()), settings);
    EXPECT_EQ(ReadText(started), "\nsettings\n");

    // Only the levels gone (and an empty first level the game left behind): the saves, the
    // high scores and a changed picture stay.
    for (const auto& e : fs::directory_iterator(data))
        if (e.path().filename().string().rfind("Level", 0) == 0)
            fs::remove(e.path());
    WriteText(data / "level000.QIB", "");
    WriteText(data / "HighScr1.qib", "mine");
    WriteText(data / "QuibGame.Sav", "saved");
    WriteText(data / "QuibPics" / "bild.gif", "changed");
    r = Play();
    ASSERT_EQ(r.code, 0) << r.err;
    std::map<std::string, std::string> expected = Tree(demo);
    expected["HighScr1.qib"] = "mine";
    expected["QuibGame.Sav"] = "saved";
    expected["QuibPics/bild.gif"] = "changed";
    EXPECT_EQ(Tree(data), expected);
    EXPECT_EQ(ReadBytes(SettingsFilePath()), settings);
    // Nothing is left beside the data folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(data.parent_path()), {}), 1);
}

// The same on a first start: the player's data folder is there but has no levels.
TEST_F(FirstStart, AnOwnFolderWithoutLevelsIsCompletedOnAFirstStart) {
    fs::path data = home / ".local" / "share" / "QuibGame";
    WriteText(data / "HighScr1.qib", "mine");
    ProcessResult r = Play();
    ASSERT_EQ(r.code, 0) << r.err;
    std::map<std::string, std::string> expected = Tree(demo);
    expected["HighScr1.qib"] = "mine";
    EXPECT_EQ(Tree(data), expected);
    EXPECT_EQ(NamedFolder(), data.string());
    EXPECT_EQ(ReadText(started), "\nsettings\n");
}

// Settings that name a folder of the player's choice which is gone: nothing is changed, the
// game does not start (it could only say "start the setup"), and the message names the folder
// and the ways out.
TEST_F(FirstStart, AnotherMissingDataFolderIsNamedAndNotTouched) {
    SettingsRecord played;
    played.DataFolder = (tmp.path() / "Spiele" / "Quib").string();
    played.Starts = 3;
    WriteBytes(SettingsFilePath(), ToVector(played.Encode()));
    for (bool folderThere : {false, true}) {
        SCOPED_TRACE(folderThere ? "folder without Level000" : "no folder");
        if (folderThere)
            WriteText(tmp.path() / "Spiele" / "Quib" / "HighScr1.qib", "mine");
        ProcessResult r = Play();
        EXPECT_EQ(r.code, 1);
        EXPECT_FALSE(fs::exists(started));
        EXPECT_NE(r.err.find("\u201E" + (tmp.path() / "Spiele" / "Quib").string() + "\u201C"),
                  std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find("fehlt oder enth\u00E4lt keine Datei Level000.qib"),
                  std::string::npos);
        EXPECT_NE(r.err.find("quibgame-setup --force ORDNER"), std::string::npos);
        EXPECT_EQ(ReadBytes(SettingsFilePath()), ToVector(played.Encode()));
        EXPECT_FALSE(fs::exists(home / ".local" / "share" / "QuibGame"));
    }
    EXPECT_EQ(Tree(tmp.path() / "Spiele"),
              (std::map<std::string, std::string>{{"Quib/HighScr1.qib", "mine"}}));
}

// Folders that cannot be written looked like a missing setup ("nix function!"). The menu start
// now names the folder or file and the real reason before the game starts, and leaves no copy
// of the demo behind. Root may write anywhere, so as root the runs go as the user "nobody".
TEST_F(FirstStart, UnusableFoldersAreNamedWithTheRealReasonBeforeTheGameStarts) {
    std::string asUser;
    if (::geteuid() == 0) {
        if (std::system("command -v setpriv >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "root without setpriv: missing permissions cannot be tried";
        asUser = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    }
    const fs::path config = tmp.path() / "config";
    const fs::path share = home / ".local" / "share";
    auto run = [&] {
        if (!asUser.empty()) {
            EXPECT_EQ(std::system(("chown -R 65534:65534 '" + tmp.path().string() + "'").c_str()), 0);
        }
        fs::remove(started);
        const fs::path err = tmp.path() / "stderr.txt";
        // Refused starts end with a failure code; what counts is what they say.
        [[maybe_unused]] int status = std::system(
            (asUser + "'" + setup.string() + "' --play >/dev/null 2>'" + err.string() + "'").c_str());
        return ReadText(err);
    };
    auto quoted = [](const fs::path& p) { return "\u201E" + p.string() + "\u201C"; };
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {"settings folder read-only",
         [&] { fs::permissions(config, fs::perms(0555)); },
         {"In den Ordner " + quoted(config) + " kann nicht geschrieben werden: keine Berechtigung",
          "Was tun: Sorge daf\u00FCr, dass Dein Benutzer in " + quoted(config) +
              " schreiben darf"}},
        {"home read-only, settings under it",
         [&] {
             ::unsetenv("XDG_CONFIG_HOME");
             fs::permissions(home, fs::perms(0555));
         },
         {"Der Ordner " + quoted(home / ".config") +
          " kann nicht angelegt werden: keine Berechtigung"}},
        {"data home read-only",
         [&] {
             fs::create_directories(share);
             fs::permissions(share, fs::perms(0555));
         },
         {"Die Spieldaten von QuibGame k\u00F6nnen nicht angelegt werden",
          "In den Ordner " + quoted(share) + " kann nicht geschrieben werden: keine Berechtigung"}},
        {"settings file read-only",
         [&] {
             WriteText(config / "QuibGame.Ini", "x");
             fs::permissions(config / "QuibGame.Ini", fs::perms(0444));
         },
         {"Die Einstellungsdatei " + quoted(config / "QuibGame.Ini") +
          " kann nicht gelesen oder geschrieben werden: keine Berechtigung"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string oldConfig =
            std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
        c.prepare();
        const std::string said = run();
        for (const std::string& part : c.said)
            EXPECT_NE(said.find(part), std::string::npos) << said;
        EXPECT_FALSE(fs::exists(started)) << "the game started";
        EXPECT_FALSE(fs::exists(share / "QuibGame"));
        // Back to a usable home for the next case.
        ::setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
        for (const fs::path& p : {home, config, share})
            if (fs::exists(p))
                fs::permissions(p, fs::perms(0755));
        fs::remove_all(share);
        fs::remove_all(home / ".config");
        fs::remove(config / "QuibGame.Ini");
    }
}

// The copy is made, but the settings cannot be written (the settings file is a folder): the
// copy goes again, so the next start begins anew.
TEST_F(FirstStart, TwoStartsAtOnceBothGoOnToTheGame) {
    // A double click in the menu on a first start: neither start may fail on the settings the
    // other wrote, and the copy they name stays.
    const fs::path data = home / ".local" / "share" / "QuibGame";
    const fs::path codes = tmp.path() / "codes.txt";
    const std::string play = "'" + setup.string() + "' --play >/dev/null 2>&1";
    for (int round = 0; round < 10; ++round) {
        fs::remove_all(home / ".config");
        fs::remove_all(data);
        const std::string both = play + " & a=$!; " + play + "; b=$?; wait $a; echo $? $b >'" +
                                 codes.string() + "'";
        ASSERT_EQ(std::system(both.c_str()), 0);
        EXPECT_EQ(ReadText(codes), "0 0\n") << "round " << round;
        EXPECT_EQ(Tree(data), Tree(demo)) << "round " << round;
        EXPECT_EQ(NamedFolder(), data.string()) << "round " << round;
    }
}

TEST_F(FirstStart, ACopyWithoutSettingsIsNotLeftBehind) {
    fs::create_directories(SettingsFilePath() / "x");
    ProcessResult r = Play();
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("konnte nicht geschrieben werden"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(home / ".local" / "share" / "QuibGame"));
    EXPECT_EQ(std::distance(fs::directory_iterator(home / ".local" / "share"), {}), 0);
    EXPECT_FALSE(fs::exists(started));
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
