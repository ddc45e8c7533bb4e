// quibgame-level publish: a data folder as a static site, checked first, never written over
// anything it did not make, with the list of files the web player copies into the browser.
#include "Cli.h"
#include "Publish.h"
#include "ToolTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace quib;
using namespace quib::test;
namespace fs = std::filesystem;

namespace {

struct PublishRun {
    int code = -1;
    std::string out, err;
};

PublishRun Publish(const std::vector<std::string>& args) {
    std::vector<std::string> all{"publish"};
    all.insert(all.end(), args.begin(), args.end());
    std::ostringstream out, err;
    PublishRun r;
    r.code = leveltool::RunTool(all, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

// A stand-in for the web player that scripts/web builds: a page, a script, a style sheet below.
fs::path MakePlayer(const TempDir& tmp, const std::string& name = "player") {
    fs::path dir = tmp / name;
    WriteText(dir / "index.html", "<!doctype html><title>QuibGame</title><script src=quib.js></script>");
    WriteText(dir / "quib.js", "console.log('quib');\n");
    WriteText(dir / "css" / "quib.css", "body { margin: 0 }\n");
    return dir;
}

// Every regular file below dir (relative, "/" between folders) with its bytes.
std::map<std::string, std::string> Tree(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file() && !e.is_symlink())
            files[e.path().lexically_relative(dir).generic_string()] = ReadText(e.path());
    return files;
}

struct Manifest {
    std::set<std::string> content, seed;
    bool operator==(const Manifest&) const = default;
};

// The manifest as publish writes it: one name a line in each list.
Manifest ReadManifest(const fs::path& site) {
    Manifest m;
    std::set<std::string>* list = nullptr;
    std::istringstream in(ReadText(site / "data" / "manifest.json"));
    for (std::string line; std::getline(in, line);) {
        if (line.find("\"content\"") != std::string::npos)
            list = &m.content;
        else if (line.find("\"seed\"") != std::string::npos)
            list = &m.seed;
        else if (auto q = line.find('"'); q != std::string::npos && list)
            list->insert(line.substr(q + 1, line.rfind('"') - q - 1));
    }
    return m;
}

// The temporary folders of publish beside site that were left.
std::vector<std::string> Leftovers(const fs::path& site) {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(site.parent_path()))
        if (e.path().filename().string().find(".publish-") != std::string::npos)
            found.push_back(e.path().filename().string());
    return found;
}

} // namespace

// The demo with save files and a high-score table: the player's files and the data folder's
// files arrive byte for byte; the manifest splits what the game writes (seed, matched without
// regard to letter case, only at the top) from the rest (content).
TEST(Publish, TheSiteHoldsThePlayerAndTheDataFolderByteForByte) {
    TempDir tmp;
    const fs::path demo = CopyDemo(tmp);
    WriteText(demo / "QuibGame.Sav", std::string(286, 'S'));
    WriteText(demo / "items.sav", std::string(4200, 'I'));
    WriteText(demo / "QuibPics" / "HighScr1.qib", "not at the top: content");
    const fs::path player = MakePlayer(tmp);
    const fs::path site = tmp / "site";

    PublishRun r = Publish({demo.string(), "-o", site.string(), "--player", player.string()});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("3 player files"), std::string::npos) << r.out;

    std::map<std::string, std::string> expected;
    for (const auto& [name, bytes] : Tree(player))
        expected[name] = bytes;
    Manifest m;
    for (const auto& [name, bytes] : Tree(demo)) {
        expected["data/" + name] = bytes;
        (leveltool::IsSeedFile(name) ? m.seed : m.content).insert(name);
    }
    std::map<std::string, std::string> got = Tree(site);
    ASSERT_EQ(got.count("data/manifest.json"), 1u);
    got.erase("data/manifest.json");
    EXPECT_EQ(got, expected);
    EXPECT_EQ(ReadManifest(site), m);
    EXPECT_TRUE(m.seed.count("QuibGame.Sav") && m.seed.count("items.sav")) << r.out;
    EXPECT_TRUE(m.content.count("Level000.qib") && m.content.count("QuibPics/HighScr1.qib"));
    EXPECT_EQ(m.seed.count("HighScr1.qib"), fs::exists(demo / "HighScr1.qib") ? 1u : 0u);
    EXPECT_TRUE(Leftovers(site).empty());
    // Readable by a web server running as another user.
    struct stat st {};
    ASSERT_EQ(::stat(site.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0005, 0005u);
}

TEST(Publish, ManifestIsJsonWithEscapedNames) {
    EXPECT_EQ(leveltool::ManifestJson({"Level000.qib", "Bilder/\"a\\b\".bmp"}, {}),
              "{\n  \"content\": [\n    \"Level000.qib\",\n    \"Bilder/\\\"a\\\\b\\\".bmp\"\n  ],\n"
              "  \"seed\": []\n}\n");
    for (const char* seed : {"QuibGame.Sav", "ITEMS.SAV", "highscr1.qib", "HighScr1.qib  "})
        EXPECT_TRUE(leveltool::IsSeedFile(seed)) << seed;
    for (const char* content : {"HighScr2.qib", "QuibPics/Items.Sav", "QuibGame.Ini"})
        EXPECT_FALSE(leveltool::IsSeedFile(content)) << content;
}

// Whatever stops a publish says why and leaves SITE as it was, with nothing beside it.
TEST(Publish, RefusalsWriteNothing) {
    TempDir tmp;
    const fs::path demo = CopyDemo(tmp);
    const fs::path player = MakePlayer(tmp);
    const fs::path broken = CopyDemo(tmp, "broken");
    fs::remove(broken / "Level000.qib");
    fs::create_directories(tmp / "noplayer");
    WriteText(tmp / "noplayer" / "quib.js", "");
    const fs::path dataPlayer = MakePlayer(tmp, "dataplayer");
    WriteText(dataPlayer / "Data" / "x", "");
    WriteText(tmp / "foreign" / "keep.txt", "mine");
    WriteText(tmp / "afile", "mine");
    fs::create_directories(tmp / "empty");
    fs::create_symlink(tmp / "empty", tmp / "link");

    struct Case {
        const char* what;
        fs::path data, site, player;
        std::vector<const char*> says;
    };
    const Case cases[] = {
        {"a check error", broken, tmp / "s1", player, {"Level000.qib", "the check found"}},
        {"no data folder", tmp / "none", tmp / "s2", player, {"does not exist"}},
        {"no index.html", demo, tmp / "s3", tmp / "noplayer", {"no web player in", "noplayer", "scripts/web"}},
        {"no player folder", demo, tmp / "s4", tmp / "nowhere", {"no web player in", "nowhere"}},
        {"foreign content", demo, tmp / "foreign", player, {"not empty", "no data/manifest.json"}},
        {"a file", demo, tmp / "afile", player, {"not a folder"}},
        {"a link", demo, tmp / "link", player, {"symbolic link"}},
        {"a player with data", demo, tmp / "s5", dataPlayer, {"Data", "no entry named data"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = Tree(tmp.path());
        PublishRun r = Publish({c.data.string(), "-o", c.site.string(), "--player", c.player.string()});
        EXPECT_EQ(r.code, 1);
        for (const char* s : c.says)
            EXPECT_NE(r.err.find(s), std::string::npos) << s << "\n" << r.err;
        EXPECT_NE(r.err.find("not written"), std::string::npos) << r.err;
        EXPECT_EQ(Tree(tmp.path()), before);
        EXPECT_TRUE(Leftovers(c.site).empty());
        EXPECT_TRUE(fs::is_symlink(tmp / "link"));
    }
    EXPECT_FALSE(fs::exists(tmp / "s1"));
}

// The player folder: --player, else QUIBGAME_WEB_PLAYER, else the installed one; the usage.
TEST(Publish, PlayerFolderLookupAndUsage) {
    TempDir tmp;
    const fs::path demo = CopyDemo(tmp);
    const fs::path player = MakePlayer(tmp);
    const char* old = std::getenv("QUIBGAME_WEB_PLAYER");
    const std::string saved = old ? old : "";
    unsetenv("QUIBGAME_WEB_PLAYER");
    const fs::path installed = leveltool::WebPlayerFolder(std::nullopt);
    EXPECT_TRUE(installed.is_absolute()) << installed;
    if (!fs::exists(installed / "index.html")) {
        PublishRun r = Publish({demo.string(), "-o", (tmp / "a").string()});
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find(installed.string()), std::string::npos) << r.err;
    }
    setenv("QUIBGAME_WEB_PLAYER", player.c_str(), 1);
    EXPECT_EQ(leveltool::WebPlayerFolder(std::nullopt), player);
    EXPECT_EQ(leveltool::WebPlayerFolder(fs::path("/elsewhere")), "/elsewhere");
    PublishRun r = Publish({demo.string(), "-o", (tmp / "b").string()});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(ReadText(tmp / "b" / "quib.js"), ReadText(player / "quib.js"));
    if (old)
        setenv("QUIBGAME_WEB_PLAYER", saved.c_str(), 1);
    else
        unsetenv("QUIBGAME_WEB_PLAYER");

    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{}, {demo.string()}, {demo.string(), "-o"},
                                               {demo.string(), "-o", "x", "--player"},
                                               {demo.string(), "-o", "x", "--zip"}}) {
        PublishRun u = Publish(args);
        EXPECT_EQ(u.code, 2) << u.err;
    }
}

// Publishing again over a site made by publish (or into an empty folder) replaces it whole: what
// the data folder no longer has is gone from the site too.
TEST(Publish, RepublishReplacesItsOwnSite) {
    TempDir tmp;
    const fs::path demo = CopyDemo(tmp);
    const fs::path player = MakePlayer(tmp);
    const fs::path site = tmp / "empty";
    fs::create_directories(site);
    const std::vector<std::string> args{demo.string(), "-o", site.string() + "/", "--player",
                                        player.string()};
    ASSERT_EQ(Publish(args).code, 0);
    WriteText(demo / "QuibPics" / "old.gif", "GIF89a");
    ASSERT_EQ(Publish(args).code, 0);
    EXPECT_TRUE(fs::exists(site / "data" / "QuibPics" / "old.gif"));

    fs::remove(demo / "QuibPics" / "old.gif");
    WriteText(site / "stray.txt", "added by hand");
    WriteText(demo / "HighScr1.qib", std::string(62, 'H'));
    PublishRun r = Publish(args);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_FALSE(fs::exists(site / "data" / "QuibPics" / "old.gif"));
    EXPECT_FALSE(fs::exists(site / "stray.txt"));
    EXPECT_EQ(ReadText(site / "data" / "HighScr1.qib"), std::string(62, 'H'));
    EXPECT_EQ(ReadManifest(site).seed, std::set<std::string>{"HighScr1.qib"});
    EXPECT_TRUE(Leftovers(site).empty());
    // A data folder with check errors leaves the earlier site as it was.
    const auto published = Tree(site);
    fs::remove(demo / "Level000.qib");
    EXPECT_EQ(Publish(args).code, 1);
    EXPECT_EQ(Tree(site), published);
    CopyDemo(tmp, "again");
    fs::copy_file(tmp / "again" / "Level000.qib", demo / "Level000.qib");
    // A temporary folder that an interrupted publish left beside the site goes with the next.
    fs::create_directories(tmp / ".empty.publish-Ab12Cd" / "data");
    ASSERT_EQ(Publish(args).code, 0);
    EXPECT_TRUE(Leftovers(site).empty());
}

// What a data folder from elsewhere may hold: links out of it, a FIFO, a name that is not
// UTF-8, a file of the manifest's name, the site itself. None of it gets into the site; links
// to files inside the folder arrive as files.
TEST(Publish, HostileDataFolderEntriesAreLeftOut) {
    TempDir tmp;
    const fs::path demo = CopyDemo(tmp);
    const fs::path player = MakePlayer(tmp);
    WriteText(tmp / "secret.txt", "outside");
    fs::create_symlink(tmp / "secret.txt", demo / "QuibPics" / "secret.gif");
    fs::create_symlink("../..", demo / "QuibPics" / "up");
    fs::create_symlink("nowhere", demo / "QuibPics" / "dangling.gif");
    WriteText(demo / "QuibPics" / "real.gif", "GIF89a real");
    fs::create_symlink("real.gif", demo / "QuibPics" / "alias.gif");
    ASSERT_EQ(::mkfifo((demo / "QuibPics" / "pipe.gif").c_str(), 0644), 0);
    WriteText(demo / "QuibPics" / "M\xfcll.gif", "Latin-1 name");
    WriteText(demo / "QuibPics" / "M\xc3\xbcll.gif", "UTF-8 name");
    WriteText(demo / "Manifest.JSON", "{}");
    const fs::path site = demo / "site"; // inside the data folder

    PublishRun r = Publish({demo.string(), "-o", site.string(), "--player", player.string()});
    ASSERT_EQ(r.code, 0) << r.err;
    const Manifest m = ReadManifest(site);
    for (const char* out : {"QuibPics/secret.gif", "QuibPics/up", "QuibPics/dangling.gif",
                            "QuibPics/pipe.gif", "Manifest.JSON"}) {
        EXPECT_EQ(m.content.count(out), 0u) << out;
        EXPECT_FALSE(fs::exists(site / "data" / out)) << out;
        EXPECT_NE(r.err.find(fs::path(out).filename().string()), std::string::npos) << out;
    }
    EXPECT_NE(r.err.find("leads out of the data folder"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("not UTF-8"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("a FIFO"), std::string::npos) << r.err;
    EXPECT_EQ(ReadText(site / "data" / "QuibPics" / "alias.gif"), "GIF89a real");
    EXPECT_FALSE(fs::is_symlink(site / "data" / "QuibPics" / "alias.gif"));
    EXPECT_EQ(ReadText(site / "data" / "QuibPics" / "M\xc3\xbcll.gif"), "UTF-8 name");
    EXPECT_TRUE(m.content.count("QuibPics/M\xc3\xbcll.gif"));
    for (const std::string& name : m.content)
        EXPECT_NE(name.rfind("site", 0), 0u) << "the site was copied into itself: " << name;
    // Published again from the same folder, with the earlier site inside it.
    ASSERT_EQ(Publish({demo.string(), "-o", site.string(), "--player", player.string()}).code, 0);
    EXPECT_EQ(ReadManifest(site), m);
    EXPECT_EQ(ReadText(tmp / "secret.txt"), "outside");
}
