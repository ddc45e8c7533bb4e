#include "SingleInstance.h"

#include "ui/MessageBoxQt.h"

#include <QCryptographicHash>
#include <QGuiApplication>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QWindow>

#if QUIB_HAVE_QTDBUS
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QVariantMap>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/file.h>
#include <unistd.h>

#ifdef QUIB_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace fs = std::filesystem;

namespace quib {

namespace {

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

#if QUIB_HAVE_QTDBUS
const QString kApplicationInterface = QStringLiteral("org.freedesktop.Application");

// The running game's side: Activate, as a desktop calls it on an application that is already
// running, brings the current window to the front. The call may arrive on the bus's own thread;
// the windows are touched on the main thread.
class Activation : public QDBusVirtualObject {
  public:
    Activation() : QDBusVirtualObject(qApp) {
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* w) {
            if (w)
                lastFocused_ = w;
        });
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != kApplicationInterface)
            return false; // introspection and the rest are Qt's
        if (message.member() == QLatin1String("Activate") &&
            message.signature() == QLatin1String("a{sv}")) {
            QMetaObject::invokeMethod(
                this, [this] { Raise(CurrentWindow(lastFocused_)); }, Qt::QueuedConnection);
            connection.send(message.createReply());
        } else {
            // The game opens no files and has no actions.
            connection.send(message.createErrorReply(QDBusError::UnknownMethod,
                                                     QStringLiteral("only Activate(a{sv})")));
        }
        return true;
    }

    QString introspect(const QString&) const override {
        return QStringLiteral("<interface name=\"org.freedesktop.Application\">"
                              "<method name=\"Activate\">"
                              "<arg type=\"a{sv}\" name=\"platform_data\" direction=\"in\"/>"
                              "</method></interface>");
    }

  private:
    QPointer<QWindow> lastFocused_;
};

enum class NameClaim { Ours, Taken, NoBus };

// Registers the Activate handler first, so that a call that comes as soon as the name is ours
// finds it, then asks for the name without queueing: owned by another process, it is theirs.
NameClaim ClaimBusName(const QString& name, const QString& path) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return NameClaim::NoBus;
    auto* activation = new Activation;
    if (!bus.registerVirtualObject(path, activation)) {
        std::fprintf(stderr, "quibgame: %s: cannot be registered on the session bus\n",
                     qPrintable(path));
        delete activation;
        return NameClaim::NoBus;
    }
    QDBusMessage request = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("RequestName"));
    constexpr uint kDoNotQueue = 4;
    request << name << kDoNotQueue;
    const QDBusMessage reply = bus.call(request, QDBus::Block, 5000);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        const uint result = reply.arguments().constFirst().toUInt();
        constexpr uint kPrimaryOwner = 1, kExists = 3, kAlreadyOwner = 4;
        if (result == kPrimaryOwner || result == kAlreadyOwner)
            return NameClaim::Ours;
        if (result == kExists) {
            bus.unregisterObject(path);
            delete activation;
            return NameClaim::Taken;
        }
    }
    std::fprintf(stderr, "quibgame: %s: %s\n", qPrintable(name),
                 qPrintable(reply.errorMessage().isEmpty() ? QStringLiteral("not granted")
                                                           : reply.errorMessage()));
    bus.unregisterObject(path);
    delete activation;
    return NameClaim::NoBus;
}
#endif

enum class Asked { Raised, NoBus, NoAnswer };

// The second start's side. The first game may still be starting (locked, not yet on the bus),
// so the call is tried for a few seconds while the name has no owner.
Asked AskToRaise(const QString& name, const QString& path) {
#if QUIB_HAVE_QTDBUS
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return Asked::NoBus;
    QDBusMessage call = QDBusMessage::createMethodCall(name, path, kApplicationInterface,
                                                       QStringLiteral("Activate"));
    // A name nobody owns is not to be started by the bus.
    call.setAutoStartService(false);
    call << QVariantMap();
    for (int attempt = 0; attempt < 50; ++attempt) {
        const QDBusMessage reply = bus.call(call, QDBus::Block, 3000);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return Asked::Raised;
        if (reply.errorName() != QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") &&
            reply.errorName() != QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")) {
            std::fprintf(stderr, "quibgame: %s: %s\n", qPrintable(name),
                         qPrintable(reply.errorMessage()));
            return Asked::NoAnswer;
        }
        QThread::msleep(100);
    }
    return Asked::NoAnswer;
#else
    (void)name;
    (void)path;
    return Asked::NoBus;
#endif
}

// A second start: the running game shows its window, or, where it cannot be asked, the player
// learns why nothing else happens.
void TurnToRunningGame(const SingleInstanceNames& names) {
    const Asked asked =
        AskToRaise(QString::fromStdString(names.busName), QString::fromStdString(names.objectPath));
    if (asked == Asked::Raised)
        return;
    std::fprintf(stderr, "quibgame: a game on this settings file is running already%s\n",
                 asked == Asked::NoBus ? "; without a session bus it cannot be brought to the front"
                                       : " but did not answer");
    const std::string text =
        std::string("QuibGame läuft schon: Sein Fenster ist noch offen, vielleicht hinter "
                    "anderen Fenstern.\r") +
        (asked == Asked::NoBus
             ? "Ohne Sitzungsbus (D-Bus) kann dieser Start es nicht nach vorn holen."
             : "Das laufende Spiel antwortet nicht auf die Bitte, es nach vorn zu holen.");
    MessageBoxQt messages;
    messages.Show(text, std::nullopt, MsgIcon::Information, MsgButtons::Ok);
}

fs::path RuntimeFolder() {
    // $XDG_RUNTIME_DIR when it is usable (owned by the user, private), else Qt's private
    // per-user folder in the temporary folder, which it creates and checks the same way.
    return fs::path(
        QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation).toStdString());
}

} // namespace

SingleInstanceNames SingleInstanceNamesFor(const fs::path& runtimeFolder,
                                           const fs::path& settingsFile) {
    // Named by the settings file, which decides the data folder and the counters: games on
    // different settings files (a test's own folder) do not meet.
    // One file under two spellings is one game; a path that cannot be made absolute stays as it is.
    std::error_code ec;
    fs::path absolute = fs::weakly_canonical(settingsFile, ec);
    if (ec)
        absolute = settingsFile;
    const std::string key = QCryptographicHash::hash(QByteArray::fromStdString(absolute.string()),
                                                     QCryptographicHash::Sha256)
                                .toHex()
                                .left(16)
                                .toStdString();
    // A bus name's parts must not begin with a digit; the object path is the name with its
    // dots as slashes, as the desktop expects of an application's name.
    const std::string bus = "example.quibgame.QuibGame.Game_" + key;
    std::string path = "/" + bus;
    std::replace(path.begin(), path.end(), '.', '/');
    return {runtimeFolder.empty() ? fs::path() : runtimeFolder / ("quibgame-" + key + ".lock"), bus,
            path};
}

bool ClaimSingleGame(const fs::path& settingsFile) {
    // Without a settings path (no home folder) the start-up check tells the player and ends.
    if (settingsFile.empty())
        return true;
    const SingleInstanceNames names = SingleInstanceNamesFor(RuntimeFolder(), settingsFile);
    bool locked = false;
    if (!names.lock.empty()) {
        const int fd = ::open(names.lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            std::fprintf(stderr, "quibgame: %s: %s\n", names.lock.c_str(), std::strerror(errno));
        } else if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            locked = true; // held, open, until the process ends
        } else {
            const int err = errno;
            ::close(fd);
            if (err == EWOULDBLOCK) {
                TurnToRunningGame(names);
                return false;
            }
            std::fprintf(stderr, "quibgame: %s: %s\n", names.lock.c_str(), std::strerror(err));
        }
    }
#if QUIB_HAVE_QTDBUS
    const QString busName = QString::fromStdString(names.busName);
    const QString path = QString::fromStdString(names.objectPath);
    if (locked) {
        // The lock keeps the game single; the name only lets a second start reach it. It is
        // asked for once the start window is on the screen, which thus does not wait for the
        // bus; a second start meanwhile tries again until the name is there.
        QTimer::singleShot(0, qApp, [busName, path] {
            if (ClaimBusName(busName, path) == NameClaim::Taken)
                std::fprintf(stderr,
                             "quibgame: %s is owned by a game whose lock lies in another runtime "
                             "folder; a second start cannot reach this game\n",
                             qPrintable(busName));
        });
    } else if (ClaimBusName(busName, path) == NameClaim::Taken) {
        // Without the lock the name alone decides, before anything is read.
        TurnToRunningGame(names);
        return false;
    }
#else
    (void)locked;
#endif
    return true;
}

} // namespace quib
