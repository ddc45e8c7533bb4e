// quibgame-setup: writes the settings file that names the data folder, standing in for the
// separate setup tool so that the game can be started on a fresh machine. With --play it is the
// start from the desktop menu: on a first start it prepares the player's copy of the installed
// demo and the settings file, and then it becomes the game.
#include "FirstStart.h"

#ifdef QUIB_SETUP_MESSAGE_BOX
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Printed alone for usage errors, and at the top of the help text.
constexpr const char* kUsageLine = "usage: quibgame-setup DATA_FOLDER [--force]\n"
                                   "       quibgame-setup --play [GAME_ARGUMENT...]\n"
                                   "       quibgame-setup --export-saves FILE [--force]\n"
                                   "       quibgame-setup --import-saves FILE [--replace]\n";

void PrintHelp() {
    std::cout
        << kUsageLine
        << "Writes the settings file of QuibGame, which names the game's data folder.\n"
           "\n"
           "  DATA_FOLDER  the folder with the level files (Level000.qib, ...), the pictures\n"
           "               folder QuibPics and the rating file HighScr2.qib\n"
           "  --force      replace an existing settings file; it keeps the play counters\n"
           "               (starts, seconds played, answers), so without --force it stays\n"
           "  --play       start the game as the desktop menu does: when there is no settings\n"
           "               file yet, copy the demo that came with the game into the data\n"
           "               folder $XDG_DATA_HOME/QuibGame (else ~/.local/share/QuibGame),\n"
           "               unless that folder exists, and write the settings file naming it;\n"
           "               then start quibgame. An existing settings file or data folder is\n"
           "               never overwritten. When that data folder is gone or has no\n"
           "               Level000.qib, the demo is copied there again, keeping the saves,\n"
           "               high scores and play counters that are left. When the settings\n"
           "               file or a data folder cannot be used, a message says why and what\n"
           "               to do, and the game does not start.\n"
           "  --export-saves FILE\n"
           "               write every saved game of the data folder that the settings file\n"
           "               names into FILE, to keep a copy or to move the games to another\n"
           "               data folder; FILE is written completely or not at all. An\n"
           "               existing FILE is replaced only with --force\n"
           "  --import-saves FILE\n"
           "               add the saved games in FILE (written by --export-saves) to those\n"
           "               of the data folder that the settings file names, all or nothing.\n"
           "               A game under a name that is saved already is not imported: the\n"
           "               saved game stays and its name is listed, unless --replace. A\n"
           "               damaged, foreign or too big FILE is refused and changes nothing\n"
           "  --replace    with --import-saves: an imported game replaces the saved game of\n"
           "               the same name (letter case counting, blanks around it not), in\n"
           "               its place in the list\n"
           "  -h, --help   show this text\n"
           "  --version    show the version\n"
           "\n"
           "The settings file is $XDG_CONFIG_HOME/QuibGame.Ini, else ~/.config/QuibGame.Ini.\n"
           "\n"
           "Exit codes: 0 success, 1 the settings file exists already or could not be written\n"
           "(--play: the game could not be started; --export-saves, --import-saves: no data\n"
           "folder named, FILE exists already, was refused, or the saves could not be read\n"
           "or written), 2 wrong usage or a data folder that cannot be named.\n";
}

// A start from the menu shows no terminal: what stops the game is said in a message box, when
// there is a screen to show it on (else on stderr only).
void TellThePlayer([[maybe_unused]] int& argc, [[maybe_unused]] char** argv,
                   const std::string& text) {
    // Always written to stderr first, so the text is kept even when no box can be shown or the
    // build has no message box.
    std::cerr << "quibgame-setup: " << text << "\n";
#ifdef QUIB_SETUP_MESSAGE_BOX
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    // A non-empty QT_QPA_PLATFORM decides on its own, and any value but "offscreen" counts as a
    // screen. Otherwise DISPLAY or WAYLAND_DISPLAY must be set. With QT_QPA_PLATFORM=offscreen
    // there is no box even when DISPLAY is set.
    const bool screen = (platform && *platform)
                            ? std::string(platform) != "offscreen"
                            : std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    if (!screen)
        return;
    // The application exists only for this box; QApplication takes argc by reference, which is why
    // the parameter is an int&.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QuibGame"));
    QApplication::setDesktopFileName(QStringLiteral("example.quibgame.QuibGame"));
    QMessageBox box(QMessageBox::Warning, QStringLiteral("QuibGame"), QString::fromStdString(text),
                    QMessageBox::Ok);
    box.setObjectName(QStringLiteral("setupMessage"));
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    // Blocks until the player closes the box; the caller then returns kFailed.
    box.exec();
#endif
}

// Replaces this process by the game, so the desktop sees one program from the menu entry.
int StartGame(const char* argv0, const std::vector<std::string>& gameArgs) {
    // The game is looked for by way of the folder this program was started from, as worked out
    // from argv0.
    std::string game = quib::setup::FindGame(quib::setup::ProgramFolder(argv0)).string();
    std::vector<char*> argv;
    // The game's argv[0] is "quibgame", followed by the arguments given after --play. The strings
    // are not changed, so the const_cast only meets execv's parameter type. The list must end in a
    // null pointer.
    argv.push_back(const_cast<char*>("quibgame"));
    for (const std::string& a : gameArgs)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // execv replaces the process without flushing stream buffers, so anything still buffered in
    // std::cout would be lost.
    std::cout.flush();
    ::execv(game.c_str(), argv.data());
    // Reached only when execv fails, with errno set by execv.
    std::cerr << "quibgame-setup: cannot start " << game << ": " << std::strerror(errno) << "\n";
    // This is the exit code shells use for a command that cannot be run.
    return 127;
}

} // namespace

int main(int argc, char** argv) {
    std::string folderArg, exportFile, importFile;
    bool force = false, replace = false;
    // Options may come in any order, except --play, which acts at once and passes every later
    // argument to the game.
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--export-saves" || arg == "--import-saves") {
            // Each save command needs its FILE, and only one save option may be given, once.
            // "--export-saves a --import-saves b" is a usage error, and so is "--export-saves" at
            // the end.
            if (i + 1 == argc || !exportFile.empty() || !importFile.empty()) {
                std::cerr << kUsageLine;
                return quib::setup::kUsage;
            }
            (arg == "--export-saves" ? exportFile : importFile) = argv[++i];
        } else if (arg == "--replace") {
            replace = true;
        } else if (arg == "--play") {
            // What stands in the way of the game (settings that cannot be written, a data
            // folder that is gone) is said before the game starts, with what to do; the game
            // would only say "start the setup".
            if (auto problem = quib::setup::PrepareToPlay(quib::setup::ProgramFolder(argv[0]),
                                                          std::cout, std::cerr)) {
                TellThePlayer(argc, argv, *problem);
                return quib::setup::kFailed;
            }
            // Whatever came before --play, such as --force or a folder, goes unused.
            return StartGame(argv[0], std::vector<std::string>(argv + i + 1, argv + argc));
        } else if (arg == "--force") {
            force = true;
        } else if (arg == "-h" || arg == "--help") {
            PrintHelp();
            return quib::setup::kOk;
        } else if (arg == "--version") {
            std::cout << "quibgame-setup " QUIB_VERSION "\n";
            return quib::setup::kOk;
        } else if (folderArg.empty()) {
            // The first argument that matches no option is taken as the data folder, even one that
            // starts with '-'; a second such argument is an error.
            folderArg = arg;
        } else {
            std::cerr << "quibgame-setup: unexpected argument '" << arg << "'\n";
            return quib::setup::kUsage;
        }
    }
    const bool saves = !exportFile.empty() || !importFile.empty();
    // A save command and a data folder cannot be given together.
    if (saves && !folderArg.empty()) {
        std::cerr << "quibgame-setup: unexpected argument '" << folderArg << "'\n";
        return quib::setup::kUsage;
    }
    // --replace goes only with --import-saves, and --force goes with a folder or --export-saves.
    // For "--import-saves f --force" the message is "--force does not go with --import-saves".
    if ((replace && importFile.empty()) || (force && !importFile.empty())) {
        std::cerr << "quibgame-setup: " << (replace ? "--replace" : "--force")
                  << " does not go with " << (replace ? "this command" : "--import-saves") << "\n"
                  << kUsageLine;
        return quib::setup::kUsage;
    }
    // At most one of the two save files is set, because of the check while parsing.
    if (!exportFile.empty())
        return quib::setup::ExportSavesTo(exportFile, force, std::cout, std::cerr);
    if (!importFile.empty())
        return quib::setup::ImportSavesFrom(importFile, replace, std::cout, std::cerr);
    // No command at all is a usage error.
    if (folderArg.empty()) {
        std::cerr << kUsageLine;
        return quib::setup::kUsage;
    }
    // Only now is the data folder written into the settings file; force lets an existing file be
    // replaced.
    return quib::setup::WriteSettingsFor(folderArg, force, std::cout, std::cerr);
}
