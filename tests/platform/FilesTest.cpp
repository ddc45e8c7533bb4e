#include "platform/FileOps.h"
#include "platform/Files.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>

using namespace quib;
using quib::test::TempDir;

TEST(ResolveName, MatchesLetterCaseAndTrailingBlanksOfExistingEntries) {
    TempDir dir;
    std::filesystem::create_directories(dir / "QuibPics");
    test::WriteBytes(dir / "Level000.Qib", {1});
    test::WriteBytes(dir / "HighScr1.qib", {2});
    test::WriteBytes(dir / "QuibPics" / "Bild1.bmp", {3});
    std::string base = dir.DataPath();
    struct Case {
        std::string name;
        std::filesystem::path expected;
    } cases[] = {
        {"Level000.qib", dir / "Level000.Qib"},
        {"LEVEL000.QIB", dir / "Level000.Qib"},
        {"HighScr1.Qib", dir / "HighScr1.qib"},
        {"quibpics\\bild1.BMP   ", dir / "QuibPics" / "Bild1.bmp"}, // 12-character padded name
        {"QuibPics/Bild1.bmp", dir / "QuibPics" / "Bild1.bmp"},
        {"QuibPics\\neu.gif  ", dir / "QuibPics" / "neu.gif"},      // missing: blanks dropped
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveName(base + c.name), c.expected) << c.name;
}

TEST(ResolveName, MatchesUmlautsWithoutRegardToCase) {
    TempDir dir;
    test::WriteBytes(dir / "Grösse.txt", {1});
    EXPECT_EQ(ResolveName(dir.DataPath() + "GRÖSSE.TXT"), dir / "Grösse.txt");
}

TEST(RecordFile, CreatesMissingFileAndReadsAndWritesRecords) {
    TempDir dir;
    auto path = dir / "r.dat";
    {
        RecordFile f(path, 4);
        EXPECT_TRUE(std::filesystem::exists(path));
        EXPECT_EQ(f.Length(), 0u);
        std::array<std::uint8_t, 4> rec{1, 2, 3, 4};
        f.Write(3, rec); // records 1 and 2 become a hole of zero bytes
        EXPECT_EQ(f.Length(), 12u);
        EXPECT_DOUBLE_EQ(f.RecordCount(), 3.0);
        std::array<std::uint8_t, 4> out{};
        EXPECT_EQ(f.Read(3, out), 4u);
        EXPECT_EQ(out, rec);
        std::array<std::uint8_t, 2> prefix{};
        EXPECT_EQ(f.Read(3, prefix), 2u); // the first bytes of a record
        EXPECT_EQ(prefix[1], 2);
        EXPECT_EQ(f.Read(4, out), 0u); // beyond the end: nothing, zero-filled
        EXPECT_EQ(out, (std::array<std::uint8_t, 4>{}));
    }
    test::WriteBytes(path, {9, 9, 9, 9, 9, 9});
    RecordFile f(path, 4);
    EXPECT_DOUBLE_EQ(f.RecordCount(), 1.5); // a count that is not whole stays a real number
    std::array<std::uint8_t, 4> out{};
    EXPECT_EQ(f.Read(2, out), 2u);
    EXPECT_EQ(out, (std::array<std::uint8_t, 4>{9, 9, 0, 0}));
}

TEST(RecordFile, OpenInMissingFolderIsAFileErrorNamingThePath) {
    TempDir dir;
    try {
        RecordFile f(dir / "nope" / "x.dat", 4);
        FAIL() << "expected FileError";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("nope"), std::string::npos);
    }
}

TEST(TextLineReader, SplitsAtCrLfAndLoneLineEnds) {
    TempDir dir;
    std::string text = "a\r\nb\nc\rd";
    test::WriteBytes(dir / "t.txt", {text.begin(), text.end()});
    TextLineReader reader(dir / "t.txt");
    std::vector<std::string> lines;
    for (std::string line; reader.ReadLine(line);)
        lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_THROW(TextLineReader(dir / "missing.txt"), FileError);
}

TEST(AtomicReplace, ReplacesWholeFileAndLeavesNoTemporaryBehind) {
    TempDir dir;
    auto path = dir / "s.ini";
    test::WriteBytes(path, {1, 2, 3});
    std::vector<std::uint8_t> next{7, 7};
    AtomicReplace(path, next);
    EXPECT_EQ(test::ReadBytes(path), next);
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path()))
        files += e.is_regular_file();
    EXPECT_EQ(files, 1);
    EXPECT_THROW(AtomicReplace(dir / "missing" / "x", next), FileError);
}

TEST(DeleteAndRename, ReportMissingFilesWithoutThrowingOnDelete) {
    TempDir dir;
    test::WriteBytes(dir / "a", {1});
    EXPECT_TRUE(DeleteFile(dir / "a"));
    EXPECT_FALSE(DeleteFile(dir / "a"));
    EXPECT_THROW(RenameFile(dir / "a", dir / "b"), FileError);
}

TEST(ProbePictureFile, TellsMissingFileFromMissingFolder) {
    TempDir dir;
    test::WriteBytes(dir / "p.gif", {1});
    EXPECT_EQ(ProbePictureFile(dir / "p.gif"), PictureLoadResult::Loaded);
    EXPECT_EQ(ProbePictureFile(dir / "q.gif"), PictureLoadResult::FileMissing);
    EXPECT_EQ(ProbePictureFile(dir / "QuibPics" / "q.gif"), PictureLoadResult::OtherFailure);
}

namespace {

// A file layer that refuses to open anything for writing, as a read-only folder does: a name
// that opens for reading only is then opened read-only.
struct NoWriting : FileOps {
    int err;
    explicit NoWriting(int e) : err(e) { previous = InstallFileOps(this); }
    ~NoWriting() override { InstallFileOps(previous); }
    int Open(const char* path, int flags, mode_t mode) override {
        if (flags & (O_WRONLY | O_RDWR | O_CREAT)) {
            errno = err;
            return -1;
        }
        return FileOps::Open(path, flags, mode);
    }
    FileOps* previous = nullptr;
};

} // namespace

// A FIFO, a folder or a device where a file should be is refused without being read: no open
// waits for a writer (a FIFO opened for reading would), none reads for ever. Also when the name
// may only be read, which is where a blocking open used to happen.
TEST(NonRegularFiles, AreRefusedUnreadWithTheirKind) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the browser's in-memory file system has no FIFOs and no /dev/zero";
#endif
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    std::filesystem::create_directories(dir / "folder");
    std::filesystem::create_symlink("/dev/zero", dir / "device");
    struct Case {
        const char* name;
        const char* german;
    } cases[] = {{"fifo", "keine gew\xC3\xB6hnliche Datei, sondern ein FIFO (benannte Pipe)"},
                 {"folder", "es ist ein Ordner, keine Datei"},
                 {"device", "keine gew\xC3\xB6hnliche Datei, sondern ein Ger\xC3\xA4t"}};
    for (bool readOnly : {false, true}) {
        std::optional<NoWriting> noWriting;
        if (readOnly)
            noWriting.emplace(EACCES);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (readOnly ? " (read-only)" : ""));
            const auto path = dir / c.name;
            try {
                RecordFile f(path, 4);
                ADD_FAILURE() << "opened";
            } catch (const FileError& e) {
                EXPECT_EQ(e.path(), path);
                EXPECT_NE(e.reason().find(c.german), std::string::npos) << e.reason();
            }
            EXPECT_THROW(OpenRecordFile(path.string(), 4), FileError);
            EXPECT_THROW(ReadWholeFile(path), FileError);
            EXPECT_THROW(TextLineReader{path}, FileError);
            EXPECT_EQ(ProbePictureFile(path), PictureLoadResult::OtherFailure);
        }
    }
}

// The reason a player reads is German and names the real cause.
TEST(FileError, ReasonsAreGermanAndTheRealOnes) {
    struct Case {
        int err;
        bool writing;
        const char* german;
    } cases[] = {
        {EACCES, true, "keine Schreibberechtigung"},
        {EACCES, false, "keine Leseberechtigung"},
        {ENOSPC, true, "der Datentr\xC3\xA4ger ist voll"},
        {EROFS, true, "der Datentr\xC3\xA4ger ist schreibgesch\xC3\xBCtzt"},
        {ENOENT, false, "die Datei fehlt"},
        {EIO, true, "Ein-/Ausgabefehler des Datentr\xC3\xA4gers"},
        {EDQUOT, true, "das Speicherkontingent ist ersch\xC3\xB6pft"},
        {4095, false, "Systemfehler Nr. 4095"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GermanSystemReason(c.err, c.writing), c.german) << c.err;

    TempDir dir;
    try {
        RecordFile f(dir / "nope" / "x.dat", 4);
        FAIL() << "opened";
    } catch (const FileError& e) {
        EXPECT_EQ(e.error(), ENOENT);
        EXPECT_EQ(e.reason(), "Anlegen nicht m\xC3\xB6glich: der Ordner fehlt");
        // what() stays English, for logs and the content tools.
        EXPECT_NE(std::string(e.what()).find(std::strerror(ENOENT)), std::string::npos);
    }
    // A file that may only be read is opened read-only; writing it then gives the reason why
    // it could not be opened for writing, not "Bad file descriptor" of the read-only descriptor.
    test::WriteBytes(dir / "r.dat", {1, 2, 3, 4});
    for (int err : {EACCES, EROFS}) {
        NoWriting noWriting(err);
        RecordFile f(dir / "r.dat", 4);
        std::array<std::uint8_t, 4> out{};
        EXPECT_EQ(f.Read(1, out), 4u);
        const std::array<std::uint8_t, 4> rec{9, 9, 9, 9};
        try {
            f.Write(1, rec);
            ADD_FAILURE() << "written";
        } catch (const FileError& e) {
            EXPECT_EQ(e.error(), err);
            EXPECT_EQ(e.reason(), "Schreiben nicht m\xC3\xB6glich: " + GermanSystemReason(err, true));
        }
        EXPECT_THROW(f.Truncate(0), FileError);
    }
    EXPECT_EQ(test::ReadBytes(dir / "r.dat"), (std::vector<std::uint8_t>{1, 2, 3, 4}));
}

// A settings or high-score file kept as a link (dotfile managers do so) is replaced where the
// link leads, atomically in that folder; the link stays a link. What an interrupted replace of
// that file left (its own temporary-name pattern only) goes with the next one.
TEST(AtomicReplace, WritesThroughALinkAndRemovesItsOwnLeftovers) {
    TempDir dir;
    std::filesystem::create_directories(dir / "dotfiles");
    std::filesystem::create_directories(dir / "conf");
    const auto target = dir / "dotfiles" / "s.ini";
    test::WriteBytes(target, {1, 2, 3});
    std::filesystem::permissions(target, std::filesystem::perms(0640));
    std::filesystem::create_symlink("../dotfiles/s.ini", dir / "conf" / "s.ini");
    // A chain of two links.
    std::filesystem::create_symlink("s.ini", dir / "conf" / "t.ini");
    const std::vector<std::string> leftovers = {".s.ini.00ab12", ".s.ini.ffffff"};
    const std::vector<std::string> others = {".s.ini.00ab1", ".s.ini.00AB12", ".t.ini.00ab12",
                                             ".s.ini.00ab12x", "s.ini.00ab12"};
    for (const auto& n : leftovers)
        test::WriteBytes(dir / "dotfiles" / n, {0});
    for (const auto& n : others)
        test::WriteBytes(dir / "dotfiles" / n, {0});
    std::filesystem::create_directories(dir / "dotfiles" / ".s.ini.abcdef"); // not a file

    const std::vector<std::uint8_t> next{7, 7};
    AtomicReplace(dir / "conf" / "t.ini", next);
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "conf" / "s.ini"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "conf" / "t.ini"));
    EXPECT_EQ(test::ReadBytes(target), next);
    EXPECT_EQ(std::filesystem::status(target).permissions(), std::filesystem::perms(0640));
    for (const auto& n : leftovers)
        EXPECT_FALSE(std::filesystem::exists(dir / "dotfiles" / n)) << n;
    for (const auto& n : others)
        EXPECT_TRUE(std::filesystem::exists(dir / "dotfiles" / n)) << n;
    EXPECT_TRUE(std::filesystem::is_directory(dir / "dotfiles" / ".s.ini.abcdef"));
    int inConf = 0;
    for (auto& e : std::filesystem::directory_iterator(dir / "conf"))
        inConf += !e.is_symlink();
    EXPECT_EQ(inConf, 0) << "a temporary file in the link's folder";

    // A loop of links is an error, not a file put in the link's place.
    std::filesystem::create_symlink("b", dir / "conf" / "a");
    std::filesystem::create_symlink("a", dir / "conf" / "b");
    EXPECT_THROW(AtomicReplace(dir / "conf" / "a", next), FileError);
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "conf" / "a"));
}

// A data folder from elsewhere may hold a high-score file that links to any file of the
// player: only a link to a file of the same name is written through.
TEST(AtomicReplace, ADataFileFollowsOnlyALinkToItsOwnName) {
    TempDir dir;
    std::filesystem::create_directories(dir / "data");
    std::filesystem::create_directories(dir / "scores");
    test::WriteBytes(dir / "bashrc", {1, 2, 3});
    test::WriteBytes(dir / "scores" / "highscr1.QIB", {4});
    std::filesystem::create_symlink("../bashrc", dir / "data" / "HighScr1.qib");
    std::filesystem::create_symlink("../scores/highscr1.QIB", dir / "data" / "HighScr9.qib");
    const std::vector<std::uint8_t> next{7, 7};

    AtomicReplace(dir / "data" / "HighScr1.qib", next, ReplaceLinks::SameNameOnly);
    EXPECT_EQ(test::ReadBytes(dir / "bashrc"), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_FALSE(std::filesystem::is_symlink(dir / "data" / "HighScr1.qib"));
    EXPECT_EQ(test::ReadBytes(dir / "data" / "HighScr1.qib"), next);

    std::filesystem::rename(dir / "data" / "HighScr9.qib", dir / "data" / "HighScr1.qib");
    AtomicReplace(dir / "data" / "HighScr1.qib", next, ReplaceLinks::SameNameOnly);
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "data" / "HighScr1.qib"));
    EXPECT_EQ(test::ReadBytes(dir / "scores" / "highscr1.QIB"), next);
}

// Folders made for the settings file are each flushed into their parent; a path through a
// file is an error.
TEST(MakeFolders, CreatesTheMissingFoldersOnly) {
    TempDir dir;
    MakeFolders(dir / "a" / "b" / "c");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "a" / "b" / "c"));
    MakeFolders(dir / "a" / "b" / "c"); // there already
    test::WriteBytes(dir / "f", {1});
    EXPECT_THROW(MakeFolders(dir / "f" / "x"), FileError);
}
