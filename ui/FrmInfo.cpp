/*
 * Builds the info window from its description, puts the icon picture on it and wires OK; OK and a
 * close request both end in the session hiding the window.
 */
#include "ui/FrmInfo.h"

#include "ui/Session.h"

#include <QPixmap>

namespace quib {

FrmInfo::FrmInfo(Session& session) : Form(session, QStringLiteral("frmInfo")) {
    // No title bar: screen readers learn the window by its name.
    SetUpWindow(*this, Description("frmInfo"));
    const MadeControls made = MakeControls(this, Description("frmInfo"));
    Image1 = made.Get<QLabel>("Image1");
    Image1->setPixmap(QPixmap(QStringLiteral(":/assets/quibgame-32.png")));
    Label1 = made.Get<QLabel>("Label1");
    Label2 = made.Get<QLabel>("Label2");
    Command1 = made.Get<QPushButton>("Command1");
    connect(Command1, &QPushButton::clicked, this, [this] { Guard([this] { Command1_Click(); }); });
}

void FrmInfo::Form_Activate() {
    CentreOnScreen();
}

void FrmInfo::CloseBoxPressed() {
    // Guarded here because the call does not come through a guarded connection, unlike
    // Command1_Click.
    Guard([this] { session_.frmInfo.Hide(); });
}

void FrmInfo::Command1_Click() {
    session_.frmInfo.Hide();
}

} // namespace quib
