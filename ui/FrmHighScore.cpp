#include "ui/FrmHighScore.h"

#include "ui/Session.h"

#include <QIcon>

namespace quib {

FrmHighScore::FrmHighScore(Session& session) : Form(session, QStringLiteral("frmHighScore")) {
    SetFrameStyle(
        {.titleBar = true, .closeBox = true, .minMax = true, .sizable = true, .inTaskBar = true});
    setWindowTitle(QStringLiteral("HighScore"));
    setWindowIcon(QIcon(QStringLiteral(":/assets/quibgame-tilted-32.png")));
    SetClientSizeTw(6270, 4695);
}

void FrmHighScore::Form_Load() {
    CentreOnScreen();
}

} // namespace quib
