/*
 * Builds the statistics window from its description and keeps its eight time captions current with
 * a timer. The constructor binds each label pointer by name and creates the timer, Form_Load
 * centres the window and starts the timer, and each activation writes the two count captions,
 * refreshes the times at once and puts a spoken summary on OK. OK only hides the window through
 * its slot, so the timer keeps ticking, but each tick does nothing while the window is hidden.
 */
#include "ui/FrmStatistik.h"

#include "logic/Statistik.h"
#include "ui/Accessibility.h"
#include "ui/Session.h"

#include <QIcon>

namespace quib {

FrmStatistik::FrmStatistik(Session& session) : Form(session, QStringLiteral("frmStatistik")) {
    SetUpWindow(*this, Description("frmStatistik"));
    setWindowIcon(QIcon(QStringLiteral(":/assets/quibgame-tilted-32.png")));

    const MadeControls made = MakeControls(this, Description("frmStatistik"));
    // Each member's address is paired with its control name in one table, so a field and the name
    // it is read from stay side by side.
    for (auto [label, name] : {std::pair{&lblAnzahl, "lblAnzahl"}, {&lblAntworten, "lblAntworten"},
                               {&lblSpielzeit, "lblSpielzeit"}, {&lblSekunden, "lblSekunden"},
                               {&Label3, "Label3"}, {&lblMinuten, "lblMinuten"},
                               {&Label2, "Label2"}, {&lblStunden, "lblStunden"},
                               {&Label1, "Label1"}, {&lblTage, "lblTage"},
                               {&Label4, "Label4"}, {&lblSekPro, "lblSekPro"},
                               {&lblMinPro, "lblMinPro"}, {&lblStdPro, "lblStdPro"},
                               {&lblTagePro, "lblTagePro"}})
        *label = made.Get<QLabel>(name);
    cmdOK = made.Get<QPushButton>("cmdOK");
    connect(cmdOK, &QPushButton::clicked, this, [this] { Guard([this] { cmdOK_Click(); }); });

    // Parented to the window, so the timer is deleted with it; it runs from Form_Load onwards, not
    // only while the window is shown.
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
    // Fills the time captions now rather than leaving them stale until the next tick.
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
    // Figure i goes to labels[i], so this order must be the order of the figures StatistikTimes
    // returns: the four totals, then the four per-start values.
    QLabel* const labels[] = {lblSekunden, lblMinuten, lblStunden, lblTage,
                              lblSekPro,   lblMinPro,  lblStdPro,  lblTagePro};
    for (std::size_t i = 0; i < figures.size(); ++i)
        SetCaption(labels[i], QString::fromStdString(figures[i]));
}

void FrmStatistik::cmdOK_Click() {
    // Hides rather than unloads, so the window and its timer stay.
    session_.frmStatistik.Hide();
}

} // namespace quib
