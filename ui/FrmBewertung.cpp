#include "ui/FrmBewertung.h"

#include "logic/RatingWindows.h"
#include "ui/Accessibility.h"
#include "ui/RatingDisplay.h"
#include "ui/Session.h"

#include <QIcon>

namespace quib {

FrmBewertung::FrmBewertung(Session& session) : Form(session, QStringLiteral("frmBewertung")) {
    SetFrameStyle(
        {.titleBar = true, .closeBox = true, .minMax = false, .sizable = true, .inTaskBar = true});
    setWindowTitle(FromUtf8(logic::kBewertungTitle));
    setWindowIcon(QIcon(QStringLiteral(":/assets/quibgame-tilted-32.png")));
    SetClientSizeTw(6015, 2670);

    imgBild = MakeOwnSizeImage(this, QStringLiteral("imgBild"), QRect(240, 240, 2655, 2175),
                               QStringLiteral("Bild zur Bewertung"));
    Label = MakeRatingLabel(this, QRect(3120, 240, 2655, 1215));
    // 1020 twips wide instead of 495, up to the OK button's left edge less a gap, so that its
    // caption ("Command1", then IQ values up to "-32768") is not cut off in the desktop font.
    Command1 = MakeButton(this, QStringLiteral("Command1"), QStringLiteral("Command1"),
                          QRect(3120, 1680, 1020, 375), UiFont());
    NameIQButton();
    cmdOK = MakeButton(this, QStringLiteral("cmdOK"), QStringLiteral("&OK"),
                       QRect(4200, 2040, 1575, 375), UiFont());

    connect(Command1, &QPushButton::clicked, this,
            [this] { Guard([this] { Command1_Click(); }); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { Guard([this] { cmdOK_Click(); }); });
    setTabOrder(Command1, cmdOK);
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
    Command1->setAccessibleName(Command1->text() + QStringLiteral(", IQ um eins erhöhen"));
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
