// The floor of start-up and memory: a minimal Qt program that shows one window, with the same
// platform plugin and process model as the game. With --label the window shows one line of text,
// which loads the font database as any window with text must (a reference, not the floor).
#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstring>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("QuibGame"));
    window.resize(480, 360);
    if (argc > 1 && std::strcmp(argv[1], "--label") == 0)
        new QLabel(QStringLiteral("QuibGame"), &window);
    window.show();
    return QApplication::exec();
}
