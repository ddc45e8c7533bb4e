/*
 * Drives Playthrough through the demo data and small made-up level folders. The checks cover each
 * Step's outcome, level, question, IQ, answer count, screen and messages, and the high-score
 * records written at game over. PlayPath feeds a list of answers after Start, and HighScores
 * decodes the fixed-size records of HighScr1.qib. Further tests run the tool's play command with
 * --json and require every output line to parse as one JSON object. Others run PlayRandom to find
 * unreached questions and stuck games, and check what CopyGameFiles copies and that the tool's
 * temporary copy under TMPDIR is removed, even after HUP or TERM.
 */
#include "Cli.h"
#include "Json.h"
#include "Play.h"
#include "ToolTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sys/stat.h>

using namespace quib;
using namespace quib::leveltool;
using namespace quib::test;

namespace {

// The paths of demo/README.md.
const std::vector<int> kWinningPath = {2, 1, 1, 3, 2, 1, 4, 1, 2, 3, 4, 3, 1, 1, 1, 1, // level 1
                                       1, 1, 1, 2, 2, 2, 3, 1, 1, 1, 1,                // level 2
                                       2, 1, 1, 2, 2, 1, 1, 2, 1, 1};                  // level 3
// One answer, 3 on the first question, ends the game at once; the losing test expects level 0,
// question 1 and IQ 0 afterwards.
const std::vector<int> kLosingPath = {3};
// Answers 2, 4 and 14 of this walk are refused, two for a missing item and one for too few of an
// item; the walk still ends in game over with IQ -3.
const std::vector<int> kRefusalWalk = {1, 3, 4, 1, 4, 2, 1, 1, 3, 4, 1, 4, 3, 1, 2, 1, 4};

// Returns Start's step followed by one Step per accepted answer, so steps[i] is the state after
// the i-th answer. A failed Answer records a non-fatal failure and stops the walk, so the result
// can be shorter than path.size() + 1; callers check the size with ASSERT_EQ before indexing.
std::vector<Step> PlayPath(Playthrough& play, const std::vector<int>& path) {
    std::vector<Step> steps{play.Start()};
    for (int k : path) {
        std::string error;
        auto s = play.Answer(k, error);
        if (!s) {
            // At this point steps.size() is the 1-based number of the failing answer: if the first
            // answer fails, the message says "step 1".
            ADD_FAILURE() << "step " << steps.size() << ": " << error;
            break;
        }
        steps.push_back(*s);
    }
    return steps;
}

// Decodes every complete HighScoreRecord::kSize block in file order; the loop condition drops a
// trailing partial record, so a file of 2 * kSize + 3 bytes yields two records.
std::vector<HighScoreRecord> HighScores(const std::filesystem::path& folder) {
    std::vector<std::uint8_t> bytes = ReadBytes(folder / "HighScr1.qib");
    std::vector<HighScoreRecord> r;
    for (std::size_t i = 0; i + HighScoreRecord::kSize <= bytes.size(); i += HighScoreRecord::kSize)
        r.push_back(HighScoreRecord::Decode(bytes.data() + i));
    return r;
}

// Pads with blanks to n characters, the fixed widths in which names are stored (60 for a player
// name, 40 for an item in a refusal message); s.size() must not exceed n.
std::string Padded(const std::string& s, std::size_t n) { return s + std::string(n - s.size(), ' '); }

} // namespace

TEST(Play, WinningPathReachesTheEndOfLevel3) {
    TempDir tmp;
    auto dir = CopyDemo(tmp);
    Playthrough play(dir, std::string("Anna"));
    std::vector<Step> steps = PlayPath(play, kWinningPath);
    // One step per answer plus the start step means Answer accepted every answer of the path.
    ASSERT_EQ(steps.size(), kWinningPath.size() + 1);
    // rfind with position 0 tests for a prefix, so no outcome may begin with "refused".
    for (const Step& s : steps)
        EXPECT_TRUE(s.outcome.rfind("refused", 0) != 0) << "step " << s.number;
    // Level 1 takes the first 16 answers of the path, so step 16 is the switch to level 2; 16 + 11
    // = 27 is the switch to level 3.
    EXPECT_EQ(steps[16].outcome, "next_level");
    EXPECT_EQ(steps[16].level, 2);
    EXPECT_EQ(steps[27].outcome, "next_level");
    EXPECT_EQ(steps[27].level, 3);
    const Step& last = steps.back();
    EXPECT_EQ(last.outcome, "game_over");
    // Step 36 is the state before the 37th and last answer, the ninth question of level 3; the
    // last answer moves to the game-over page, level 0 question 1.
    EXPECT_EQ(steps[36].level, 3);
    EXPECT_EQ(steps[36].question, 9);
    EXPECT_EQ(last.level, 0);
    EXPECT_EQ(last.question, 1);
    EXPECT_EQ(last.iq, 97);
    EXPECT_EQ(last.answers, 37);
    EXPECT_EQ(last.screen.iqLabel, " 97");
    EXPECT_EQ(last.screen.picture, std::optional<std::string>("gameover.gif"));
    EXPECT_EQ(last.screen.inventory,
              (std::vector<std::string>{"IQ (97)", "Amtsbrief", "Urkunde", "Kugelschreiber",
                                        "Spickzettel"}));
    // Game over writes one record whose score is the final IQ, 97 here, with the name padded to 60
    // blanks.
    auto scores = HighScores(dir);
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_EQ(scores[0].PlayerName.Str(), Padded("Anna", 60));
    EXPECT_EQ(scores[0].Score, 97);
    // The play ran on a copy, so the shipped demo folder must not gain a high-score file.
    EXPECT_FALSE(std::filesystem::exists(kDemoData / "HighScr1.qib"));
}

TEST(Play, LosingPathEndsOnTheGameOverPage) {
    TempDir tmp;
    auto dir = CopyDemo(tmp);
    Playthrough play(dir, std::string("Bernd"));
    std::vector<Step> steps = PlayPath(play, kLosingPath);
    const Step& last = steps.back();
    EXPECT_EQ(last.outcome, "game_over");
    EXPECT_EQ(last.level, 0);
    EXPECT_EQ(last.question, 1);
    // The game-over page after a single losing answer shows level " 0" and an IQ of 0, and that
    // score is written to the table.
    EXPECT_EQ(last.iq, 0);
    EXPECT_EQ(last.screen.questionText.rfind("GAME OVER.", 0), 0u);
    EXPECT_EQ(last.screen.levelLabel, " 0");
    auto scores = HighScores(dir);
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_EQ(scores[0].PlayerName.Str(), Padded("Bernd", 60));
    EXPECT_EQ(scores[0].Score, 0);

    // The game goes on from the game-over page: NEXT LEVEL starts level 1 again.
    std::string error;
    // Answer 1 on the game-over page is NEXT LEVEL, which restarts at level 1, question 1.
    auto again = play.Answer(1, error);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->outcome, "next_level");
    EXPECT_EQ(again->level, 1);
    EXPECT_EQ(again->question, 1);
}

TEST(Play, RefusalsShowTheirMessagesAndChangeNothing) {
    TempDir tmp;
    auto dir = CopyDemo(tmp);
    // No player name is given here.
    Playthrough play(dir);
    std::vector<Step> steps = PlayPath(play, kRefusalWalk);
    ASSERT_EQ(steps.size(), kRefusalWalk.size() + 1);
    struct Refusal {
        int step;
        const char* outcome;
        std::string message;
    };
    // Each refusal message is a fixed German lead text, two carriage returns and "-> ", then the
    // item name padded to 40 characters.
    const Refusal refusals[] = {
        {2, "refused_missing", "Dir fehlt folgendes:\r\r-> " + Padded("Wartemarke", 40)},
        {4, "refused_missing", "Dir fehlt folgendes:\r\r-> " + Padded("Kugelschreiber", 40)},
        {14, "refused_too_few", "Du besitzt zu wenig von:\r\r-> " + Padded("Formular", 40)},
    };
    for (const Refusal& r : refusals) {
        const Step& s = steps[static_cast<std::size_t>(r.step)];
        const Step& before = steps[static_cast<std::size_t>(r.step - 1)];
        EXPECT_EQ(s.outcome, r.outcome) << "step " << r.step;
        EXPECT_EQ(s.messages, std::vector<std::string>{r.message}) << "step " << r.step;
        // A refused answer leaves the question and the whole screen as they were, but it still
        // counts in answers.
        EXPECT_EQ(s.question, before.question);
        EXPECT_EQ(s.screen, before.screen);
        EXPECT_EQ(s.answers, before.answers + 1);
    }
    // Only the three refused steps carry messages; every other step, the start included, has none.
    for (const Step& s : steps) {
        bool refused = s.number == 2 || s.number == 4 || s.number == 14;
        EXPECT_EQ(s.messages.empty(), !refused) << "step " << s.number;
    }
    EXPECT_EQ(steps.back().outcome, "game_over");
    EXPECT_EQ(steps.back().iq, -3);
}

TEST(Play, AnswerZeroPressesTheButtonWithNothingSelected) {
    TempDir tmp;
    auto dir = CopyDemo(tmp);
    Playthrough play(dir);
    Step start = play.Start();
    std::string error;
    // Answer 0 stands for pressing the button with no answer selected: it counts as an answer
    // (answers becomes 1) but changes neither question nor screen.
    auto s = play.Answer(0, error);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->outcome, "nothing_selected");
    EXPECT_EQ(s->answers, 1);
    EXPECT_EQ(s->question, start.question);
    EXPECT_EQ(s->screen, start.screen);
}

TEST(Play, AnAnswerNotOnShowCannotBeSelected) {
    TempDir tmp;
    auto dir = CopyDemo(tmp);
    Playthrough play(dir);
    play.Start();
    EXPECT_EQ(play.Offered(), (std::vector<int>{1, 2, 3}));
    std::string error;
    // An answer that is not offered is rejected before it reaches the game: Answer returns no
    // step, fills error, and the game's answer counter stays 0, unlike answer 0 above.
    EXPECT_FALSE(play.Answer(4, error));
    EXPECT_EQ(error, "answer 4 is not offered at level 1, question 1 (offered: 1, 2, 3)");
    EXPECT_EQ(play.game().settings.Answers, 0);
}

TEST(Play, JsonHasOneObjectAStepWithStateAndInventory) {
    TempDir tmp;
    auto dir = CopyDemo(tmp);
    std::ostringstream out, err;
    // Four answers give five output lines: the start step plus one per answer.
    int code = RunTool({"play", dir.string(), "--name", "Jörg", "--answers", "1,2,1,0", "--json"},
                       out, err);
    EXPECT_EQ(code, 0) << err.str();
    std::vector<QJsonObject> steps;
    std::istringstream lines(out.str());
    // Each line is parsed on its own, so an object split over two lines, or two objects on one
    // line, fails the parse check.
    for (std::string line; std::getline(lines, line);) {
        QJsonParseError pe;
        QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(line), &pe);
        ASSERT_EQ(pe.error, QJsonParseError::NoError) << line;
        steps.push_back(doc.object());
    }
    ASSERT_EQ(steps.size(), 5u);
    // The start step answered nothing, so its answer field is JSON null.
    EXPECT_TRUE(steps[0]["answer"].isNull());
    EXPECT_EQ(steps[0]["outcome"].toString(), "start");
    // Step 2: the Kugelschreiber from question 2's second answer.
    const QJsonObject& s2 = steps[2];
    EXPECT_EQ(s2["answer"].toInt(), 2);
    EXPECT_EQ(s2["outcome"].toString(), "accepted");
    EXPECT_EQ(s2["level"].toInt(), 1);
    EXPECT_EQ(s2["question"].toInt(), 4);
    EXPECT_EQ(s2["answers"].toInt(), 2);
    QJsonArray inv = s2["inventory"].toArray();
    ASSERT_EQ(inv.size(), 2);
    EXPECT_EQ(inv[0].toObject()["slot"].toInt(), 1);
    EXPECT_EQ(inv[0].toObject()["name"].toString(), "Amtsbrief");
    EXPECT_EQ(inv[1].toObject()["name"].toString(), "Kugelschreiber");
    EXPECT_EQ(inv[1].toObject()["count"].toInt(), 1);
    // The screen of step 2 offers four answers; after step 3 (answer 1) the game is back on
    // question 2, and the final answer 0 is nothing_selected.
    EXPECT_EQ(s2["screen"].toObject()["options"].toArray().size(), 4);
    EXPECT_EQ(steps[3]["question"].toInt(), 2);
    EXPECT_EQ(steps[4]["outcome"].toString(), "nothing_selected");
    // The play run must leave no QuibGame.Ini in tmp/config.
    EXPECT_FALSE(std::filesystem::exists(tmp.path() / "config" / "QuibGame.Ini"));
}

TEST(Play, RandomRunOfTheDemoReachesEveryQuestionAndNeverSticks) {
    RandomOptions o;
    o.folder = kDemoData;
    // 200 playthroughs from seed 1; the same options run again below must report the same figures,
    // so the random play depends only on the seed.
    o.playthroughs = 200;
    o.seed = 1;
    RandomReport r = PlayRandom(o);
    std::string never;
    for (auto [l, q] : r.never)
        never += " " + std::to_string(l) + "/" + std::to_string(q);
    EXPECT_TRUE(r.never.empty()) << "never reached (level/question):" << never;
    // The streamed message is evaluated only when the expectation fails, so front() is reached
    // only when stuck is not empty.
    EXPECT_TRUE(r.stuck.empty()) << r.stuck.front().description;
    EXPECT_EQ(r.unfinished, 0);
    // 3 + 12 + 12 + 12 = 39 distinct (level, question) pairs must be reached in total.
    EXPECT_EQ(r.reached.size(), 3u + 12u + 12u + 12u);
    EXPECT_FALSE(std::filesystem::exists(kDemoData / "HighScr1.qib")); // played on a copy

    RandomReport again = PlayRandom(o);
    EXPECT_EQ(again.minAnswers, r.minAnswers);
    EXPECT_EQ(again.maxAnswers, r.maxAnswers);
    EXPECT_EQ(again.gameOverFrom, r.gameOverFrom);
}

TEST(Play, RandomRunReportsWhereAGameGetsStuck) {
    const std::string gameOverPage = "question 1\nanswer 1: a\n  action: NEXT LEVEL\n";
    struct Case {
        const char* level1;
        const char* kind;
        int question;
    };
    // The cases cover three kinds: all_refused (the only answer needs an item the player never
    // has), no_answer (a question without answers, or a next that points at the missing question
    // 9), and loop (two questions leading to each other with no exit).
    const Case cases[] = {
        {"question 1\nanswer 1: Tür öffnen\n  next: 1\n  requires: Schlüssel\n  count: 1\n",
         "all_refused", 1},
        {"question 1\nanswer 1: a\n  next: 2\nquestion 2\ntext: Sackgasse\n", "no_answer", 2},
        {"question 1\nanswer 1: a\n  next: 9\n", "no_answer", 9},
        {"question 1\nanswer 1: a\n  next: 2\nquestion 2\nanswer 1: b\n  next: 1\n", "loop", 0},
    };
    for (const Case& c : cases) {
        TempDir tmp;
        // Each case gets its own folder with a level 0 game-over page and the case's level 1.
        auto dir = MakeFolder(tmp, {{0, gameOverPage}, {1, c.level1}});
        RandomOptions o;
        o.folder = dir;
        o.playthroughs = 3;
        o.steps = 100;
        RandomReport r = PlayRandom(o);
        // Every one of the 3 playthroughs must get stuck and be reported.
        ASSERT_EQ(r.stuck.size(), 3u) << c.level1;
        EXPECT_EQ(r.stuck[0].kind, c.kind) << c.level1;
        EXPECT_EQ(r.stuck[0].level, 1);
        // A question of 0 marks the loop case, where the question it is caught on is not fixed, so
        // only the replay below checks it.
        if (c.question > 0) {
            EXPECT_EQ(r.stuck[0].question, c.question) << r.stuck[0].description;
        }
        // The recorded answers replay the same way.
        Playthrough replay(dir);
        PlayPath(replay, r.stuck[0].answers);
        EXPECT_EQ(replay.game().state.Question, r.stuck[0].question);
    }
}

// Whatever bytes reach a JSON string (a folder name, a system message), the text stays valid
// UTF-8 and reads back as the same characters, with U+FFFD for each byte that is not UTF-8.
TEST(Play, JsonStringsAreValidForAnyBytes) {
    struct Case {
        std::string bytes;
        QString reads;
    };
    const Case cases[] = {
        {"Anf\"\\hrung\r\n\t\x01", QString("Anf\"\\hrung\r\n\t\x01")},
        {"\xC3\xA4 \xE2\x82\xAC \xF0\x9F\x98\x80", QString::fromUtf8("ä € \xF0\x9F\x98\x80")},
        {"a\xFF" "b", QString::fromUtf8("a\xEF\xBF\xBD" "b")},               // not a lead byte
        {"ende\xC3", QString::fromUtf8("ende\xEF\xBF\xBD")},                 // cut short
        {"\xC0\xAF", QString::fromUtf8("\xEF\xBF\xBD\xEF\xBF\xBD")},         // overlong
        {"\xED\xA0\x80", QString::fromUtf8("\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD")}, // surrogate
        {"\xE4rger", QString::fromUtf8("\xEF\xBF\xBDrger")},                 // Windows-1252 ä
    };
    for (const Case& c : cases) {
        // The string is wrapped in an array so that it parses as a whole JSON document.
        QByteArray json = QByteArray::fromStdString("[" + JsonString(c.bytes) + "]");
        // Decoding to QString and encoding again gives back the same bytes only if they were valid
        // UTF-8, because invalid sequences come back as U+FFFD.
        EXPECT_EQ(QString::fromUtf8(json).toUtf8(), json) << "not UTF-8: " << json.toStdString();
        QJsonParseError pe;
        QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
        ASSERT_EQ(pe.error, QJsonParseError::NoError) << json.toStdString();
        EXPECT_EQ(doc.array()[0].toString(), c.reads) << json.toStdString();
    }
}

// A game over whose high-score entry fails shows the system's reason, with the folder's path,
// which need not be UTF-8; the step is still one valid JSON object.
TEST(Play, JsonStaysValidWhenAMessageCarriesAPathThatIsNotUtf8) {
    TempDir tmp;
    // The copy's folder name ends in a byte that is not UTF-8.
    auto dir = CopyDemo(tmp, "daten\xFF");
    std::filesystem::remove(dir / "HighScr1.qib");
    // A folder in place of the high-score file makes writing the entry fail at game over.
    std::filesystem::create_directory(dir / "HighScr1.qib"); // the entry cannot be written
    std::ostringstream out, err;
    // The failed high-score write does not change the exit code of 0.
    ASSERT_EQ(RunTool({"play", dir.string(), "--answers", "3", "--json"}, out, err), 0) << err.str();
    std::istringstream lines(out.str());
    std::vector<QJsonObject> steps;
    for (std::string line; std::getline(lines, line);) {
        QByteArray bytes = QByteArray::fromStdString(line);
        EXPECT_EQ(QString::fromUtf8(bytes).toUtf8(), bytes) << "not UTF-8: " << line;
        QJsonParseError pe;
        QJsonDocument doc = QJsonDocument::fromJson(bytes, &pe);
        ASSERT_EQ(pe.error, QJsonParseError::NoError) << line;
        steps.push_back(doc.object());
    }
    // The start step and the single losing answer.
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[1]["outcome"].toString(), "game_over");
    QJsonArray messages = steps[1]["messages"].toArray();
    ASSERT_EQ(messages.size(), 1);
    // The path in the message reads back with U+FFFD in place of the invalid byte.
    EXPECT_TRUE(messages[0].toString().contains(QString::fromUtf8("daten\xEF\xBF\xBD")))
        << messages[0].toString().toStdString();
}

// A folder named like a level file has no records: random play reports no questions for it.
TEST(Play, RandomRunCountsOnlyTheRecordsOfLevelFiles) {
    TempDir tmp;
    auto dir = MakeFolder(tmp, {{0, "question 1\nanswer 1: a\n  action: NEXT LEVEL\n"},
                                {1, "question 1\nanswer 1: a\n  action: GAME OVER\n"}});
    // A folder named like a level file.
    std::filesystem::create_directory(dir / "Level002.qib");
    RandomOptions o;
    o.folder = dir;
    o.playthroughs = 2;
    RandomReport r = PlayRandom(o);
    std::vector<std::pair<int, int>> questions;
    for (const auto& [pos, reach] : r.reached)
        questions.push_back(pos);
    // Only level 0 and level 1 are reached; the folder named Level002.qib adds no question.
    EXPECT_EQ(questions, (std::vector<std::pair<int, int>>{{0, 1}, {1, 1}}));
    EXPECT_TRUE(r.stuck.empty());
}

namespace {

// Every entry below folder, relative, with "/" after a folder and "@" after anything that is
// not a regular file or folder.
std::vector<std::string> TreeOf(const std::filesystem::path& folder) {
    std::vector<std::string> entries;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
        std::string rel = e.path().lexically_relative(folder).string();
        if (e.is_symlink() || !(e.is_regular_file() || e.is_directory()))
            rel += "@";
        else if (e.is_directory())
            rel += "/";
        entries.push_back(rel);
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

} // namespace

// Random play copies what the game reads as regular files inside the folder: a link out of the
// folder (to a file or a whole tree), a FIFO, a device or a dangling link is left out, a link to
// a regular file inside the folder is copied as that file, and a large sparse picture stays
// sparse. The files that play does not read (saves, notes) stay out.
TEST(Play, RandomCopyTakesOnlyTheRegularFilesTheGameReads) {
    TempDir tmp;
    namespace fs = std::filesystem;
    auto dir = MakeFolder(tmp, {{0, "question 1\nanswer 1: a\n  action: NEXT LEVEL\n"},
                                {1, "question 1\nanswer 1: a\n  action: GAME OVER\n"}},
                          {"a.gif", "sub/b.gif"});
    WriteText(tmp / "outside.gif", "GIF89a outside");
    WriteText(tmp / "tree" / "deep.gif", "GIF89a");
    WriteText(dir / "QuibGame.Sav", "save");
    WriteText(dir / "notes.txt", "notes");
    // Level files by the game's name rule: any letter case, trailing blanks, more than 999.
    WriteText(dir / "LEVEL004.QIB  ", "four");
    WriteText(dir / "Level1000.qib", "thousand");
    WriteText(dir / "Level0005.qib", "no level file name");
    const auto pics = dir / "QuibPics";
    // The relative targets are resolved from the link's own folder: two levels up from QuibPics
    // reaches tmp/outside.gif.
    fs::create_symlink("../../outside.gif", pics / "out.gif");
    fs::create_symlink(tmp / "tree", pics / "tree");
    fs::create_symlink("/dev/zero", pics / "zero.gif");
    fs::create_symlink("a.gif", pics / "alias.gif");
    fs::create_symlink("nowhere.gif", pics / "dangling.gif");
    // One level up from the data folder, Level002.qib leads out of the folder and must be left
    // out, while Level003.qib links to a level file inside and arrives as a copy of it.
    fs::create_symlink("../outside.gif", dir / "Level002.qib");
    fs::create_symlink("Level001.qib", dir / "Level003.qib");
    // Opening a FIFO for reading blocks until a writer comes, so copying it would hang the copy.
    ASSERT_EQ(::mkfifo((pics / "fifo.gif").c_str(), 0644), 0);
    {
        std::ofstream big(pics / "big.gif");
        big << "GIF89a";
    }
    // Extending the 6-byte file to 1 GiB leaves a hole after the header on file systems that
    // support holes.
    fs::resize_file(pics / "big.gif", std::uintmax_t{1} << 30);

    fs::create_directory(tmp / "copy");
    CopyGameFiles(dir, tmp / "copy");
    // The expected tree has no links, FIFO, device, dangling link, save or notes file, and no
    // Level0005.qib; Level002.qib is left out because it leads outside.
    EXPECT_EQ(TreeOf(tmp / "copy"),
              (std::vector<std::string>{"HighScr2.qib", "LEVEL004.QIB  ", "Level000.qib",
                                        "Level001.qib", "Level003.qib", "Level1000.qib", "QuibPics/", "QuibPics/IQPic_00.gif",
                                        "QuibPics/a.gif", "QuibPics/alias.gif",
                                        "QuibPics/big.gif", "QuibPics/r.gif", "QuibPics/sub/",
                                        "QuibPics/sub/b.gif"}));
    EXPECT_EQ(ReadText(tmp / "copy" / "Level003.qib"), ReadText(dir / "Level001.qib"));
    struct stat st {};
    ASSERT_EQ(::stat((tmp / "copy" / "QuibPics" / "big.gif").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, std::int64_t{1} << 30);
    // st_blocks counts 512-byte units, so less than 1 MiB allocated for a 1 GiB file means the
    // holes were not written out.
    EXPECT_LT(st.st_blocks * 512, 1 << 20) << "the holes were filled";
    std::ifstream copied(tmp / "copy" / "QuibPics" / "big.gif", std::ios::binary);
    char head[6] = {};
    copied.read(head, sizeof head);
    EXPECT_EQ(std::string(head, sizeof head), "GIF89a");
}

// The copy is made in $TMPDIR and is gone after the run, whether the run works or fails.
TEST(Play, RandomRunLeavesNothingInTmpdir) {
    TempDir tmp;
    auto dir = MakeFolder(tmp, {{0, "question 1\nanswer 1: a\n  action: NEXT LEVEL\n"},
                                {1, "question 1\nanswer 1: a\n  action: GAME OVER\n"}});
    // A FIFO and a link to an endless device in the folder; the copy must skip both, or the run
    // would block or keep reading.
    ASSERT_EQ(::mkfifo((dir / "QuibPics" / "fifo.gif").c_str(), 0644), 0);
    std::filesystem::create_symlink("/dev/zero", dir / "Level002.qib");
    auto broken = MakeFolder(tmp, {{1, "question 1\nanswer 1: a\n  action: GAME OVER\n"}}, {},
                             "broken"); // no Level000: the game does not start
    const auto tmpdir = tmp / "tmpdir";
    std::filesystem::create_directory(tmpdir);
    // The folder that plays must exit 0, and the one that cannot start must exit 1; TMPDIR must be
    // empty after either.
    for (const auto& [folder, code] : {std::pair{dir, 0}, std::pair{broken, 1}}) {
        // timeout 20 bounds each run, so a copy that blocks makes the test fail instead of hanging
        // it.
        std::string cmd = "TMPDIR='" + tmpdir.string() + "' timeout 20 '" QUIB_LEVEL_TOOL
                          "' play '" + folder.string() + "' --random 3 >/dev/null 2>&1";
        int status = std::system(cmd.c_str());
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, code) << folder;
        EXPECT_TRUE(std::filesystem::is_empty(tmpdir)) << "left behind in TMPDIR";
    }
    // Stopped by a kill or a closed terminal in the middle of a long run (Ctrl+C alike; a
    // background job of a script ignores it): the copy goes, and the signal still ends the tool
    // as it would have.
    for (const char* signal : {"HUP", "TERM"}) {
        // The tool runs in the background with a very long random run. The shell polls up to 50
        // times, 0.1 s apart, until the copy appears in TMPDIR, waits 0.3 s more, sends the
        // signal, and writes the tool's exit status to a file.
        std::string cmd = "TMPDIR='" + tmpdir.string() + "' '" QUIB_LEVEL_TOOL "' play '" +
                          dir.string() +
                          "' --random 1000000 >/dev/null 2>&1 & p=$!; "
                          "for i in $(seq 50); do [ -n \"$(ls -A '" + tmpdir.string() +
                          "')\" ] && break; sleep 0.1; done; sleep 0.3; kill -" + signal +
                          " $p; wait $p; echo $? >'" + (tmp / "code").string() + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << signal; // the shell itself, not the tool
        // A shell reports a process ended by signal n as status 128 + n: 129 for HUP (1) and 143
        // for TERM (15). So after removing its copy, the tool must still die of the signal rather
        // than exit normally.
        EXPECT_EQ(ReadText(tmp / "code"), std::to_string(128 + (signal[0] == 'H' ? 1 : 15)) + "\n")
            << signal;
        EXPECT_TRUE(std::filesystem::is_empty(tmpdir)) << "left behind after SIG" << signal;
    }
}
