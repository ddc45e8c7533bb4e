#include "ui/FrmIntro.h"

#include "logic/Intro.h"
#include "ui/BuiltInImage.h"
#include "ui/FrmDaten.h"
#include "ui/FrmHelp.h"
#include "ui/FrmSAV.h"
#include "ui/Session.h"

#include <QAccessible>
#include <QIcon>
#include <QPixmap>

namespace quib {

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
    logic::kIntroOptionCaptions[0].data(), logic::kIntroOptionCaptions[1].data(),
    logic::kIntroOptionCaptions[2].data(), logic::kIntroOptionCaptions[3].data(),
    logic::kIntroOptionCaptions[4].data(), logic::kIntroOptionCaptions[5].data(),
};

FrmIntro::FrmIntro(Session& session) : Form(session, QStringLiteral("frmIntro")) {
    SetFrameStyle({.titleBar = true,
                   .closeBox = false,
                   .minMax = false,
                   .sizable = false,
                   .inTaskBar = false});
    setWindowTitle(FromUtf8(logic::kIntroTitle));
    setWindowIcon(ProgramIcon());
    SetClientSizeTw(7605, 4770);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(logic::kIntroTickMilliseconds);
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
                                 FromUtf8(logic::kIntroFrameCaption),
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
    if (!logic::IntroLoad(session_.game, session_.messages, session_.EndPort()))
        return;
    Timer1->start();
}

void FrmIntro::Form_Unload() {
    Timer1->stop();
    logic::IntroUnload(session_.game, session_.messages);
}

void FrmIntro::Timer1_Timer() {
    if (logic::IntroTick(session_.game, IntroTicks)) {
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

void FrmIntro::cmdOK_Click() {
    int selected = -1;
    for (int i = 0; i < 6 && selected < 0; ++i)
        if (Opt[i]->isChecked())
            selected = i;
    const logic::IntroOutcome outcome = logic::IntroChoice(session_.game, selected, session_.messages);
    if (outcome.renameOptions)
        for (OptionButton* option : Opt)
            option->setText(FromUtf8(logic::kIntroRenamedCaption));
    session_.Apply(outcome);
}

} // namespace quib
