// The windows' descriptions: each window's controls consistent in themselves (names, frames,
// Tab order, access keys, places), and the web page written from them.
#include "logic/Forms.h"
#include "logic/FormsHtml.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace quib::test {
namespace {

using logic::Control;
using logic::ControlKind;
using logic::WindowDescription;

bool TakesKeyboard(const Control& c) {
    return c.kind != ControlKind::Label && c.kind != ControlKind::Frame &&
           c.kind != ControlKind::Image;
}

TEST(FormTable, EachWindowsControlsAreConsistent) {
    ASSERT_FALSE(logic::Windows().empty());
    std::set<std::string_view> windowNames;
    for (const WindowDescription& w : logic::Windows()) {
        SCOPED_TRACE(std::string(w.name));
        EXPECT_TRUE(windowNames.insert(w.name).second) << "window named twice";
        EXPECT_GT(w.clientWidth, 0);
        EXPECT_GT(w.clientHeight, 0);
        // A window without a title bar is named for screen readers by the description.
        if (!w.frame.titleBar) {
            EXPECT_FALSE(w.accessibleName.empty());
        }
        std::set<std::string_view> made;
        std::set<int> tabPlaces;
        std::map<char, std::string_view> accessKeys;
        for (const Control& c : w.controls) {
            SCOPED_TRACE(std::string(c.name));
            EXPECT_TRUE(made.insert(c.name).second) << "control named twice";
            const Control* parent = c.parent.empty() ? nullptr : logic::FindControl(w, c.parent);
            if (!c.parent.empty()) {
                // Made before its controls, and a frame.
                ASSERT_NE(parent, nullptr);
                EXPECT_TRUE(made.count(c.parent));
                EXPECT_EQ(parent->kind, ControlKind::Frame);
            }
            if (c.tabIndex >= 0) {
                EXPECT_TRUE(tabPlaces.insert(c.tabIndex).second) << "Tab place used twice";
                EXPECT_TRUE(TakesKeyboard(c)) << "a Tab stop on a control that takes no keys";
            }
            if (const char key = logic::AccessKey(c.caption)) {
                EXPECT_TRUE(accessKeys.emplace(key, c.name).second)
                    << "Alt+" << key << " also " << accessKeys[key];
            }
            if (!c.buddy.empty()) {
                const Control* buddy = logic::FindControl(w, c.buddy);
                ASSERT_NE(buddy, nullptr);
                EXPECT_TRUE(TakesKeyboard(*buddy));
            }
            // What the player operates lies inside what holds it.
            if (TakesKeyboard(c)) {
                const int width = parent ? parent->rect.width : w.clientWidth;
                const int height = parent ? parent->rect.height : w.clientHeight;
                EXPECT_GE(c.rect.left, 0);
                EXPECT_GE(c.rect.top, 0);
                EXPECT_LE(c.rect.left + c.rect.width, width);
                EXPECT_LE(c.rect.top + c.rect.height, height);
            }
        }
        // Tab places run 0, 1, 2, ... without a gap.
        int expected = 0;
        for (int place : tabPlaces)
            EXPECT_EQ(place, expected++);
        for (std::string_view name : w.lowered)
            EXPECT_NE(logic::FindControl(w, name), nullptr) << name;
    }
}

TEST(FormTable, CaptionsMarkTheirAccessKey) {
    struct Case {
        std::string_view caption;
        char key;
        std::string text;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"&OK", 'O', "OK"},
             {"&Eintrag löschen", 'E', "Eintrag löschen"},
             {"Schliessen", 0, "Schliessen"},
             {"Gut && schlecht", 0, "Gut & schlecht"},
             {"A && &b", 'B', "A & b"},
             {"Ende&", 0, "Ende&"},
             {"", 0, ""},
         }) {
        EXPECT_EQ(logic::AccessKey(c.caption), c.key) << c.caption;
        EXPECT_EQ(logic::CaptionText(c.caption), c.text) << c.caption;
    }
}

// The page's elements with an id, in document order.
std::vector<std::string> Ids(const std::string& html) {
    std::vector<std::string> ids;
    static const std::regex id(R"re(\sid="([^"]*)")re");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), id); it != std::sregex_iterator();
         ++it)
        ids.push_back((*it)[1]);
    return ids;
}

TEST(FormPage, IdsAreUniqueAndThePageScriptsFindTheirs) {
    const std::string html = logic::WindowsHtml();
    std::set<std::string> seen;
    for (const std::string& id : Ids(html))
        EXPECT_TRUE(seen.insert(id).second) << "id used twice: " << id;
    // What the page's script and its tests look up.
    for (const char* id :
         {"frmIntro", "frmIntro-title", "fraWahl", "fraWahl-caption", "introOptions", "introOK",
          "frmDaten", "txtName", "txtGroesse", "txtHaarfarbe", "txtAugenfarbe", "datenOK",
          "datenHilfe", "frmMain", "frmMain-title", "menuBar", "imgBild", "lblKeinBild",
          "lblLevel", "lblIQ", "lblFrage", "answers", "cmdAntworten", "chkKlick",
          "lstGegenstaende", "Option1", "Option2", "frmSAV", "frmSAV-name", "lblSAV", "txtSAV",
          "lstSAV", "savOK", "savDelete", "savDeleteAll", "savClose", "frmHighScore",
          "lstHighScore", "hsBild", "hsLabel", "hsDelete", "hsOK", "frmBewertung", "bwBild",
          "bwLabel", "bwIQ", "bwOK", "frmStatistik", "statText", "lblAnzahl", "lblAntworten",
          "lblSekunden", "lblMinuten", "lblStunden", "lblTage", "lblSekPro", "lblMinPro",
          "lblStdPro", "lblTagePro", "statOK", "frmInfo", "infoText", "infoOK", "frmHelp",
          "helpOK"})
        EXPECT_TRUE(seen.count(id)) << "no element " << id;
}

TEST(FormPage, ThePagesTabOrderIsTheWindowsTabOrder) {
    for (const WindowDescription& w : logic::Windows()) {
        SCOPED_TRACE(std::string(w.name));
        std::vector<std::pair<int, std::string>> stops;
        for (const Control& c : w.controls)
            if (c.tabIndex >= 0)
                stops.emplace_back(c.tabIndex, std::string(c.name));
        std::sort(stops.begin(), stops.end());
        // Each stop's first appearance on the page, by its caption-free marker: its data-tw.
        const std::string html = logic::WindowHtml(w);
        std::size_t last = 0;
        for (const auto& [place, name] : stops) {
            const Control& c = *logic::FindControl(w, name);
            const std::string tw = "data-tw=\"" + std::to_string(c.rect.left) + "," +
                                   std::to_string(c.rect.top) + "," +
                                   std::to_string(c.rect.width) + "," +
                                   std::to_string(c.rect.height) + "\"";
            const std::size_t at = html.find(tw);
            ASSERT_NE(at, std::string::npos) << name;
            EXPECT_GT(at, last) << name << " comes before an earlier Tab stop";
            last = at;
        }
    }
}

TEST(FormPage, WindowsAreFramesOrDialogsAndNamedAsOnTheDesktop) {
    struct Case {
        std::string_view window;
        std::vector<std::string> contains;
        std::vector<std::string> lacks;
    };
    for (const Case& c : std::vector<Case>{
             {"frmMain", {R"(aria-labelledby="frmMain-title")"}, {R"(role="dialog")"}},
             // The splash is read with the words printed on it.
             {"frmIntro",
              {R"(alt="Titelbild: QuibGame V1.0, 3 Level - Demo, © QuibGame-Team. Das einzige )"
               R"(Spiel, bei dem Dein IQ auch negativ werden kann.")"},
              {R"(role="dialog")"}},
             {"frmInfo", {R"(role="dialog")", R"(alt="Programmsymbol")"}, {}},
             {"frmDaten",
              {R"(aria-label="Personalien")", R"(<label class="label" for="txtName")"},
              {}},
             // A close box that ends the game is marked, so that the page names it for that.
             {"frmMain", {R"(data-close="end")"}, {}},
             {"frmSAV", {R"(data-close="end")"}, {}},
             {"frmHighScore", {}, {"data-close"}},
             // Windows read by their OK, which carries their text: no description of their own;
             // nor one taken from a label whose name is only "Bewertung".
             {"frmHighScore", {}, {"aria-describedby"}},
             {"frmBewertung", {}, {"aria-describedby", R"(role="status")"}},
             {"frmStatistik", {}, {"aria-describedby"}},
             {"frmInfo", {}, {"aria-describedby"}},
             // Quotes in a caption are written as entities, in text and in attributes.
             {"frmMain", {R"(>Deine &quot;schlaue&quot; Antwort:</legend>)"}, {}},
             // The question and the answers shrink to fit; a label that grows does not.
             {"frmMain", {R"(id="lblFrage" class="label wrap" data-fit="shrink")"}, {}},
             // Own fonts are data for the page's script: the page's policy refuses style
             // attributes, and a refused one would show the control in the window's font.
             {"frmDaten",
              {R"(data-font="font-family:Arial,&quot;DejaVu Sans&quot;,sans-serif;font-size:21px;")"},
              {" style="}},
             {"frmMain", {R"(data-font="font-weight:bold;font-style:italic;")"}, {" style="}},
             {"frmInfo", {R"(data-font="font-size:18px;font-weight:bold;")"}, {" style="}},
         }) {
        const std::string html = logic::WindowHtml(*logic::FindWindow(c.window));
        for (const std::string& s : c.contains)
            EXPECT_NE(html.find(s), std::string::npos) << c.window << " lacks " << s;
        for (const std::string& s : c.lacks)
            EXPECT_EQ(html.find(s), std::string::npos) << c.window << " has " << s;
    }
}

TEST(FormPage, TheWindowsGoWhereTheMarkerLineIsAndTextsWhereTheirNamesAre) {
    const std::string page = "<main>\n  <!-- windows -->\n</main>\n";
    const std::string filled = logic::FillPage(page, "<!-- windows -->");
    EXPECT_EQ(filled, "<main>\n" + logic::WindowsHtml() + "</main>\n");
    EXPECT_EQ(logic::FillPage("<main></main>", "<!-- windows -->"), "<main></main>");
    EXPECT_EQ(logic::FillPage(R"(<p>{{ended}}</p><b data-yes="{{yes}}" data-no="{{no}}">{{x}})",
                              "<!-- windows -->"),
              R"(<p>Das Spiel ist beendet.</p><b data-yes="&amp;Ja" data-no="&amp;Nein">{{x}})");
    // A quote in a text must not end the attribute that holds it.
    EXPECT_EQ(logic::FillPage(R"(<b data-m="{{manifestNoObject}}">)", "<!-- windows -->"),
              R"(<b data-m="data/manifest.json: kein Objekt mit &quot;content&quot; und &quot;seed&quot;">)");
}

// Each text is found by its name alone: a second text of the same name would never be shown.
TEST(FormPage, PageTextsHaveDistinctNames) {
    std::set<std::string_view> names;
    for (const logic::PageText& t : logic::PageTexts()) {
        EXPECT_FALSE(t.name.empty());
        EXPECT_TRUE(names.insert(t.name).second) << t.name;
    }
}

} // namespace
} // namespace quib::test
