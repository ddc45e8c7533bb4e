// The floor of start-up and memory: a minimal Qt program that shows one window, with the same
// platform plugin and process model as the game.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("QuibGame"));
    window.resize(480, 360);
    window.show();
    return QApplication::exec();
}
