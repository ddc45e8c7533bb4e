#include "platform/Files.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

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
