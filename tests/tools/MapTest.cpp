/*
 * Tests the level map. DrawMap reads a data folder and returns Graphviz SVG in which each question
 * record is a node and each offered answer an edge; classes mark the findings, and tooltips carry
 * texts, effects and play figures. ParseSvg reads that SVG with QXmlStreamReader into elements
 * keyed by id, L<level>Q<question> for nodes plus A<answer> for edges, so tests can compare id
 * sets per kind or class and search titles and tooltips. Other tests check the short answer-effect
 * texts, compare random-play figures with PlayRandom run on the same seed, and run the map command
 * as a separate process.
 */
#include "Map.h"
#include "Play.h"
#include "ToolTestSupport.h"
#include "engine/Text.h"

#include <QString>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <set>

using namespace quib;
using namespace quib::leveltool;
using namespace quib::test;

namespace {

// A node or edge of the SVG that Graphviz writes: <g id=".." class="node unreachable"> with a
// <title> (the node's name, or "L1Q1->L1Q2") and a link whose xlink:title is the tooltip.
struct Element {
    std::string kind; // "node" or "edge"
    // Holds every class after the first, such as a finding name or start.
    std::set<std::string> classes;
    // title comes from the first <title> under the element; for an edge it reads from->to.
    std::string title, tooltip;
};

// Holds what ParseSvg found: whether the XML parsed, the reader's error text, node and edge
// elements by id, and all <text> contents.
struct Svg {
    bool wellFormed = false;
    std::string error;
    std::map<std::string, Element> byId;
    std::string text; // every <text> element, one a line

    std::set<std::string> Ids(const std::string& kind) const {
        std::set<std::string> r;
        for (const auto& [id, e] : byId)
            if (e.kind == kind)
                r.insert(id);
        return r;
    }
    // A class that no element carries gives an empty set, which the finding checks compare
    // against.
    std::set<std::string> WithClass(const std::string& cls) const {
        std::set<std::string> r;
        for (const auto& [id, e] : byId)
            if (e.classes.count(cls))
                r.insert(id);
        return r;
    }
    // An unknown id yields a static empty Element, so a check on a missing node fails on an empty
    // title or tooltip instead of throwing.
    const Element& At(const std::string& id) const {
        static const Element none;
        auto it = byId.find(id);
        return it == byId.end() ? none : it->second;
    }
};

// A single pass over start elements. current points into byId at the last node or edge <g> seen
// and stays there until the next one, so a <title> or <a> read later is credited to that element.
Svg ParseSvg(const std::string& text) {
    Svg svg;
    QXmlStreamReader xml(QByteArray::fromStdString(text));
    Element* current = nullptr;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("g")) {
            QStringList classes = xml.attributes()
                                      .value(QLatin1String("class"))
                                      .toString()
                                      .split(' ', Qt::SkipEmptyParts);
            // Only a <g> whose first class is node or edge starts an element; other groups leave
            // current unchanged.
            if (!classes.isEmpty() &&
                (classes[0] == QLatin1String("node") || classes[0] == QLatin1String("edge"))) {
                // operator[] creates the entry; a repeated id would reuse and extend the earlier
                // entry.
                current =
                    &svg.byId[xml.attributes().value(QLatin1String("id")).toString().toStdString()];
                current->kind = classes[0].toStdString();
                for (const QString& c : classes.mid(1))
                    current->classes.insert(c.toStdString());
            }
        } else if (xml.name() == QLatin1String("title") && current && current->title.empty()) {
            // Only the first title and the first link tooltip are kept, so later ones inside the
            // same group do not overwrite them.
            current->title = xml.readElementText().toStdString();
        } else if (xml.name() == QLatin1String("text")) {
            // IncludeChildElements also collects the text of nested child elements; each <text>
            // becomes one line of svg.text.
            svg.text +=
                xml.readElementText(QXmlStreamReader::IncludeChildElements).toStdString() + "\n";
        } else if (xml.name() == QLatin1String("a") && current && current->tooltip.empty()) {
            // The tooltip is the link's title attribute in the XLink namespace.
            current->tooltip =
                xml.attributes()
                    .value(QLatin1String("http://www.w3.org/1999/xlink"), QLatin1String("title"))
                    .toString()
                    .toStdString();
        }
    }
    // atEnd() is also true after a read error, so whether the document was well-formed has to come
    // from hasError().
    svg.wellFormed = !xml.hasError();
    svg.error = xml.errorString().toStdString();
    return svg;
}

// For example, Name(1, 10) is "L1Q10"; edge ids append "A" and the 1-based answer number.
std::string Name(int level, int question) {
    return "L" + std::to_string(level) + "Q" + std::to_string(question);
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Uses default map options except for the folder, so there are no playthroughs and no level filter
// unless set.
Map DrawFolder(const std::filesystem::path& folder) {
    MapOptions o;
    o.folder = folder;
    return DrawMap(o);
}

// A one-question level 0 for folders built in tests: GAME OVER answers lead to L0Q1, and its NEXT
// LEVEL answer leads on to level 1.
const std::string kGameOverPage =
    "question 1\ntext: Aus.\nanswer 1: Nochmal\n  action: NEXT LEVEL\n";

} // namespace

TEST(Map, DemoHasOneNodePerRecordAndOneEdgePerOfferedAnswer) {
    Svg svg = ParseSvg(DrawFolder(kDemoData).bytes);
    ASSERT_TRUE(svg.wellFormed) << svg.error;

    // What the level files hold, read here without the tool's own reader of the folder.
    std::set<std::string> nodes, edges;
    // The expected node and edge sets come straight from the decoded .qib files of levels 0 to 3.
    for (int level = 0; level <= 3; ++level) {
        char file[16];
        std::snprintf(file, sizeof file, "Level%03d.qib", level);
        LevelContent content = LevelContent::Decode(ReadBytes(kDemoData / file));
        ASSERT_FALSE(content.questions.empty()) << file;
        for (std::size_t i = 0; i < content.questions.size(); ++i) {
            const QuestionRecord& q = content.questions[i];
            // Records are numbered from 1 in file order, so record index i is question i+1.
            int qn = static_cast<int>(i + 1);
            nodes.insert(Name(level, qn));
            const Element& node = svg.At(Name(level, qn));
            // The question text is trimmed and converted from Windows-1252 to UTF-8 to match the
            // UTF-8 that toStdString gives for the tooltip.
            EXPECT_TRUE(Contains(node.tooltip, Cp1252ToUtf8(Trim(q.QuestionText.Str()))))
                << Name(level, qn) << ": " << node.tooltip;
            for (std::size_t k = 0; k < 4; ++k) {
                // A blank answer is not offered, so it gets no edge and no id in the expected set.
                if (Trim(q.AnswerText[k].Str()).empty())
                    continue;
                std::string id = Name(level, qn) + "A" + std::to_string(k + 1);
                edges.insert(id);
                // Trimming and upper-casing make "game over" count as the keyword too.
                std::string action = UpperCase(Trim(q.Action[k].Str()));
                // GAME OVER leads to L0Q1, NEXT LEVEL to question 1 of the next level (e.g.
                // L1Q10A1 to L2Q1), and anything else to NextQuestion in the same level.
                std::string to = action == "GAME OVER"    ? Name(0, 1)
                                 : action == "NEXT LEVEL" ? Name(level + 1, 1)
                                                          : Name(level, q.NextQuestion[k]);
                const Element& edge = svg.At(id);
                EXPECT_EQ(edge.title, Name(level, qn) + "->" + to) << id;
                EXPECT_TRUE(Contains(edge.tooltip, Cp1252ToUtf8(Trim(q.AnswerText[k].Str()))))
                    << id << ": " << edge.tooltip;
            }
        }
    }
    // Equality in both directions: the map draws no node or edge beyond the records and offered
    // answers.
    EXPECT_EQ(svg.Ids("node"), nodes);
    EXPECT_EQ(svg.Ids("edge"), edges);
    // The demo carries none of the finding classes, and only L1Q1 is marked start.
    for (const char* finding :
         {"unreachable", "deadend", "trapped", "refused", "missing-picture", "missing-record"})
        EXPECT_TRUE(svg.WithClass(finding).empty()) << finding;
    EXPECT_EQ(svg.WithClass("start"), std::set<std::string>{"L1Q1"});
    EXPECT_TRUE(svg.WithClass("next-level").count("L1Q10A1"));
    EXPECT_TRUE(svg.WithClass("game-over").count("L1Q1A3"));
}

TEST(Map, FindingsAreDrawnWhereTheyAre) {
    TempDir tmp;
    // Each question sets up a finding. Q1A2 names Q9, which does not exist. Q1A3 requires two
    // Stempel, which no answer gives. Q2 has no answers and its picture is absent. No answer leads
    // to Q3 or Q6. Q4 and Q5 lead only to each other. Q6's NEXT LEVEL needs a Level002 that is
    // never made.
    const std::string level1 =
        "question 1\npicture: a.gif\ntext: Anfang\n"
        "answer 1: Weiter\n  next: 7\n  action: Apfel\n  amount: 1\n"
        "answer 2: Ins Leere\n  next: 9\n"
        "answer 3: Stempeln\n  next: 1\n  requires: Stempel\n  count: 2\n"
        "answer 4: Im Kreis\n  next: 4\n"
        "question 2\npicture: weg.gif\ntext: Sackgasse\n"
        "question 3\ntext: Pfad C:\\\\N & <b> \"x\"\\rzweite Zeile\n"
        "answer 1: Zurück\n  next: 1\n"
        "question 4\ntext: Kreis A\nanswer 1: b\n  next: 5\n"
        "question 5\ntext: Kreis B\nanswer 1: a\n  next: 4\n"
        "question 6\ntext: Weiter?\nanswer 1: Ja\n  action: NEXT LEVEL\n"
        "question 7\ntext: Abzweig\nanswer 1: Links\n  next: 2\n  action: Mar\\x07ke\n  amount: 1\n"
        "answer 2: Ende\n"
        "  action: GAME OVER\n";
    // Only a.gif is created as a picture, so the weg.gif of question 2 is missing.
    auto dir = MakeFolder(tmp, {{0, kGameOverPage}, {1, level1}}, {"a.gif"});
    Map map = DrawFolder(dir);
    Svg svg = ParseSvg(map.bytes);
    ASSERT_TRUE(svg.wellFormed) << svg.error;

    using Ids = std::set<std::string>;
    // L1Q6 is unreachable yet still checked: its NEXT LEVEL edge and the absent L2Q1 are flagged
    // as missing records.
    const std::pair<const char*, Ids> expected[] = {
        {"unreachable", {"L1Q3", "L1Q6"}},
        {"deadend", {"L1Q2"}},
        {"trapped", {"L1Q4", "L1Q5"}},
        {"refused", {"L1Q1A3"}},
        {"missing-picture", {"L1Q2"}},
        // the record the answer names, and the level file that NEXT LEVEL needs
        {"missing-record", {"L1Q9", "L1Q1A2", "L2Q1", "L1Q6A1"}},
    };
    for (const auto& [cls, ids] : expected)
        EXPECT_EQ(svg.WithClass(cls), ids) << cls;
    // The absent record is still drawn as a node, so the edge that names it has an end.
    EXPECT_EQ(svg.At("L1Q9").kind, "node");
    EXPECT_EQ(svg.At("L1Q1A2").title, "L1Q1->L1Q9");
    EXPECT_EQ(svg.At("L1Q6A1").title, "L1Q6->L2Q1");
    // 8 questions: Level000's one plus Level001's seven. 11 answers: level 0 has 1, and level 1
    // has 4+1+1+1+1+2 = 10 offered answers, since Q2 has none.
    EXPECT_EQ(map.questions, 8);
    EXPECT_EQ(map.answers, 11);

    // The check's own words ride along in the tooltip of what they are about.
    EXPECT_TRUE(Contains(svg.At("L1Q1A3").tooltip, "always refused")) << svg.At("L1Q1A3").tooltip;
    // The missing picture is named together with its QuibPics folder.
    EXPECT_TRUE(Contains(svg.At("L1Q2").tooltip, "QuibPics\\weg.gif is missing"));
    // Text goes through unchanged: a backslash is no Graphviz escape, markup is text, a CR a
    // line break.
    EXPECT_TRUE(Contains(svg.At("L1Q3").tooltip, "Pfad C:\\N & <b> \"x\"\nzweite Zeile"))
        << svg.At("L1Q3").tooltip;
    // A control character, which XML may not carry, is shown escaped.
    EXPECT_TRUE(Contains(svg.At("L1Q7A1").tooltip, "+1 Mar\\x07ke")) << svg.At("L1Q7A1").tooltip;
    // The legend explains the classes.
    for (const char* cls : {"(unreachable)", "(deadend)", "(trapped)", "(refused)",
                            "(missing-picture)", "(missing-record)"})
        EXPECT_TRUE(Contains(svg.text, cls)) << cls;
}

TEST(Map, AnswerEffectsInShort) {
    struct Case {
        const char* answer;
        const char* effect;
        const char* requirement;
    };
    // Gains put the sign first (+1 Wartemarke) and losses after the name (Formular -3). IQ is
    // accepted in any case and written IQ. A count of 3 shows as ×3 while a count of 1 is left
    // out. GAME OVER drops the requirement text. Only next gives no effect, and an amount without
    // an action names no item.
    const Case cases[] = {
        {"  action: IQ\n  amount: 2\n", "IQ +2", ""},
        {"  action: iq\n  amount: -3\n", "IQ -3", ""},
        {"  action: Wartemarke\n  amount: 1\n", "+1 Wartemarke", ""},
        {"  action: Formular\n  amount: -3\n  requires: Formular\n  count: 3\n", "Formular -3",
         "braucht Formular ×3"},
        {"  action: Wartemarke\n  requires: Wartemarke\n  count: 1\n", "Wartemarke weg",
         "braucht Wartemarke"},
        {"  action: game over\n  requires: Formular\n  count: 3\n", "GAME OVER", ""},
        {"  action: NEXT LEVEL\n", "NEXT LEVEL", ""},
        {"  next: 2\n", "", ""},
        {"  amount: 2\n", "+2 (Gegenstand ohne Namen)", ""},
    };
    for (const Case& c : cases) {
        // Each case becomes answer 1 of a one-question source, so effect and requirement are read
        // at index 0.
        ParseResult r = ParseLevelSource(std::string("question 1\nanswer 1: a\n") + c.answer, "t");
        ASSERT_TRUE(r.Ok()) << c.answer;
        const QuestionRecord& q = r.level.questions.at(0);
        EXPECT_EQ(AnswerEffect(q, 0), c.effect) << c.answer;
        EXPECT_EQ(AnswerRequirement(q, 0), c.requirement) << c.answer;
    }
}

TEST(Map, RandomPlayPutsItsFiguresIntoTheTooltips) {
    // Map and PlayRandom get the same folder, playthrough count and seed, so the map's figures
    // must match a separate run of the random player.
    MapOptions o;
    o.folder = kDemoData;
    o.playthroughs = 25;
    o.seed = 5;
    Svg svg = ParseSvg(DrawMap(o).bytes);
    ASSERT_TRUE(svg.wellFormed) << svg.error;

    RandomOptions same;
    same.folder = kDemoData;
    same.playthroughs = 25;
    same.seed = 5;
    RandomReport report = PlayRandom(same);
    ASSERT_FALSE(report.taken.empty());
    // reached is keyed by (level, question); each reached node's tooltip gives in how many of the
    // 25 games it was reached and its visit count.
    for (const auto& [pos, reach] : report.reached) {
        std::string id = Name(pos.first, pos.second);
        EXPECT_TRUE(Contains(svg.At(id).tooltip, "in " + std::to_string(reach.playthroughs) +
                                                     " von 25 Spielen erreicht, " +
                                                     std::to_string(reach.visits) + " Besuche"))
            << id << ": " << svg.At(id).tooltip;
    }
    // L1Q1 is the start, so all 25 games reach it.
    EXPECT_TRUE(Contains(svg.At("L1Q1").tooltip, "in 25 von 25 Spielen erreicht"));
    for (const auto& [key, taken] : report.taken) {
        // taken is keyed by (level, question, answer) with a 1-based answer, matching the edge id
        // suffix.
        auto [level, question, answer] = key;
        std::string id = Name(level, question) + "A" + std::to_string(answer);
        EXPECT_TRUE(Contains(svg.At(id).tooltip, std::to_string(taken.chosen) + "-mal gewählt"))
            << id << ": " << svg.At(id).tooltip;
    }
}

TEST(Map, CommandWritesEachFormatAndReportsErrors) {
    TempDir tmp;
    const std::string demo = kDemoData.string();
    struct Output {
        const char* file;
        std::string starts;
    };
    // The output format follows the -o extension in any letter case (map.PDF), and each file must
    // begin with its format's signature.
    const Output outputs[] = {
        {"map.png", "\x89PNG"}, {"map.PDF", "%PDF"}, {"map.dot", "digraph"}, {"map.svg", "<?xml"}};
    for (const Output& o : outputs) {
        ProcessResult r = RunToolProcess(tmp, {"map", demo, "-o", (tmp / o.file).string()});
        EXPECT_EQ(r.code, 0) << o.file << ": " << r.err;
        // The summary on stdout counts the demo's 39 question records and 87 offered answers.
        EXPECT_TRUE(Contains(r.out, "39 questions, 87 answers")) << r.out;
        EXPECT_EQ(ReadText(tmp / o.file).rfind(o.starts, 0), 0u) << o.file;
    }
    // Without -o the SVG goes to stdout; --level 2 keeps only level 2 nodes plus L3Q1 from another
    // level, marked elsewhere.
    ProcessResult toStdout = RunToolProcess(tmp, {"map", demo, "--level", "2"});
    EXPECT_EQ(toStdout.code, 0) << toStdout.err;
    Svg level2 = ParseSvg(toStdout.out);
    ASSERT_TRUE(level2.wellFormed) << level2.error;
    EXPECT_EQ(level2.WithClass("elsewhere"), (std::set<std::string>{"L3Q1"}));
    for (const std::string& id : level2.Ids("node"))
        EXPECT_TRUE(id.rfind("L2Q", 0) == 0 || id == "L3Q1") << id;

    struct Case {
        std::vector<std::string> args;
        int code;
        const char* says;
    };
    // Usage mistakes exit with 2 and problems with the data folder exit with 1; either way the
    // message goes to stderr and stdout stays empty.
    const Case cases[] = {
        {{"map"}, 2, "map needs a data folder"},
        {{"map", demo, "-o", (tmp / "map.gif").string()},
         2,
         "must end in .svg, .png, .pdf or .dot"},
        {{"map", demo, "--seed", "3"}, 2, "--seed belongs to --random"},
        {{"map", demo, "--level", "x"}, 2, "--level needs a level number"},
        {{"map", demo, "--random", "0"}, 2, "--random needs"},
        {{"map", demo, "--colour"}, 2, "unknown option \"--colour\""},
        {{"map", (tmp / "missing").string()}, 1, "does not exist"},
        {{"map", demo, "--level", "7"}, 1, "Level007.qib is missing or empty"},
    };
    for (const Case& c : cases) {
        ProcessResult r = RunToolProcess(tmp, c.args);
        EXPECT_EQ(r.code, c.code) << c.says << "\n" << r.err;
        EXPECT_TRUE(Contains(r.err, c.says)) << c.says << "\n" << r.err;
        EXPECT_TRUE(r.out.empty()) << c.says;
    }
    // The rejected .gif output is never written.
    EXPECT_FALSE(std::filesystem::exists(tmp / "map.gif"));

    // --help prints the usage of the map command on stdout.
    ProcessResult help = RunToolProcess(tmp, {"--help"});
    EXPECT_TRUE(Contains(help.out, "quibgame-level map DATA_FOLDER")) << help.out;
}

TEST(Map, GraphvizWithoutPluginsIsAClearError) {
    TempDir tmp;
    std::filesystem::create_directories(tmp / "no-plugins");
    setenv("GVBINDIR", (tmp / "no-plugins").c_str(), 1); // Graphviz looks for its plugins there
    ProcessResult r =
        RunToolProcess(tmp, {"map", kDemoData.string(), "-o", (tmp / "m.png").string()});
    // Cleared right after the run, so later tests in this process do not inherit the empty plugin
    // folder.
    unsetenv("GVBINDIR");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(Contains(r.err, "Graphviz has no dot layout")) << r.err;
    // The failed layout leaves no output file behind.
    EXPECT_FALSE(std::filesystem::exists(tmp / "m.png"));
}
