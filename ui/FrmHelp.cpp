#include "ui/FrmHelp.h"

#include "ui/Session.h"

#include <QIcon>

namespace quib {

FrmHelp::FrmHelp(Session& session) : Form(session, QStringLiteral("frmHelp")) {
    SetFrameStyle(
        {.titleBar = true, .closeBox = true, .minMax = false, .sizable = true, .inTaskBar = true});
    setWindowTitle(QStringLiteral("Spielanleitung"));
    setWindowIcon(QIcon(QStringLiteral(":/assets/quibgame-tilted-32.png")));
    SetClientSizeTw(8085, 5910);
    cmdOK = MakeButton(this, QStringLiteral("cmdOK"), QStringLiteral("&OK"),
                       QRect(6720, 5280, 1215, 375), UiFont(8.25, true));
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
