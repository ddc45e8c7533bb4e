// Process entry: the Qt application, the one game object, the real ports, and the start window,
// which is created before any other window and decides how the run begins.
#include "app/SingleInstance.h"
#include "app/WindowSystem.h"
#include "data/Settings.h"
#include "engine/GameState.h"
#include "ui/BuiltInImage.h"
#include "ui/MessageBoxQt.h"
#include "ui/QtPorts.h"
#include "ui/Session.h"

#include <QApplication>
#include <QIcon>
#include <QResource>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The game itself takes no options; these two only describe it (its manual page is made from
// them) and are answered before any window system is touched.
bool AnswerInfoOption(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::puts("quibgame " QUIB_VERSION);
            return true;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(
                "usage: quibgame\n"
                "Starts QuibGame, a satirical multiple-choice adventure with German texts.\n"
                "\n"
                "The game reads its settings file $XDG_CONFIG_HOME/QuibGame.Ini (else\n"
                "~/.config/QuibGame.Ini), which names the data folder with the levels and\n"
                "pictures and keeps the play counters. Without it the game says so and ends:\n"
                "write it with quibgame-setup DATA_FOLDER, or start the game with\n"
                "quibgame-setup --play, as the desktop menu entry does, which prepares a copy\n"
                "of the demo in $XDG_DATA_HOME/QuibGame (else ~/.local/share/QuibGame) on a\n"
                "first start.\n"
                "\n"
                "  -h, --help   show this text\n"
                "  --version    show the version\n",
                stdout);
            return true;
        }
    }
    return false;
}

// The pictures of the start window and the window icon are decoded once, straight from the
// program file, and not read again. The pages that hold only their bytes are given back: they are
// clean pages of the file, which the system reads again should anything touch them.
void ReleaseDecodedPictures() {
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    for (const char* name :
         {":/assets/splash.bmp", ":/assets/quibgame-16.bmp", ":/assets/quibgame-32.bmp",
          ":/assets/quibgame-48.bmp", ":/assets/quibgame-64.bmp", ":/assets/quibgame-128.bmp"}) {
        const QResource resource(QString::fromLatin1(name));
        if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression)
            continue;
        const auto start = reinterpret_cast<std::uintptr_t>(resource.data());
        const std::uintptr_t first = (start + page - 1) / page * page;
        const std::uintptr_t last =
            (start + static_cast<std::uintptr_t>(resource.size())) / page * page;
        if (last > first)
            ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (AnswerInfoOption(argc, argv))
        return 0;
    if (!quib::ChooseWindowSystem(argc, argv))
        return 1;
    QApplication app(argc, argv);
    quib::EndWindowSystemCheck();
    QApplication::setApplicationName(QStringLiteral("QuibGame"));
    QApplication::setDesktopFileName(QStringLiteral("example.quibgame.QuibGame"));
    // Runs end only through the game's own ends; hiding or closing a window never quits.
    QApplication::setQuitOnLastWindowClosed(false);
    // A second start brings the running game to the front and ends here, before it has read,
    // created or written any file of the game.
    if (!quib::ClaimSingleGame(quib::SettingsFilePath()))
        return 0;

    quib::Game game;
    quib::MessageBoxQt messages;
    quib::ProcessEndQt end;
    quib::TimeSeededRandom random;
    quib::Session session(game, messages, end, random);
    QApplication::setWindowIcon(quib::ProgramIcon());
    session.Start();
    if (session.Ended())
        return 0;
    ReleaseDecodedPictures();
    return QApplication::exec();
}
