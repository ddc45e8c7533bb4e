#include "ui/FrmInfo.h"

#include "ui/Accessibility.h"
#include "ui/Session.h"

#include <QPixmap>

namespace quib {

FrmInfo::FrmInfo(Session& session) : Form(session, QStringLiteral("frmInfo")) {
    SetFrameStyle({.titleBar = false,
                   .closeBox = false,
                   .minMax = false,
                   .sizable = true,
                   .inTaskBar = true,
                   .windowIcon = false});
    SetClientSizeTw(3465, 2115);
    // No title bar: screen readers learn the window by this name.
    setAccessibleName(QStringLiteral("Informationen zum QuibGame"));

    Image1 = MakeImage(this, QStringLiteral("Image1"), QRect(120, 240, 975, 855), false);
    Image1->setPixmap(QPixmap(QStringLiteral(":/assets/quibgame-32.png")));
    Label1 = MakeLabel(this, QStringLiteral("Label1"), QStringLiteral("QuibGame V1.0"),
                       QRect(960, 120, 2325, 360), UiFont(13.5, true), true);
    Label2 = MakeLabel(this, QStringLiteral("Label2"), QString::fromUtf8(kMakerLine),
                       QRect(1200, 600, 2040, 495), UiFont(), false);
    Label2->setAlignment(Qt::AlignRight | Qt::AlignTop);
    Label2->setWordWrap(true);
    FitCaptionToSize(Label2);
    Command1 = MakeButton(this, QStringLiteral("Command1"), QStringLiteral("&OK"),
                          QRect(1080, 1440, 1335, 375), UiFont(8.25, true));
    connect(Command1, &QPushButton::clicked, this, [this] { Guard([this] { Command1_Click(); }); });
    // Read where the keyboard lands.
    Describe(Command1, Label1->text() + QStringLiteral(". ") + Label2->text());
}

void FrmInfo::Form_Activate() {
    CentreOnScreen();
}

void FrmInfo::CloseBoxPressed() {
    Guard([this] { session_.frmInfo.Hide(); });
}

void FrmInfo::Command1_Click() {
    session_.frmInfo.Hide();
}

} // namespace quib
