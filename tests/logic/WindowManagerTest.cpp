// The windows' life as both hosts get it from the window manager: every window's close box, OK,
// Escape, Tab from its last control and the game's keys; the keyboard's way back; the host's
// reports taken as they come (a compositor may refuse to activate a window).
#include "logic/WindowManager.h"

#include <gtest/gtest.h>

namespace quib::logic {
// Readable failures: "Hide frmBewertung", "Focus frmMain cmdAntworten".
void PrintTo(const WindowCommand& c, std::ostream* os) {
    static constexpr const char* kKinds[] = {"Load",   "Centre",    "Show",       "Raise",
                                             "Focus",  "Activate",  "Activation", "Hide",
                                             "Unload", "EndProcess"};
    *os << kKinds[static_cast<int>(c.kind)] << ' ' << WindowName(c.window)
        << (c.control.empty() ? "" : " ") << c.control;
}
} // namespace quib::logic

namespace quib::test {
namespace {

using logic::KeyContext;
using logic::KeyPress;
using logic::KeyResult;
using logic::Window;
using logic::WindowCommand;
using logic::WindowCommands;
using logic::WindowManager;
using K = WindowCommand::Kind;

WindowCommand C(K kind, Window w, std::string control = {}) {
    return {kind, w, std::move(control)};
}

// Shows `w` as a host does: the request, then the host's report that it became active.
void ShowAndActivate(WindowManager& wm, Window w) {
    wm.Show(w);
    wm.Activated(w);
}

// The start window hidden, the main window active with the keyboard on "Antworten", and `w`
// shown over it and active (the personal data window over the start window instead).
WindowManager Playing(Window w) {
    WindowManager wm;
    ShowAndActivate(wm, Window::Intro);
    if (w == Window::Intro)
        return wm;
    if (w == Window::Daten) {
        ShowAndActivate(wm, Window::Daten);
        return wm;
    }
    wm.Hide(Window::Intro);
    ShowAndActivate(wm, Window::Main);
    wm.Focused(Window::Main, "cmdAntworten");
    if (w != Window::Main)
        ShowAndActivate(wm, w);
    return wm;
}

// Key results: the key blocked, and what it does besides.
KeyResult Blocked() {
    KeyResult r;
    r.handled = true;
    return r;
}
KeyResult FocusTo(std::string control) {
    KeyResult r = Blocked();
    r.focus = std::move(control);
    return r;
}
KeyResult PressOn(std::string control) {
    KeyResult r = Blocked();
    r.press = std::move(control);
    return r;
}
KeyResult MenuOpen(std::string menu) {
    KeyResult r = Blocked();
    r.openMenu = std::move(menu);
    return r;
}
KeyResult Runs(logic::MenuCommand command) {
    KeyResult r = Blocked();
    r.command = command;
    return r;
}

const WindowCommands kBackToMain{C(K::Focus, Window::Main, "cmdAntworten"),
                                 C(K::Activate, Window::Main)};
WindowCommands Then(WindowCommands first, const WindowCommands& more) {
    first.insert(first.end(), more.begin(), more.end());
    return first;
}

TEST(WindowManager, EveryWindowsCloseBoxOkEscapeTabAndGameKeys) {
    const WindowCommands end{C(K::Unload, Window::Intro), C(K::EndProcess, Window::Main)};
    struct Row {
        Window window;
        WindowCommands closeBox;
        bool okHides; // OK hides the window (the others' OK is a decision of their own)
        std::vector<std::string> tabStops;
    };
    const Row rows[] = {
        {Window::Intro, {}, false, {"Opt", "cmdOK"}},
        {Window::Daten,
         {},
         false,
         {"txtName", "txtGroesse", "txtHaarfarbe", "txtAugenfarbe", "Command1", "Command2"}},
        {Window::Main, end, false, {"Opt", "cmdAntworten", "chkKlick", "Option1"}},
        {Window::SAV,
         end,
         false,
         {"cmdOK", "lstSAV", "txtSAV", "cmdSchliessen", "cmdLoeschen", "cmdAllesLoeschen"}},
        {Window::HighScore,
         Then({C(K::Unload, Window::HighScore)}, kBackToMain),
         true,
         {"lstHighScore", "cmdLoeschen", "cmdOK"}},
        {Window::Bewertung,
         Then({C(K::Unload, Window::Bewertung)}, kBackToMain),
         true,
         {"Command1", "cmdOK"}},
        {Window::Statistik, Then({C(K::Unload, Window::Statistik)}, kBackToMain), true, {"cmdOK"}},
        {Window::Info, Then({C(K::Hide, Window::Info)}, kBackToMain), true, {"Command1"}},
        {Window::Help, Then({C(K::Unload, Window::Help)}, kBackToMain), true, {"cmdOK"}},
    };
    for (const Row& row : rows) {
        const Window w = row.window;
        SCOPED_TRACE(std::string(logic::WindowName(w)));
        {
            WindowManager wm = Playing(w);
            EXPECT_EQ(wm.CloseBoxPressed(w), row.closeBox);
            EXPECT_EQ(wm.Ended(), row.closeBox == end);
        }
        if (row.okHides) {
            WindowManager wm = Playing(w);
            EXPECT_EQ(wm.Hide(w), Then({C(K::Hide, w)}, kBackToMain));
            EXPECT_TRUE(wm.IsLoaded(w));
        }
        const WindowManager wm = Playing(w);
        const KeyContext here{row.tabStops, row.tabStops.back(), {}, {}};
        // No window has a cancel button: Escape is the window's own (a text box's, a list's).
        EXPECT_EQ(wm.Key(w, {"Escape"}, here), KeyResult{});
        EXPECT_EQ(wm.Key(w, {"Tab"}, here), FocusTo(row.tabStops[0]));
        EXPECT_EQ(wm.Key(w, {"Tab", true}, {row.tabStops, row.tabStops[0], {}, {}}),
                  FocusTo(row.tabStops.back()));
        // The game's keys are the main window's menu; elsewhere they do nothing, but they never
        // reach the browser (F5 would reload the page, F1 open its help).
        for (const auto& [key, command] : {std::pair{"F5", logic::MenuCommand::Save},
                                           {"F1", logic::MenuCommand::Instructions}}) {
            KeyResult expected = Blocked();
            if (w == Window::Main)
                expected.command = command;
            EXPECT_EQ(wm.Key(w, {key}, here), expected) << key;
        }
    }
}

TEST(WindowManager, AWindowUnloadedByItsCloseBoxIsLoadedAndCentredAnewTheInfoWindowOnActivation) {
    for (const Window w : {Window::Bewertung, Window::HighScore, Window::Statistik, Window::Help}) {
        SCOPED_TRACE(std::string(logic::WindowName(w)));
        WindowManager wm = Playing(w);
        wm.Focused(w, "cmdOK");
        wm.CloseBoxPressed(w);
        EXPECT_FALSE(wm.IsLoaded(w));
        EXPECT_EQ(wm.Show(w), (WindowCommands{C(K::Load, w), C(K::Centre, w), C(K::Show, w),
                                              C(K::Raise, w), C(K::Focus, w), C(K::Activate, w)}));
    }
    WindowManager wm = Playing(Window::Info);
    wm.CloseBoxPressed(Window::Info);
    wm.Activated(Window::Main);
    EXPECT_EQ(wm.Show(Window::Info),
              (WindowCommands{C(K::Show, Window::Info), C(K::Raise, Window::Info),
                              C(K::Focus, Window::Info), C(K::Activate, Window::Info)}));
    EXPECT_EQ(wm.Activated(Window::Info),
              (WindowCommands{C(K::Centre, Window::Info), C(K::Activation, Window::Info)}));
    // A return to the window that is active already is no activation.
    EXPECT_EQ(wm.Activated(Window::Info), WindowCommands{});
}

TEST(WindowManager, TheMainWindowsActivationLoadsTheSecondaryWindowsHidden) {
    WindowManager wm = Playing(Window::Main);
    wm.Apply(logic::MainActivated());
    for (const Window w : {Window::Info, Window::Bewertung, Window::Help, Window::HighScore,
                           Window::SAV, Window::Statistik}) {
        EXPECT_TRUE(wm.IsLoaded(w));
        EXPECT_FALSE(wm.IsShown(w));
    }
    // The second time hides only what is shown, and the keyboard stays in the main window.
    ShowAndActivate(wm, Window::Bewertung);
    wm.Activated(Window::Main);
    EXPECT_EQ(wm.Apply(logic::MainActivated()), WindowCommands{C(K::Hide, Window::Bewertung)});
    EXPECT_EQ(wm.Active(), Window::Main);
}

TEST(WindowManager, TheKeyboardGoesBackWhereItWasAndOnlyWhatTheHostReportsCounts) {
    WindowManager wm = Playing(Window::Main);
    ShowAndActivate(wm, Window::Statistik);
    wm.Focused(Window::Statistik, "cmdOK");
    ShowAndActivate(wm, Window::Help);
    // The help window goes: the statistics window below gets the keyboard on its OK.
    EXPECT_EQ(wm.Hide(Window::Help),
              (WindowCommands{C(K::Hide, Window::Help), C(K::Focus, Window::Statistik, "cmdOK"),
                              C(K::Activate, Window::Statistik)}));
    // A compositor that did not activate it: the main window stays active, and hiding the window
    // that never had the keyboard moves nothing.
    wm.Activated(Window::Main);
    wm.Show(Window::Bewertung);
    EXPECT_EQ(wm.Active(), Window::Main);
    EXPECT_EQ(wm.Hide(Window::Bewertung), WindowCommands{C(K::Hide, Window::Bewertung)});
    // A window that went away by itself hands the keyboard on too, to the window active last.
    ShowAndActivate(wm, Window::Info);
    EXPECT_EQ(wm.Hidden(Window::Info), kBackToMain);
    // After the end nothing moves any more.
    wm.Apply(logic::OrdinaryEnd());
    EXPECT_EQ(wm.Show(Window::Help), WindowCommands{});
    EXPECT_EQ(wm.Activated(Window::Main), WindowCommands{});
}

TEST(WindowManager, AMessageBoxHasEveryKey) {
    WindowManager wm = Playing(Window::SAV);
    wm.MessageBoxOpened();
    const KeyContext yesNo{{"ja", "nein"}, "ja", {{'j', "ja"}, {'n', "nein"}}, "nein"};
    // (Keys as plain characters: GCC 12 warns wrongly about strings in such a table.)
    struct Case {
        const char* key;
        bool shift, alt, ctrl;
        KeyResult result;
    };
    const Case cases[] = {
        {"Tab", false, false, false, FocusTo("nein")},
        {"Tab", true, false, false, FocusTo("nein")},
        {"Escape", false, false, false, PressOn("nein")},
        {"n", false, false, false, PressOn("nein")},
        {"J", false, true, false, PressOn("ja")},
        {"x", false, true, false, Blocked()},
        {"F5", false, false, false, Blocked()},
        {"F1", false, false, false, Blocked()},
        {"F2", false, false, true, Blocked()},
        {"Enter", false, false, false, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wm.Key(Window::SAV, {c.key, c.shift, c.alt, c.ctrl}, yesNo), c.result) << c.key;
    wm.MessageBoxClosed();
    EXPECT_FALSE(wm.MessageBoxOpen());
    // Without a window of ours the game's keys are still kept from the browser.
    EXPECT_EQ(wm.Key(std::nullopt, {"F5"}, {}), Blocked());
}

TEST(WindowManager, AltWithALetterOpensAMenuOrPressesAControlAndNeverReachesTheBrowser) {
    const WindowManager wm = Playing(Window::Main);
    const KeyContext main{{"cmdAntworten"}, "cmdAntworten", {{'a', "cmdAntworten"}}, {}};
    struct Case {
        Window window;
        const char* key;
        bool shift, alt, ctrl;
        KeyResult result;
    };
    const Case cases[] = {
        {Window::Main, "o", false, true, false, MenuOpen("mnuOptionen")},
        {Window::Main, "D", true, true, false, MenuOpen("mnuDatei")},
        {Window::Main, "a", false, true, false, PressOn("cmdAntworten")},
        {Window::Main, "q", false, true, false, Blocked()},
        {Window::SAV, "o", false, true, false, Blocked()},
        {Window::Main, "a", false, false, false, {}},
        {Window::Main, "F2", true, false, false, Blocked()},
        {Window::Main, "F9", false, false, false, Runs(logic::MenuCommand::Rating)},
        {Window::Main, "F3", false, false, false, {}},
        {Window::SAV, "F4", false, true, false, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wm.Key(c.window, {c.key, c.shift, c.alt, c.ctrl}, main), c.result) << c.key;
}

TEST(WindowManager, NamesBothWays) {
    for (const Window w : logic::kWindows)
        EXPECT_EQ(logic::WindowNamed(logic::WindowName(w)), w);
    // The descriptions stand in the enum's order: the manager finds them by it.
    const std::vector<std::string_view> names = {"frmIntro",     "frmDaten",     "frmMain",
                                                 "frmSAV",       "frmHighScore", "frmBewertung",
                                                 "frmStatistik", "frmInfo",      "frmHelp"};
    ASSERT_EQ(logic::Windows().size(), names.size());
    for (const Window w : logic::kWindows)
        EXPECT_EQ(logic::WindowName(w), names[static_cast<std::size_t>(w)]);
    EXPECT_EQ(logic::WindowNamed("Main"), std::nullopt);
}

} // namespace
} // namespace quib::test
