#include "ui/FrmStatistik.h"

#include "ui/Session.h"

#include <QIcon>

namespace quib {

FrmStatistik::FrmStatistik(Session& session) : Form(session, QStringLiteral("frmStatistik")) {
    SetFrameStyle(
        {.titleBar = true, .closeBox = true, .minMax = false, .sizable = true, .inTaskBar = true});
    setWindowTitle(QStringLiteral("Statistik zum coolsten Game aller Games"));
    setWindowIcon(QIcon(QStringLiteral(":/assets/quibgame-tilted-32.png")));
    SetClientSizeTw(6225, 3180);
}

void FrmStatistik::Form_Load() {
    CentreOnScreen();
}

} // namespace quib
