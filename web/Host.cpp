// The browser's host over the game. The page draws the windows and forwards the player's events
// here; what the windows decide comes from logic/, the rules from engine/ and data/, exactly as
// in the desktop program. Each function hands back what the page must do next as a plain object;
// a decision's outcome comes as the window manager's commands (load, show, focus, activate, hide,
// unload, the end of the run) and the control that takes the keyboard. The page reports to the
// window manager what the player does to the windows and what happened (wmShow, wmHide,
// wmCloseBox, wmActivated, wmFocused, wmBox, wmKey). Message boxes are queued and taken by the
// page (takeMessages), which shows them in order.
//
// Yes/No questions: a browser page cannot wait inside a call for the player's answer. Every
// decision runs with logic's replaying message port: a run that reaches an unanswered question
// stops before it has changed anything and leaves the question (pendingQuestion); the page asks
// it, passes the answer (answerQuestion) and calls the same function again, which replays the
// decision with the answers given so far. The page starts each decision with newDecision.
#include "data/SaveStore.h"
#include "data/SaveTransfer.h"
#include "data/Settings.h"
#include "engine/Answering.h"
#include "engine/Level.h"
#include "engine/RecordingView.h"
#include "engine/Text.h"
#include "logic/Intro.h"
#include "logic/MainMenu.h"
#include "logic/Messages.h"
#include "logic/PersonalData.h"
#include "logic/RatingWindows.h"
#include "logic/SaveWindow.h"
#include "logic/Statistik.h"
#include "logic/WindowManager.h"
#include "platform/Files.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

using emscripten::val;

namespace quib::web {

namespace {

constexpr const char* kDataFolder = "/quib/data";
constexpr const char* kConfigFolder = "/quib/config";

class EndFlag : public ProcessEndPort {
public:
    void EndNow() override { ended = true; }
    bool ended = false;
};

// Draws from the time of day, as the desktop's random port does.
class TimeRandom : public RandomPort {
public:
    double Next01() override {
        static std::mt19937_64 rng(static_cast<std::uint64_t>(
            std::chrono::system_clock::now().time_since_epoch().count()));
        return std::uniform_real_distribution<double>(0.0, 1.0)(rng);
    }
};

// The main window's display state, handed to the page as one object. The switch to the picture
// view and the answer button's focus are requests the page carries out once, so each is taken
// from here when the page reads the state.
class WebView : public RecordingView {
public:
    bool TakePictureViewRequest() { return Take(pictureViewSwitches, pictureViewSeen_); }
    bool TakeFocusRequest() { return Take(answerFocus, answerFocusSeen_); }

private:
    static bool Take(int count, int& seen) {
        const bool asked = count != seen;
        seen = count;
        return asked;
    }
    int pictureViewSeen_ = 0, answerFocusSeen_ = 0;
};

// The save window's list: the names as read, and the SaveNames the save store checks against.
class NamesPort : public SaveListPort {
public:
    void Clear() override {
        names.clear();
        listed = SaveNames();
    }
    void Add(const std::string& utf8) override { names.push_back(utf8); }
    void Fill(const SaveNames& all) override {
        listed = all;
        names.clear();
        SaveListPort::Fill(all);
    }
    std::vector<std::string> names;
    SaveNames listed;
};

struct Host {
    Game game;
    WebView view;
    logic::ReplayMessages replay;
    std::vector<logic::Message> queue;
    std::optional<logic::Message> pending;
    EndFlag end;
    TimeRandom random;
    bool started = false;
    std::int16_t introTicks = 0;
    logic::PreparedJokes jokes;
    logic::SaveWindow sav{game};
    NamesPort savList;
    logic::WindowManager windows;
};

Host& H() {
    static Host host;
    return host;
}

val Strings(const std::vector<std::string>& items) {
    val a = val::array();
    for (std::size_t i = 0; i < items.size(); ++i)
        a.set(i, items[i]);
    return a;
}

template <std::size_t N> val Strings(const std::array<std::string_view, N>& items) {
    val a = val::array();
    for (std::size_t i = 0; i < N; ++i)
        a.set(i, std::string(items[i]));
    return a;
}

const char* CommandKind(logic::WindowCommand::Kind k) {
    using K = logic::WindowCommand::Kind;
    switch (k) {
    case K::Load: return "load";
    case K::Centre: return "centre";
    case K::Show: return "show";
    case K::Raise: return "raise";
    case K::Activate: return "activate";
    case K::Focus: return "focus";
    case K::Activation: return "activation";
    case K::Hide: return "hide";
    case K::Unload: return "unload";
    case K::EndProcess: return "end";
    }
    return "";
}

// The window manager's commands for the page: {kind, window (its element id), control}.
val Commands(const logic::WindowCommands& commands) {
    val a = val::array();
    for (std::size_t i = 0; i < commands.size(); ++i) {
        val c = val::object();
        c.set("kind", std::string(CommandKind(commands[i].kind)));
        c.set("window", std::string(logic::WindowName(commands[i].window)));
        c.set("control", commands[i].control);
        a.set(i, c);
    }
    return a;
}

// A decision's outcome as the window manager carries it out: the commands in order, and the
// control of the deciding window that takes the keyboard afterwards.
val OutcomeObject(const logic::Outcome& o) {
    val r = val::object();
    r.set("commands", Commands(H().windows.Apply(o)));
    r.set("focus", o.focus);
    return r;
}

// Runs one (re)run of a decision on the replaying port. A pending question is left for the page
// (result.pending true); the OK messages the run showed go to the queue.
template <typename F> val Decide(F&& run) {
    Host& h = H();
    h.replay.BeginRun();
    h.pending.reset();
    val result = val::object();
    try {
        result = run(static_cast<MessagePort&>(h.replay));
        result.set("pending", false);
    } catch (const logic::QuestionPending& q) {
        h.pending = q.question;
        result.set("pending", true);
    } catch (const std::exception& e) {
        // As the desktop windows' guard does: the failure is shown and the page goes on with an
        // outcome that changes no window (an exception thrown into the page would leave the
        // event half done and the replay holding this decision's answers).
        result = val::object();
        result.set("commands", val::array());
        result.set("focus", std::string());
        result.set("failed", true);
        result.set("pending", false);
        if (const auto* file = dynamic_cast<const FileError*>(&e))
            logic::ReportFileError(h.replay, *file, "");
        else
            h.replay.Show(std::string("Ein unerwarteter Fehler ist aufgetreten:\r\r") + e.what(),
                          "QuibGame - Fehler", MsgIcon::Warning, MsgButtons::Ok);
    }
    for (const logic::Message& m : h.replay.Fresh())
        h.queue.push_back(m);
    // A finished decision is forgotten: the next one starts without recorded answers.
    if (!h.pending)
        h.replay.Reset();
    return result;
}

val MessageObject(const logic::Message& m) {
    val o = val::object();
    o.set("text", m.text);
    o.set("title", m.title ? *m.title : std::string(kAppTitle));
    o.set("icon", static_cast<int>(m.icon));
    o.set("yesNo", m.buttons == MsgButtons::YesNo);
    return o;
}

// ---- messages and decisions ----

void NewDecision() {
    H().replay.Reset();
}

val PendingQuestion() {
    const Host& h = H();
    return h.pending ? MessageObject(*h.pending) : val::null();
}

void AnswerQuestion(bool yes) {
    H().replay.Answer(yes ? MsgResult::Yes : MsgResult::No);
}

val TakeMessages() {
    Host& h = H();
    val a = val::array();
    for (std::size_t i = 0; i < h.queue.size(); ++i)
        a.set(i, MessageObject(h.queue[i]));
    h.queue.clear();
    return a;
}

// ---- start window ----

// The settings file as the setup tool writes it on a first start, naming the data folder; an
// existing one keeps its counters. Then the start window's load.
val Boot() {
    return Decide([](MessagePort& messages) {
        Host& h = H();
        setenv("XDG_CONFIG_HOME", kConfigFolder, 1);
        const std::filesystem::path settings = SettingsFilePath();
        std::error_code ec;
        const bool missing = !std::filesystem::exists(settings, ec);
        if (missing || std::filesystem::file_size(settings, ec) == 0) {
            const SettingsRecord record = FirstStartSettings(kDataFolder);
            try {
                WriteSettingsFile(record);
            } catch (const FileError& e) {
                logic::ReportFileError(messages, e, "");
                val o = val::object();
                o.set("ok", false);
                return o;
            }
        }
        h.started = logic::IntroLoad(h.game, messages, h.end);
        val o = val::object();
        o.set("ok", h.started && !h.end.ended);
        return o;
    });
}

val IntroTexts() {
    val o = val::object();
    o.set("title", std::string(logic::kIntroTitle));
    o.set("frame", std::string(logic::kIntroFrameCaption));
    o.set("options", Strings(logic::kIntroOptionCaptions));
    o.set("renamed", std::string(logic::kIntroRenamedCaption));
    o.set("revealTick", logic::kIntroRevealTick);
    o.set("tickMs", logic::kIntroTickMilliseconds);
    return o;
}

bool IntroTick() {
    Host& h = H();
    return logic::IntroTick(h.game, h.introTicks);
}

val IntroOk(int selected) {
    return Decide([selected](MessagePort& messages) {
        Host& h = H();
        try {
            const logic::IntroOutcome o = logic::IntroChoice(h.game, selected, messages);
            val r = OutcomeObject(o);
            r.set("renameOptions", o.renameOptions);
            return r;
        } catch (const FileError& e) {
            logic::ReportFileError(messages, e, "");
            return OutcomeObject({});
        }
    });
}

// The start window's unload: the settings record goes back to its file.
val IntroUnload() {
    return Decide([](MessagePort& messages) {
        Host& h = H();
        if (h.started)
            logic::IntroUnload(h.game, messages);
        return val::object();
    });
}

// The same write while the run goes on (a page has no ordinary end that could wait for it). Runs
// outside the decisions, so a question on show stays pending; its messages join the queue.
void SaveCounters() {
    Host& h = H();
    if (!h.started)
        return;
    logic::ReplayMessages port;
    port.BeginRun();
    logic::IntroUnload(h.game, port);
    for (const logic::Message& m : port.Fresh())
        h.queue.push_back(m);
}

// ---- personal data ----

void DatenLoad() {
    Host& h = H();
    h.jokes = logic::PickJokes(h.random);
}

std::string DatenChange(int box, int typedLength) {
    const auto field = static_cast<logic::JokeField>(std::clamp(box, 0, 2));
    return logic::JokeBoxText(H().jokes.Of(field), static_cast<std::size_t>(std::max(typedLength, 0)));
}

val DatenOk(const std::string& name, const std::string& height, const std::string& hairColour,
            const std::string& eyeColour) {
    return Decide([&](MessagePort& messages) {
        return OutcomeObject(logic::PersonalDataOK(H().game, {name, height, hairColour, eyeColour},
                                                   messages));
    });
}

val DatenHelp() {
    return Decide([](MessagePort& messages) {
        logic::PersonalDataHelp(messages);
        return val::object();
    });
}

// ---- main window ----

val ViewState() {
    WebView& v = H().view;
    val o = val::object();
    o.set("question", v.questionText);
    o.set("picture", v.picture.string());
    o.set("pictureKind", v.pictureKind);
    o.set("pictureSerial", v.pictureLoads);
    o.set("pictureVisible", v.pictureVisible);
    o.set("noPicture", v.noticeVisible);
    // Events since the last call: the switch to the picture view, the focus on the answer button.
    o.set("showPictureView", v.TakePictureViewRequest());
    o.set("focusAnswer", v.TakeFocusRequest());
    o.set("level", v.levelLabel);
    o.set("iq", v.iqLabel);
    o.set("selected", v.selected);
    val answers = val::array();
    for (std::size_t i = 0; i < 4; ++i) {
        val a = val::object();
        a.set("caption", v.captions[i]);
        a.set("visible", v.visible[i]);
        answers.set(i, a);
    }
    o.set("answers", answers);
    o.set("inventory", Strings(v.inventory));
    const GameState& s = H().game.state;
    o.set("iqValue", static_cast<int>(s.IQ));
    o.set("levelValue", static_cast<int>(s.Level));
    o.set("questionValue", static_cast<int>(s.Question));
    return o;
}

val MainTexts() {
    val o = val::object();
    o.set("title", std::string(logic::kMainTitle));
    val menus = val::array();
    std::size_t mi = 0;
    for (const logic::Menu& menu : logic::MenuBar()) {
        val m = val::object();
        m.set("name", std::string(menu.name));
        m.set("caption", std::string(menu.caption));
        val entries = val::array();
        std::size_t ei = 0;
        for (const logic::MenuEntry& e : menu.entries) {
            val x = val::object();
            x.set("name", std::string(e.name));
            x.set("caption", std::string(e.caption));
            x.set("command", e.command ? static_cast<int>(*e.command) : -1);
            x.set("key", std::string(e.key));
            entries.set(ei++, x);
        }
        m.set("entries", entries);
        menus.set(mi++, m);
    }
    o.set("menus", menus);
    return o;
}

// The main window's load: the first question and the inventory.
val MainLoad() {
    Host& h = H();
    FillInForm(h.game.state, h.view);
    FillInList(h.game.state, h.view);
    return ViewState();
}

val MainState() {
    return ViewState();
}

void Select(int option) {
    WebView& v = H().view;
    for (int i = 0; i < 4; ++i)
        v.SetAnswerSelected(i, i == option);
}

// "Antworten": the engine's answer to the selected option. Only OK messages can come.
val Answer() {
    return Decide([](MessagePort& messages) {
        Host& h = H();
        val o = val::object();
        o.set("outcome", static_cast<int>(quib::AnswerQuestion(h.game, h.view, messages)));
        return o;
    });
}

int CommandForKey(const std::string& key) {
    const auto c = logic::CommandForKey(key);
    return c ? static_cast<int>(*c) : -1;
}

val MenuCommand(int command) {
    return Decide([command](MessagePort& messages) {
        Host& h = H();
        val r = OutcomeObject(logic::RunMenuCommand(
            h.game, static_cast<logic::MenuCommand>(command), h.view, messages));
        r.set("view", ViewState());
        return r;
    });
}

val MainActivated() {
    return OutcomeObject(logic::MainActivated());
}

// ---- save and load window ----

val SavNames() {
    return Strings(H().savList.names);
}

val SavActivate() {
    return Decide([](MessagePort& messages) {
        Host& h = H();
        const logic::SaveWindowLook look = h.sav.Activate();
        h.savList.Clear();
        h.sav.RefreshList(h.savList, messages);
        val o = val::object();
        o.set("known", look.mode != logic::SaveMode::Unknown);
        o.set("save", look.mode == logic::SaveMode::Save);
        o.set("okCaption", look.okCaption);
        o.set("prompt", look.prompt);
        o.set("name", look.accessibleName);
        o.set("readOnly", look.textReadOnly);
        o.set("disableClose", look.disableClose);
        o.set("focus", look.focus);
        o.set("names", SavNames());
        // The list was just read afresh, so no entry has the keyboard yet.
        o.set("select", look.focus == "lstSAV"
                            ? logic::SaveWindow::FirstSelection(
                                  static_cast<int>(h.savList.names.size()), -1)
                            : -1);
        return o;
    });
}

val StepObject(const logic::SaveStep& step) {
    val o = val::object();
    o.set("clearText", step.clearText);
    o.set("refreshList", step.refreshList);
    o.set("saved", step.saved);
    o.set("loaded", step.loaded);
    o.set("names", SavNames());
    return o;
}

void RefreshIf(const logic::SaveStep& step, MessagePort& messages) {
    if (step.refreshList) {
        Host& h = H();
        h.savList.Clear();
        h.sav.RefreshList(h.savList, messages);
    }
}

val SavOk(const std::string& typed, int row) {
    return Decide([&](MessagePort& messages) {
        Host& h = H();
        const SaveNames listed = h.savList.listed;
        const logic::SaveStep step =
            h.sav.Ok(typed, row, listed, [&h]() -> MainView& { return h.view; }, messages);
        RefreshIf(step, messages);
        val o = StepObject(step);
        o.set("view", ViewState());
        return o;
    });
}

std::string SavEntryText(const std::string& entry) {
    return logic::SaveWindow::EntryText(entry);
}

val SavDelete(int row) {
    return Decide([row](MessagePort& messages) {
        Host& h = H();
        const std::string entry =
            row >= 0 && static_cast<std::size_t>(row) < h.savList.names.size()
                ? h.savList.names[static_cast<std::size_t>(row)]
                : std::string();
        const logic::SaveStep step = h.sav.Delete(row, entry, messages);
        RefreshIf(step, messages);
        return StepObject(step);
    });
}

val SavDeleteAll() {
    return Decide([](MessagePort& messages) {
        Host& h = H();
        const logic::SaveStep step =
            h.sav.DeleteAll(static_cast<std::int64_t>(h.savList.names.size()), messages);
        RefreshIf(step, messages);
        return StepObject(step);
    });
}

val SavClose() {
    return OutcomeObject(logic::SaveWindow::Close());
}

// ---- high scores and ratings ----

val RatingObject(const logic::RatingShown& r) {
    val o = val::object();
    o.set("text", r.text);
    o.set("picture", r.picture.string());
    // What the page decodes it as ("BMP", ...); empty: the file is missing or no picture.
    o.set("pictureKind", r.picture.empty() ? std::string() : PictureKind(r.picture));
    return o;
}

val CurrentRating() {
    const auto r = logic::CurrentRating(H().game.state);
    return r ? RatingObject(*r) : val::null();
}

std::string RaiseIQ() {
    return logic::RaiseIQ(H().game.state);
}

val HighScoreLines() {
    return Strings(logic::HighScoreListLines(H().game.state));
}

// "cleared", "shown" (with text and picture) or "unchanged".
val HighScoreSelect(const std::string& line) {
    const logic::LineRating r = logic::HighScoreLineRating(H().game.state, line);
    val o = RatingObject(r.rating);
    o.set("kind", std::string(r.kind == logic::LineRating::Kind::Cleared ? "cleared"
                              : r.kind == logic::LineRating::Kind::Shown ? "shown"
                                                                         : "unchanged"));
    return o;
}

val HighScoreClear() {
    return Decide([](MessagePort& messages) {
        val o = val::object();
        o.set("cleared", logic::ClearHighScoreTable(H().game, messages));
        return o;
    });
}

val RatingTexts() {
    val o = val::object();
    o.set("bewertungTitle", std::string(logic::kBewertungTitle));
    o.set("highScoreTitle", std::string(logic::kHighScoreTitle));
    o.set("cleared", std::string(logic::kClearedText));
    return o;
}

// ---- statistics ----

val Statistics() {
    const logic::StatistikLines lines = logic::StatistikShown(H().game.settings);
    val o = val::object();
    o.set("starts", lines.starts);
    o.set("answers", lines.answers);
    o.set("times", Strings({lines.times.begin(), lines.times.end()}));
    o.set("summary", logic::StatistikSummary(lines));
    return o;
}

val StatisticsTimes() {
    const auto t = logic::StatistikTimes(H().game.settings);
    return Strings({t.begin(), t.end()});
}

// ---- the window manager ----

logic::Window WindowOf(const std::string& name) {
    // The page names only its own windows; anything else is taken as the main window.
    return logic::WindowNamed(name).value_or(logic::Window::Main);
}

val WmShow(const std::string& window) {
    return Commands(H().windows.Show(WindowOf(window)));
}

val WmHide(const std::string& window) {
    return Commands(H().windows.Hide(WindowOf(window)));
}

val WmCloseBox(const std::string& window) {
    return Commands(H().windows.CloseBoxPressed(WindowOf(window)));
}

val WmActivated(const std::string& window) {
    return Commands(H().windows.Activated(WindowOf(window)));
}

void WmFocused(const std::string& window, const std::string& control) {
    H().windows.Focused(WindowOf(window), control);
}

void WmBox(bool open) {
    if (open)
        H().windows.MessageBoxOpened();
    else
        H().windows.MessageBoxClosed();
}

// A key in `window` ("" for the message box or none): {key, shift, alt, ctrl} and the window's
// {tabStops, current, accessKeys: [[letter, control]], cancel}.
val WmKey(const std::string& window, val key, val context) {
    logic::KeyPress k{key["key"].as<std::string>(), key["shift"].as<bool>(),
                      key["alt"].as<bool>(), key["ctrl"].as<bool>()};
    logic::KeyContext c;
    c.tabStops = emscripten::vecFromJSArray<std::string>(context["tabStops"]);
    c.current = context["current"].as<std::string>();
    c.cancel = context["cancel"].as<std::string>();
    const val keys = context["accessKeys"];
    const auto n = keys["length"].as<unsigned>();
    for (unsigned i = 0; i < n; ++i) {
        const std::string letter = keys[i][0].as<std::string>();
        if (letter.size() == 1)
            c.accessKeys.emplace_back(letter[0], keys[i][1].as<std::string>());
    }
    const auto w = window.empty() ? std::nullopt : logic::WindowNamed(window);
    const logic::KeyResult r = H().windows.Key(w, k, c);
    val o = val::object();
    o.set("handled", r.handled);
    o.set("command", r.command ? static_cast<int>(*r.command) : -1);
    o.set("openMenu", r.openMenu);
    o.set("press", r.press);
    o.set("focus", r.focus);
    return o;
}

// ---- the data folder ----

// File names match as the game's file layer matches them: ASCII and Latin-1 capitals alike,
// trailing blanks ignored.
bool SameName(const std::string& a, const std::string& b) {
    return SameFileName(a, b);
}

// The files the game itself writes in its data folder.
val GameFiles() {
    val a = val::array();
    std::size_t i = 0;
    for (std::string_view name : kGameWrittenFiles)
        a.set(i++, std::string(name));
    return a;
}

// ---- saves that travel ----

// The saves file's refusal as the player sees it: nothing has changed.
void ReportRefusal(MessagePort& messages, const SavesFileError& e) {
    messages.Show(e.what(), kAppTitle, MsgIcon::Warning, MsgButtons::Ok);
}

val Bytes(const std::vector<std::uint8_t>& bytes) {
    // A copy owned by the page (a typed array made from another copies it): the view into the
    // module's memory is gone at its next growth.
    return val::global("Uint8Array")
        .new_(emscripten::typed_memory_view(bytes.size(), bytes.data()));
}

// Every saved game as one saves file: {bytes} (null when it could not be made; the message is
// queued).
val ExportSavesFile() {
    return Decide([](MessagePort& messages) {
        val o = val::object();
        o.set("bytes", val::null());
        try {
            o.set("bytes", Bytes(ExportSaves(H().game.state.DataPath)));
        } catch (const SavesFileError& e) {
            ReportRefusal(messages, e);
        }
        return o;
    });
}

val Names(const std::vector<std::string>& names) {
    return Strings(names);
}

// Merges a saves file into the saves; an equal name asks as saving under a listed name does.
// `size` is the file's size as the page knows it before reading it: a file over the limit is
// refused unread (`bytes` then empty). {imported, added, replaced, kept, names: the save window's
// list afresh}.
val ImportSavesFile(val bytes, double size) {
    return Decide([&](MessagePort& messages) {
        Host& h = H();
        val o = val::object();
        o.set("imported", false);
        try {
            if (!(size <= static_cast<double>(kMaxSavesFileBytes)))
                throw SavesFileTooBig();
            const std::vector<std::uint8_t> file =
                emscripten::convertJSArrayToNumberVector<std::uint8_t>(bytes);
            const ImportResult r = ImportSaves(h.game.state.DataPath, file, AskAsSaving(messages));
            o.set("imported", true);
            o.set("added", Names(r.added));
            o.set("replaced", Names(r.replaced));
            o.set("kept", Names(r.kept));
        } catch (const SavesFileError& e) {
            ReportRefusal(messages, e);
        }
        // The save window's list names the games now saved (a refused file changed none).
        h.savList.Clear();
        h.sav.RefreshList(h.savList, messages);
        o.set("names", SavNames());
        return o;
    });
}

double SavesFileLimit() {
    return static_cast<double>(kMaxSavesFileBytes);
}

} // namespace

EMSCRIPTEN_BINDINGS(quibgame) {
    using emscripten::function;
    function("newDecision", &NewDecision);
    function("pendingQuestion", &PendingQuestion);
    function("answerQuestion", &AnswerQuestion);
    function("takeMessages", &TakeMessages);
    function("boot", &Boot);
    function("introTexts", &IntroTexts);
    function("introTick", &IntroTick);
    function("introOk", &IntroOk);
    function("introUnload", &IntroUnload);
    function("saveCounters", &SaveCounters);
    function("datenLoad", &DatenLoad);
    function("datenChange", &DatenChange);
    function("datenOk", &DatenOk);
    function("datenHelp", &DatenHelp);
    function("mainTexts", &MainTexts);
    function("mainLoad", &MainLoad);
    function("mainState", &MainState);
    function("select", &Select);
    function("answer", &Answer);
    function("commandForKey", &CommandForKey);
    function("menuCommand", &MenuCommand);
    function("mainActivated", &MainActivated);
    function("savActivate", &SavActivate);
    function("savOk", &SavOk);
    function("savEntryText", &SavEntryText);
    function("savDelete", &SavDelete);
    function("savDeleteAll", &SavDeleteAll);
    function("savClose", &SavClose);
    function("currentRating", &CurrentRating);
    function("raiseIQ", &RaiseIQ);
    function("highScoreLines", &HighScoreLines);
    function("highScoreSelect", &HighScoreSelect);
    function("highScoreClear", &HighScoreClear);
    function("ratingTexts", &RatingTexts);
    function("statistics", &Statistics);
    function("statisticsTimes", &StatisticsTimes);
    function("wmShow", &WmShow);
    function("wmHide", &WmHide);
    function("wmCloseBox", &WmCloseBox);
    function("wmActivated", &WmActivated);
    function("wmFocused", &WmFocused);
    function("wmBox", &WmBox);
    function("wmKey", &WmKey);
    function("sameFileName", &SameName);
    function("gameFiles", &GameFiles);
    function("exportSaves", &ExportSavesFile);
    function("importSaves", &ImportSavesFile);
    function("savesFileLimit", &SavesFileLimit);
}

} // namespace quib::web
