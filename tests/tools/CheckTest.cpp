/*
 * Tests the data-folder checker. Each test builds a folder of levels with MakeFolder, sometimes
 * spoils one file, runs CheckDataFolder and looks in the report for one finding by severity and
 * formatted text. Has does that search and AllFindings prints the whole report when an expectation
 * fails. Two case tables cover the faults of a level and of the folder. Further tests cover a
 * folder that does not exist, a check that must write nothing, the demo data, and names that are
 * FIFOs, devices, folders or links.
 */
#include "Check.h"
#include "ToolTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace quib;
using namespace quib::leveltool;
using namespace quib::test;

namespace {

// Its only answer carries the action NEXT LEVEL, so with it as level 0 the case tables can put
// their test level at level 1.
const std::string kGameOverPage = "question 1\ntext: Aus.\nanswer 1: Nochmal\n  action: NEXT LEVEL\n";

// Level 1 of the fixtures: question 1 leads to question 2, which ends the game.
const std::string kLevel1 = "question 1\npicture: a.gif\ntext: Eins\n"
                            "answer 1: Weiter\n  next: 2\n  action: Apfel\n  amount: 1\n"
                            "question 2\ntext: Zwei\n"
                            "answer 1: Ende\n  action: GAME OVER\n"
                            "answer 2: Essen\n  next: 2\n  action: Apfel\n  amount: -1\n"
                            "  requires: Apfel\n  count: 1\n";

// Used only as failure output: one formatted finding per line, so a failed expectation shows the
// whole report and not just a false.
std::string AllFindings(const CheckReport& r) {
    std::string s;
    for (const Finding& f : r.findings)
        s += f.Format() + "\n";
    return s;
}

// A finding matches only with exactly this severity and with both strings found in its Format()
// text, so the location prefix and the message both count; an empty `where` matches any finding,
// since find("") returns 0.
bool Has(const CheckReport& r, Severity severity, const std::string& where,
         const std::string& says) {
    for (const Finding& f : r.findings) {
        std::string text = f.Format();
        if (f.severity == severity && text.find(where) != std::string::npos &&
            text.find(says) != std::string::npos)
            return true;
    }
    return false;
}

} // namespace

// kLevel1 names a.gif and ends in GAME OVER, so this folder must give not even a warning. Every
// case of the folder table starts from this same folder, so a change to kLevel1 that adds a
// finding shows up here first.
TEST(Check, SoundFolderHasNoFindings) {
    TempDir tmp;
    auto dir = MakeFolder(tmp, {{0, kGameOverPage}, {1, kLevel1}}, {"a.gif"});
    CheckReport r = CheckDataFolder(dir);
    EXPECT_EQ(r.findings.size(), 0u) << AllFindings(r);
}

// Only level 1 changes from case to case. Level 0 and a.gif stay as in the sound folder, so the
// expected finding can only come from the case's own level text.
TEST(Check, FindsTheFaultsOfALevel) {
    struct Case {
        const char* name;
        std::string level1;
        Severity severity;
        std::string where, says;
    };
    // Examples: in "trap" question 2 leads only to 3 and 3 only back to 2, so once in 2 no answer
    // reaches GAME OVER or NEXT LEVEL. In "unreachable question" no next: of question 1 names
    // question 2. "Next  Level" with two spaces and "GAMEOVER" must be named as near misses of the
    // keywords, not taken as item names.
    const Case cases[] = {
        {"next names no record",
         "question 1\nanswer 1: a\n  next: 7\nanswer 2: b\n  action: GAME OVER\n",
         Severity::Error, "level 1, question 1, answer 1", "next question 7 names no record"},
        {"forgotten next",
         "question 1\nanswer 1: a\nanswer 2: b\n  action: GAME OVER\n", Severity::Error,
         "question 1, answer 1", "no \"next:\" given"},
        {"unreachable question",
         "question 1\nanswer 1: a\n  action: GAME OVER\nquestion 2\nanswer 1: b\n  next: 1\n",
         Severity::Warning, "level 1, question 2", "no path from question 1"},
        {"dead end",
         "question 1\nanswer 1: a\n  next: 2\nanswer 2: b\n  action: GAME OVER\n"
         "question 2\ntext: Sackgasse\n",
         Severity::Error, "level 1, question 2", "no answer is offered"},
        {"trap",
         "question 1\nanswer 1: a\n  next: 2\nanswer 2: b\n  action: GAME OVER\n"
         "question 2\nanswer 1: a\n  next: 3\nquestion 3\nanswer 1: b\n  next: 2\n",
         Severity::Error, "level 1, question 2", "no way out: from questions 2, 3"},
        {"missing picture",
         "question 1\npicture: weg.gif\nanswer 1: a\n  action: GAME OVER\n", Severity::Error,
         "level 1, question 1", "QuibPics\\weg.gif is missing"},
        {"picture outside the pictures folder",
         "question 1\npicture: ../x.gif\nanswer 1: a\n  action: GAME OVER\n", Severity::Error,
         "level 1, question 1", "leaves the QuibPics folder"},
        {"not a picture",
         "question 1\npicture: text.gif\nanswer 1: a\n  action: GAME OVER\n", Severity::Warning,
         "level 1, question 1", "not a BMP, GIF, PNG or JPEG"},
        {"GAMEOVER",
         "question 1\nanswer 1: a\n  action: GAMEOVER\nanswer 2: b\n  action: GAME OVER\n",
         Severity::Error, "level 1, question 1, answer 1", "looks like the keyword \"GAME OVER\""},
        {"Next  Level",
         "question 1\nanswer 1: a\n  next: 1\n  action: Next  Level\n"
         "answer 2: b\n  action: GAME OVER\n",
         Severity::Error, "answer 1", "looks like the keyword \"NEXT LEVEL\""},
        {"required item nobody gives",
         "question 1\nanswer 1: a\n  next: 1\n  requires: Stempel\n  count: 1\n"
         "answer 2: b\n  action: GAME OVER\n",
         Severity::Error, "level 1, question 1, answer 1", "no answer of any level gives"},
        {"required item in another letter case",
         "question 1\nanswer 1: a\n  next: 1\n  action: stempel\n  amount: 1\n"
         "answer 2: b\n  next: 1\n  requires: Stempel\n  count: 1\n"
         "answer 3: c\n  action: GAME OVER\n",
         Severity::Error, "answer 2", "compares letter case"},
        {"required item that answers only take away",
         "question 1\nanswer 1: a\n  next: 1\n  action: Apfel\n  amount: -1\n"
         "  requires: Apfel\n  count: 1\n"
         "answer 2: b\n  action: GAME OVER\n",
         Severity::Error, "answer 1", "but none adds a positive amount"},
        {"requirement of count 0",
         "question 1\nanswer 1: a\n  next: 1\n  action: Apfel\n  amount: 1\n"
         "answer 2: b\n  next: 1\n  requires: Apfel\n"
         "answer 3: c\n  action: GAME OVER\n",
         Severity::Warning, "answer 2", "even one with the count 0"},
        {"requirement on a keyword answer",
         "question 1\nanswer 1: a\n  action: GAME OVER\n  requires: Apfel\n  count: 1\n",
         Severity::Warning, "answer 1", "never checked"},
        {"NEXT LEVEL to a missing level",
         "question 1\nanswer 1: a\n  action: NEXT LEVEL\n", Severity::Error,
         "level 1, question 1, answer 1", "Level002.qib is missing"},
        {"last level without a way out",
         "question 1\nanswer 1: a\n  next: 2\nquestion 2\nanswer 1: b\n  next: 1\n",
         Severity::Error, "level 1: ", "last level"},
        {"item name inside another",
         "question 1\nanswer 1: a\n  next: 1\n  action: Bier\n  amount: 1\n"
         "answer 2: b\n  next: 1\n  action: Freibier\n  amount: 1\n"
         "answer 3: c\n  action: GAME OVER\n",
         Severity::Warning, "answer 1", "also finds the item \"Freibier\""},
        {"item name with iq",
         "question 1\nanswer 1: a\n  next: 1\n  action: Liquor\n  amount: 1\n"
         "answer 2: c\n  action: GAME OVER\n",
         Severity::Warning, "answer 1", "contains \"iq\""},
        {"answer without text",
         "question 1\nanswer 1: a\n  action: GAME OVER\nanswer 2:\n  next: 1\n",
         Severity::Warning, "answer 2", "never offers it"},
        {"answer text never assigned",
         "question 1\nanswer 1: \\0*\n  next: 1\nanswer 2: a\n  action: GAME OVER\n",
         Severity::Warning, "answer 1", "empty option"},
    };
    // A fresh TempDir for each case, so no file of one case is left for the next.
    for (const Case& c : cases) {
        TempDir tmp;
        auto dir = MakeFolder(tmp, {{0, kGameOverPage}, {1, c.level1}}, {"a.gif"});
        // A regular file that holds only text, for the "not a picture" case; the other cases do
        // not name it.
        test::WriteText(dir / "QuibPics" / "text.gif", "hello");
        CheckReport r = CheckDataFolder(dir);
        EXPECT_TRUE(Has(r, c.severity, c.where, c.says)) << c.name << ":\n" << AllFindings(r);
        // The report has an error exactly when the expected finding is an error. So a warning case
        // must be sound apart from its warning; that is why most cases add an answer with GAME
        // OVER.
        EXPECT_EQ(r.Errors() > 0, c.severity == Severity::Error) << c.name << ":\n"
                                                                  << AllFindings(r);
    }
}

// Each case starts from the sound folder and changes one file. `where` is empty here, so Has looks
// only at the message.
TEST(Check, FindsTheFaultsOfTheFolder) {
    struct Case {
        const char* name;
        // A plain function pointer, so every spoil lambda must capture nothing.
        void (*spoil)(const std::filesystem::path&);
        Severity severity;
        std::string says;
    };
    const Case cases[] = {
        {"no level 0", [](const std::filesystem::path& d) { std::filesystem::remove(d / "Level000.qib"); },
         Severity::Error, "level 0: Level000.qib is missing"},
        {"empty level 1", [](const std::filesystem::path& d) { WriteText(d / "Level001.qib", ""); },
         Severity::Error, "level 1: Level001.qib is missing or empty"},
        {"odd length",
         [](const std::filesystem::path& d) {
             // Appending "xyz" leaves exactly 3 bytes after the last whole record, the count the
             // expected warning names.
             std::string t = ReadText(d / "Level001.qib") + "xyz";
             WriteText(d / "Level001.qib", t);
         },
         Severity::Warning, "the 3 bytes after the last whole record"},
        {"unreached level",
         [](const std::filesystem::path& d) { WriteBytes(d / "Level005.qib", BuildLevel(kLevel1)); },
         Severity::Warning, "level 5: no NEXT LEVEL leads to Level005.qib"},
        {"no pictures folder",
         [](const std::filesystem::path& d) { std::filesystem::remove_all(d / "QuibPics"); },
         Severity::Error, "QuibPics is missing"},
        {"no rating file",
         [](const std::filesystem::path& d) { std::filesystem::remove(d / "HighScr2.qib"); },
         Severity::Error, "HighScr2.qib: the rating file is missing"},
        {"rating file ends inside a group",
         [](const std::filesystem::path& d) { WriteText(d / "HighScr2.qib", "#0#\r\nNull.\r\n"); },
         Severity::Error, "HighScr2.qib line 2: 2 lines: the file ends inside a group"},
        {"rating file with an empty last line",
         [](const std::filesystem::path& d) {
             // Even a single empty line after a complete group counts as a group that the file
             // ends inside.
             WriteText(d / "HighScr2.qib", "#0#\r\nNull.\r\nr.gif\r\n\r\n");
         },
         Severity::Error, "ends inside a group"},
        {"rating picture missing",
         [](const std::filesystem::path& d) { std::filesystem::remove(d / "QuibPics" / "r.gif"); },
         Severity::Error, "HighScr2.qib line 3: the picture QuibPics\\r.gif is missing"},
        {"rating gaps",
         [](const std::filesystem::path& d) {
             // The group headers "#0#1#" and "#5#" cover the IQ values 0, 1 and 5, which leaves 2,
             // 3 and 4 uncovered.
             WriteText(d / "HighScr2.qib", "#0#1#\r\nA\r\nr.gif\r\n#5#\r\nB\r\nr.gif\r\n");
         },
         Severity::Warning, "no group covers the IQ values 2 to 4"},
        {"an editor backup, which publish leaves out",
         [](const std::filesystem::path& d) { WriteText(d / "Level001.qib~", "old"); },
         Severity::Warning, "Level001.qib~: publish leaves it out: an editor backup"},
        {"a version-control folder, which publish leaves out",
         [](const std::filesystem::path& d) { WriteText(d / ".git" / "config", "[core]"); },
         Severity::Warning, ".git/: publish leaves it out: a version-control folder"},
        {"negative score picture missing",
         [](const std::filesystem::path& d) {
             // No level names this picture, yet its absence is an error.
             std::filesystem::remove(d / "QuibPics" / "IQPic_00.gif");
         },
         Severity::Error, "IQPic_00.gif: missing"},
    };
    for (const Case& c : cases) {
        TempDir tmp;
        auto dir = MakeFolder(tmp, {{0, kGameOverPage}, {1, kLevel1}}, {"a.gif"});
        c.spoil(dir);
        CheckReport r = CheckDataFolder(dir);
        EXPECT_TRUE(Has(r, c.severity, "", c.says)) << c.name << ":\n" << AllFindings(r);
    }
}

// Exactly one error, so the check stops at the missing folder instead of reporting every file in
// it as missing.
TEST(Check, MissingFolderIsAnError) {
    TempDir tmp;
    CheckReport r = CheckDataFolder(tmp.path() / "nowhere");
    ASSERT_EQ(r.Errors(), 1);
    EXPECT_NE(r.findings[0].message.find("does not exist"), std::string::npos);
}

// The only answer of level 1 leads with NEXT LEVEL to Level002.qib, which does not exist.
TEST(Check, CheckLeavesTheFolderAsItWas) {
    TempDir tmp;
    auto dir = MakeFolder(tmp, {{0, kGameOverPage},
                                {1, "question 1\nanswer 1: a\n  action: NEXT LEVEL\n"}});
    CheckDataFolder(dir);
    EXPECT_FALSE(std::filesystem::exists(dir / "Level002.qib")); // the game's open would create it
}

// Only errors count here: the demo may carry warnings.
TEST(Check, DemoFolderHasNoErrors) {
    CheckReport r = CheckDataFolder(kDemoData);
    EXPECT_EQ(r.Errors(), 0) << AllFindings(r);
    EXPECT_EQ(r.notes.size(), 5u) << "four level files and the rating file";
}

// A FIFO, a device or a folder where a level, picture or rating file should be is a finding
// that names the file, says what it is and what the game does with it; the check never opens
// such a name for reading (a FIFO would wait for a writer for ever). A link out of the folder is
// a warning: the game follows it, a copy of the folder does not.
TEST(Check, NonRegularFilesAreFindingsNotHangs) {
    TempDir tmp;
    // No picture list this time, so a.gif can be made a FIFO below.
    auto dir = MakeFolder(tmp, {{0, kGameOverPage}, {1, kLevel1}});
    ASSERT_EQ(::mkfifo((dir / "QuibPics" / "a.gif").c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo((dir / "Level002.qib").c_str(), 0644), 0);
    // Through a link to /dev/zero, Level003.qib is a character device.
    std::filesystem::create_symlink("/dev/zero", dir / "Level003.qib");
    std::filesystem::remove(dir / "HighScr2.qib");
    ASSERT_EQ(::mkfifo((dir / "HighScr2.qib").c_str(), 0644), 0);
    std::filesystem::remove(dir / "QuibPics" / "IQPic_00.gif");
    // A folder now stands where a file is expected.
    std::filesystem::create_directory(dir / "QuibPics" / "IQPic_00.gif");
    CheckReport r = CheckDataFolder(dir);
    const std::string notFile = ", not a regular file: ";
    EXPECT_TRUE(Has(r, Severity::Error, "level 2: ",
                    "Level002.qib is a FIFO (named pipe)" + notFile +
                        "the game cannot read it and shows an empty page"))
        << AllFindings(r);
    EXPECT_TRUE(Has(r, Severity::Error, "level 3: ", "a character device" + notFile))
        << AllFindings(r);
    EXPECT_TRUE(Has(r, Severity::Error, "level 1, question 1: ",
                    "QuibPics\\a.gif is a FIFO (named pipe)" + notFile +
                        "the game cannot load it and keeps the picture shown before (no notice)"))
        << AllFindings(r);
    EXPECT_TRUE(Has(r, Severity::Error, "HighScr2.qib: ",
                    "a FIFO (named pipe)" + notFile + "the game reads no rating from it"))
        << AllFindings(r);
    EXPECT_TRUE(Has(r, Severity::Error, "IQPic_00.gif: ", "is a folder" + notFile))
        << AllFindings(r);
    // A FIFO in place of a.gif is reported as not a regular file and not also as missing.
    EXPECT_FALSE(Has(r, Severity::Error, "a.gif", "is missing")) << AllFindings(r);

    // Links out of the folder work here but not in a copy of it: a warning each.
    WriteText(tmp / "outside.gif", "GIF89a");
    // The FIFO gives way to a link that points out of the data folder.
    std::filesystem::remove(dir / "QuibPics" / "a.gif");
    std::filesystem::create_symlink(tmp / "outside.gif", dir / "QuibPics" / "a.gif");
    // A relative link target resolves against the folder that holds the link. So "../Level001.qib"
    // reaches the moved file only if the data folder lies directly in tmp; otherwise the check
    // would report it missing instead of warning.
    std::filesystem::rename(dir / "Level001.qib", tmp / "Level001.qib");
    std::filesystem::create_symlink("../Level001.qib", dir / "Level001.qib");
    r = CheckDataFolder(dir);
    EXPECT_TRUE(Has(r, Severity::Warning, "level 1, question 1: ",
                    "QuibPics\\a.gif is a link to a file outside the data folder"))
        << AllFindings(r);
    EXPECT_TRUE(Has(r, Severity::Warning, "level 1: ",
                    "Level001.qib is a link to a file outside the data folder"))
        << AllFindings(r);

    // Level 0 is the start-up check: the game does not start.
    std::filesystem::remove(dir / "Level000.qib");
    // Level 0 becomes a FIFO, so its finding has to say that the game does not start.
    ASSERT_EQ(::mkfifo((dir / "Level000.qib").c_str(), 0644), 0);
    r = CheckDataFolder(dir);
    EXPECT_TRUE(Has(r, Severity::Error, "level 0: ", "does not start (\"nix Level!\")"))
        << AllFindings(r);
}
