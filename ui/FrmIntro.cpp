#include "ui/FrmIntro.h"

#include "data/SaveStore.h"
#include "data/Settings.h"
#include "engine/Level.h"
#include "ui/BuiltInImage.h"
#include "ui/FrmDaten.h"
#include "ui/FrmHelp.h"
#include "ui/FrmSAV.h"
#include "ui/Session.h"

#include <QAccessible>
#include <QIcon>
#include <QPixmap>

namespace quib {

namespace {

constexpr const char* kRenamedCaption =
    "Leider kann ich nicht richtig lesen und muss immer hirnlos drauflosklicken...";

} // namespace

// An assistive technology reads the window's controls, hidden ones included: when one turns on
// before the reveal, the choices are made at once.
struct FrmIntro::ScreenReaderWatch : QAccessible::ActivationObserver {
    explicit ScreenReaderWatch(FrmIntro& intro_) : intro(intro_) {
        QAccessible::installActivationObserver(this);
    }
    ~ScreenReaderWatch() override { QAccessible::removeActivationObserver(this); }
    ScreenReaderWatch(const ScreenReaderWatch&) = delete;
    ScreenReaderWatch& operator=(const ScreenReaderWatch&) = delete;
    void accessibilityActiveChanged(bool active) override {
        if (active)
            intro.MakeChoices();
    }
    FrmIntro& intro;
};

const char* const FrmIntro::kOptionCaptions[6] = {
    "Was muss ich tun? Was heisst \"Option\", was heisst \"OK\"?",
    "Ich möchte  ein neues Spiel beginnen, bitte im einfachsten Modus, wenn das machbar ist.",
    "Lade mein gespeichertes Spiel.",
    "Ich bin zum ersten Mal hier. Gibt's hier vielleicht irgendwo eine Spielanleitung?",
    "Oh ja! Wow, das QuibGame! Ich liebe Quib Wuttgerst!",
    "Gnade! Nein! Ich wollte dieses Spiel gar nicht starten, es war ein Versehen!",
};

FrmIntro::FrmIntro(Session& session) : Form(session, QStringLiteral("frmIntro")) {
    SetFrameStyle({.titleBar = true,
                   .closeBox = false,
                   .minMax = false,
                   .sizable = false,
                   .inTaskBar = false});
    setWindowTitle(QStringLiteral("3 Level - Demo: Anti KXQ Adventure Game"));
    setWindowIcon(ProgramIcon());
    SetClientSizeTw(7605, 4770);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { Guard([this] { Timer1_Timer(); }); });

    // The splash lies behind every other control and reaches past the client area.
    imgIntro = MakeStillImage(this, QStringLiteral("imgIntro"), QRect(0, 120, 7695, 4845));
    imgIntro->setPixmap(BuiltInPixmap(QStringLiteral(":/assets/splash.bmp"), "bmp"));
    // Shown by FinishLoad, right after the window, before anything of it is drawn.
    imgIntro->hide();

    finishWhenShown_ = true;
    screenReaderWatch_ = std::make_unique<ScreenReaderWatch>(*this);
}

FrmIntro::~FrmIntro() = default;

void FrmIntro::FinishLoad() {
    imgIntro->show();
    if (QAccessible::isActive())
        MakeChoices();
    Form::FinishLoad();
}

void FrmIntro::MakeChoices() {
    if (choicesMade_)
        return;
    choicesMade_ = true;
    // Made after the splash, the frame, the options and OK lie in front of it, in this order.
    fraWahl.control_ = MakeFrame(this, QStringLiteral("fraWahl"),
                                 QStringLiteral("Wähle eine Option und klick auf OK:"),
                                 QRect(240, 240, 7095, 3375), UiFont(8.25, true));
    // The frame and the options cover the splash where they lie.
    fraWahl.control_->setAutoFillBackground(true);
    fraWahl.control_->hide();
    setAccessibleDescription(
        QStringLiteral("Wähle eine Option und klick auf OK: sechs Optionen. Tab führt zur "
                       "ersten, die Pfeiltasten wählen, Alt+O bestätigt."));

    // The options lie on the window itself, in front of the frame.
    std::array<OptionButton*, 6>& options = Opt.controls_;
    for (int i = 0; i < 6; ++i) {
        options[i] =
            MakeOption(this, QStringLiteral("Opt%1").arg(i), QString::fromUtf8(kOptionCaptions[i]),
                       QRect(480, 600 + 480 * i, 6735, 495), UiFont());
        options[i]->setAutoFillBackground(true);
        options[i]->hide();
    }
    // Option 2 is drawn in the highlight colour.
    QPalette highlighted = options[2]->palette();
    highlighted.setColor(QPalette::WindowText, highlighted.color(QPalette::Highlight));
    options[2]->setPalette(highlighted);

    QPushButton* ok = MakeButton(this, QStringLiteral("cmdOK"), QStringLiteral("&OK"),
                                 QRect(6000, 4080, 1335, 375), UiFont(8.25, true));
    cmdOK.control_ = ok;
    ok->hide();
    connect(ok, &QPushButton::clicked, this, [this] { Guard([this] { cmdOK_Click(); }); });

    for (int i = 0; i < 5; ++i)
        setTabOrder(options[i], options[i + 1]);
    setTabOrder(options[5], ok);
    NameForScreenReaders(this);
}

void FrmIntro::Form_Load() {
    CentreOnScreen();
    if (!LoadSettings(session_.game, session_.messages, session_.EndPort()))
        return;
    Timer1->start();
}

void FrmIntro::Form_Unload() {
    Timer1->stop();
    try {
        SaveSettings(session_.game);
    } catch (const FileError& e) {
        session_.ReportFileError(e, "Die Spielstatistik konnte nicht gespeichert werden. "
                                    "Die Einstellungsdatei bleibt, wie sie vor diesem Spiel war.");
    }
}

void FrmIntro::Timer1_Timer() {
    session_.game.settings.Seconds = SaturatingAdd32(session_.game.settings.Seconds, 1);
    if (IntroTicks >= 3)
        return;
    ++IntroTicks;
    if (IntroTicks == 3) {
        MakeChoices();
        cmdOK->setVisible(true);
        fraWahl->setVisible(true);
        for (OptionButton* option : Opt)
            option->setVisible(true);
        // Nothing had the keyboard while the splash was alone. The window itself takes it, so
        // that a screen reader tells where the keyboard is (and how to go on) as the choices
        // appear; nothing shows a focus mark, and Tab goes on to the first choice as it did
        // from nowhere.
        if (!focusWidget())
            setFocus(Qt::OtherFocusReason);
    }
}

void FrmIntro::HandOverToPersonalData() {
    session_.frmDaten.Show();
    session_.frmIntro.Hide();
}

void FrmIntro::cmdOK_Click() {
    GameState& state = session_.game.state;
    int selected = -1;
    for (int i = 0; i < 6 && selected < 0; ++i)
        if (Opt[i]->isChecked())
            selected = i;

    switch (selected) {
    case 0:
        session_.Message(
            "Deine idiodische Frage muss bestraft werden. Du beginnst das Spiel mit erschwerten "
            "Bedingungen, das heisst, Dein Anfangs-IQ wird auf -10 gesetzt!",
            "Fehler Nr. 12,3433:42,443");
        state.IQ = -10;
        state.Inventory[0].Name = "IQ";
        state.Inventory[0].Count = -10;
        HandOverToPersonalData();
        break;
    case 1:
        HandOverToPersonalData();
        break;
    case 2:
        if (AnyGameSaved(state)) {
            state.SaveDialogMode = "1LAD";
            session_.frmSAV.Show();
            session_.frmIntro.Hide();
        } else {
            session_.Message("Du Schleimsack hast noch gar kein Spiel abgespeichert, und "
                             "wahrscheinlich auch noch "
                             "gar nie eins gespielt!",
                             "Fehler in {4R39-3992-0030-4FF3}");
        }
        break;
    case 3:
        session_.frmHelp.Show();
        break;
    case 4:
        session_.Message(
            "Zugang verweigert!\rFans von Quib Wuttgerst haben hier nichts verloren. Wer so etwas "
            "freiwillig sagt, braucht kein Spiel, sondern dringend einen Termin beim Onkel Doktor. "
            "Das Programm schützt sich jetzt vor Dir und beendet sich.",
            "Schwerer Ausnahmefehler 0E in Modul FANFILTR.DLL bei 0137:BFF9A5D0");
        session_.EndAtOnce();
        break;
    case 5:
        session_.Message("Quib Wuttgerst kennt keine Gnade\r\r(er kennt eigentlich prinzipiell "
                         "NICHTS, sonst könnte "
                         "man ja noch meinen er sei so ein linksextremer Intellektueller!)",
                         std::nullopt);
        HandOverToPersonalData();
        break;
    default:
        for (OptionButton* option : Opt)
            option->setText(QString::fromUtf8(kRenamedCaption));
        break;
    }
}

} // namespace quib
