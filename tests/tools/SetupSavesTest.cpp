// quibgame-setup --export-saves and --import-saves: saved games go from one data folder to
// another through a saves file and load there as they were saved; what is refused changes
// nothing.
#include "ToolTestSupport.h"
#include "data/SaveStore.h"
#include "data/SaveTransfer.h"

#include <gtest/gtest.h>

using namespace quib;
using namespace quib::test;
namespace fs = std::filesystem;

namespace {

// What loading a saved game brings back.
struct Loaded {
    // The defaulted == compares every field here, so any field a transfer loses makes the
    // comparison fail.
    SaveRecord player;
    std::int16_t iq = 0, level = 0, question = 0;
    decltype(GameState::Inventory) inventory{};
    bool operator==(const Loaded&) const = default;
};

// Takes the compared fields from a state just after a save or a load.
Loaded Of(const GameState& s) {
    return {s.Player, s.IQ, s.Level, s.Question, s.Inventory};
}

// Each test gets its own temporary tree with two data folders A and B, and a saves file path
// beside them whose name has non-ASCII UTF-8 bytes.
struct SetupSaves : ::testing::Test {
    TempDir tmp;
    fs::path a = tmp / "A", b = tmp / "B";
    fs::path file = tmp / "Spielst\xC3\xA4nde.qsav";

    SetupSaves() {
        fs::create_directories(a);
        fs::create_directories(b);
    }

    // Runs the setup tool with tmp as the folder whose stdout.txt and stderr.txt catch its output.
    ProcessResult Setup(const std::vector<std::string>& args) {
        return RunProgram(QUIB_SETUP_TOOL, tmp, args);
    }
    // Rewrites the settings so that the given folder is the data folder later exports and imports
    // use. --force is needed because a settings file may already exist.
    void Name(const fs::path& folder) {
        ProcessResult r = Setup({folder.string(), "--force"});
        ASSERT_EQ(r.code, 0) << r.err;
    }

    // DataPath must end in a backslash, as the path from loaded settings does.
    static GameState StateIn(const fs::path& folder) {
        GameState s;
        s.DataPath = folder.string() + "\\";
        s.StartNewGame();
        return s;
    }

    // Saves a game that differs from others by `n` in every field loading brings back.
    Loaded Save(const fs::path& folder, const std::string& name, int n) {
        GameState s = StateIn(folder);
        s.Player.PlayerName = "Spielerin " + std::to_string(n);
        s.Player.Height = "gro\xDF";
        s.Player.HairColour = "rot";
        s.Player.EyeColour = "gr\xFCn";
        s.IQ = static_cast<std::int16_t>(100 + n);
        s.Level = static_cast<std::int16_t>(n);
        s.Question = static_cast<std::int16_t>(10 + n);
        s.Inventory[0].Name = "Schl\xFCssel";
        s.Inventory[0].Count = static_cast<std::int16_t>(n);
        // Slots 0 and 57 carry count n and -n, so a negative count must survive too. Together with
        // the single-byte non-ASCII texts, this makes every compared field differ between games.
        s.Inventory[57].Name = "\xD6l";
        s.Inventory[57].Count = static_cast<std::int16_t>(-n);
        ScriptedMessages messages;
        EXPECT_TRUE(SaveGame(s, name, {}, messages));
        return Of(s);
    }

    // The games of the folder by name, each as loading brings it back.
    std::vector<std::pair<std::string, Loaded>> Games(const fs::path& folder) {
        GameState s = StateIn(folder);
        struct : SaveListPort {
            std::vector<std::string> names;
            void Clear() override { names.clear(); }
            void Add(const std::string& utf8) override { names.push_back(utf8); }
        } list;
        // ListeAktualisieren fills the list in the folder's save order. LoadGame takes a 1-based
        // position, hence i + 1, so each listed name pairs with what loading that slot brings
        // back.
        ListeAktualisieren(s, list);
        std::vector<std::pair<std::string, Loaded>> games;
        FakeView view;
        for (std::size_t i = 0; i < list.names.size(); ++i) {
            EXPECT_TRUE(LoadGame(s, static_cast<int>(i) + 1, view));
            games.emplace_back(list.names[i], Of(s));
        }
        return games;
    }
};

TEST_F(SetupSaves, MovesGamesBetweenDataFoldersWithTheirState) {
    const Loaded caveA = Save(a, "H\xC3\xB6hle", 1), secondA = Save(a, "Zweites", 2);
    const Loaded caveB = Save(b, "H\xC3\xB6hle", 3), ownB = Save(b, "Eigenes", 4);
    // Both folders hold a game of the same name with different state, so keeping and replacing can
    // be told apart.
    ASSERT_NE(caveA, caveB);

    Name(a);
    ProcessResult exported = Setup({"--export-saves", file.string()});
    ASSERT_EQ(exported.code, 0) << exported.err;
    EXPECT_NE(exported.out.find("2 Spielst\xC3\xA4nde"), std::string::npos) << exported.out;
    // Only the file itself, no temporary beside it.
    int files = 0;
    // RunProgram's stdout.txt and stderr.txt are skipped and the config folder is no regular file,
    // so a count of one means the saves file alone.
    for (const auto& e : fs::directory_iterator(tmp.path()))
        files += e.is_regular_file() && e.path().extension() != ".txt";
    EXPECT_EQ(files, 1);

    Name(b);
    ProcessResult kept = Setup({"--import-saves", file.string()});
    ASSERT_EQ(kept.code, 0) << kept.err;
    EXPECT_NE(kept.out.find("behalten: H\xC3\xB6hle"), std::string::npos) << kept.out;
    EXPECT_NE(kept.out.find("neu:      Zweites"), std::string::npos) << kept.out;
    using Listed = std::vector<std::pair<std::string, Loaded>>;
    // Without --replace, B keeps its own game of the same name, and the new game is appended after
    // B's existing ones.
    EXPECT_EQ(Games(b), (Listed{{"H\xC3\xB6hle", caveB}, {"Eigenes", ownB}, {"Zweites", secondA}}));

    ProcessResult replaced = Setup({"--import-saves", file.string(), "--replace"});
    ASSERT_EQ(replaced.code, 0) << replaced.err;
    // Zweites already came in with the first import, so the second import reports both names as
    // replaced, and both keep their places in the list.
    EXPECT_NE(replaced.out.find("ersetzt:  H\xC3\xB6hle"), std::string::npos) << replaced.out;
    EXPECT_NE(replaced.out.find("ersetzt:  Zweites"), std::string::npos) << replaced.out;
    EXPECT_EQ(Games(b), (Listed{{"H\xC3\xB6hle", caveA}, {"Eigenes", ownB}, {"Zweites", secondA}}));

    // Back again: an existing file is replaced only when asked to.
    const auto first = ReadBytes(file);
    // The settings now name B, and the refused export leaves the earlier file byte for byte.
    ProcessResult refused = Setup({"--export-saves", file.string()});
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find("--force"), std::string::npos) << refused.err;
    EXPECT_EQ(ReadBytes(file), first);
    ProcessResult forced = Setup({"--export-saves", file.string(), "--force"});
    ASSERT_EQ(forced.code, 0) << forced.err;
    // The forced export takes all three games now in B.
    EXPECT_EQ(CheckSavesFile(ReadBytes(file)), 3u);
}

TEST_F(SetupSaves, RefusesWithoutChangingAnything) {
    Save(a, "Alpha", 1);
    Name(a);
    ASSERT_EQ(Setup({"--export-saves", file.string()}).code, 0);
    const auto good = ReadBytes(file);
    Save(b, "Beta", 2);
    Name(b);
    // B's two save files are compared after each case to show that a refused call wrote nothing.
    const auto header = ReadBytes(b / "QuibGame.Sav"), items = ReadBytes(b / "Items.Sav");

    const fs::path cut = tmp / "cut.qsav", picture = tmp / "bild.gif", huge = tmp / "huge.qsav";
    WriteBytes(cut, std::vector<std::uint8_t>(good.begin(), good.end() - 1));
    WriteText(picture, "GIF89a");
    WriteText(huge, "");
    // 8ull << 30 is 8 × 2^30 = 8589934592 bytes.
    fs::resize_file(huge, 8ull << 30); // sparse: refused without being read
    const struct {
        std::vector<std::string> args;
        int code;
        const char* says;
    } cases[] = {
        {{"--import-saves", cut.string()},
         1,
         "besch\xC3\xA4"
         "digt oder unvollst\xC3\xA4ndig"},
        {{"--import-saves", picture.string()}, 1, "keine Spielst\xC3\xA4nde von QuibGame"},
        {{"--import-saves", huge.string()}, 1, "zu gro\xC3\x9F"},
        {{"--import-saves", (tmp / "fehlt.qsav").string()}, 1, "gibt es nicht"},
        {{"--import-saves", tmp.path().string()}, 1, "kann nicht gelesen werden"},
        {{"--import-saves"}, 2, "usage"},
        {{"--import-saves", file.string(), "--force"}, 2, "--force"},
        {{"--export-saves", file.string(), "--replace"}, 2, "--replace"},
        {{"--export-saves", cut.string(), "--import-saves", file.string()}, 2, "usage"},
        {{"--import-saves", file.string(), b.string()}, 2, "unexpected argument"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
        ProcessResult r = Setup(c.args);
        // Refused files exit with 1. Wrong argument combinations exit with 2 and name the usage or
        // the offending option.
        EXPECT_EQ(r.code, c.code);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(ReadBytes(b / "QuibGame.Sav"), header);
        EXPECT_EQ(ReadBytes(b / "Items.Sav"), items);
    }

    // Without settings naming a data folder, nothing is read or written.
    fs::remove(tmp / "config" / "QuibGame.Ini");
    fs::remove(file);
    ProcessResult none = Setup({"--export-saves", file.string()});
    EXPECT_EQ(none.code, 1);
    EXPECT_NE(none.err.find("Einstellungsdatei"), std::string::npos) << none.err;
    // The refused export creates no file at the path.
    EXPECT_FALSE(fs::exists(file));
}

// A name from a file never reaches the terminal with its control characters.
TEST_F(SetupSaves, ListsNamesWithoutControlCharacters) {
    Save(a, "Falle\x1B]0;x\x07\x1B[2J", 1);
    Name(a);
    ASSERT_EQ(Setup({"--export-saves", file.string()}).code, 0);
    Name(b);
    ProcessResult r = Setup({"--import-saves", file.string()});
    ASSERT_EQ(r.code, 0) << r.err;
    // Each control byte of the name, the two \x1B and the one \x07, is printed as '?', while the
    // other characters stay.
    EXPECT_NE(r.out.find("neu:      Falle?]0;x??[2J\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find('\x1B'), std::string::npos);
    // Only the printed listing is altered; the imported game keeps its name byte for byte.
    EXPECT_EQ(Games(b).at(0).first, "Falle\x1B]0;x\x07\x1B[2J");
}

} // namespace
