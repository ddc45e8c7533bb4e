// quibgame-level publish: a data folder as a static site, checked first, never written over
// anything it did not make, with the list of files the web player copies into the browser.
#include "Check.h"
#include "Cli.h"
#include "Json.h"
#include "Publish.h"
#include "data/Sha256.h"
#include "ToolTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <random>
#include <set>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace quib;
using namespace quib::test;
namespace fs = std::filesystem;

namespace {

// The exit code stays -1 until RunTool has returned.
struct PublishRun {
    int code = -1;
    std::string out, err;
};

// Runs "publish" with args inside the test process and captures both streams.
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
    // These three files are what the "3 player files" summary counts.
    fs::path dir = tmp / name;
    WriteText(dir / "index.html", "<!doctype html><title>QuibGame</title><script src=quib.js></script>");
    WriteText(dir / "quib.js", "console.log('quib');\n");
    WriteText(dir / "css" / "quib.css", "body { margin: 0 }\n");
    return dir;
}

// Every regular file below dir (relative, "/" between folders) with its bytes.
std::map<std::string, std::string> Tree(const fs::path& dir) {
    std::map<std::string, std::string> files;
    // is_regular_file follows links, so the is_symlink test keeps linked files out. Paths use "/"
    // separators, for example "css/quib.css".
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file() && !e.is_symlink())
            files[e.path().lexically_relative(dir).generic_string()] = ReadText(e.path());
    return files;
}

// The two file lists of a manifest; the defaulted == compares both sets.
struct Manifest {
    std::set<std::string> content, seed;
    bool operator==(const Manifest&) const = default;
};

// The lists of the site's manifest.
Manifest ReadManifest(const fs::path& site) {
    Manifest m;
    std::optional<leveltool::JsonValue> v = leveltool::ParseJson(ReadText(site / "data" / "manifest.json"));
    if (!v || !v->IsObject())
        return m;
    for (std::size_t k = 0; k < v->keys.size(); ++k)
        if (v->keys[k] == "content" || v->keys[k] == "seed")
            for (const leveltool::JsonValue& name : v->array[k].array)
                (v->keys[k] == "seed" ? m.seed : m.content).insert(name.string);
    return m;
}

// The manifest's digests: file name to SHA-256.
std::map<std::string, std::string> ReadDigests(const fs::path& site) {
    std::map<std::string, std::string> digests;
    std::optional<leveltool::JsonValue> v = leveltool::ParseJson(ReadText(site / "data" / "manifest.json"));
    for (std::size_t k = 0; v && v->IsObject() && k < v->keys.size(); ++k)
        if (v->keys[k] == "sha256")
            for (std::size_t i = 0; i < v->array[k].keys.size(); ++i)
                digests[v->array[k].keys[i]] = v->array[k].array[i].string;
    return digests;
}

// The files the site's record says publish wrote.
std::set<std::string> Recorded(const fs::path& site) {
    std::set<std::string> files;
    std::istringstream in(ReadText(site / leveltool::kSiteRecord));
    std::string line;
    // The first line is skipped, and every further line, an empty one included, counts as one
    // written path.
    std::getline(in, line); // its own first line
    while (std::getline(in, line))
        files.insert(line);
    return files;
}

// The temporary folders of publish beside site that were left.
std::vector<std::string> Leftovers(const fs::path& site) {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(site.parent_path()))
        if (e.path().filename().string().find(".publish-") != std::string::npos)
            found.push_back(e.path().filename().string());
    if (fs::is_directory(site))
        for (const auto& e : fs::directory_iterator(site))
            if (e.path().filename().string().find(".quibgame-publish-") != std::string::npos)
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
    // Two save files, which must be listed as seed.
    WriteText(demo / "QuibGame.Sav", std::string(286, 'S'));
    WriteText(demo / "items.sav", std::string(4200, 'I'));
    // A high-score name inside QuibPics is neither seed nor a picture, so it is left out and
    // reported on stderr.
    WriteText(demo / "QuibPics" / "HighScr1.qib", "not at the top, no picture: left out");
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
        if (name == "QuibPics/HighScr1.qib")
            continue;
        expected["data/" + name] = bytes;
        (leveltool::IsSeedFile(name) ? m.seed : m.content).insert(name);
    }
    std::map<std::string, std::string> got = Tree(site);
    ASSERT_EQ(got.count("data/manifest.json"), 1u);
    // The manifest and the record come from neither source, so they are removed before the byte
    // comparison.
    got.erase("data/manifest.json");
    got.erase(leveltool::kSiteRecord);
    EXPECT_EQ(got, expected);
    // The record lists every file publish wrote, the manifest included, but not itself.
    std::set<std::string> recorded{"data/manifest.json"};
    for (const auto& [name, bytes] : expected)
        recorded.insert(name);
    EXPECT_EQ(Recorded(site), recorded);
    EXPECT_NE(r.err.find("QuibPics/HighScr1.qib: not a BMP, GIF, PNG or JPEG picture"),
              std::string::npos) << r.err;
    EXPECT_EQ(ReadManifest(site), m);
    EXPECT_TRUE(m.seed.count("QuibGame.Sav") && m.seed.count("items.sav")) << r.out;
    EXPECT_TRUE(m.content.count("Level000.qib"));
    // The demo may or may not ship a high-score table; it is seed exactly when it exists.
    EXPECT_EQ(m.seed.count("HighScr1.qib"), fs::exists(demo / "HighScr1.qib") ? 1u : 0u);
    EXPECT_TRUE(Leftovers(site).empty());
    // Readable by a web server running as another user.
    struct stat st {};
    ASSERT_EQ(::stat(site.c_str(), &st), 0);
    // 0005 are the read and search bits for others.
    EXPECT_EQ(st.st_mode & 0005, 0005u);
}

TEST(Publish, ManifestIsJsonWithEscapedNames) {
    // The manifest has two-space indentation, one name per line, JSON escapes for quote and
    // backslash, an empty seed list as [], and a final newline.
    EXPECT_EQ(leveltool::ManifestJson({"Level000.qib", "Bilder/\"a\\b\".bmp"}, {}),
              "{\n  \"content\": [\n    \"Level000.qib\",\n    \"Bilder/\\\"a\\\\b\\\".bmp\"\n  ],\n"
              "  \"seed\": []\n}\n");
    // Seed names match without regard to letter case and with trailing blanks ignored;
    // HighScr2.qib, a save below QuibPics and the ini file are content.
    for (const char* seed : {"QuibGame.Sav", "ITEMS.SAV", "highscr1.qib", "HighScr1.qib  "})
        EXPECT_TRUE(leveltool::IsSeedFile(seed)) << seed;
    for (const char* content : {"HighScr2.qib", "QuibPics/Items.Sav", "QuibGame.Ini"})
        EXPECT_FALSE(leveltool::IsSeedFile(content)) << content;
}

// The manifest of an earlier site is read back to know what that publish wrote.
TEST(Publish, JsonReadsBackWhatItWrites) {
    const std::string names[] = {"Level000.qib", "Bilder/\"a\\b\".bmp", "M\xc3\xbcll \xf0\x9f\x98\x80.gif",
                                 std::string("tab\tcr\rnl\n\x01", 12)};
    for (const std::string& name : names) {
        std::optional<leveltool::JsonValue> v = leveltool::ParseJson(leveltool::JsonString(name));
        ASSERT_TRUE(v && v->IsString()) << name;
        EXPECT_EQ(v->string, name);
    }
    std::optional<leveltool::JsonValue> v = leveltool::ParseJson(
        leveltool::ManifestJson({"a.qib", "QuibPics/b.gif"}, {"Items.Sav"}));
    ASSERT_TRUE(v && v->IsObject() && v->keys.size() == 2u && v->array.size() == 2u);
    EXPECT_EQ(v->keys[0], "content");
    EXPECT_EQ(v->array[0].array.size(), 2u);
    EXPECT_EQ(v->array[1].array.at(0).string, "Items.Sav");
    EXPECT_EQ(leveltool::ParseJson(R"(["\u00fc\ud83d\ude00", 1.5, true, null, {}])")->array[0].string,
              "\xc3\xbc\xf0\x9f\x98\x80");
    // Rejected: empty input, an unclosed array, a trailing comma, a missing colon, a lone
    // surrogate, a raw newline in a string, two top-level values, a cut-off literal and an unknown
    // escape.
    for (const char* bad : {"", "[", "[1,]", "{\"a\" 1}", "\"\\ud800\"", "\"a\nb\"", "[] []", "nul",
                            "\"\\x\""})
        EXPECT_FALSE(leveltool::ParseJson(bad)) << bad;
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
        // The symbolic link site is neither followed nor replaced.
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
    // The variable is cleared so that the installed player is looked up, and it is restored at the
    // end of the test.
    unsetenv("QUIBGAME_WEB_PLAYER");
    const fs::path installed = leveltool::WebPlayerFolder(std::nullopt);
    EXPECT_TRUE(installed.is_absolute()) << installed;
    // The failing publish is checked only where no player is installed, since its error must name
    // the installed folder.
    if (!fs::exists(installed / "index.html")) {
        PublishRun r = Publish({demo.string(), "-o", (tmp / "a").string()});
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find(installed.string()), std::string::npos) << r.err;
    }
    setenv("QUIBGAME_WEB_PLAYER", player.c_str(), 1);
    EXPECT_EQ(leveltool::WebPlayerFolder(std::nullopt), player);
    // An explicit --player folder wins over the environment variable.
    EXPECT_EQ(leveltool::WebPlayerFolder(fs::path("/elsewhere")), "/elsewhere");
    PublishRun r = Publish({demo.string(), "-o", (tmp / "b").string()});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(ReadText(tmp / "b" / "quib.js"), ReadText(player / "quib.js"));
    if (old)
        setenv("QUIBGAME_WEB_PLAYER", saved.c_str(), 1);
    else
        unsetenv("QUIBGAME_WEB_PLAYER");

    // Usage errors exit 2: no arguments, no -o, -o without a value, --player without a value, and
    // the unknown option --zip.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{}, {demo.string()}, {demo.string(), "-o"},
                                               {demo.string(), "-o", "x", "--player"},
                                               {demo.string(), "-o", "x", "--zip"}}) {
        PublishRun u = Publish(args);
        EXPECT_EQ(u.code, 2) << u.err;
    }
}

// Publishing again over a site made by publish (or into an empty folder) replaces what it wrote:
// what the data folder no longer has is gone from the site too; a file added by hand stays.
TEST(Publish, RepublishReplacesItsOwnFiles) {
    TempDir tmp;
    const fs::path demo = CopyDemo(tmp);
    const fs::path player = MakePlayer(tmp);
    const fs::path site = tmp / "empty";
    fs::create_directories(site);
    // The site is given with a trailing slash.
    const std::vector<std::string> args{demo.string(), "-o", site.string() + "/", "--player",
                                        player.string()};
    ASSERT_EQ(Publish(args).code, 0);
    WriteText(demo / "QuibPics" / "old.gif", "GIF89a");
    ASSERT_EQ(Publish(args).code, 0);
    EXPECT_TRUE(fs::exists(site / "data" / "QuibPics" / "old.gif"));

    fs::remove(demo / "QuibPics" / "old.gif");
    WriteText(site / "stray.txt", "added by hand");
    // A high-score table appears in the data folder and must become the only seed file.
    WriteText(demo / "HighScr1.qib", std::string(62, 'H'));
    PublishRun r = Publish(args);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_FALSE(fs::exists(site / "data" / "QuibPics" / "old.gif"));
    // A file publish did not write survives republishing.
    EXPECT_EQ(ReadText(site / "stray.txt"), "added by hand");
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

// A second publish into a folder while one is at work there is refused before it writes or
// removes anything (it would take the first's staging folder for a leftover); once the first
// has ended, publishing goes on as before.
TEST(Publish, OnePublishIntoAFolderAtATime) {
    TempDir tmp;
    const fs::path demo = CopyDemo(tmp);
    const fs::path site = tmp / "site";
    const std::vector<std::string> args{demo.string(), "-o", site.string(), "--player",
                                        MakePlayer(tmp).string()};
    ASSERT_EQ(Publish(args).code, 0);
    // A folder inside the site named like a staging folder; the refused publish must not remove
    // it.
    fs::create_directories(site / ".quibgame-publish-Ab12Cd"); // the running one's staging folder
    const auto before = Tree(site);

    // The test holds an exclusive, non-blocking flock on the site folder itself, which the tool
    // must report as another publish running.
    const int running = ::open(site.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(running, 0);
    ASSERT_EQ(::flock(running, LOCK_EX | LOCK_NB), 0);
    WriteText(demo / "QuibPics" / "new.gif", "GIF89a");
    PublishRun r = Publish(args);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("another publish into " + site.string() + " is running"), std::string::npos) << r.err;
    EXPECT_EQ(Tree(site), before);
    EXPECT_TRUE(fs::is_directory(site / ".quibgame-publish-Ab12Cd"));

    ::close(running);
    // Closing the descriptor released the lock, so publishing succeeds and removes the
    // staging-named folder.
    r = Publish(args);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(fs::exists(site / "data" / "QuibPics" / "new.gif"));
    EXPECT_TRUE(Leftovers(site).empty());
}

// The digest of each file the manifest lists, so that the web player fetches only what changed:
// right at the block boundaries of SHA-256 and for a file longer than one copy buffer, changed
// for a changed file only, and a manifest with digests is still known as publish's own.
TEST(Publish, ManifestCarriesTheSha256OfEveryListedFile) {
    // A fixed byte pattern: bytes(3) is 3, 10, 17.
    auto bytes = [](std::size_t n) {
        std::string b;
        for (std::size_t i = 0; i < n; ++i)
            b += static_cast<char>((i * 7 + 3) % 256);
        return b;
    };
    // SHA-256 pads with one 0x80 byte and an 8-byte length, so 55 + 9 = 64 still fits in one block
    // while 56 + 9 = 65 needs a second. The lengths 55 to 65 and 119 to 120 cover both sides of
    // the first and second block boundary.
    const struct {
        std::string in;
        const char* digest;
    } known[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {bytes(55), "e7313d333c272e639f790978283f9eb392e843d0f29b7016828bb1daa4aac70b"},
        {bytes(56), "4324d65f3c103567f5589c710bc08f8523f929a9272e3af36fc968e52abc6c27"},
        {bytes(63), "81c80242132f230c3bd41b3e63bbcff16107339549214a99614ff26664625055"},
        {bytes(64), "39e3d7b6b5d075d37d053ad89b24b41bef4f3c29760c84447cab3f3be1882241"},
        {bytes(65), "aacca6ff74fdbb296d165a45cecfa04e5127bc008770fbbdd48006f2d2fae95e"},
        {bytes(119), "9ce7368e4daf32341631b492e80359dc9f594b48453cd0dd5bf0b19279cc177e"},
        {bytes(120), "7836b787757e95e58b3ca5aec90b1b004e8deba1e50e9675af9cabf1a13a04b5"},
    };
    for (const auto& k : known)
        EXPECT_EQ(Sha256Hex(k.in), k.digest) << k.in.size() << " bytes";
    // A million bytes fed in pieces that straddle the blocks.
    Sha256 million;
    const std::string piece(997, 'a');
    // 1003 pieces of 997 bytes make 999,991, so min() trims the last piece to 9 bytes; 997 does
    // not divide by 64, so the pieces cut through the blocks at shifting offsets.
    for (std::size_t done = 0; done < 1000000; done += piece.size())
        million.Update(piece.data(), std::min(piece.size(), 1000000 - done));
    EXPECT_EQ(million.HexDigest(), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");

    TempDir tmp;
    const fs::path demo = CopyDemo(tmp);
    WriteText(demo / "QuibGame.Sav", std::string(286, 'S'));
    // 200,006 bytes.
    std::string big = "GIF89a" + bytes(200000); // more than one read of the copy
    WriteText(demo / "QuibPics" / "big.gif", big);
    const fs::path player = MakePlayer(tmp);
    const fs::path site = tmp / "site";
    const std::vector<std::string> args{demo.string(), "-o", site.string(), "--player", player.string()};
    PublishRun r = Publish(args);
    ASSERT_EQ(r.code, 0) << r.err;

    const Manifest m = ReadManifest(site);
    const std::map<std::string, std::string> digests = ReadDigests(site);
    std::set<std::string> listed = m.content;
    listed.insert(m.seed.begin(), m.seed.end());
    std::set<std::string> named;
    // Every digest must equal the SHA-256 of the file in the data folder, and the digested names
    // must be exactly content plus seed.
    for (const auto& [name, digest] : digests) {
        named.insert(name);
        EXPECT_EQ(digest, Sha256Hex(ReadText(demo / name))) << name;
    }
    EXPECT_EQ(named, listed);
    EXPECT_EQ(digests.at("QuibPics/big.gif"), Sha256Hex(big));

    // One bit flipped in the middle of the big picture must change its digest and leave every
    // other digest as it was.
    big[100000] ^= 1;
    WriteText(demo / "QuibPics" / "big.gif", big);
    ASSERT_EQ(Publish(args).code, 0);
    std::map<std::string, std::string> again = ReadDigests(site);
    EXPECT_EQ(again.at("QuibPics/big.gif"), Sha256Hex(big));
    again.erase("QuibPics/big.gif");
    std::map<std::string, std::string> unchanged = digests;
    unchanged.erase("QuibPics/big.gif");
    EXPECT_EQ(again, unchanged);

    // A site whose record went missing: its manifest with digests still says it is publish's.
    fs::remove(site / leveltool::kSiteRecord);
    r = Publish(args);
    EXPECT_EQ(r.code, 0) << r.err;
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
    // Two levels up from QuibPics is outside the data folder.
    fs::create_symlink("../..", demo / "QuibPics" / "up");
    fs::create_symlink("nowhere", demo / "QuibPics" / "dangling.gif");
    WriteText(demo / "QuibPics" / "real.gif", "GIF89a real");
    fs::create_symlink("real.gif", demo / "QuibPics" / "alias.gif");
    ASSERT_EQ(::mkfifo((demo / "QuibPics" / "pipe.gif").c_str(), 0644), 0);
    // The same name, once in a Latin-1 byte (not UTF-8, left out) and once in UTF-8 (published).
    WriteText(demo / "QuibPics" / "M\xfcll.gif", "Latin-1 name");
    WriteText(demo / "QuibPics" / "M\xc3\xbcll.gif", "GIF89a UTF-8 name");
    // Manifest.JSON differs from manifest.json only in letter case; it is left out.
    WriteText(demo / "Manifest.JSON", "{}");
    const fs::path site = demo / "site"; // inside the data folder

    PublishRun r = Publish({demo.string(), "-o", site.string(), "--player", player.string()});
    ASSERT_EQ(r.code, 0) << r.err;
    const Manifest m = ReadManifest(site);
    for (const char* out : {"QuibPics/secret.gif", "QuibPics/up", "QuibPics/dangling.gif",
                            "QuibPics/pipe.gif", "Manifest.JSON"}) {
        EXPECT_EQ(m.content.count(out), 0u) << out;
        EXPECT_FALSE(fs::exists(site / "data" / out)) << out;
        // Each left-out entry is named on stderr.
        EXPECT_NE(r.err.find(fs::path(out).filename().string()), std::string::npos) << out;
    }
    EXPECT_NE(r.err.find("leads out of the data folder"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("not UTF-8"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("a FIFO"), std::string::npos) << r.err;
    EXPECT_EQ(ReadText(site / "data" / "QuibPics" / "alias.gif"), "GIF89a real");
    EXPECT_FALSE(fs::is_symlink(site / "data" / "QuibPics" / "alias.gif"));
    EXPECT_EQ(ReadText(site / "data" / "QuibPics" / "M\xc3\xbcll.gif"), "GIF89a UTF-8 name");
    EXPECT_TRUE(m.content.count("QuibPics/M\xc3\xbcll.gif"));
    // The site lies inside the data folder, so no listed name may come from it.
    for (const std::string& name : m.content)
        EXPECT_NE(name.rfind("site", 0), 0u) << "the site was copied into itself: " << name;
    // Published again from the same folder, with the earlier site inside it.
    ASSERT_EQ(Publish({demo.string(), "-o", site.string(), "--player", player.string()}).code, 0);
    // Publishing again with the earlier site inside the data folder gives the same manifest.
    EXPECT_EQ(ReadManifest(site), m);
    EXPECT_EQ(ReadText(tmp / "secret.txt"), "outside");
}

namespace {

const std::string kGameOver = "question 1\ntext: Aus.\nanswer 1: Nochmal\n  action: NEXT LEVEL\n";
// Level 1 names the pictures a.gif and bild.txt (which is no picture).
const std::string kLevelOne = "question 1\npicture: a.gif\ntext: Eins\n"
                              "answer 1: Weiter\n  next: 2\n"
                              "question 2\npicture: bild.txt\ntext: Zwei\n"
                              "answer 1: Ende\n  action: GAME OVER\n";

// A small sound data folder: two levels, the rating file, a.gif, r.gif, IQPic_00.gif and the
// named non-picture, whose name on the disk differs in letter case and trailing blanks.
fs::path SmallFolder(const TempDir& tmp, const std::string& name = "data") {
    fs::path dir = MakeFolder(tmp, {{0, kGameOver}, {1, kLevelOne}}, {"a.gif"}, name);
    WriteText(dir / "QuibPics" / "BILD.TXT  ", "no picture, but named");
    return dir;
}

// Equality compares bytes and the modification time down to the nanosecond, so any rewrite of a
// kept file shows.
struct Stamp {
    std::string bytes;
    struct timespec mtime {};
    bool operator==(const Stamp& o) const {
        return bytes == o.bytes && mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

// A file's or folder's bytes (none for a folder) and modification time.
Stamp StampOf(const fs::path& p) {
    Stamp s;
    struct stat st {};
    if (::lstat(p.c_str(), &st) == 0)
        s.mtime = st.st_mtim;
    if (fs::is_regular_file(fs::symlink_status(p)))
        s.bytes = ReadText(p);
    return s;
}

// Sets access and modification time to a fixed number of seconds without following links, so a
// file publish rewrites gets a new time that differs from it.
void Touch(const fs::path& p, long seconds) {
    struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ::utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// A manifest with the given content and an empty seed list.
std::string ManifestOf(const std::vector<std::string>& content) {
    return leveltool::ManifestJson(content, {});
}

} // namespace

// Into which folders publish writes, what it keeps there and what it refuses. Files publish did
// not write stay with their bytes and times; a refusal changes nothing.
TEST(Publish, OutputFolders) {
    struct Case {
        const char* what;
        // Makes the folder; earlier(site) publishes the fixture's data folder into it.
        std::function<void(const fs::path& site, const std::function<void(const fs::path&)>& earlier)> make;
        bool accepted;
        std::vector<std::string> kept; // below the site: files and folders that must stay
        std::vector<const char*> says; // in the refusal
    };
    // Adds files publish never writes, one of them inside data/, and gives them a fixed old time
    // so that StampOf sees any rewrite.
    auto checkout = [](const fs::path& site) {
        WriteText(site / ".git" / "HEAD", "ref: refs/heads/main\n");
        WriteText(site / ".git" / "config", "[core]\n");
        WriteText(site / "CNAME", "quib.example\n");
        WriteText(site / "notes" / "keep.txt", "mine");
        WriteText(site / "data" / "README.txt", "mine, beside the published data");
        for (const char* p : {".git/HEAD", ".git/config", ".git", "CNAME", "notes/keep.txt", "notes",
                              "data/README.txt"})
            Touch(site / p, 1000000000);
    };
    // What the publish of the last version left: the player's files, data/ and its manifest.
    auto lastVersion = [](const fs::path& site, const fs::path& player, const fs::path& data) {
        fs::copy(player, site, fs::copy_options::recursive);
        fs::copy(data, site / "data", fs::copy_options::recursive);
        std::vector<std::string> content;
        for (const auto& e : fs::recursive_directory_iterator(data))
            if (e.is_regular_file())
                content.push_back(e.path().lexically_relative(data).generic_string());
        WriteText(site / "data" / "manifest.json", ManifestOf(content));
    };
    const Case cases[] = {
        {"a new folder", [](const fs::path&, auto&) {}, true, {}, {}},
        {"an empty folder", [](const fs::path& s, auto&) { fs::create_directories(s); }, true, {}, {}},
        {"our earlier site", [](const fs::path& s, auto& earlier) { earlier(s); }, true, {}, {}},
        {"our earlier site in a checkout",
         [&](const fs::path& s, auto& earlier) { earlier(s); checkout(s); }, true,
         {".git/HEAD", ".git/config", ".git", "CNAME", "notes/keep.txt", "notes", "data/README.txt"}, {}},
        {"foreign files and no record",
         [](const fs::path& s, auto&) { WriteText(s / "notes" / "keep.txt", "mine"); }, false, {},
         {"not empty", "no record .quibgame-published"}},
        {"a stray data/manifest.json with other files",
         [](const fs::path& s, auto&) {
             // A manifest next to a file publish would not write, so the manifest alone must not
             // make the folder count as publish's.
             WriteText(s / "data" / "manifest.json", ManifestOf({}));
             WriteText(s / "src" / "main.c", "int main() {}");
         },
         false, {}, {"did not write", "src/main.c"}},
        {"a site of the last version", nullptr, true, {}, {}},
        {"a site of the last version with a CNAME", nullptr, false, {}, {"did not write", "CNAME"}},
        {"a record naming a file outside",
         [](const fs::path& s, auto& earlier) {
             earlier(s);
             // A record line with ".." must be refused as damaged, not followed outside the site.
             WriteText(s / ".quibgame-published", ReadText(s / ".quibgame-published") + "../outside.txt\n");
         },
         false, {}, {"damaged"}},
        {"a record naming .git",
         [&](const fs::path& s, auto& earlier) {
             earlier(s);
             checkout(s);
             WriteText(s / ".quibgame-published", ReadText(s / ".quibgame-published") + ".git/config\n");
         },
         false, {}, {"damaged"}},
        {"a file publish writes that it did not write",
         [](const fs::path& s, auto& earlier) {
             earlier(s);
             std::string record = ReadText(s / ".quibgame-published");
             // "quib.js\n" is 8 bytes; removing it makes quib.js a file publish would write over
             // without having written it.
             record.erase(record.find("quib.js\n"), 8);
             WriteText(s / ".quibgame-published", record);
         },
         false, {}, {"quib.js", "did not write and would write over"}},
        {"a link where publish needs a folder",
         [](const fs::path& s, auto& earlier) {
             earlier(s);
             fs::remove_all(s / "css");
             // css becomes a link to tmp/outside, so writing css/quib.css would go through the
             // link into the folder that holds keep.css.
             fs::create_directory_symlink(s.parent_path() / "outside", s / "css");
         },
         false, {}, {"css/quib.css", "through a link"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir tmp;
        const fs::path data = SmallFolder(tmp);
        const fs::path player = MakePlayer(tmp);
        const fs::path site = tmp / "site";
        WriteText(tmp / "outside" / "keep.css", "outside");
        // The earlier site had a picture that is gone now.
        auto earlier = [&](const fs::path& s) {
            WriteText(data / "QuibPics" / "gone.gif", "GIF89a gone");
            ASSERT_EQ(Publish({data.string(), "-o", s.string(), "--player", player.string()}).code, 0);
            fs::remove(data / "QuibPics" / "gone.gif");
        };
        if (c.make) {
            c.make(site, earlier);
        } else {
            lastVersion(site, player, data);
            // Only the CNAME variant adds a file that the last version's manifest does not list.
            if (std::string(c.what).find("CNAME") != std::string::npos)
                WriteText(site / "CNAME", "quib.example\n");
        }
        std::map<std::string, Stamp> kept;
        for (const std::string& k : c.kept)
            kept[k] = StampOf(site / k);
        const auto before = Tree(tmp.path());

        PublishRun r = Publish({data.string(), "-o", site.string(), "--player", player.string()});
        EXPECT_EQ(r.code, c.accepted ? 0 : 1) << r.err;
        for (const char* s : c.says)
            EXPECT_NE(r.err.find(s), std::string::npos) << s << "\n" << r.err;
        EXPECT_TRUE(Leftovers(site).empty());
        // Accepted or refused, nothing may be written through a link into tmp/outside.
        EXPECT_EQ(ReadText(tmp / "outside" / "keep.css"), "outside");
        if (!c.accepted) {
            EXPECT_NE(r.err.find("not written"), std::string::npos) << r.err;
            // A refusal leaves every file under tmp exactly as it was.
            EXPECT_EQ(Tree(tmp.path()), before);
            continue;
        }
        std::set<std::string> expected{"data/manifest.json"};
        for (const auto& [name, bytes] : Tree(player)) {
            expected.insert(name);
            EXPECT_EQ(ReadText(site / name), bytes) << name;
        }
        for (const auto& [name, bytes] : Tree(data)) {
            expected.insert("data/" + name);
            EXPECT_EQ(ReadText(site / "data" / name), bytes) << name;
        }
        // The record holds the player files, the data files under data/ and the manifest.
        EXPECT_EQ(Recorded(site), expected);
        EXPECT_FALSE(fs::exists(site / "data" / "QuibPics" / "gone.gif"));
        for (const auto& [name, stamp] : kept)
            EXPECT_TRUE(StampOf(site / name) == stamp) << name;
        // After removing the record and the kept entries, the site must hold only what publish
        // wrote; kept folder names are not in Tree, so erasing them has no effect.
        std::set<std::string> all;
        for (const auto& [name, bytes] : Tree(site))
            all.insert(name);
        all.erase(leveltool::kSiteRecord);
        for (const std::string& k : c.kept)
            all.erase(k);
        EXPECT_EQ(all, expected);
    }
}

// What of a data folder gets into the site: what the game reads, by its own name rule; the rest
// is listed on stderr, and check warns about the same entries.
TEST(Publish, DataFolderContents) {
    struct Case {
        // The stderr line names the path as given here, "/" included for a folder, and check
        // reports LeftOut under the same name.
        std::string name; // below the data folder; a folder ends in "/"
        std::function<void(const fs::path& data, const fs::path& outside)> make;
        bool published;
        const char* why; // when left out
        // Seed cases are published but listed under seed rather than content.
        bool seed = false;
    };
    // Builds a writer of fixed bytes; at binds it to a name below the data folder.
    auto text = [](const char* bytes) {
        return [bytes](const fs::path& file) { WriteText(file, bytes); };
    };
    auto at = [](std::string name, std::function<void(const fs::path&)> make) {
        return [name, make](const fs::path& data, const fs::path&) { make(data / name); };
    };
    const Case cases[] = {
        {".env", at(".env", text("TOKEN=1")), false, "a hidden file"},
        {".git/", at(".git/config", text("[core]")), false, "a version-control folder"},
        {"Level001.qib~", at("Level001.qib~", text("old")), false, "an editor backup"},
        {"notes.txt", at("notes.txt", text("todo")), false, "not a file the game reads"},
        {"QuibSAV1.tmp", at("QuibSAV1.tmp", text("x")), false, "not a file the game reads"},
        {"Sources/", at("Sources/level1.txt", text("question 1")), false, "a folder the game does not read"},
        {"QuibPics/notes.txt", at("QuibPics/notes.txt", text("todo")), false, "not a BMP, GIF, PNG or JPEG"},
        {"QuibPics/.x.gif", at("QuibPics/.x.gif", text("GIF89a")), false, "a hidden file"},
        {"QuibPics/a.gif.bak", at("QuibPics/a.gif.bak", text("GIF89a")), false, "an editor backup"},
        {"QuibPics/.svn/", at("QuibPics/.svn/x.gif", text("GIF89a")), false, "a version-control folder"},
        {"QuibPics/M\xfcll.gif", at("QuibPics/M\xfcll.gif", text("GIF89a")), false, "the name is not UTF-8"},
        {"QuibPics/out.gif",
         [](const fs::path& d, const fs::path& o) { fs::create_symlink(o / "secret.gif", d / "QuibPics" / "out.gif"); },
         false, "a symbolic link that leads out of the data folder"},
        {"QuibPics/pipe.gif",
         [](const fs::path& d, const fs::path&) { ::mkfifo((d / "QuibPics" / "pipe.gif").c_str(), 0644); },
         false, "not a regular file but a FIFO"},
        {"QuibPics/dir.gif",
         [](const fs::path& d, const fs::path&) { fs::create_directory_symlink("Sub", d / "QuibPics" / "dir.gif"); },
         false, "a symbolic link to a folder"},
        {"QuibPics/spare.gif", at("QuibPics/spare.gif", text("GIF89a spare")), true, nullptr},
        {"QuibPics/Sub/deep.png", at("QuibPics/Sub/deep.png", text("\x89PNG\r\n\x1a\n deep")), true, nullptr},
        {"QuibPics/inside.gif",
         [](const fs::path& d, const fs::path&) { fs::create_symlink("a.gif", d / "QuibPics" / "inside.gif"); },
         true, nullptr},
        {"QuibPics/BILD.TXT  ", [](const fs::path&, const fs::path&) {}, true, nullptr},
        {"LEVEL002.QIB", [](const fs::path& d, const fs::path&) { WriteBytes(d / "LEVEL002.QIB", BuildLevel(kLevelOne)); },
         true, nullptr},
        {"HIGHSCR1.QIB", at("HIGHSCR1.QIB", text("")), true, nullptr, true},
        {"items.sav", at("items.sav", text("")), true, nullptr, true},
    };
    TempDir tmp;
    const fs::path data = SmallFolder(tmp);
    const fs::path player = MakePlayer(tmp);
    WriteText(tmp / "outside" / "secret.gif", "GIF89a outside");
    for (const Case& c : cases)
        c.make(data, tmp / "outside");
    const fs::path site = tmp / "site";

    PublishRun r = Publish({data.string(), "-o", site.string(), "--player", player.string()});
    ASSERT_EQ(r.code, 0) << r.err;
    const Manifest m = ReadManifest(site);
    const leveltool::CheckReport report = leveltool::CheckDataFolder(data);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder case drops its trailing "/" to give the name in the manifest and on disk.
        const std::string listed = c.name.back() == '/' ? c.name.substr(0, c.name.size() - 1) : c.name;
        EXPECT_EQ(m.content.count(listed), c.published && !c.seed ? 1u : 0u);
        EXPECT_EQ(m.seed.count(listed), c.seed ? 1u : 0u);
        // symlink_status makes a dangling or outward link left in the site count as present, so a
        // left-out entry must be absent in every form.
        EXPECT_EQ(fs::exists(fs::symlink_status(site / "data" / listed)), c.published);
        const bool warned = std::any_of(report.findings.begin(), report.findings.end(), [&](const auto& f) {
            return f.kind == leveltool::FindingKind::LeftOut && f.file == c.name &&
                   f.severity == leveltool::Severity::Warning;
        });
        // check must warn about exactly the entries publish leaves out.
        EXPECT_EQ(warned, !c.published);
        if (c.published) {
            EXPECT_EQ(ReadText(site / "data" / listed), ReadText(data / listed));
            continue;
        }
        // The reason is found as a substring, so why can be the start of a longer reason: "not a
        // BMP, GIF, PNG or JPEG" matches the fuller message.
        const std::string line = "left out: " + (data / c.name).string() + ": " + c.why;
        EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;
    }
    // None of these entries is a check error, so publish is not refused.
    EXPECT_EQ(report.Errors(), 0);
}

// A subfolder and a file of the pictures folder swapped again and again with links to an outside
// folder while publishing: no outside byte reaches the site.
TEST(Publish, FoldersSwappedForLinksBringNothingFromOutside) {
    TempDir tmp;
    const fs::path data = SmallFolder(tmp);
    const fs::path player = MakePlayer(tmp);
    const fs::path pics = data / "QuibPics";
    WriteText(tmp / "outside" / "in.gif", "GIF89a OUTSIDE SECRET");
    WriteText(pics / "sub" / "in.gif", "GIF89a inside");
    // sublink is a folder link out of the data folder, and flink a file link out of it; the
    // swapper exchanges each with its inside twin.
    fs::create_directory_symlink(tmp / "outside", pics / "sublink");
    WriteText(pics / "f.gif", "GIF89a inside");
    fs::create_symlink(tmp / "outside" / "in.gif", pics / "flink");
    // One exchange tests whether the file system supports RENAME_EXCHANGE; afterwards the names
    // stay swapped, which the swapper reverses again and again.
    if (::renameat2(AT_FDCWD, (pics / "sub").c_str(), AT_FDCWD, (pics / "sublink").c_str(),
                    RENAME_EXCHANGE) != 0)
        GTEST_SKIP() << "this file system cannot exchange names";

    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        while (!stop) {
            ::renameat2(AT_FDCWD, (pics / "sub").c_str(), AT_FDCWD, (pics / "sublink").c_str(), RENAME_EXCHANGE);
            ::renameat2(AT_FDCWD, (pics / "f.gif").c_str(), AT_FDCWD, (pics / "flink").c_str(), RENAME_EXCHANGE);
        }
    });
    const fs::path site = tmp / "site";
    // 25 publishes while the swapping runs; only the outside file holds "OUTSIDE", so finding it
    // in any site file means outside bytes got in.
    for (int round = 0; round < 25; ++round) {
        PublishRun r = Publish({data.string(), "-o", site.string(), "--player", player.string()});
        EXPECT_EQ(r.code, 0) << r.err;
        for (const auto& [name, bytes] : Tree(site))
            EXPECT_EQ(bytes.find("OUTSIDE"), std::string::npos) << "round " << round << ": " << name;
    }
    stop = true;
    swapper.join();
}

namespace {

// Starts the tool as its own process, its output thrown away.
pid_t StartTool(const std::vector<std::string>& args) {
    // argv[0] is the tool's path; posix_spawn does not search PATH, so the path must lead to the
    // file. The char pointers point into all, which lives until the spawn has returned.
    std::vector<std::string> all{QUIB_LEVEL_TOOL};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Output and errors go to /dev/null; the child gets this process's environment through
    // environ.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

} // namespace

// A publish killed at any moment loses no file it did not write and leaves each of its own files
// old or new; the next publish mends the site.
TEST(Publish, KilledPublishLeavesOldOrNewFiles) {
    TempDir tmp;
    const fs::path player = MakePlayer(tmp);
    // Two versions of the content: every file differs, and each has files the other lacks.
    const fs::path a = SmallFolder(tmp, "a"), b = SmallFolder(tmp, "b");
    for (int i = 0; i < 40; ++i) {
        const std::string n = std::to_string(i);
        WriteText(a / "QuibPics" / ("p" + n + ".gif"), "GIF89a A " + n + std::string(4000, 'a'));
        WriteText(b / "QuibPics" / ("p" + n + ".gif"), "GIF89a B " + n + std::string(4000, 'b'));
        WriteText((i % 2 ? a : b) / "QuibPics" / ("only" + n + ".gif"), "GIF89a only " + n);
    }
    const fs::path site = tmp / "site";
    auto args = [&](const fs::path& data) {
        return std::vector<std::string>{"publish", data.string(), "-o", site.string(), "--player", player.string()};
    };
    ASSERT_EQ(Publish({a.string(), "-o", site.string(), "--player", player.string()}).code, 0);
    // Files publish did not write, added after the first publish; every kill must leave them
    // intact.
    WriteText(site / "CNAME", "quib.example\n");
    WriteText(site / "data" / "QuibPics" / "mine.gif", "GIF89a mine");
    const auto foreign = std::map<std::string, std::string>{
        {"CNAME", "quib.example\n"}, {"data/QuibPics/mine.gif", "GIF89a mine"}};
    // For each site path written from a, b or the player, the set of bytes it may hold, old or
    // new.
    std::map<std::string, std::set<std::string>> versions; // site name -> its possible bytes
    for (const fs::path& data : {a, b}) {
        for (const auto& [name, bytes] : Tree(data))
            versions["data/" + name].insert(bytes);
        for (const auto& [name, bytes] : Tree(player))
            versions[name].insert(bytes);
    }

    // How long one whole publish takes here, so that the kills fall anywhere in it.
    const auto start = std::chrono::steady_clock::now();
    pid_t whole = StartTool(args(b));
    ASSERT_GT(whole, 0);
    ::waitpid(whole, nullptr, 0);
    // The duration of one uninterrupted publish of b in microseconds, plus 1 so that the modulus
    // below is never zero.
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::steady_clock::now() - start).count() + 1;

    // A fixed seed makes the kill times repeat from run to run.
    std::mt19937 random(20261213);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        // Rounds alternate between a and b, so each kill interrupts a switch from one version to
        // the other.
        pid_t pid = StartTool(args(round % 2 ? b : a));
        ASSERT_GT(pid, 0);
        ::usleep(static_cast<useconds_t>(random() % static_cast<unsigned long>(span)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        for (const auto& [name, bytes] : foreign)
            EXPECT_EQ(ReadText(site / name), bytes) << name;
        // Paths outside versions, such as the record, the manifest and staging folders, are not
        // checked here.
        for (const auto& [name, bytes] : Tree(site)) {
            if (versions.count(name)) {
                EXPECT_TRUE(versions[name].count(bytes)) << name << " is neither old nor new";
            }
        }
    }
    // A full publish of b after the kills must remove the leftovers and end with b's data, the
    // player files and the foreign files.
    PublishRun r = Publish({b.string(), "-o", site.string(), "--player", player.string()});
    ASSERT_EQ(r.code, 0) << r.err;
    std::map<std::string, std::string> expected = foreign;
    for (const auto& [name, bytes] : Tree(player))
        expected[name] = bytes;
    for (const auto& [name, bytes] : Tree(b))
        expected["data/" + name] = bytes;
    std::map<std::string, std::string> got = Tree(site);
    got.erase(leveltool::kSiteRecord);
    got.erase("data/manifest.json");
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(Leftovers(site).empty());
}
