// The floor of start-up and memory: a minimal Qt program that shows one window, with the same
// platform plugin and process model as the game. With --label the window shows one line of text,
// which loads the font database as any window with text must (a reference, not the floor). With
// --splash FILE it is a bare window of the start window's size that shows the picture in FILE
// scaled to it, as the start window shows its splash before the choices appear.
#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

#include <cstring>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc > 2 && std::strcmp(argv[1], "--splash") == 0) {
        QLabel window;
        window.setWindowTitle(QStringLiteral("QuibGame"));
        window.setScaledContents(true);
        window.setPixmap(QPixmap(QString::fromLocal8Bit(argv[2])));
        window.resize(507, 318); // 7605 x 4770 twips
        window.show();
        return QApplication::exec();
    }
    QWidget window;
    window.setWindowTitle(QStringLiteral("QuibGame"));
    window.resize(480, 360);
    if (argc > 1 && std::strcmp(argv[1], "--label") == 0)
        new QLabel(QStringLiteral("QuibGame"), &window);
    window.show();
    return QApplication::exec();
}
