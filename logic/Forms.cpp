#include "logic/Forms.h"

#include "logic/Intro.h"
#include "logic/MainMenu.h"
#include "logic/Messages.h"
#include "logic/RatingWindows.h"
#include "logic/SaveWindow.h"
#include "logic/Statistik.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace quib::logic {

namespace {

using enum ControlKind;

constexpr FontSpec kHeading{.points = 9.75, .bold = true};

constexpr std::string_view kIntroGroup =
    R"(div id="introOptions" role="radiogroup" aria-labelledby="fraWahl-caption" hidden)";
constexpr WebPart kIntroOption{.radioGroup = "intro", .wrapper = kIntroGroup};

// ---- the start window: the splash, and the six choices made when it has been seen ----
constexpr Control kIntro[] = {
    {.name = "imgIntro", .kind = Image, .rect = {0, 120, 7695, 4845},
     .accessibleName = "Titelbild",
     .web = {.attributes = R"(src="splash.png")", .cssClass = "still",
             .alt = "Titelbild: QuibGame V1.0, 3 Level - Demo, © QuibGame-Team. Das einzige "
                    "Spiel, bei dem Dein IQ auch negativ werden kann."}},
    {.name = "fraWahl", .kind = Frame, .caption = kIntroFrameCaption,
     .rect = {240, 240, 7095, 3375}, .font = kBold, .visible = false, .opaque = true},
    {.name = "Opt0", .kind = Option, .caption = kIntroOptionCaptions[0],
     .rect = {480, 600, 6735, 495}, .tabIndex = 0, .visible = false, .opaque = true,
     .web = kIntroOption},
    {.name = "Opt1", .kind = Option, .caption = kIntroOptionCaptions[1],
     .rect = {480, 1080, 6735, 495}, .tabIndex = 1, .visible = false, .opaque = true,
     .web = kIntroOption},
    // Drawn in the highlight colour.
    {.name = "Opt2", .kind = Option, .caption = kIntroOptionCaptions[2],
     .rect = {480, 1560, 6735, 495}, .tabIndex = 2, .visible = false, .opaque = true,
     .web = {.radioGroup = "intro", .cssClass = "highlight", .wrapper = kIntroGroup}},
    {.name = "Opt3", .kind = Option, .caption = kIntroOptionCaptions[3],
     .rect = {480, 2040, 6735, 495}, .tabIndex = 3, .visible = false, .opaque = true,
     .web = kIntroOption},
    {.name = "Opt4", .kind = Option, .caption = kIntroOptionCaptions[4],
     .rect = {480, 2520, 6735, 495}, .tabIndex = 4, .visible = false, .opaque = true,
     .web = kIntroOption},
    {.name = "Opt5", .kind = Option, .caption = kIntroOptionCaptions[5],
     .rect = {480, 3000, 6735, 495}, .tabIndex = 5, .visible = false, .opaque = true,
     .web = kIntroOption},
    {.name = "cmdOK", .kind = Button, .caption = "&OK", .rect = {6000, 4080, 1335, 375},
     .font = kBold, .tabIndex = 6, .visible = false, .web = {.id = "introOK"}},
};

// ---- the personal data window ----
constexpr Control kDaten[] = {
    {.name = "Label1", .kind = Label, .caption = "Wir brauchen Deine Personalien!",
     .rect = {360, 240, 4635, 360}, .font = {.face = FontFace::Arial, .points = 15.75},
     .fit = Fit::AutoSize},
    {.name = "Label2", .kind = Label, .caption = "(Falls Du irgendeinen Scheiss baust...)",
     .rect = {360, 600, 4335, 255}},
    {.name = "Label3", .kind = Label, .caption = "Name:", .rect = {360, 1080, 690, 240},
     .font = kHeading, .fit = Fit::AutoSize, .buddy = "txtName"},
    {.name = "txtName", .kind = TextBox, .rect = {1800, 1080, 3135, 285}, .tabIndex = 0},
    {.name = "Label4", .kind = Label, .caption = "Grösse:", .rect = {360, 1560, 825, 240},
     .font = kHeading, .fit = Fit::AutoSize, .buddy = "txtGrösse"},
    {.name = "txtGrösse", .kind = TextBox, .rect = {1800, 1560, 2055, 285}, .tabIndex = 1,
     .web = {.id = "txtGroesse"}},
    {.name = "Label5", .kind = Label, .caption = "Haarfarbe:", .rect = {360, 2040, 1125, 240},
     .font = kHeading, .fit = Fit::AutoSize, .buddy = "txtHaarfarbe"},
    {.name = "txtHaarfarbe", .kind = TextBox, .rect = {1800, 2040, 2055, 285}, .tabIndex = 2},
    {.name = "Label6", .kind = Label,
     .caption = "(öhh, was braucht so 'n Rechtslastiger so alles...)",
     .rect = {360, 2520, 3450, 195}, .fit = Fit::AutoSize},
    {.name = "Label7", .kind = Label, .caption = "Augenfarbe:", .rect = {360, 3000, 1275, 240},
     .font = kHeading, .fit = Fit::AutoSize, .buddy = "txtAugenfarbe"},
    {.name = "txtAugenfarbe", .kind = TextBox, .rect = {1800, 3000, 2055, 285}, .tabIndex = 3},
    {.name = "Command2", .kind = Button, .caption = "&Hilfe", .rect = {4680, 2400, 975, 375},
     .tabIndex = 5, .web = {.id = "datenHilfe"}},
    {.name = "Command1", .kind = Button, .caption = "&OK", .rect = {4680, 3000, 975, 375},
     .font = kBold, .tabIndex = 4, .web = {.id = "datenOK"}},
};

// ---- the main window ----
// The answers' group on the page, named by its frame's caption; an answer without a caption is
// read as data-empty.
constexpr std::string_view kAnswerGroup =
    R"(div role="radiogroup" id="answers" aria-labelledby="Frame1-caption" )"
    R"(aria-describedby="lblFrage" data-empty="keine Antwort")";

constexpr Control kMain[] = {
    // From the bottom of the stack: picture, no-picture notice, inventory list over both.
    {.name = "imgBild", .kind = Image, .rect = {240, 120, 6495, 3015},
     .accessibleName = "Bild zur Frage", .border = true,
     .web = {.id = "imgBild", .cssClass = "picture"}},
    {.name = "lblKeinBild", .kind = Label, .caption = "Fehler: Es konnte kein Bild gefunden werden",
     .rect = {480, 480, 3930, 195}, .font = {.bold = true, .italic = true}, .visible = false,
     .fit = Fit::AutoSize, .opaque = true},
    {.name = "lstGegenstände", .kind = List, .rect = {240, 120, 6495, 2985}, .tabIndex = 6,
     .accessibleName = "Gegenstände", .visible = false, .web = {.id = "lstGegenstaende"}},
    {.name = "Label1", .kind = Label, .caption = "Level:", .rect = {6960, 240, 540, 195},
     .font = kBold, .fit = Fit::AutoSize, .web = {.attributes = R"(aria-hidden="true")"}},
    // Level and IQ are read with their captions, which are separate labels on the screen.
    {.name = "lblLevel", .kind = Label, .caption = "lblLevel", .rect = {7680, 240, 855, 255},
     .accessibleName = "Level", .web = {.attributes = R"(role="status")"}},
    {.name = "Label2", .kind = Label, .caption = "IQ:", .rect = {6960, 600, 270, 195},
     .font = kBold, .fit = Fit::AutoSize, .web = {.attributes = R"(aria-hidden="true")"}},
    {.name = "lblIQ", .kind = Label, .caption = "lblIQ", .rect = {7680, 600, 735, 255},
     .accessibleName = "IQ", .web = {.attributes = R"(role="status")"}},
    {.name = "Frame3", .kind = Frame, .rect = {6960, 1920, 1815, 975}, .accessibleName = "Ansicht",
     .web = {.attributes = R"(role="radiogroup")"}},
    {.name = "Option1", .kind = Option, .caption = "Bild", .rect = {240, 240, 1455, 255},
     .parent = "Frame3", .tabIndex = 7, .checked = true, .web = {.radioGroup = "view"}},
    {.name = "Option2", .kind = Option, .caption = "Gegenstände", .rect = {240, 600, 1455, 255},
     .parent = "Frame3", .tabIndex = 8, .web = {.radioGroup = "view"}},
    {.name = "Frame2", .kind = Frame, .rect = {240, 3120, 8535, 975}, .font = kBold,
     .accessibleName = "Frage"},
    // A question of four lines, or with long words, is shown in a smaller font.
    {.name = "lblFrage", .kind = Label, .caption = "lblFrage", .rect = {120, 240, 8295, 615},
     .parent = "Frame2", .fit = Fit::Shrink, .wordWrap = true,
     .web = {.attributes = R"(role="heading" aria-level="2")"}},
    {.name = "Frame1", .kind = Frame, .caption = "Deine \"schlaue\" Antwort:",
     .rect = {240, 4200, 6495, 1935}, .font = kBold},
    // 330 twips high instead of 195, centred on the same line, so that an answer of up to 100
    // characters has room for a second line in the wider desktop font; a longer one shrinks.
    {.name = "Opt0", .kind = Option, .rect = {240, 292, 6135, 330}, .parent = "Frame1",
     .tabIndex = 0, .fit = Fit::Shrink, .wordWrap = true,
     .web = {.radioGroup = "answer", .wrapper = kAnswerGroup}},
    {.name = "Opt1", .kind = Option, .rect = {240, 652, 6135, 330}, .parent = "Frame1",
     .tabIndex = 1, .fit = Fit::Shrink, .wordWrap = true,
     .web = {.radioGroup = "answer", .wrapper = kAnswerGroup}},
    {.name = "Opt2", .kind = Option, .rect = {240, 1012, 6135, 330}, .parent = "Frame1",
     .tabIndex = 2, .fit = Fit::Shrink, .wordWrap = true,
     .web = {.radioGroup = "answer", .wrapper = kAnswerGroup}},
    {.name = "Opt3", .kind = Option, .rect = {240, 1372, 6135, 330}, .parent = "Frame1",
     .tabIndex = 3, .fit = Fit::Shrink, .wordWrap = true,
     .web = {.radioGroup = "answer", .wrapper = kAnswerGroup}},
    {.name = "cmdAntworten", .kind = Button, .caption = "&Antworten",
     .rect = {6960, 5280, 1815, 375}, .font = kBold, .tabIndex = 4},
    // Reaches to the client area's right edge (2025 twips, not 1815), so that the caption is not
    // cut off in the wider desktop font.
    {.name = "chkKlick", .kind = Check, .caption = "Mit Klick antworten",
     .rect = {6960, 5880, 2025, 255}, .tabIndex = 5},
};
// Screen readers read the question, the answers and how to give one first, then level, IQ, the
// view switch and the picture.
constexpr std::string_view kMainLowered[] = {"chkKlick", "cmdAntworten", "Frame1", "Frame2"};

// ---- the save and load window ----
constexpr Control kSAV[] = {
    {.name = "lblSAV", .kind = Label, .caption = "lblSAV", .rect = {240, 240, 570, 195},
     .font = kBold, .fit = Fit::AutoSize, .buddy = "txtSAV"},
    {.name = "txtSAV", .kind = TextBox, .rect = {240, 600, 6975, 285}, .tabIndex = 2,
     .accessibleName = "Bezeichnung des Spiels", .maxLength = kSaveNameMaxLength},
    {.name = "lstSAV", .kind = List, .rect = {240, 1080, 6975, 2595}, .tabIndex = 1,
     .accessibleName = "Gespeicherte Spiele"},
    {.name = "cmdOK", .kind = Button, .caption = "&OK", .rect = {240, 3960, 1455, 375},
     .font = kBold, .tabIndex = 0, .web = {.id = "savOK"}},
    {.name = "cmdLöschen", .kind = Button, .caption = "&Eintrag löschen",
     .rect = {2040, 3960, 1455, 375}, .tabIndex = 4, .web = {.id = "savDelete"}},
    {.name = "cmdAllesLöschen", .kind = Button, .caption = "&Alle löschen",
     .rect = {3840, 3960, 1455, 375}, .tabIndex = 5, .web = {.id = "savDeleteAll"}},
    {.name = "cmdSchliessen", .kind = Button, .caption = "Schliessen",
     .rect = {5760, 3960, 1455, 375}, .tabIndex = 3, .web = {.id = "savClose"}},
};

// ---- the high-score window ----
constexpr Control kHighScore[] = {
    {.name = "lstHighScore", .kind = List, .rect = {240, 240, 2895, 4155}, .tabIndex = 0,
     .accessibleName = "Bestenliste"},
    // Pictures of a rating are shown at their own size.
    {.name = "imgBild", .kind = Image, .rect = {3360, 240, 2655, 2175},
     .accessibleName = "Bild zur Bewertung", .border = true,
     .web = {.id = "hsBild", .attributes = "hidden", .cssClass = "ownsize"}},
    {.name = "Label", .kind = Label, .rect = {3360, 2640, 2655, 1215},
     .accessibleName = "Bewertung", .fit = Fit::Shrink, .wordWrap = true, .border = true,
     .web = {.id = "hsLabel", .attributes = R"(role="status")"}},
    {.name = "cmdLöschen", .kind = Button, .caption = "&Löschen", .rect = {3360, 4080, 1215, 375},
     .tabIndex = 1, .web = {.id = "hsDelete"}},
    {.name = "cmdOK", .kind = Button, .caption = "&OK", .rect = {4800, 4080, 1215, 375},
     .font = kBold, .tabIndex = 2, .web = {.id = "hsOK"}},
};

// ---- the current rating ----
constexpr Control kBewertung[] = {
    {.name = "imgBild", .kind = Image, .rect = {240, 240, 2655, 2175},
     .accessibleName = "Bild zur Bewertung", .border = true,
     .web = {.id = "bwBild", .attributes = "hidden", .cssClass = "ownsize"}},
    {.name = "Label", .kind = Label, .rect = {3120, 240, 2655, 1215},
     .accessibleName = "Bewertung", .fit = Fit::Shrink, .wordWrap = true, .border = true,
     .web = {.id = "bwLabel"}},
    // 1020 twips wide instead of 495, up to the OK button's left edge less a gap, so that its
    // caption ("Command1", then IQ values up to "-32768") is not cut off in the desktop font.
    {.name = "Command1", .kind = Button, .caption = "Command1", .rect = {3120, 1680, 1020, 375},
     .tabIndex = 0, .web = {.id = "bwIQ"}},
    {.name = "cmdOK", .kind = Button, .caption = "&OK", .rect = {4200, 2040, 1575, 375},
     .tabIndex = 1, .web = {.id = "bwOK"}},
};

// ---- the statistics ----
constexpr Control kStatistik[] = {
    {.name = "lblAnzahl", .kind = Label, .caption = "lblAnzahl", .rect = {240, 240, 0, 0},
     .fit = Fit::AutoSize},
    {.name = "lblAntworten", .kind = Label, .caption = "lblAntworten", .rect = {240, 480, 0, 0},
     .fit = Fit::AutoSize},
    {.name = "lblSpielzeit", .kind = Label, .caption = kPlayTimeCaption, .rect = {240, 960, 0, 0},
     .font = kBold, .fit = Fit::AutoSize},
    {.name = "lblSekunden", .kind = Label, .caption = "lblSekunden", .rect = {1440, 960, 0, 0},
     .fit = Fit::AutoSize},
    {.name = "Label3", .kind = Label, .caption = "=", .rect = {1200, 1320, 0, 0}, .font = kBold,
     .fit = Fit::AutoSize},
    {.name = "lblMinuten", .kind = Label, .caption = "lblMinuten", .rect = {1440, 1320, 0, 0},
     .fit = Fit::AutoSize},
    {.name = "Label2", .kind = Label, .caption = "=", .rect = {1200, 1680, 0, 0}, .font = kBold,
     .fit = Fit::AutoSize},
    {.name = "lblStunden", .kind = Label, .caption = "lblStunden", .rect = {1440, 1680, 0, 0},
     .fit = Fit::AutoSize},
    {.name = "Label1", .kind = Label, .caption = "=", .rect = {1200, 2040, 0, 0}, .font = kBold,
     .fit = Fit::AutoSize},
    {.name = "lblTage", .kind = Label, .caption = "lblTage", .rect = {1440, 2040, 0, 0},
     .fit = Fit::AutoSize},
    {.name = "Label4", .kind = Label, .caption = "pro Spiel:", .rect = {3360, 960, 0, 0},
     .font = kBold, .fit = Fit::AutoSize},
    {.name = "lblSekPro", .kind = Label, .caption = "lblSekPro", .rect = {4440, 960, 0, 0},
     .fit = Fit::AutoSize},
    {.name = "lblMinPro", .kind = Label, .caption = "lblMinPro", .rect = {4440, 1320, 0, 0},
     .fit = Fit::AutoSize},
    {.name = "lblStdPro", .kind = Label, .caption = "lblStdPro", .rect = {4440, 1680, 0, 0},
     .fit = Fit::AutoSize},
    {.name = "lblTagePro", .kind = Label, .caption = "lblTagePro", .rect = {4440, 2040, 0, 0},
     .fit = Fit::AutoSize},
    {.name = "cmdOK", .kind = Button, .caption = "&OK", .rect = {4440, 2520, 1455, 375},
     .font = kBold, .tabIndex = 0, .web = {.id = "statOK"}},
};

// ---- the info window ----
constexpr Control kInfo[] = {
    {.name = "Image1", .kind = Image, .rect = {120, 240, 975, 855},
     .accessibleName = "Programmsymbol",
     .web = {.attributes = R"(src="quibgame-32.png")", .cssClass = "picture"}},
    {.name = "Label1", .kind = Label, .caption = "QuibGame V1.0", .rect = {960, 120, 2325, 360},
     .font = {.points = 13.5, .bold = true}, .fit = Fit::AutoSize},
    {.name = "Label2", .kind = Label, .caption = "Verbrochen von QuibSoft Gammelware",
     .rect = {1200, 600, 2040, 495}, .fit = Fit::Shrink, .align = Align::Right, .wordWrap = true},
    // Read where the keyboard lands.
    {.name = "Command1", .kind = Button, .caption = "&OK", .rect = {1080, 1440, 1335, 375},
     .font = kBold, .tabIndex = 0,
     .accessibleDescription = "QuibGame V1.0. Verbrochen von QuibSoft Gammelware",
     .web = {.id = "infoOK"}},
};

// ---- the instructions ----
constexpr Control kHelp[] = {
    {.name = "cmdOK", .kind = Button, .caption = "&OK", .rect = {6720, 5280, 1215, 375},
     .font = kBold, .tabIndex = 0, .web = {.id = "helpOK"}},
};

// In the order of logic::Window: the window manager finds a window's description by it.
constexpr WindowDescription kWindows[] = {
    {.name = "frmIntro", .title = kIntroTitle, .kind = WindowKind::Frame,
     .frame = {.closeBox = false, .sizable = false, .inTaskBar = false}, .clientWidth = 7605, .clientHeight = 4770,
     .closeAction = CloseAction::None,
     .accessibleDescription = "Wähle eine Option und klick auf OK: sechs Optionen. Tab führt "
                              "zur ersten, die Pfeiltasten wählen, Alt+O bestätigt.",
     .controls = kIntro, .webAttributes = R"(tabindex="-1")"},
    {.name = "frmDaten",
     .frame = {.titleBar = false, .closeBox = false, .sizable = false, .inTaskBar = false},
     .clientWidth = 5955, .clientHeight = 3720,
     .closeAction = CloseAction::None, .accessibleName = "Personalien",
     .accessibleDescription =
         "Wir brauchen Deine Personalien! (Falls Du irgendeinen Scheiss baust...)",
     .controls = kDaten},
    {.name = "frmMain", .title = kMainTitle, .kind = WindowKind::Frame, .clientWidth = 8985,
     .clientHeight = 6450, .closeAction = CloseAction::EndRun, .controls = kMain,
     .lowered = kMainLowered,
     .webInner = R"(<div id="menuBar" class="menubar" role="menubar" aria-label="Menü"></div>)"},
    {.name = "frmSAV", .title = kSaveWindowTitle, .clientWidth = 7485, .clientHeight = 4560,
     .closeAction = CloseAction::EndRun, .controls = kSAV,
     .webAttributes = R"(aria-labelledby="frmSAV-name")",
     .webInner = R"(<span id="frmSAV-name" class="sr"></span>)"},
    {.name = "frmHighScore", .title = kHighScoreTitle, .frame = {.minMax = true},
     .clientWidth = 6270,
     .clientHeight = 4695, .controls = kHighScore},
    // The rating window, the statistics and the info window are read by their OK, which has the
    // keyboard and carries their text as its description; the window describes nothing itself,
    // else the text would be read twice, the second time with the caption of OK at its end.
    {.name = "frmBewertung", .title = kBewertungTitle, .clientWidth = 6015, .clientHeight = 2670,
     .controls = kBewertung},
    {.name = "frmStatistik", .title = kStatistikTitle, .clientWidth = 6225, .clientHeight = 3180,
     .controls = kStatistik, .webClientId = "statText"},
    {.name = "frmInfo", .frame = {.titleBar = false, .closeBox = false, .windowIcon = false},
     .clientWidth = 3465, .clientHeight = 2115, .closeAction = CloseAction::Hide,
     .position = Position::CentredOnActivate, .accessibleName = "Informationen zum QuibGame",
     .controls = kInfo, .webClientId = "infoText"},
    {.name = "frmHelp", .title = "Spielanleitung", .clientWidth = 8085, .clientHeight = 5910,
     .controls = kHelp},
};

constexpr PageText kPageTexts[] = {
    {"loading", "QuibGame wird geladen…"},
    {"ended", "Das Spiel ist beendet."},
    {"restart", "Neu starten"},
    {"ok", "OK"},
    {"yes", "&Ja"},
    {"no", "&Nein"},
    {"close", "Schliessen"},
    // The close box of a window whose close box ends the game.
    {"closeEnds", "Schliessen und Spiel beenden"},
    // What the page tells a screen reader when nothing moves where the keyboard is.
    {"saved", "Gespeichert: %1"},
    {"loaded", "Spiel geladen"},
    {"deleted", "Gelöscht: %1"},
    {"allDeleted", "Alle gespeicherten Spiele gelöscht"},
    {"iqAction", kIqButtonAction},
    // An empty row of a list, as screen readers read it.
    {"emptyEntry", "leer"},
    {"loadFailed", "QuibGame konnte nicht geladen werden: %1"},
    // The saved data is one page's at a time (a second page would write over the first one's).
    {"otherPage", "QuibGame läuft schon in einem anderen Fenster oder Tab dieses Browsers. "
                  "Spiel dort weiter, oder beende es dort und lade diese Seite neu."},
    {"fileErrorTitle", kFileErrorTitle},
    // The browser's own reason is English: it goes to the console only.
    {"storeFailed", "Die Spieldaten konnten nicht im Browser gespeichert werden: sein Speicher "
                    "für diese Seite ist gestört oder voll."
                    "\r\rSpielstände, HighScores und Statistik dieser Sitzung gehen verloren, "
                    "wenn die Seite geschlossen wird."},
    // The browser's storage was taken away during the game (site data cleared) and opened again.
    // The page writes its whole copy of the data folder again, so nothing it holds is lost.
    {"storeReopened", "Der Speicher des Browsers für QuibGame wurde gelöscht oder war gestört. "
                      "QuibGame hat ihn neu angelegt und alle Spieldaten wieder darin "
                      "gespeichert."},
    // No IndexedDB (turned off, private mode) or refused: the data folder is in the page only.
    {"memoryOnly", "Dieser Browser gibt QuibGame keinen Speicher (IndexedDB ist abgeschaltet "
                   "oder verweigert).\r\rDu kannst spielen und speichern, aber Spielstände, "
                   "HighScores und Statistik bleiben nur, solange diese Seite offen ist."},
    // Told once: the browser keeps the saves only as long as it has room.
    {"persistRefused", "Der Browser hat es abgelehnt, die Spieldaten dauerhaft zu behalten. Wird "
                       "sein Speicher knapp, kann er Spielstände, HighScores und Statistik "
                       "löschen.\r\rDiese Meldung erscheint nur einmal."},
    // The site's list of its data files (data/manifest.json) when it cannot be used.
    {"manifestUnreadable", "data/manifest.json kann nicht gelesen werden (%1)"},
    {"manifestNoObject", R"(data/manifest.json: kein Objekt mit "content" und "seed")"},
    {"manifestNoList", R"(data/manifest.json: "%1" ist keine Liste)"},
    {"manifestBadName", "data/manifest.json: ungültiger Dateiname %1"},
    // A data file of the site that does not arrive: %1 the file, %2 why (an HTTP status or
    // networkFailed).
    {"dataFileFailed", "%1 kann nicht vom Server geladen werden (%2)"},
    {"networkFailed", "Netzwerkfehler"},
    // A start without the site's list, from what the browser installed before (%1: why).
    {"storedData", "data/manifest.json kann nicht gelesen werden (%1).\r\rQuibGame startet mit "
                   "den Daten, die dieser Browser beim letzten Besuch gespeichert hat."},
    // Told once, at the first start on a new version of the player (the browser keeps one).
    {"updated", "QuibGame wurde auf eine neue Version aktualisiert."},
    {"noteTitle", "QuibGame"},
    // The page's own buttons for the saved games as one file, and what they tell.
    {"exportSaves", "Spielstände exportieren"},
    {"importSaves", "Spielstände importieren"},
    {"savesExported", "Spielstände exportiert"},
    // %1 games added, %2 replaced, %3 kept (not imported: the player said No).
    {"savesImported", "Spielstände importiert: %1 neu, %2 ersetzt, %3 behalten"},
    {"savesUnreadable", "Die Datei %1 kann nicht gelesen werden."},
};

} // namespace

std::span<const PageText> PageTexts() {
    return kPageTexts;
}

std::span<const WindowDescription> Windows() {
    return kWindows;
}

const WindowDescription* FindWindow(std::string_view name) {
    for (const WindowDescription& w : kWindows)
        if (w.name == name)
            return &w;
    return nullptr;
}

const Control* FindControl(const WindowDescription& window, std::string_view name) {
    for (const Control& c : window.controls)
        if (c.name == name)
            return &c;
    return nullptr;
}

char AccessKey(std::string_view caption) {
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&')
            continue;
        if (caption[i + 1] != '&')
            return static_cast<char>(std::toupper(static_cast<unsigned char>(caption[i + 1])));
        ++i;
    }
    return 0;
}

std::string CaptionText(std::string_view caption) {
    std::string text;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size())
            ++i;
        text += caption[i];
    }
    return text;
}

int FontPixels(const FontSpec& font) {
    return std::max(1, static_cast<int>(std::lround(font.points * 96.0 / 72.0)));
}

} // namespace quib::logic
