#include "ui/FrmBewertung.h"

#include "ui/Session.h"

#include <QIcon>

namespace quib {

FrmBewertung::FrmBewertung(Session& session) : Form(session, QStringLiteral("frmBewertung")) {
    SetFrameStyle(
        {.titleBar = true, .closeBox = true, .minMax = false, .sizable = true, .inTaskBar = true});
    setWindowTitle(QStringLiteral("Aktuelle Bewertung"));
    setWindowIcon(QIcon(QStringLiteral(":/assets/quibgame-tilted-32.png")));
    SetClientSizeTw(6015, 2670);
}

void FrmBewertung::Form_Load() {
    CentreOnScreen();
}

} // namespace quib
