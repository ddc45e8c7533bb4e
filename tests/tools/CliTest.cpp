/*
 * Runs the built level tool as a separate process and checks its exit codes and output. Usage
 * errors exit with 2, failing commands exit with 1, and each names its fault on stderr; failing
 * commands leave none of their output files behind. Further tests make sure that FIFOs and devices
 * are refused without a hang, that dump followed by build gives back a file of odd length byte for
 * byte, and that check and play work on the demo.
 */
#include "ToolTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace quib;
using namespace quib::test;

TEST(Cli, HelpAndUsageErrors) {
    TempDir tmp;
    ProcessResult help = RunToolProcess(tmp, {"--help"});
    EXPECT_EQ(help.code, 0);
    // The help text must mention every command and the --random option; each word is checked on
    // its own.
    for (const char* word : {"Usage:", "build", "dump", "check", "play", "--random", "ratings"})
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
    ProcessResult version = RunToolProcess(tmp, {"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, "quibgame-level " QUIB_VERSION "\n");

    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // Each case has exactly one fault, such as a missing command, a lone build argument, an answer
    // list holding "5", both --answers and --random, an empty --name or "--random 0", and must
    // exit with 2 and name that fault on stderr.
    const Case cases[] = {
        {{}, "no command"},
        {{"compile", "a", "b"}, "unknown command \"compile\""},
        {{"build", "only-one"}, "build needs a source and an output file"},
        {{"play", "folder"}, "--answers"},
        {{"play", "folder", "--answers", "1,5"}, "\"5\" is not an answer"},
        {{"play", "folder", "--answers", "1", "--random", "3"}, "either --answers or --random"},
        {{"play", "folder", "--name", "", "--answers", "1"}, "no empty name"},
        {{"play", "folder", "--random", "0"}, "--random needs"},
    };
    for (const Case& c : cases) {
        ProcessResult r = RunToolProcess(tmp, c.args);
        EXPECT_EQ(r.code, 2) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.says << "\n" << r.err;
    }
}

TEST(Cli, ErrorsOfTheCommandsAreClearAndNonZero) {
    TempDir tmp;
    WriteText(tmp / "bad.txt", "question 1\nanswer 1: Hallo\n  nxet: 2\n");
    WriteText(tmp / "ratings.txt", "#1#\nText\n");
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const std::string missing = (tmp / "missing").string();
    const Case cases[] = {
        {{"build", (tmp / "bad.txt").string(), (tmp / "bad.qib").string()},
         "bad.txt:3: error: unknown field \"nxet:\""},
        {{"build", missing, (tmp / "x.qib").string()}, "missing: no such file"},
        {{"dump", missing}, "no such file"},
        {{"check", missing}, "does not exist"},
        {{"play", missing, "--answers", "1"}, "does not exist"},
        {{"play", missing, "--random", "2"}, "does not exist"},
        {{"play", tmp.path().string(), "--answers", "1"}, "Level000.qib is missing"},
        {{"ratings", (tmp / "ratings.txt").string(), (tmp / "HighScr2.qib").string()},
         "ratings.txt:2: error: 2 lines: the file ends inside a group"},
        {{"ratings", missing, (tmp / "HighScr2.qib").string()}, "no such file"},
    };
    for (const Case& c : cases) {
        ProcessResult r = RunToolProcess(tmp, c.args);
        EXPECT_EQ(r.code, 1) << c.says << "\n" << r.out << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.says << "\n" << r.err;
    }
    // A failed build, ratings or play leaves no file behind.
    EXPECT_FALSE(std::filesystem::exists(tmp / "bad.qib"));
    EXPECT_FALSE(std::filesystem::exists(tmp / "HighScr2.qib"));
    EXPECT_FALSE(std::filesystem::exists(tmp / "Level000.qib")); // play created nothing
}

// A FIFO or a device given as a level file, or inside the data folder, is named and refused,
// never read: no command waits (a hang ends in timeout's 124).
TEST(Cli, FifoAndDeviceAreRefusedWithoutWaiting) {
    TempDir tmp;
    ASSERT_EQ(::mkfifo((tmp / "pipe.qib").c_str(), 0644), 0);
    std::filesystem::create_symlink("/dev/zero", tmp / "zero.qib");
    auto dir = MakeFolder(tmp, {{0, "question 1\nanswer 1: a\n  action: NEXT LEVEL\n"},
                                {1, "question 1\nanswer 1: a\n  action: GAME OVER\n"}});
    ASSERT_EQ(::mkfifo((dir / "Level002.qib").c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo((dir / "QuibPics" / "p.gif").c_str(), 0644), 0);
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* says;
    };
    const Case cases[] = {
        {{"dump", (tmp / "pipe.qib").string()}, 1, "pipe.qib is a FIFO (named pipe), not a regular file"},
        {{"dump", (tmp / "zero.qib").string()}, 1, "zero.qib is a character device, not a regular file"},
        {{"build", (tmp / "pipe.qib").string(), (tmp / "x.qib").string()}, 1, "is a FIFO"},
        {{"check", dir.string()}, 1, "Level002.qib is a FIFO (named pipe), not a regular file"},
        {{"map", dir.string(), "-o", (tmp / "m.dot").string()}, 0, ""},
        {{"play", dir.string(), "--random", "3"}, 0, ""},
    };
    for (const Case& c : cases) {
        // Every run goes through timeout with a limit of 20 seconds, so a command that waits on
        // the FIFO ends with a code that no case expects.
        std::vector<std::string> args = {"20", QUIB_LEVEL_TOOL};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ProcessResult r = RunProgram("timeout", tmp, args);
        EXPECT_EQ(r.code, c.code) << c.args[0] << "\n" << r.out << r.err;
        // An empty `says` matches any output, so the map and play cases check only that the tool
        // exits with 0.
        EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << c.says << "\n" << r.out << r.err;
    }
}

TEST(Cli, DumpAndBuildKeepAFileThatIsNotWholeRecords) {
    TempDir tmp;
    // Two whole 1016-byte records plus 5 stray bytes. The fill keeps the low byte of (i*7919)>>3
    // so the content varies: for i=1, 7919>>3 = 989, whose low byte is 221.
    std::vector<std::uint8_t> bytes(2 * 1016 + 5);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 7919) >> 3);
    WriteBytes(tmp / "odd.qib", bytes);
    ProcessResult dump =
        RunToolProcess(tmp, {"dump", (tmp / "odd.qib").string(), (tmp / "odd.txt").string()});
    EXPECT_EQ(dump.code, 0) << dump.err;
    // The stray bytes draw a warning, yet dump still succeeds.
    EXPECT_NE(dump.err.find("not a multiple of 1016"), std::string::npos) << dump.err;
    ProcessResult build =
        RunToolProcess(tmp, {"build", (tmp / "odd.txt").string(), (tmp / "again.qib").string()});
    EXPECT_EQ(build.code, 0) << build.err;
    // The rebuilt file must match the original byte for byte, the 5 stray bytes included.
    EXPECT_EQ(ReadBytes(tmp / "again.qib"), bytes);
}

TEST(Cli, CheckAndPlayTheDemo) {
    TempDir tmp;
    ProcessResult check = RunToolProcess(tmp, {"check", kDemoData.string()});
    EXPECT_EQ(check.code, 0) << check.out;
    EXPECT_NE(check.out.find("0 errors"), std::string::npos) << check.out;

    // Play runs on a copy, so nothing the run writes lands in the shared demo folder.
    auto dir = CopyDemo(tmp);
    ProcessResult play = RunToolProcess(tmp, {"play", dir.string(), "--name", "Anna", "--answers", "3"});
    EXPECT_EQ(play.code, 0) << play.err;
    EXPECT_NE(play.out.find("-> game over"), std::string::npos) << play.out;
    EXPECT_NE(play.out.find("MIT GENAU 0 PUNKTE(N):"), std::string::npos) << play.out;

    // The answers are taken in order. Answers 1 and 2 lead to level 1, question 4, where answer 3
    // is not offered, so the run stops at step 3 and exits with 1.
    ProcessResult stopped = RunToolProcess(tmp, {"play", dir.string(), "--answers", "1,2,3"});
    EXPECT_EQ(stopped.code, 1);
    EXPECT_NE(stopped.err.find("step 3: answer 3 is not offered at level 1, question 4"),
              std::string::npos)
        << stopped.err;
}
