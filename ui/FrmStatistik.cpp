#include "ui/FrmStatistik.h"

#include "logic/Statistik.h"
#include "ui/Accessibility.h"
#include "ui/Session.h"

#include <QIcon>

namespace quib {

FrmStatistik::FrmStatistik(Session& session) : Form(session, QStringLiteral("frmStatistik")) {
    SetFrameStyle(
        {.titleBar = true, .closeBox = true, .minMax = false, .sizable = true, .inTaskBar = true});
    setWindowTitle(FromUtf8(logic::kStatistikTitle));
    setWindowIcon(QIcon(QStringLiteral(":/assets/quibgame-tilted-32.png")));
    SetClientSizeTw(6225, 3180);

    const QFont bold = UiFont(8.25, true);
    auto label = [this](const char* name, const char* caption, int left, int top,
                        const QFont& font) {
        return MakeLabel(this, QString::fromUtf8(name), QString::fromUtf8(caption),
                         QRect(left, top, 0, 0), font, true);
    };
    lblAnzahl = label("lblAnzahl", "lblAnzahl", 240, 240, UiFont());
    lblAntworten = label("lblAntworten", "lblAntworten", 240, 480, UiFont());
    lblSpielzeit = label("lblSpielzeit", "Spieldauer =", 240, 960, bold);
    lblSekunden = label("lblSekunden", "lblSekunden", 1440, 960, UiFont());
    Label3 = label("Label3", "=", 1200, 1320, bold);
    lblMinuten = label("lblMinuten", "lblMinuten", 1440, 1320, UiFont());
    Label2 = label("Label2", "=", 1200, 1680, bold);
    lblStunden = label("lblStunden", "lblStunden", 1440, 1680, UiFont());
    Label1 = label("Label1", "=", 1200, 2040, bold);
    lblTage = label("lblTage", "lblTage", 1440, 2040, UiFont());
    Label4 = label("Label4", "pro Spiel:", 3360, 960, bold);
    lblSekPro = label("lblSekPro", "lblSekPro", 4440, 960, UiFont());
    lblMinPro = label("lblMinPro", "lblMinPro", 4440, 1320, UiFont());
    lblStdPro = label("lblStdPro", "lblStdPro", 4440, 1680, UiFont());
    lblTagePro = label("lblTagePro", "lblTagePro", 4440, 2040, UiFont());
    cmdOK = MakeButton(this, QStringLiteral("cmdOK"), QStringLiteral("&OK"),
                       QRect(4440, 2520, 1455, 375), bold);
    connect(cmdOK, &QPushButton::clicked, this, [this] { Guard([this] { cmdOK_Click(); }); });

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(logic::kStatistikTickMilliseconds);
    connect(Timer1, &QTimer::timeout, this, [this] { Guard([this] { Timer1_Timer(); }); });
}

void FrmStatistik::Form_Load() {
    CentreOnScreen();
    Timer1->start();
}

void FrmStatistik::Form_Activate() {
    const logic::StatistikLines lines = logic::StatistikShown(session_.game.settings);
    SetCaption(lblAnzahl, QString::fromStdString(lines.starts));
    SetCaption(lblAntworten, QString::fromStdString(lines.answers));
    Timer1_Timer();
    // The keyboard lands on OK: the figures are read there.
    Describe(cmdOK, QString::fromStdString(logic::StatistikSummary(lines)));
}

void FrmStatistik::Timer1_Timer() {
    // A hidden window keeps still: every new caption would be an event for screen readers.
    // Showing it again shows the figures of that moment.
    if (!isVisible())
        return;
    const auto figures = logic::StatistikTimes(session_.game.settings);
    QLabel* const labels[] = {lblSekunden, lblMinuten, lblStunden, lblTage,
                              lblSekPro,   lblMinPro,  lblStdPro,  lblTagePro};
    for (std::size_t i = 0; i < figures.size(); ++i)
        SetCaption(labels[i], QString::fromStdString(figures[i]));
}

void FrmStatistik::cmdOK_Click() {
    session_.frmStatistik.Hide();
}

} // namespace quib
