#include "ui/FrmHelp.h"

#include "ui/Session.h"

#include <QIcon>

namespace quib {

FrmHelp::FrmHelp(Session& session) : Form(session, QStringLiteral("frmHelp")) {
    SetUpWindow(*this, Description("frmHelp"));
    setWindowIcon(QIcon(QStringLiteral(":/assets/quibgame-tilted-32.png")));
    cmdOK = MakeControls(this, Description("frmHelp")).Get<QPushButton>("cmdOK");
    connect(cmdOK, &QPushButton::clicked, this, [this] { Guard([this] { cmdOK_Click(); }); });
}

void FrmHelp::Form_Load() {
    CentreOnScreen();
}

// Hidden, not unloaded: the next showing finds the window where the player left it.
void FrmHelp::cmdOK_Click() {
    session_.frmHelp.Hide();
}

} // namespace quib
