// Process entry: the Qt application, the one game object, the real ports, and the start window,
// which is created before any other window and decides how the run begins.
#include "engine/GameState.h"
#include "ui/BuiltInImage.h"
#include "ui/MessageBoxQt.h"
#include "ui/QtPorts.h"
#include "ui/Session.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QuibGame"));
    QApplication::setDesktopFileName(QStringLiteral("example.quibgame.QuibGame"));
    // Runs end only through the game's own ends; hiding or closing a window never quits.
    QApplication::setQuitOnLastWindowClosed(false);

    quib::Game game;
    quib::MessageBoxQt messages;
    quib::ProcessEndQt end;
    quib::TimeSeededRandom random;
    quib::Session session(game, messages, end, random);
    QApplication::setWindowIcon(
        QIcon(quib::BuiltInPixmap(QStringLiteral(":/assets/quibgame-32.png"), "png")));
    session.Start();
    if (session.Ended())
        return 0;
    return QApplication::exec();
}
