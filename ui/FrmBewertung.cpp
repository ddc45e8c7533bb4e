#include "ui/FrmBewertung.h"

#include "logic/Forms.h"
#include "logic/RatingWindows.h"
#include "ui/Accessibility.h"
#include "ui/RatingDisplay.h"
#include "ui/Session.h"

#include <QIcon>

namespace quib {

FrmBewertung::FrmBewertung(Session& session) : Form(session, QStringLiteral("frmBewertung")) {
    SetUpWindow(*this, Description("frmBewertung"));
    setWindowIcon(QIcon(QStringLiteral(":/assets/quibgame-tilted-32.png")));

    const MadeControls made = MakeControls(this, Description("frmBewertung"), MakeRatingControl);
    imgBild = made.Get<QLabel>("imgBild");
    Label = made.Get<QLabel>("Label");
    Command1 = made.Get<QPushButton>("Command1");
    NameIQButton();
    cmdOK = made.Get<QPushButton>("cmdOK");

    connect(Command1, &QPushButton::clicked, this,
            [this] { Guard([this] { Command1_Click(); }); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { Guard([this] { cmdOK_Click(); }); });
}

void FrmBewertung::Form_Load() {
    CentreOnScreen();
    // Enter closes the window rather than raising IQ by accident.
    cmdOK->setFocus();
}

void FrmBewertung::Form_Activate() {
    if (auto rating = logic::CurrentRating(session_.game.state))
        ShowRating(Label, imgBild, *rating);
    // The keyboard lands on OK (or stays on the IQ button): the rating is read there.
    Describe(cmdOK, Label->text());
    Describe(Command1, Label->text());
}

void FrmBewertung::NameIQButton() {
    // Read as its caption ("Command1", then the IQ) and what it does.
    Command1->setAccessibleName(
        Command1->text() +
        QString::fromUtf8(logic::kIqButtonAction.data(), qsizetype(logic::kIqButtonAction.size())));
}

void FrmBewertung::Command1_Click() {
    Command1->setText(QString::fromStdString(logic::RaiseIQ(session_.game.state)));
    NameIQButton();
    Form_Activate();
}

void FrmBewertung::cmdOK_Click() {
    session_.frmBewertung.Hide();
}

} // namespace quib
