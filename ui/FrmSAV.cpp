#include "ui/FrmSAV.h"

#include "ui/Session.h"

#include <QIcon>

namespace quib {

FrmSAV::FrmSAV(Session& session) : Form(session, QStringLiteral("frmSAV")) {
    SetFrameStyle(
        {.titleBar = true, .closeBox = true, .minMax = false, .sizable = true, .inTaskBar = true});
    setWindowTitle(QStringLiteral("QuibGame "));
    setWindowIcon(QIcon(QStringLiteral(":/assets/quibgame-32.png")));
    SetClientSizeTw(7485, 4560);
}

void FrmSAV::Form_Load() {
    CentreOnScreen();
}

void FrmSAV::Form_Unload() {
    session_.OrdinaryEnd();
}

void FrmSAV::CloseBoxPressed() {
    // The process ends here, so the window itself is not discarded first.
    Guard([this] { Form_Unload(); });
}

} // namespace quib
