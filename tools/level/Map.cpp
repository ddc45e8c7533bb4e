/*
 * Draws a story map of a level folder with Graphviz: each drawn level becomes a cluster, each
 * question a node, and each offered answer an edge to the record it leads to. DrawMap runs the
 * folder check and, when playthroughs are asked for, random play, then hands both reports to
 * MapBuilder. MapBuilder first creates every question node and then the answer edges, turning
 * findings and play figures into colours, SVG classes, labels and tooltips. Record text passes
 * through Readable and then one escaper, chosen by whether it lands in a plain label, a tooltip or
 * an HTML label. Graphviz messages of one drawing are collected in a global buffer so that a
 * failed layout or render can name Graphviz's reason.
 */
#include "Map.h"

#include "Check.h"
#include "LevelSource.h"
#include "Play.h"
#include "engine/Level.h"
#include "engine/Text.h"

#include <gvc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <tuple>

namespace fs = std::filesystem;

namespace quib::leveltool {

namespace {

// ---- text -------------------------------------------------------------------------------------

// A Windows-1252 field as UTF-8 text: NUL characters dropped; other control characters (which XML
// may not carry) and tabs as blanks; line breaks kept as '\n' when asked, else blanks; runs of
// blanks as one.
std::string Readable(std::string_view field, bool keepBreaks) {
    // Converted first, so every later test sees UTF-8 text in which multi-byte characters never
    // contain bytes below 0x20.
    std::string u = Cp1252ToUtf8(field);
    std::string r;
    for (std::size_t i = 0; i < u.size(); ++i) {
        char c = u[i];
        if (c == '\0')
            continue;
        if (c == '\r' || c == '\n') {
            // A CR LF pair is one break, not two.
            if (c == '\r' && i + 1 < u.size() && u[i + 1] == '\n')
                ++i;
            // Blanks before a break are dropped, so "a  \r\nb" gives "a\nb" when breaks are kept
            // and "a b" when they are not.
            while (!r.empty() && r.back() == ' ')
                r.pop_back();
            r += keepBreaks ? '\n' : ' ';
            continue;
        }
        if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
        // A blank is dropped at the start, after another blank and after a kept break; with the
        // step above, "  a \t b" gives "a b".
        if (c == ' ' && (r.empty() || r.back() == ' ' || r.back() == '\n'))
            continue;
        r += c;
    }
    // Trailing blanks and breaks go too, so a field of only NULs and blanks gives an empty string.
    while (!r.empty() && (r.back() == ' ' || r.back() == '\n'))
        r.pop_back();
    return r;
}

// "x1B" for the control character 0x1B.
std::string Hex(char c) {
    // Room for 'x', two hex digits and the terminating NUL.
    char buf[4];
    std::snprintf(buf, sizeof buf, "x%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
    return buf;
}

// Any bytes as UTF-8: a byte that is not part of a well-formed sequence becomes U+FFFD (a folder
// name need not be UTF-8, the SVG must be).
std::string ValidUtf8(std::string_view bytes) {
    std::string r;
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t cp = 0;
        std::size_t n = DecodeUtf8(bytes, i, cp);
        // Each byte that does not start a well-formed sequence is replaced by one U+FFFD and the
        // scan moves on by a single byte, so two stray bytes give two replacement characters.
        if (n == 0) {
            r += "\xEF\xBF\xBD";
            ++i;
        } else {
            r.append(bytes.substr(i, n));
            i += n;
        }
    }
    return r;
}

// Text for a Graphviz string attribute. Graphviz expands backslash sequences (\N: the node's
// name, \n, ...) and passes character entities through to the SVG, so a content's backslash is
// escaped and its '&' becomes an entity. A label expands once, a tooltip twice (Graphviz 2.42
// substitutes it once more when it writes the link), so a backslash takes 2 or 4 of them. Line
// breaks become the entity &#10;, which a tooltip shows as a line break; other control
// characters, which XML may not carry, become "\xHH".
std::string GvText(std::string_view utf8, int backslashes) {
    // Example for a label (two backslashes): "a\b" becomes "a\\b", which Graphviz expands back to
    // "a\b"; in a tooltip the same text gets four.
    std::string r;
    auto backslash = [&] { r.append(static_cast<std::size_t>(backslashes), '\\'); };
    for (char c : utf8) {
        if (c == '\\') {
            backslash();
        } else if (c == '&') {
            r += "&amp;";
        } else if (c == '\n') {
            // Tested before the general control-character case, so a line break never turns into
            // "\x0A".
            r += "&#10;";
        } else if (static_cast<unsigned char>(c) < 0x20) {
            // The backslashes precede the hex text so that, after Graphviz's expansions, a single
            // backslash followed by "xHH" is left.
            backslash();
            r += Hex(c);
        } else {
            r += c;
        }
    }
    return r;
}

// For edge labels: expanded once by Graphviz.
std::string GvLabel(std::string_view utf8) {
    return GvText(utf8, 2);
}
// For tooltips: expanded twice by Graphviz, hence four backslashes per content backslash.
std::string GvTooltip(std::string_view utf8) {
    return GvText(utf8, 4);
}

// Text inside a Graphviz HTML label.
std::string HtmlText(std::string_view utf8) {
    // Escapes the characters that HTML-like labels treat as markup; the resulting string is meant
    // for SetHtml, not Set.
    std::string r;
    for (char c : utf8) {
        switch (c) {
        case '&':
            r += "&amp;";
            break;
        case '<':
            r += "&lt;";
            break;
        case '>':
            r += "&gt;";
            break;
        case '"':
            r += "&quot;";
            break;
        case '\\': // HTML labels expand \N too
            r += "\\\\";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20)
                r += "\\\\" + Hex(c);
            else
                r += c;
        }
    }
    return r;
}

// Characters of UTF-8 text (for line widths).
std::size_t Width(std::string_view utf8) {
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), that is, code points:
    // "…" takes three bytes but counts as 1.
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// The first words of a text, wrapped into at most `lines` lines of about `width` characters;
// "…" marks text left out.
std::vector<std::string> FirstWords(const std::string& text, std::size_t width, std::size_t lines) {
    std::vector<std::string> r;
    std::string line;
    std::size_t pos = 0;
    bool cut = false;
    // Splits on single blanks, which suits text from Readable, where runs of blanks are already
    // one.
    while (pos < text.size()) {
        std::size_t end = text.find(' ', pos);
        std::string word = text.substr(pos, end == std::string::npos ? end : end - pos);
        pos = end == std::string::npos ? text.size() : end + 1;
        // A word that does not fit closes the line; a single word longer than width still takes a
        // line of its own, so lines may exceed width.
        if (!line.empty() && Width(line) + 1 + Width(word) > width) {
            r.push_back(line);
            line.clear();
            // Once the allowed number of lines is full, the word in hand and everything after it
            // are dropped.
            if (r.size() == lines) {
                cut = true;
                break;
            }
        }
        line += (line.empty() ? "" : " ") + word;
    }
    // When nothing was cut, the line being built is the last one; when text is empty the result is
    // empty.
    if (!cut && !line.empty())
        r.push_back(line);
    if (cut) {
        std::string& last = r.back();
        // Makes room for the mark on a full last line by removing its final word, unless that line
        // is a single word.
        if (Width(last) + 1 > width) {
            std::size_t space = last.rfind(' ');
            if (space != std::string::npos)
                last.erase(space);
        }
        last += " …";
    }
    return r;
}

bool IsOffered(const QuestionRecord& q, std::size_t k) {
    // An answer is offered only when its text is not blank after Trim; AnswerEdge draws no edge
    // and QuestionNode lists no loop for one that is not.
    return !Trim(q.AnswerText[k].Str()).empty();
}

std::string NodeName(int level, int question) {
    // Level 2, question 5 gives "L2Q5"; used both as Graphviz node name and as SVG id.
    return "L" + std::to_string(level) + "Q" + std::to_string(question);
}

std::string Signed(int v) {
    // 3 gives "+3", 0 gives "+0", -2 gives "-2".
    return (v >= 0 ? "+" : "") + std::to_string(v);
}

std::string Join(const std::vector<std::string>& parts, const std::string& sep) {
    // Empty parts are skipped, so Join({"", "b"}, ", ") gives "b" with no leading separator.
    std::string r;
    for (const std::string& p : parts)
        if (!p.empty())
            r += (r.empty() ? "" : sep) + p;
    return r;
}

// ---- Graphviz ---------------------------------------------------------------------------------

// Graphviz reports through a global error function; the messages of one drawing are collected
// here so that a failure can name Graphviz's reason.
std::string gvMessages;
int CollectGvMessage(char* message) {
    // Returning 0 tells Graphviz the message was handled; the text is kept in gvMessages, which
    // DrawMap clears before each drawing.
    gvMessages += message;
    return 0;
}

// One Graphviz context for the whole process, never freed: Graphviz 2.42's text layout plugin
// keeps a pointer into the font cache of the first context that measured text, so measuring in
// a second context would read the first one's freed memory.
GVC_t* Context() {
    // Created on first use; a null result is reported by DrawMap.
    static GVC_t* gvc = gvContext();
    return gvc;
}

// Lets a unique_ptr close a Graphviz graph with agclose.
struct GraphClose {
    void operator()(Agraph_t* g) const { agclose(g); }
};

char* C(const std::string& s) {
    // The cgraph API takes non-const char*; the pointer is valid only as long as s is.
    return const_cast<char*>(s.c_str());
}

void Set(void* obj, const char* name, const std::string& value) {
    // agsafeset declares the attribute with an empty default when the graph lacks it, then sets it
    // on obj.
    agsafeset(obj, const_cast<char*>(name), C(value), const_cast<char*>(""));
}

void SetHtml(Agraph_t* root, void* obj, const char* name, const std::string& html) {
    // agstrdup_html marks the string as an HTML-like label, so Graphviz parses it as markup
    // instead of plain text.
    char* s = agstrdup_html(root, C(html));
    agsafeset(obj, const_cast<char*>(name), s, const_cast<char*>(""));
    // Releases this function's own reference to the interned string after the attribute has been
    // set.
    agstrfree(root, s);
}

void Default(Agraph_t* g, int kind, const char* name, const char* value) {
    // Sets the default for every graph, node or edge (by kind) that does not set the attribute
    // itself.
    agattr(g, kind, const_cast<char*>(name), const_cast<char*>(value));
}

// ---- colours ----------------------------------------------------------------------------------

constexpr const char* kEdgeColour = "#4d4d4d";
constexpr const char* kNextLevelColour = "#1f63b0";
constexpr const char* kGameOverColour = "#8e3fa8";
constexpr const char* kFaultColour = "#d0021b";
constexpr const char* kTrappedColour = "#e8870e";
constexpr const char* kUnreachableColour = "#8c8c8c";
constexpr const char* kPictureColour = "#2f6f3e";

// Pale for a question that few games reached, strong for one that every game reached.
std::string ReachFill(double share) {
    // Share 0 gives #eef4fb, 1 gives #6ca6dc; share 0.5 gives channels 238-65=173, 244-39=205 and
    // 251-15.5≈236, that is #adcdec.
    const int pale[3] = {0xee, 0xf4, 0xfb}, strong[3] = {0x6c, 0xa6, 0xdc};
    // Room for "#rrggbb" and the terminating NUL.
    char buf[8];
    int c[3];
    for (int i = 0; i < 3; ++i)
        c[i] = static_cast<int>(std::lround(pale[i] + (strong[i] - pale[i]) * share));
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c[0], c[1], c[2]);
    return buf;
}

// ---- the map ----------------------------------------------------------------------------------

std::string FormatName(MapFormat f) {
    // The names Graphviz's renderers take; DrawMap also upper-cases them for error messages.
    switch (f) {
    case MapFormat::Svg:
        return "svg";
    case MapFormat::Png:
        return "png";
    case MapFormat::Pdf:
        return "pdf";
    case MapFormat::Dot:
        return "dot";
    }
    // Reached only for a value outside the enumerators; falls back to SVG.
    return "svg";
}

using Key = std::tuple<int, int, int>; // level, question, answer (0: the question)

// Turns a check report (and optionally a random-play report) into a Graphviz graph; holds
// references to the options and the random report and pointers into the check report, so all of
// them must outlive the builder.
class MapBuilder {
  public:
    MapBuilder(const MapOptions& o, const CheckReport& check,
               const std::optional<RandomReport>& random)
        : o_(o), random_(random) {
        // Only findings about one question or answer are kept: those with a file name, a negative
        // level or question 0 have no node to mark.
        for (const Finding& f : check.findings)
            if (f.file.empty() && f.level >= 0 && f.question > 0)
                findings_[{f.level, f.question, f.answer}].push_back(&f);
        // A level without records gets no cluster; edges into it become "missing" nodes through
        // Target.
        for (const CheckedLevel& l : check.levels)
            if (!l.questions.empty())
                levels_[l.number] = &l;
        if (random_) {
            for (const auto& [pos, reach] : random_->reached)
                reach_[pos] = reach;
            for (const auto& [key, t] : random_->taken)
                maxChosen_ = std::max(maxChosen_, t.chosen);
        }
    }

    // The graph, owned by the caller.
    std::unique_ptr<Agraph_t, GraphClose> Build(int& questions, int& answers) {
        // Any earlier graph held by g_ is closed by reset; Build hands its graph to the caller on
        // return.
        g_.reset(agopen(const_cast<char*>("map"), Agdirected, nullptr));
        Agraph_t* g = g_.get();
        Default(g, AGRAPH, "fontname", "DejaVu Sans");
        Default(g, AGRAPH, "fontsize", "11");
        Default(g, AGRAPH, "rankdir", "TB");
        Default(g, AGRAPH, "newrank", "true");
        Default(g, AGRAPH, "nodesep", "0.35");
        Default(g, AGRAPH, "ranksep", "0.45");
        Default(g, AGRAPH, "labelloc", "b");
        Default(g, AGRAPH, "labeljust", "l");
        Default(g, AGNODE, "shape", "box");
        Default(g, AGNODE, "style", "rounded,filled");
        Default(g, AGNODE, "fillcolor", "white");
        Default(g, AGNODE, "color", "#333333");
        Default(g, AGNODE, "fontname", "DejaVu Sans");
        Default(g, AGNODE, "fontsize", "10");
        Default(g, AGNODE, "margin", "0.08,0.04");
        Default(g, AGEDGE, "fontname", "DejaVu Sans");
        Default(g, AGEDGE, "fontsize", "8");
        Default(g, AGEDGE, "arrowsize", "0.6");
        Default(g, AGEDGE, "color", kEdgeColour);
        Default(g, AGEDGE, "fontcolor", "#333333");

        // First pass: clusters and question nodes for every drawn level; with a level option only
        // that one.
        for (const auto& [n, level] : levels_) {
            if (o_.level && *o_.level != n)
                continue;
            // Graphviz draws a subgraph as a framed box only when its name begins with "cluster".
            std::string name = "cluster_L" + std::to_string(n);
            Agraph_t* c = agsubg(g, C(name), 1);
            clusters_[n] = c;
            Set(c, "label",
                "Level " + std::to_string(n) + (n == 0 ? "  (Game-over-Seite)" : "") + "  ·  " +
                    LevelFileName(static_cast<std::int16_t>(n)));
            Set(c, "id", name);
            Set(c, "style", "rounded,filled");
            Set(c, "fillcolor", n == 0 ? "#f6f0f8" : "#f7f7f7");
            Set(c, "color", "#bbbbbb");
            Set(c, "fontsize", "13");
            Set(c, "labeljust", "l");
            Set(c, "labelloc", "t");
            for (std::size_t i = 0; i < level->questions.size(); ++i)
                QuestionNode(*level, static_cast<int>(i + 1));
        }
        // Second pass: edges only after all nodes exist, because Target looks a drawn question up
        // with nodes_.at, which would throw for a node not yet created.
        for (const auto& [n, c] : clusters_) {
            const CheckedLevel& level = *levels_.at(n);
            for (std::size_t i = 0; i < level.questions.size(); ++i)
                for (std::size_t k = 0; k < 4; ++k)
                    AnswerEdge(level, static_cast<int>(i + 1), k);
        }
        // Added last so it also covers the random-play rows when a report exists.
        Legend();
        questions = questions_;
        answers = answers_;
        // Moves ownership out; g_ is empty afterwards.
        return std::move(g_);
    }

  private:
    const std::vector<const Finding*>& FindingsAt(int level, int question, int answer) const {
        // Shared empty vector, so a lookup without findings can still return a reference.
        static const std::vector<const Finding*> none;
        auto it = findings_.find({level, question, answer});
        return it == findings_.end() ? none : it->second;
    }

    bool Has(int level, int question, int answer, FindingKind kind) const {
        for (const Finding* f : FindingsAt(level, question, answer))
            if (f->kind == kind)
                return true;
        return false;
    }

    std::vector<std::string> FindingLines(int level, int question, int answer) const {
        std::vector<std::string> r;
        for (const Finding* f : FindingsAt(level, question, answer))
            r.push_back("check: " + f->Format());
        return r;
    }

    void QuestionNode(const CheckedLevel& level, int qn) {
        const QuestionRecord& q = level.questions[static_cast<std::size_t>(qn - 1)];
        Agnode_t* node = agnode(clusters_.at(level.number), C(NodeName(level.number, qn)), 1);
        nodes_[{level.number, qn}] = node;
        ++questions_;

        std::vector<std::string> classes;
        // Answer 0 selects findings about the question itself.
        bool unreachable = Has(level.number, qn, 0, FindingKind::Unreachable);
        bool deadEnd = Has(level.number, qn, 0, FindingKind::DeadEnd);
        // Trapped questions come from the level's own list, not from the findings.
        bool trapped =
            std::find(level.trapped.begin(), level.trapped.end(), qn) != level.trapped.end();
        bool noPicture = Has(level.number, qn, 0, FindingKind::MissingPicture);
        if (unreachable)
            classes.push_back("unreachable");
        if (deadEnd)
            classes.push_back("deadend");
        if (trapped)
            classes.push_back("trapped");
        if (noPicture)
            classes.push_back("missing-picture");
        // Pushed last, which the peripheries test below relies on by looking at classes.back().
        if (level.number == 1 && qn == 1)
            classes.push_back("start");

        std::string text = Readable(q.QuestionText.Str(), false);
        std::string picture = Readable(Trim(q.PictureFile.Str()), false);
        bool hasPicture = !Trim(q.PictureFile.Str()).empty();

        // Label: the number in bold, the first words, the picture's name under a mark.
        std::vector<std::string> words = FirstWords(text, 26, 2);
        std::string html = "<b>" + std::to_string(qn) + "</b>";
        if (words.empty())
            html += " <i>(ohne Text)</i>";
        for (std::size_t i = 0; i < words.size(); ++i)
            html += (i == 0 ? "  " : "<br/>") + HtmlText(words[i]);
        // Answers that stay on this question: dot cannot place several labels of loops without
        // overlaps, so the loops carry only their numbers and the box says what they do.
        for (std::size_t k = 0; k < 4; ++k) {
            // Only answers that stay on this node are described in the box; all others get their
            // text on the edge in AnswerEdge.
            if (!IsOffered(q, k) || Destination(level.number, q, k) != std::pair(level.number, qn))
                continue;
            int a = static_cast<int>(k) + 1;
            std::string what = Join({AnswerEffect(q, k), AnswerRequirement(q, k)}, ", ");
            bool refused = Has(level.number, qn, a, FindingKind::Refused);
            if (refused)
                what = Join({what, "immer abgelehnt"}, ", ");
            // A loop with no effect, no requirement and no refusal is left out of the box; its
            // edge still shows its number.
            if (what.empty())
                continue;
            html += "<br/><font point-size=\"8\"" +
                    (refused ? " color=\"" + std::string(kFaultColour) + "\"" : std::string()) +
                    ">↻ " + std::to_string(a) + ": " + HtmlText(what) + "</font>";
        }
        if (hasPicture) {
            // A picture name made only of characters Readable drops still shows a placeholder,
            // since hasPicture looks at the trimmed raw field.
            std::string mark = "▣ " + HtmlText(picture.empty() ? "(Name ohne Zeichen)" : picture);
            if (noPicture)
                html += "<br/><font color=\"" + std::string(kFaultColour) + "\" point-size=\"9\">" +
                        mark + " fehlt</font>";
            else
                html += "<br/><font color=\"" + std::string(kPictureColour) +
                        "\" point-size=\"9\">" + mark + "</font>";
        }
        SetHtml(g_.get(), node, "label", html);
        Set(node, "id", NodeName(level.number, qn));

        std::string style = "rounded,filled";
        if (unreachable) {
            style += ",dashed";
            Set(node, "color", kUnreachableColour);
            Set(node, "fontcolor", "#666666");
        }
        // A dead end's colour wins over trapped; a missing picture colours the border only when
        // neither applies, and keeps the normal pen width.
        if (deadEnd || trapped) {
            Set(node, "color", deadEnd ? kFaultColour : kTrappedColour);
            Set(node, "penwidth", "2.5");
        } else if (noPicture) {
            Set(node, "color", kFaultColour);
        }
        if (classes.size() > 0 && classes.back() == "start")
            Set(node, "peripheries", "2");
        Set(node, "style", style);

        // Tooltip: the whole question, the picture, the figures of random play, the findings.
        std::vector<std::string> tip{"Level " + std::to_string(level.number) + ", Frage " +
                                     std::to_string(qn) + " (" + NodeName(level.number, qn) + ")"};
        // With breaks kept, so the tooltip shows the text's own lines; Join leaves out an empty
        // text.
        tip.push_back(Readable(q.QuestionText.Str(), true));
        if (hasPicture)
            tip.push_back("Bild: " + ShowField(q.PictureFile.Str()) +
                          (noPicture ? " (fehlt)" : ""));
        if (random_) {
            auto it = reach_.find({level.number, qn});
            RandomReport::Reach r = it == reach_.end() ? RandomReport::Reach{} : it->second;
            // Zero played games gives share 0 instead of dividing by zero.
            double share = o_.playthroughs > 0 ? double(r.playthroughs) / o_.playthroughs : 0.0;
            tip.push_back("Zufallsspiel: in " + std::to_string(r.playthroughs) + " von " +
                          std::to_string(o_.playthroughs) + " Spielen erreicht, " +
                          std::to_string(r.visits) + " Besuche");
            // A question no game reached keeps the white default fill.
            if (r.playthroughs > 0)
                Set(node, "fillcolor", ReachFill(share));
        }
        for (std::string& line : FindingLines(level.number, qn, 0))
            tip.push_back(std::move(line));
        // GvTooltip is applied once to the joined text, so the "\n" separators become &#10;
        // entities like the text's own breaks.
        Set(node, "tooltip", GvTooltip(Join(tip, "\n")));
        if (!classes.empty())
            Set(node, "class", Join(classes, " "));
    }

    // A node for a record that the folder lacks, or that lies in a level not drawn.
    Agnode_t* OtherNode(int level, int question, bool missing) {
        // Returns the node already made, so many answers into the same absent record share one
        // node.
        auto it = nodes_.find({level, question});
        if (it != nodes_.end())
            return it->second;
        auto c = clusters_.find(level);
        // Goes into its level's cluster when that level is drawn, otherwise into the root graph.
        Agraph_t* parent = c != clusters_.end() ? c->second : g_.get();
        std::string name = NodeName(level, question);
        Agnode_t* node = agnode(parent, C(name), 1);
        nodes_[{level, question}] = node;
        Set(node, "id", name);
        if (missing) {
            // No level entry means the file is absent or has no records; otherwise the level
            // exists but lacks this question.
            bool noFile = levels_.find(level) == levels_.end();
            Set(node, "class", "missing-record");
            Set(node, "label",
                noFile ? "Level " + std::to_string(level) + " fehlt"
                       : "Frage " + std::to_string(question) + " fehlt");
            Set(node, "style", "rounded,dashed,filled");
            Set(node, "fillcolor", "#fdecee");
            Set(node, "color", kFaultColour);
            Set(node, "fontcolor", kFaultColour);
            Set(node, "tooltip",
                GvTooltip(LevelFileName(static_cast<std::int16_t>(level)) +
                          (noFile
                               ? " fehlt oder ist leer: es gibt kein Level " + std::to_string(level)
                               : " hat keine Frage " + std::to_string(question))));
        } else {
            // Reached only when the record exists but its level has no cluster, which happens only
            // when a single level is drawn, so *o_.level is set here.
            Set(node, "class", "elsewhere");
            Set(node, "label",
                level == 0
                    ? "Game-over-Seite (Level 0)"
                    : "Level " + std::to_string(level) + ", Frage " + std::to_string(question));
            Set(node, "style", "rounded,dashed");
            Set(node, "tooltip",
                GvTooltip("nicht gezeichnet: diese Karte zeigt nur Level " +
                          std::to_string(*o_.level)));
        }
        return node;
    }

    // The record that answer k leads to when it is accepted.
    static std::pair<int, int> Destination(int level, const QuestionRecord& q, std::size_t k) {
        // Example: in level 3, "NEXT LEVEL" leads to (4, 1), "GAME OVER" to (0, 1), and an item
        // action with NextQuestion 5 to (3, 5).
        std::string kw = ActionKeyword(q.Action[k].Str());
        if (kw == "GAME OVER")
            return {0, 1};
        if (kw == "NEXT LEVEL")
            return {level + 1, 1};
        return {level, q.NextQuestion[k]};
    }

    Agnode_t* Target(int level, int question) {
        auto l = levels_.find(level);
        // A question number outside 1..record count, including 0 or negative values, counts as
        // missing.
        bool exists = l != levels_.end() && question >= 1 &&
                      question <= static_cast<int>(l->second->questions.size());
        if (exists && clusters_.count(level))
            return nodes_.at({level, question});
        return OtherNode(level, question, !exists);
    }

    void AnswerEdge(const CheckedLevel& level, int qn, std::size_t k) {
        const QuestionRecord& q = level.questions[static_cast<std::size_t>(qn - 1)];
        if (!IsOffered(q, k))
            return;
        int a = static_cast<int>(k) + 1;
        std::string kw = ActionKeyword(q.Action[k].Str());
        auto [toLevel, toQuestion] = Destination(level.number, q, k);
        bool loop = toLevel == level.number && toQuestion == qn;
        Agnode_t* from = nodes_.at({level.number, qn});
        Agnode_t* to = Target(toLevel, toQuestion);
        std::string key = "a" + std::to_string(a);
        // The name "a1".."a4" keeps answers distinct, since cgraph returns the existing edge for a
        // repeated name between the same two nodes; two answers to one target thus get two edges.
        Agedge_t* e = agedge(g_.get(), from, to, C(key), 1);
        ++answers_;
        std::string id = NodeName(level.number, qn) + "A" + std::to_string(a);
        Set(e, "id", id);

        std::vector<std::string> classes;
        bool refused = Has(level.number, qn, a, FindingKind::Refused);
        bool missing = Has(level.number, qn, a, FindingKind::MissingRecord);
        if (refused)
            classes.push_back("refused");
        if (missing)
            classes.push_back("missing-record");
        if (kw == "GAME OVER")
            classes.push_back("game-over");
        if (kw == "NEXT LEVEL")
            classes.push_back("next-level");

        std::string effect = AnswerEffect(q, k), requirement = AnswerRequirement(q, k);
        std::string label = std::to_string(a);
        // A loop keeps only its number: QuestionNode already wrote its effect into the box.
        if (!loop) {
            label += effect.empty() ? "" : ": " + GvLabel(effect);
            // "\\n" in the source is a backslash-n, which Graphviz expands into a line break in
            // the label.
            if (!requirement.empty())
                label += "\\n" + GvLabel(requirement);
            if (refused)
                label += "\\n(immer abgelehnt)";
        }
        Set(e, "label", label);

        std::string colour = kEdgeColour;
        std::string style = "solid";
        double width = 1.0;
        if (kw == "GAME OVER")
            colour = kGameOverColour;
        else if (kw == "NEXT LEVEL")
            colour = kNextLevelColour, width = 1.6;
        // A fault overrides the keyword colours and makes the edge dashed.
        if (refused || missing)
            colour = kFaultColour, style = "dashed";
        // No edge leaves the ranking (constraint=false): Graphviz 2.42 then may route such an
        // edge into freed memory ("Unable to reclaim box space in spline routing").

        bool jump = kw == "GAME OVER" || kw == "NEXT LEVEL";
        std::vector<std::string> tip{
            "Antwort " + std::to_string(a) + " von " + NodeName(level.number, qn) + ": " +
                Readable(q.AnswerText[k].Str(), true),
            "→ " + (jump ? kw + " (" : "") + NodeName(toLevel, toQuestion) + (jump ? ")" : "")};
        // For a jump the effect is the keyword itself, already on the line above.
        if (!effect.empty() && !jump)
            tip.push_back("Wirkung: " + effect);
        if (!requirement.empty())
            tip.push_back(requirement);
        if (random_) {
            auto it = random_->taken.find({level.number, qn, a});
            RandomReport::Taken t = it == random_->taken.end() ? RandomReport::Taken{} : it->second;
            std::string line = "Zufallsspiel: " + std::to_string(t.chosen) + "-mal gewählt";
            if (t.refused > 0)
                line += ", davon " + std::to_string(t.refused) + "-mal abgelehnt";
            tip.push_back(line);
            // With random play the width shows choice count instead of the keyword width: 0
            // choices give 0.60, the most-chosen answer 4.00, half of it 2.30.
            width = maxChosen_ > 0 ? 0.6 + 3.4 * double(t.chosen) / double(maxChosen_) : 0.6;
        }
        for (std::string& line : FindingLines(level.number, qn, a))
            tip.push_back(std::move(line));
        std::string tooltip = GvTooltip(Join(tip, "\n"));
        Set(e, "tooltip", tooltip);
        // The same tooltip on the label, so hovering over the text shows it too.
        Set(e, "labeltooltip", tooltip);
        Set(e, "color", colour);
        // Ordinary edges get dark grey text; coloured ones get text in their own colour.
        Set(e, "fontcolor", colour == kEdgeColour ? "#333333" : colour);
        Set(e, "style", style);
        char w[16];
        std::snprintf(w, sizeof w, "%.2f", width);
        Set(e, "penwidth", w);
        if (!classes.empty())
            Set(e, "class", Join(classes, " "));
    }

    // The legend, as the graph's own label below the drawing.
    void Legend() {
        auto row = [](const std::string& sample, const std::string& text) {
            return "<tr><td align=\"left\">" + sample + "</td><td align=\"left\">" + text +
                   "</td></tr>";
        };
        auto font = [](const char* colour, const std::string& text) {
            return "<font color=\"" + std::string(colour) + "\">" + text + "</font>";
        };
        std::string t = "<table border=\"0\" cellborder=\"0\" cellspacing=\"2\" cellpadding=\"2\">";
        // The folder name passes ValidUtf8 first because the SVG must be UTF-8 while a folder name
        // need not be.
        t += "<tr><td colspan=\"2\" align=\"left\"><b>" +
             HtmlText("Story-Map von " + ValidUtf8(o_.folder.string())) + "</b>" +
             (o_.level ? HtmlText(", nur Level " + std::to_string(*o_.level)) : "") + "</td></tr>";
        // Samples given as literal markup are already escaped; only text built at run time goes
        // through HtmlText.
        t += row("<b>3</b> Text …", "Frage 3 (Knoten L&lt;Level&gt;Q&lt;Frage&gt;): Nummer und "
                                    "Textanfang; der ganze Text im Tooltip");
        t += row(font(kPictureColour, "▣ bild.gif"), "die Frage hat ein Bild");
        t += row(font(kFaultColour, "▣ bild.gif fehlt"),
                 "Bild fehlt (missing-picture): das Spiel zeigt den Hinweis ohne Bild");
        t += row(font(kUnreachableColour, "- - - grau"),
                 "unerreichbar (unreachable): kein Weg von Frage 1 führt hierher");
        t += row(font(kFaultColour, "<b>━ roter Rand</b>"),
                 "Sackgasse (deadend): keine Antwort wird angeboten");
        t += row(font(kTrappedColour, "<b>━ oranger Rand</b>"),
                 "ohne Ausweg (trapped): kein Weg führt zu NEXT LEVEL oder GAME OVER");
        t += row(font(kFaultColour, "Frage 7 fehlt"),
                 "fehlender Datensatz (missing-record): die Datei hat diese Frage nicht");
        t += row("═ doppelter Rand", "Start: Level 1, Frage 1");
        t += row("2: +1 Wartemarke", "Antwort 2 und ihre Wirkung; darunter, was sie braucht");
        t += row("↻ 2: IQ -1", "Antwort 2 bleibt bei dieser Frage (Schleife)");
        t += row(font(kNextLevelColour, "→ NEXT LEVEL"), "weiter zu Frage 1 des nächsten Levels");
        t += row(font(kGameOverColour, "→ GAME OVER"), "zur Game-over-Seite (Level 0, Frage 1)");
        t += row(font(kFaultColour, "- - → rot"),
                 "immer abgelehnt (refused): keine Antwort gibt, was sie braucht; oder führt zu "
                 "einem fehlenden Datensatz (missing-record)");
        // The fill scale and width rows appear only when random play was run.
        if (random_) {
            std::string scale = "<font color=\"" + ReachFill(0.1) + "\">██</font><font color=\"" +
                                ReachFill(0.5) + "\">██</font><font color=\"" + ReachFill(1.0) +
                                "\">██</font>";
            t += row(scale,
                     HtmlText("Füllung: in wie vielen der " + std::to_string(o_.playthroughs) +
                              " Zufallsspiele erreicht (Seed " + std::to_string(o_.seed) +
                              "); weiß: in keinem"));
            t += row("━━ dick", "Strichstärke: wie oft die Antwort gewählt wurde (Zahlen im "
                                "Tooltip)");
        }
        t += "</table>";
        // Set on the root graph; the graph default labelloc "b" puts it below the drawing.
        SetHtml(g_.get(), g_.get(), "label", t);
    }

    const MapOptions& o_;
    const std::optional<RandomReport>& random_;
    std::unique_ptr<Agraph_t, GraphClose> g_;
    std::map<Key, std::vector<const Finding*>> findings_;
    std::map<int, const CheckedLevel*> levels_;
    std::map<int, Agraph_t*> clusters_;
    std::map<std::pair<int, int>, Agnode_t*> nodes_;
    std::map<std::pair<int, int>, RandomReport::Reach> reach_;
    long long maxChosen_ = 0;
    int questions_ = 0, answers_ = 0;
};

} // namespace

std::optional<MapFormat> MapFormatOf(const fs::path& file) {
    std::string ext = file.extension().string();
    // Lower-cases ASCII letters only, so ".SVG" and ".Png" are accepted.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    if (ext == ".svg")
        return MapFormat::Svg;
    if (ext == ".png")
        return MapFormat::Png;
    if (ext == ".pdf")
        return MapFormat::Pdf;
    // Both common Graphviz source extensions give the dot format.
    if (ext == ".dot" || ext == ".gv")
        return MapFormat::Dot;
    return std::nullopt;
}

std::string AnswerEffect(const QuestionRecord& q, std::size_t k) {
    std::string kw = ActionKeyword(q.Action[k].Str());
    // For a jump the keyword is the whole effect; amount and item are not shown.
    if (kw == "GAME OVER" || kw == "NEXT LEVEL")
        return kw;
    int amount = q.Amount[k];
    if (kw == "IQ")
        return amount == 0 ? "IQ ±0, IQ-Eintrag weg" : "IQ " + Signed(amount);
    std::string item = ShowField(q.Action[k].Str());
    if (item.empty())
        return amount == 0 ? "" : Signed(amount) + " (Gegenstand ohne Namen)";
    // Item "X": amount 0 gives "X weg", 2 gives "+2 X", -1 gives "X -1".
    if (amount == 0)
        return item + " weg";
    if (amount > 0)
        return Signed(amount) + " " + item;
    return item + " " + std::to_string(amount);
}

std::string AnswerRequirement(const QuestionRecord& q, std::size_t k) {
    std::string kw = ActionKeyword(q.Action[k].Str());
    if (kw == "GAME OVER" || kw == "NEXT LEVEL")
        return ""; // never checked
    std::string item = ShowField(q.RequiredItem[k].Str());
    if (item.empty())
        return "";
    int count = q.RequiredCount[k];
    // A count of 1 is left out; count 3 gives "braucht X ×3".
    return "braucht " + item + (count == 1 ? "" : " ×" + std::to_string(count));
}

Map DrawMap(const MapOptions& o) {
    std::error_code ec;
    // The error_code overload keeps a filesystem error from throwing here; any failure counts as
    // "does not exist".
    if (!fs::is_directory(o.folder, ec))
        throw std::runtime_error("the data folder " + o.folder.string() + " does not exist");
    // Records are kept because MapBuilder reads each question's fields from the checked levels.
    CheckReport check = CheckDataFolder(o.folder, /*keepRecords=*/true);
    // A requested level is validated before random play and Graphviz run, so a bad level number
    // fails early.
    if (o.level) {
        auto it = std::find_if(check.levels.begin(), check.levels.end(),
                               [&](const CheckedLevel& l) { return l.number == *o.level; });
        if (it == check.levels.end() || it->questions.empty())
            throw std::runtime_error(
                LevelFileName(static_cast<std::int16_t>(*o.level)) + " is missing or empty in " +
                o.folder.string() + ": there is no level " + std::to_string(*o.level) + " to draw");
    }
    std::optional<RandomReport> random;
    // Random play only when playthroughs are asked for; otherwise the map has no fill colours or
    // width scale.
    if (o.playthroughs > 0) {
        RandomOptions r;
        r.folder = o.folder;
        r.playthroughs = o.playthroughs;
        r.seed = o.seed;
        random = PlayRandom(r);
    }

    Map map;
    map.errors = check.Errors();
    map.warnings = check.Warnings();
    MapBuilder builder(o, check, random);

    // Messages from an earlier drawing are dropped so reason() names only this one's.
    gvMessages.clear();
    // Sets the level from which Graphviz reports messages, then routes them to CollectGvMessage.
    agseterr(AGERR);
    agseterrf(CollectGvMessage);
    struct ResetErrf {
        // Restores Graphviz's own error output on every way out, including the throws below.
        ~ResetErrf() { agseterrf(nullptr); }
    } resetErrf;

    GVC_t* gvc = Context();
    if (!gvc)
        throw std::runtime_error("Graphviz could not start");
    // The graph is closed when graph goes out of scope, after FreeLayout has run, since locals are
    // destroyed in reverse order.
    auto graph = builder.Build(map.questions, map.answers);
    Agraph_t* g = graph.get();
    // Graphviz's first message, without its "Error: " and the list it announces.
    auto reason = [] {
        // First line only; an empty buffer gives no reason text at all.
        std::string m = gvMessages.substr(0, gvMessages.find('\n'));
        if (m.rfind("Error: ", 0) == 0)
            m.erase(0, 7);
        if (std::size_t use = m.find(" Use one of:"); use != std::string::npos)
            m.erase(use);
        return m.empty() ? std::string() : " (Graphviz: " + m + ")";
    };
    if (gvLayout(gvc, g, "dot") != 0)
        throw std::runtime_error(
            "Graphviz has no dot layout: its plugins are not installed or not registered "
            "(Debian package libgvc6; as root, libgvc6-config-update -c registers them)" +
            reason());
    struct FreeLayout {
        GVC_t* c;
        Agraph_t* g;
        ~FreeLayout() { gvFreeLayout(c, g); }
    } freeLayout{gvc, g};
    char* data = nullptr;
    unsigned int length = 0;
    std::string format = FormatName(o.format);
    // A non-zero result or a null buffer both count as failure; a buffer returned with a failure
    // is still freed.
    if (gvRenderData(gvc, g, format.c_str(), &data, &length) != 0 || !data) {
        if (data)
            gvFreeRenderData(data);
        std::string upper = format;
        for (char& c : upper)
            c = static_cast<char>(c - 'a' + 'A');
        throw std::runtime_error("Graphviz cannot write " + upper +
                                 ": its renderer plugin is not available (Debian package "
                                 "libgvc6, which brings the cairo renderer for PNG and PDF)" +
                                 reason());
    }
    // The rendered bytes are copied before Graphviz's buffer is freed.
    map.bytes.assign(data, length);
    gvFreeRenderData(data);
    return map;
}

} // namespace quib::leveltool
