// The browser's host over the game: the page draws the windows and forwards the player's events
// here; the rules run in the engine and data layers exactly as on the desktop. Every function
// returns what the page must show next as a plain object; message boxes that the rules raise are
// queued (takeMessages) and shown by the page in order.
//
// Yes/No questions: MessagePort::Show is synchronous, but the page can only answer a question
// after control went back to the browser. A routine that asks is therefore run first with a port
// that answers No and records the question (every question of the game changes nothing on No);
// the page shows the recorded question and, on Yes, runs the routine again with a port that
// answers Yes. This keeps the engine unchanged and needs no asyncify (which would double the size
// of the wasm and slow every call).
#include "data/Ratings.h"
#include "data/SaveStore.h"
#include "data/Settings.h"
#include "engine/Answering.h"
#include "engine/HighScores.h"
#include "engine/Level.h"
#include "engine/Statistics.h"
#include "engine/Text.h"
#include "platform/Files.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

using emscripten::val;

namespace quib::web {

namespace {

constexpr const char* kDataFolder = "/quib/data";
constexpr const char* kConfigFolder = "/quib/config";

struct Message {
    std::string text, title;
    bool appTitle = true;
    int icon = 0;
    bool yesNo = false;
};

// Queues OK messages; a question is answered with `answer` and remembered in `asked`.
class QueueMessages : public MessagePort {
public:
    MsgResult Show(std::string_view text, std::optional<std::string_view> title, MsgIcon icon,
                   MsgButtons buttons) override {
        Message m{std::string(text), title ? std::string(*title) : std::string(kAppTitle),
                  !title.has_value(), static_cast<int>(icon), buttons == MsgButtons::YesNo};
        if (m.yesNo) {
            asked.push_back(m);
            return answer;
        }
        queue.push_back(std::move(m));
        return MsgResult::Ok;
    }
    std::vector<Message> queue;
    std::vector<Message> asked;
    MsgResult answer = MsgResult::No;
};

class EndFlag : public ProcessEndPort {
public:
    void EndNow() override { ended = true; }
    bool ended = false;
};

// The main window's display state, handed to the page as one object.
class WebView : public MainView {
public:
    void SetQuestionText(const std::string& text) override { question = text; }
    PictureLoadResult LoadPicture(const std::filesystem::path& file) override {
        const PictureLoadResult probe = ProbePictureFile(file);
        if (probe != PictureLoadResult::Loaded)
            return probe;
        // The page decodes it; a file that does not start like a picture fails here as it would
        // in the desktop loader, and the element keeps its last picture.
        std::ifstream in(file, std::ios::binary);
        char head[4] = {};
        in.read(head, 4);
        const std::string h(head, 4);
        if (!(h.rfind("BM", 0) == 0 || h.rfind("GIF8", 0) == 0 || h == "\x89PNG" ||
              h.rfind("\xFF\xD8", 0) == 0))
            return PictureLoadResult::OtherFailure;
        picture = file.string();
        ++pictureSerial;
        return PictureLoadResult::Loaded;
    }
    void SetPictureVisible(bool visible) override { pictureVisible = visible; }
    void SetNoPictureNoticeVisible(bool visible) override { noPicture = visible; }
    void SetAnswerCaption(int option, const std::string& caption) override {
        if (option >= 0 && option < 4)
            captions[static_cast<std::size_t>(option)] = caption;
    }
    void SetAnswerVisible(int option, bool visible) override {
        if (option >= 0 && option < 4)
            visibleOpt[static_cast<std::size_t>(option)] = visible;
    }
    void SetAnswerSelected(int option, bool on) override {
        if (option >= 0 && option < 4) {
            if (on)
                selected = option;
            else if (selected == option)
                selected = -1;
        }
    }
    int SelectedAnswer() const override { return selected; }
    void SetLevelLabel(const std::string& text) override { level = text; }
    void SetIQLabel(const std::string& text) override { iq = text; }
    void ClearInventoryList() override { inventory.clear(); }
    void AddInventoryLine(const std::string& line) override { inventory.push_back(line); }
    void ShowPictureView() override { pictureView = true; }
    void FocusAnswerButton() override { focusAnswer = true; }

    std::string question, picture, level, iq;
    int pictureSerial = 0;
    bool pictureVisible = true, noPicture = false, pictureView = true, focusAnswer = false;
    std::array<std::string, 4> captions;
    std::array<bool, 4> visibleOpt{};
    int selected = -1;
    std::vector<std::string> inventory;
};

val Strings(const std::vector<std::string>& items) {
    val a = val::array();
    for (std::size_t i = 0; i < items.size(); ++i)
        a.set(i, items[i]);
    return a;
}

std::string FileErrorText(const FileError& e, std::string_view what) {
    return std::string(what) + "\r\rDatei: " + e.path().string() + "\rGrund: " + e.reason();
}

struct Host {
    Game game;
    WebView view;
    QueueMessages messages;
    EndFlag end;
    bool started = false;
    int introTicks = 0;
    bool gameLoaded = false; // a game was loaded in the start-up load mode
    std::array<std::string, 3> fakes; // the personal data window's joke entries
    std::vector<std::string> saveNames;

    void FileMessage(const FileError& e, std::string_view what) {
        messages.Show(FileErrorText(e, what), "QuibGame - Dateifehler", MsgIcon::Warning,
                      MsgButtons::Ok);
    }
};

Host& H() {
    static Host host;
    return host;
}

val ViewState() {
    WebView& v = H().view;
    val o = val::object();
    o.set("question", v.question);
    o.set("picture", v.picture);
    o.set("pictureSerial", v.pictureSerial);
    o.set("pictureVisible", v.pictureVisible);
    o.set("noPicture", v.noPicture);
    o.set("pictureView", v.pictureView);
    o.set("focusAnswer", v.focusAnswer);
    v.focusAnswer = false;
    o.set("level", v.level);
    o.set("iq", v.iq);
    o.set("selected", v.selected);
    val answers = val::array();
    for (std::size_t i = 0; i < 4; ++i) {
        val a = val::object();
        a.set("caption", v.captions[i]);
        a.set("visible", v.visibleOpt[i]);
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

// ---- start-up ----

// The settings file as the setup tool writes it on a first start, naming the data folder; an
// existing one keeps its counters.
bool Boot() {
    Host& h = H();
    setenv("XDG_CONFIG_HOME", kConfigFolder, 1);
    const std::filesystem::path settings = SettingsFilePath();
    std::error_code ec;
    if (!std::filesystem::exists(settings, ec) || std::filesystem::file_size(settings, ec) == 0) {
        SettingsRecord record;
        record.Status = "";
        record.SetupText1 = "";
        record.SetupText2 = "";
        record.DataFolder = kDataFolder;
        try {
            WriteSettingsFile(record);
        } catch (const FileError& e) {
            h.FileMessage(e, "Die Einstellungsdatei konnte nicht geschrieben werden.");
            return false;
        }
    }
    h.started = LoadSettings(h.game, h.messages, h.end);
    return h.started && !h.end.ended;
}

// The start window's one-second timer: counts the running time; the third tick reveals the
// choices (true once).
bool IntroTick() {
    Host& h = H();
    h.game.settings.Seconds = SaturatingAdd32(h.game.settings.Seconds, 1);
    if (h.introTicks >= 3)
        return false;
    ++h.introTicks;
    return h.introTicks == 3;
}

// The start window's OK with option `selected` (-1: none): what comes next.
std::string IntroOk(int selected) {
    Host& h = H();
    GameState& state = h.game.state;
    switch (selected) {
    case 0:
        h.messages.Show("Deine idiodische Frage muss bestraft werden. Du beginnst das Spiel mit "
                        "erschwerten Bedingungen, das heisst, Dein Anfangs-IQ wird auf -10 gesetzt!",
                        "Fehler Nr. 12,3433:42,443", MsgIcon::None, MsgButtons::Ok);
        state.IQ = -10;
        state.Inventory[0].Name = "IQ";
        state.Inventory[0].Count = -10;
        return "daten";
    case 1:
        return "daten";
    case 2:
        try {
            if (AnyGameSaved(state)) {
                state.SaveDialogMode = "1LAD";
                return "sav";
            }
        } catch (const FileError& e) {
            h.FileMessage(e, "Die gespeicherten Spiele konnten nicht gelesen werden.");
            return "";
        }
        h.messages.Show("Du Schleimsack hast noch gar kein Spiel abgespeichert, und "
                        "wahrscheinlich auch noch gar nie eins gespielt!",
                        "Fehler in {4R39-3992-0030-4FF3}", MsgIcon::None, MsgButtons::Ok);
        return "";
    case 3:
        return "help";
    case 4:
        h.messages.Show(
            "Zugang verweigert!\rFans von Quib Wuttgerst haben hier nichts verloren. Wer so etwas "
            "freiwillig sagt, braucht kein Spiel, sondern dringend einen Termin beim Onkel Doktor. "
            "Das Programm schützt sich jetzt vor Dir und beendet sich.",
            "Schwerer Ausnahmefehler 0E in Modul FANFILTR.DLL bei 0137:BFF9A5D0", MsgIcon::None,
            MsgButtons::Ok);
        return "end";
    case 5:
        h.messages.Show("Quib Wuttgerst kennt keine Gnade\r\r(er kennt eigentlich prinzipiell "
                        "NICHTS, sonst könnte man ja noch meinen er sei so ein linksextremer "
                        "Intellektueller!)",
                        std::nullopt, MsgIcon::None, MsgButtons::Ok);
        return "daten";
    default:
        return "renamed";
    }
}

std::string RenamedCaption() {
    return "Leider kann ich nicht richtig lesen und muss immer hirnlos drauflosklicken...";
}

// ---- personal data ----

val DatenLoad() {
    static const char* const heights[4] = {
        "Bald so gross wie Papi", "1.740941857395205928429482948274838472937498492749274m",
        "durschnittlich", "8'6\"ft"};
    static const char* const hair[4] = {"fahl braun", "kahl", "schimmelgrün", "nikotingelb"};
    static const char* const eyes[4] = {"milchig grau", "blaugeschlagen", "rot blutend",
                                        "scheissbraun"};
    static std::mt19937 rng(static_cast<unsigned>(
        std::chrono::steady_clock::now().time_since_epoch().count()));
    std::uniform_int_distribution<int> pick(0, 3);
    Host& h = H();
    h.fakes = {heights[pick(rng)], hair[pick(rng)], eyes[pick(rng)]};
    return Strings({h.fakes.begin(), h.fakes.end()});
}

// What a joke box shows after the player typed: as many characters of its joke entry as the box
// holds (counted in UTF-16 code units by the page, which passes the length).
std::string DatenChange(int box, int length) {
    const std::string& joke = H().fakes.at(static_cast<std::size_t>(std::clamp(box, 0, 2)));
    // Cut at a character boundary of the UTF-8 text.
    std::size_t i = 0;
    int units = 0;
    while (i < joke.size() && units < length) {
        const auto c = static_cast<unsigned char>(joke[i]);
        const std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        i += n;
        units += n == 4 ? 2 : 1;
    }
    return joke.substr(0, i);
}

bool DatenOk(const std::string& name, const std::string& height, const std::string& hairColour,
             const std::string& eyeColour) {
    Host& h = H();
    if (name.empty()) {
        h.messages.Show("Auch wenn Du keinen Namen hast, gib einfach etwas ein...",
                        "Fehler Nr. 1.304E+09", MsgIcon::Warning, MsgButtons::Ok);
        return false;
    }
    SaveRecord& player = h.game.state.Player;
    player.PlayerName = Utf8ToCp1252(name);
    player.Height = height.empty() ? std::string("(keine Angabe)") : Utf8ToCp1252(height);
    player.HairColour = hairColour.empty() ? std::string("(streng geheim)") : Utf8ToCp1252(hairColour);
    player.EyeColour = eyeColour.empty() ? std::string("(bin blind...)") : Utf8ToCp1252(eyeColour);
    return true;
}

// ---- main window ----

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

void SetPictureView(bool on) {
    H().view.pictureView = on;
}

std::string Answer() {
    Host& h = H();
    return std::to_string(static_cast<int>(AnswerQuestion(h.game, h.view, h.messages)));
}

// The new-game menu item: a question, then the new game on Yes.
std::string NewGameQuestion() {
    return "Tatsächlich?";
}
val NewGame() {
    Host& h = H();
    h.game.state.StartNewGame();
    FillInList(h.game.state, h.view);
    FillInForm(h.game.state, h.view);
    return ViewState();
}

std::string QuitQuestion() {
    return "Sorry die dumme Frage, doch rein theoretisch könnte es doch möglich sein, dass Du "
           "vergessen hast, das Spiel zu speichern. Es wäre eigentlich auch verstellbar, dass Du "
           "aus Versehen auf 'beenden' geklickt hast. Deshalb:\r\rWillst Du das Spiel wirklich "
           "verlassen?";
}

// Writes the settings record back: the ordinary end of a run (and, in the browser, every few
// seconds, since a closed tab runs no code).
void SaveCounters() {
    Host& h = H();
    if (!h.started)
        return;
    try {
        SaveSettings(h.game);
    } catch (const FileError& e) {
        h.FileMessage(e, "Die Spielstatistik konnte nicht gespeichert werden. Die "
                         "Einstellungsdatei bleibt, wie sie vor diesem Spiel war.");
    }
}

std::string Goodbye() {
    return "Danke fürs Spielen vom prima Anti KXQ Adventure Game - Demo!\r\rDiese Demo Version "
           "besteht aus 3 Levels, wir hoffen es werden bald mehr!\r\rSchreib uns deine Meinung zu "
           "diesem Game. Wir suchen auch immer Leute, die weitere Levels oder Grafiken/Bilder für "
           "dieses coole Game machen wollen. Neue Levels kann man ganz einfach mit dem "
           "Level-Editor machen, den du zusammen mit dem Game erhalten haben solltest.\r\rEmail: "
           "quib@quibgame.example\rHomepage: https://www.quibgame.example/";
}

// ---- save and load window ----

std::string Mode() {
    return H().game.state.SaveDialogMode.Str();
}

void SetMode(const std::string& mode) {
    H().game.state.SaveDialogMode = mode;
}

class NamesPort : public SaveListPort {
public:
    explicit NamesPort(std::vector<std::string>& names) : names_(names) {}
    void Clear() override { names_.clear(); }
    void Add(const std::string& utf8) override { names_.push_back(utf8); }

private:
    std::vector<std::string>& names_;
};

val SavList() {
    Host& h = H();
    NamesPort port(h.saveNames);
    try {
        ListeAktualisieren(h.game.state, port);
    } catch (const FileError& e) {
        h.saveNames.clear();
        h.FileMessage(e, "Die gespeicherten Spiele konnten nicht gelesen werden.");
    }
    return Strings(h.saveNames);
}

val SavActivate() {
    Host& h = H();
    const std::string mode = Mode();
    const bool save = mode == "SAVE";
    val o = val::object();
    o.set("save", save);
    o.set("prompt", std::string(save ? "Gib eine Bezeichnung für das zu speichernde Spiel ein:"
                                     : "Wähle ein zu ladendes Spiel:"));
    o.set("okCaption", std::string(save ? "&Speichern" : "&Laden"));
    o.set("name", std::string(save ? "QuibGame - Spiel speichern" : "QuibGame - Spiel laden"));
    o.set("closeEnabled", !(mode == "1LAD" && !h.gameLoaded));
    o.set("names", SavList());
    return o;
}

// OK in save mode. confirmed: the overwrite question was answered Yes. The result says
// "asked" (with the question in the message list's last question) when the page must ask
// first, "saved" or "".
val SavSave(const std::string& name, bool confirmed) {
    Host& h = H();
    val o = val::object();
    o.set("result", std::string(""));
    if (Trim(name).empty())
        return o;
    QueueMessages port;
    port.answer = confirmed ? MsgResult::Yes : MsgResult::No;
    bool saved = false;
    try {
        saved = SaveGame(h.game.state, name, h.saveNames, port);
    } catch (const FileError& e) {
        h.FileMessage(e, "Das Spiel konnte nicht gespeichert werden. Die gespeicherten Spiele "
                         "sind unverändert.");
    }
    for (Message& m : port.queue)
        h.messages.queue.push_back(m);
    if (!saved && !confirmed && !port.asked.empty()) {
        const Message& q = port.asked.front();
        o.set("result", std::string("asked"));
        o.set("text", q.text);
        o.set("title", q.title);
        return o;
    }
    o.set("result", std::string(saved ? "saved" : ""));
    o.set("names", SavList());
    return o;
}

// OK in load mode with list row `row` (-1: none).
val SavLoad(int row) {
    Host& h = H();
    bool loaded = false;
    if (row >= 0) {
        try {
            loaded = LoadGame(h.game.state, row + 1, h.view);
        } catch (const FileError& e) {
            h.FileMessage(e, "Das Spiel konnte nicht geladen werden.");
        }
        if (loaded)
            h.gameLoaded = true;
    }
    val o = val::object();
    o.set("loaded", loaded);
    o.set("names", SavList());
    return o;
}

val SavDelete(int row) {
    Host& h = H();
    if (row >= 0 && static_cast<std::size_t>(row) < h.saveNames.size() &&
        !Trim(h.saveNames[static_cast<std::size_t>(row)]).empty()) {
        try {
            DeleteGame(h.game.state, row + 1);
        } catch (const FileError& e) {
            h.FileMessage(e, "Das Spiel konnte nicht gelöscht werden. Die gespeicherten Spiele "
                             "sind unverändert.");
        }
    }
    return SavList();
}

val SavDeleteAll() {
    Host& h = H();
    if (h.saveNames.empty())
        return SavList();
    try {
        DeleteAllGames(h.game.state);
    } catch (const FileError& e) {
        h.FileMessage(e, "Die gespeicherten Spiele konnten nicht gelöscht werden.");
    }
    return SavList();
}

// ---- high scores and ratings ----

val HighScoreLines() {
    std::vector<std::string> lines;
    for (const std::string& l : quib::HighScoreLines(H().game.state))
        lines.push_back(Cp1252ToUtf8(l));
    return Strings(lines);
}

int ScoreValue(std::string_view s) {
    std::size_t i = 0;
    const bool negative = i < s.size() && s[i] == '-';
    if (negative)
        ++i;
    int value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9' && value < 100000; ++i)
        value = value * 10 + (s[i] - '0');
    return negative ? -value : value;
}

val RatingObject(const std::optional<Rating>& rating) {
    val o = val::object();
    o.set("found", rating.has_value());
    o.set("text", rating ? Cp1252ToUtf8(rating->text) : std::string());
    o.set("picture", rating ? rating->picture.string() : std::string());
    o.set("pictureVisible", rating.has_value());
    return o;
}

// A high-score line selected: its rating (the score stands in the last four characters; a header
// line ends in blanks). "keep" when nothing changes.
val HighScoreSelect(const std::string& lineUtf8) {
    const std::string line = Utf8ToCp1252(lineUtf8);
    const std::string s = Trim(line.size() > 4 ? line.substr(line.size() - 4) : line);
    GameState& state = H().game.state;
    val o = val::object();
    if (s.empty()) {
        o.set("found", true);
        o.set("text", std::string());
        o.set("picture", std::string());
        o.set("pictureVisible", false);
    } else if (ScoreValue(s) < 0) {
        o.set("found", true);
        o.set("text", std::string("Mit diesem IQ bist Du weniger als lebensfähig."));
        o.set("picture", PictureFile(state, "IQPic_00.gif").value_or(std::filesystem::path()).string());
        o.set("pictureVisible", true);
    } else {
        return RatingObject(FindRating(state, s, RatingMatch::Last));
    }
    return o;
}

bool HighScoreClear() {
    Host& h = H();
    try {
        ClearHighScores(h.game.state);
        return true;
    } catch (const FileError& e) {
        h.FileMessage(e, "Die HighScore-Liste konnte nicht gelöscht werden.");
        return false;
    }
}

val CurrentRating() {
    const GameState& state = H().game.state;
    return RatingObject(FindRating(state, IntText(state.IQ), RatingMatch::First));
}

std::string RaiseIQ() {
    GameState& state = H().game.state;
    state.IQ = SaturatingAdd16(state.IQ, 1);
    return IntText(state.IQ);
}

// ---- statistics ----

val Statistics() {
    const SettingsRecord& s = H().game.settings;
    val o = val::object();
    o.set("starts", StartsSentence(s.Starts));
    o.set("answers", AnswersSentence(s.Answers));
    const auto f = TimeFigures(s.Seconds, s.Starts);
    o.set("figures", Strings({f.begin(), f.end()}));
    return o;
}

// ---- messages ----

val TakeMessages() {
    Host& h = H();
    val a = val::array();
    for (std::size_t i = 0; i < h.messages.queue.size(); ++i) {
        const Message& m = h.messages.queue[i];
        val o = val::object();
        o.set("text", m.text);
        o.set("title", m.title);
        o.set("icon", m.icon);
        a.set(i, o);
    }
    h.messages.queue.clear();
    return a;
}

bool Ended() {
    return H().end.ended;
}

} // namespace

EMSCRIPTEN_BINDINGS(quibgame) {
    using namespace emscripten;
    function("boot", &Boot);
    function("introTick", &IntroTick);
    function("introOk", &IntroOk);
    function("renamedCaption", &RenamedCaption);
    function("datenLoad", &DatenLoad);
    function("datenChange", &DatenChange);
    function("datenOk", &DatenOk);
    function("mainLoad", &MainLoad);
    function("mainState", &MainState);
    function("select", &Select);
    function("setPictureView", &SetPictureView);
    function("answer", &Answer);
    function("newGameQuestion", &NewGameQuestion);
    function("newGame", &NewGame);
    function("quitQuestion", &QuitQuestion);
    function("goodbye", &Goodbye);
    function("saveCounters", &SaveCounters);
    function("mode", &Mode);
    function("setMode", &SetMode);
    function("savActivate", &SavActivate);
    function("savSave", &SavSave);
    function("savLoad", &SavLoad);
    function("savDelete", &SavDelete);
    function("savDeleteAll", &SavDeleteAll);
    function("highScoreLines", &HighScoreLines);
    function("highScoreSelect", &HighScoreSelect);
    function("highScoreClear", &HighScoreClear);
    function("currentRating", &CurrentRating);
    function("raiseIQ", &RaiseIQ);
    function("statistics", &Statistics);
    function("takeMessages", &TakeMessages);
    function("ended", &Ended);
}

} // namespace quib::web
