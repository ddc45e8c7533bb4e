#include "ui/FrmIntro.h"

#include "logic/Intro.h"
#include "ui/BuiltInImage.h"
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

FrmIntro::FrmIntro(Session& session) : Form(session, QStringLiteral("frmIntro")) {
    SetUpWindow(*this, Description("frmIntro"));
    setWindowIcon(ProgramIcon());

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(logic::kIntroTickMilliseconds);
    connect(Timer1, &QTimer::timeout, this, [this] { Guard([this] { Timer1_Timer(); }); });

    // The splash lies behind every other control and reaches past the client area.
    const logic::WindowDescription& window = Description("frmIntro");
    imgIntro = MakeControls(this, window, window.controls.first(1),
                            [](const logic::Control& c, QWidget* parent) -> QWidget* {
                                return MakeStillImage(parent, FromUtf8(c.name),
                                                      QRect(c.rect.left, c.rect.top,
                                                            c.rect.width, c.rect.height));
                            })
                   .Get<QLabel>("imgIntro");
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
    // Made after the splash, the frame, the options and OK lie in front of it, in this order;
    // the frame and the options cover the splash where they lie.
    const logic::WindowDescription& window = Description("frmIntro");
    const MadeControls made = MakeControls(this, window, window.controls.subspan(1));
    fraWahl.control_ = made.Get<QGroupBox>("fraWahl");
    setAccessibleDescription(FromUtf8(window.accessibleDescription));

    std::array<OptionButton*, 6>& options = Opt.controls_;
    for (int i = 0; i < 6; ++i)
        options[i] = made.Get<OptionButton>(QStringLiteral("Opt%1").arg(i).toStdString());
    // Option 2 is drawn in the highlight colour.
    QPalette highlighted = options[2]->palette();
    highlighted.setColor(QPalette::WindowText, highlighted.color(QPalette::Highlight));
    options[2]->setPalette(highlighted);

    QPushButton* ok = made.Get<QPushButton>("cmdOK");
    cmdOK.control_ = ok;
    connect(ok, &QPushButton::clicked, this, [this] { Guard([this] { cmdOK_Click(); }); });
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
