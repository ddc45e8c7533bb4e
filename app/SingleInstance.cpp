#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <QWindow>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#ifdef QUIB_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace fs = std::filesystem;

namespace quib {

namespace {

constexpr char kRaise[] = "raise\n";

// The window the player last worked in: a message box that is open, else the active window, else
// the last one that had the focus, else any shown window of the game.
QWindow* CurrentWindow(const QPointer<QWindow>& lastFocused) {
    if (QWindow* modal = QGuiApplication::modalWindow())
        return modal;
    if (QWindow* focused = QGuiApplication::focusWindow())
        return focused;
    if (lastFocused && lastFocused->isVisible())
        return lastFocused;
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (w->isVisible() && w->type() != Qt::Popup && w->type() != Qt::ToolTip)
            return w;
    return nullptr;
}

#ifdef QUIB_HAVE_XCB
// On X11 the request comes from the player, who started the game again: it is sent as a
// taskbar sends it (source 2, "now"), which window managers honour, where an application's own
// request with the time of its last event may be refused as focus stealing. Without a window
// manager the focus is set directly.
void ActivateOnX11(QWindow* w) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t* c = x11->connection();
    const auto window = static_cast<xcb_window_t>(w->winId());
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    auto atom = [c](const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 1, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return a;
    };
    // A window manager announces itself on the root window.
    const xcb_atom_t check = atom("_NET_SUPPORTING_WM_CHECK");
    bool managed = false;
    if (check != XCB_ATOM_NONE) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, screen->root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
        managed = reply && xcb_get_property_value_length(reply) > 0;
        std::free(reply);
    }
    const xcb_atom_t active = atom("_NET_ACTIVE_WINDOW");
    if (managed && active != XCB_ATOM_NONE) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = active;
        event.data.data32[0] = 2; // a request of the player's, as from a taskbar
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c, 0, screen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
    } else {
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
    }
    xcb_flush(c);
}
#endif

void Raise(QWindow* w) {
    if (!w)
        return;
    w->setWindowStates(w->windowStates() & ~Qt::WindowMinimized);
    w->raise();
    w->requestActivate();
#ifdef QUIB_HAVE_XCB
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        ActivateOnX11(w);
#endif
}

// The first game's side: answers every "raise" on the socket.
void Serve(const fs::path& socketPath) {
    auto* server = new QLocalServer(qApp);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = QString::fromStdString(socketPath.string());
    // A socket left by a game that crashed; the lock says that no game uses it.
    QLocalServer::removeServer(name);
    if (!server->listen(name)) {
        std::fprintf(stderr, "quibgame: %s: %s\n", socketPath.c_str(),
                     server->errorString().toLocal8Bit().constData());
        return;
    }
    auto* lastFocused = new QPointer<QWindow>;
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, server, [lastFocused](QWindow* w) {
        if (w)
            *lastFocused = w;
    });
    QObject::connect(server, &QObject::destroyed, [lastFocused] { delete lastFocused; });
    QObject::connect(server, &QLocalServer::newConnection, server, [server, lastFocused] {
        while (QLocalSocket* client = server->nextPendingConnection()) {
            QObject::connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            QObject::connect(client, &QLocalSocket::readyRead, client, [client, lastFocused] {
                if (!client->canReadLine())
                    return;
                if (client->readLine() == kRaise)
                    Raise(CurrentWindow(*lastFocused));
                client->write("ok\n");
                client->flush();
                client->disconnectFromServer();
            });
        }
    });
}

// The second start's side. The first game may still be starting (locked, not yet listening), so
// the request is tried for a few seconds.
bool AskToRaise(const fs::path& socketPath) {
    const QString name = QString::fromStdString(socketPath.string());
    for (int attempt = 0; attempt < 50; ++attempt) {
        QLocalSocket socket;
        socket.connectToServer(name);
        if (socket.waitForConnected(200)) {
            socket.write(kRaise);
            socket.waitForBytesWritten(1000);
            socket.waitForReadyRead(2000);
            return true;
        }
        QThread::msleep(100);
    }
    return false;
}

fs::path RuntimeFolder() {
    // $XDG_RUNTIME_DIR when it is usable (owned by the user, private), else Qt's private
    // per-user folder in the temporary folder, which it creates and checks the same way.
    return fs::path(
        QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation).toStdString());
}

} // namespace

SingleInstancePaths SingleInstancePathsFor(const fs::path& runtimeFolder,
                                           const fs::path& settingsFile) {
    // Named by the settings file, which decides the data folder and the counters: games on
    // different settings files (a test's own folder) do not meet.
    // One file under two spellings is one game; a path that cannot be made absolute stays as it is.
    std::error_code ec;
    fs::path absolute = fs::weakly_canonical(settingsFile, ec);
    if (ec)
        absolute = settingsFile;
    const QByteArray key =
        QCryptographicHash::hash(QByteArray::fromStdString(absolute.string()),
                                 QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    const std::string base = "quibgame-" + key.toStdString();
    return {runtimeFolder / (base + ".lock"), runtimeFolder / (base + ".socket")};
}

bool ClaimSingleGame(const fs::path& settingsFile) {
    // Without a settings path (no home folder) the start-up check tells the player and ends.
    if (settingsFile.empty())
        return true;
    const fs::path runtime = RuntimeFolder();
    if (runtime.empty())
        return true;
    const SingleInstancePaths paths = SingleInstancePathsFor(runtime, settingsFile);
    const int fd = ::open(paths.lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        std::fprintf(stderr, "quibgame: %s: %s\n", paths.lock.c_str(), std::strerror(errno));
        return true;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        // Held, open, until the process ends.
        Serve(paths.socket);
        return true;
    }
    const int err = errno;
    ::close(fd);
    if (err != EWOULDBLOCK) {
        std::fprintf(stderr, "quibgame: %s: %s\n", paths.lock.c_str(), std::strerror(err));
        return true;
    }
    if (!AskToRaise(paths.socket))
        std::fprintf(stderr, "quibgame: a game is running already but did not answer\n");
    return false;
}

} // namespace quib
