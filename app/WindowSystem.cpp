#include "app/WindowSystem.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QList>
#include <QString>
#include <QStringList>

#if QUIB_HAVE_QTDBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>
#endif
#if QUIB_HAVE_XCB
#include <xcb/xcb.h>
#endif

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace quib {

namespace {

struct Candidate {
    QByteArray name;
    QString problem; // empty when it can start
};

// The plugin file of the window systems the game knows; others (offscreen, vnc, ...) are left
// to Qt.
QString PluginFile(const QByteArray& name) {
    if (name == "xcb")
        return QStringLiteral("libqxcb.so");
    if (name == "wayland")
        return QStringLiteral("libqwayland-generic.so");
    if (name == "wayland-egl")
        return QStringLiteral("libqwayland-egl.so");
    return {};
}

// The plugin where Qt looks for platform plugins, in its order, and whether it loads: a plugin
// whose libraries are missing is found but cannot start. It stays loaded for Qt, which would
// load it next anyway. Empty when it loads, else why not.
QString PluginProblem(const QString& file, const QString& package) {
    QStringList dirs;
    const QString own = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
    if (!own.isEmpty())
        dirs << own;
    for (const QString& p :
         qEnvironmentVariable("QT_PLUGIN_PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts))
        dirs << p + QStringLiteral("/platforms");
    dirs << QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
    // Qt passes over a copy it cannot use (a stray plugin folder of another Qt) and takes the
    // next: only when none loads is there a problem, the first copy's.
    QString problem;
    for (const QString& d : dirs) {
        const QString path = d + QLatin1Char('/') + file;
        if (!QFileInfo::exists(path))
            continue;
        if (dlopen(QFile::encodeName(path).constData(), RTLD_LAZY | RTLD_LOCAL))
            return {};
        const char* why = dlerror();
        if (problem.isEmpty())
            problem = QStringLiteral("das Qt-Modul %1 lässt sich nicht laden (%2)")
                          .arg(path, QString::fromLocal8Bit(why ? why : "?"));
    }
    if (!problem.isEmpty())
        return problem;
    return QStringLiteral("das Qt-Modul %1 fehlt (Paket %2)").arg(file, package);
}

// The compositor's socket, found as libwayland-client finds it.
QString WaylandProblem() {
    if (!qEnvironmentVariableIsEmpty("WAYLAND_SOCKET"))
        return {};
    QByteArray name = qgetenv("WAYLAND_DISPLAY");
    if (name.isEmpty())
        name = "wayland-0";
    QByteArray path = name;
    if (!name.startsWith('/')) {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        if (runtime.isEmpty())
            return QStringLiteral("XDG_RUNTIME_DIR ist nicht gesetzt");
        path = runtime + '/' + name;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (static_cast<std::size_t>(path.size()) >= sizeof address.sun_path)
        return QStringLiteral("der Name des Wayland-Sockets ist zu lang");
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return QStringLiteral("kein Socket");
    const bool connected =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    if (!connected)
        return QStringLiteral("kein Wayland-Compositor unter %1").arg(QString::fromLocal8Bit(path));
    return {};
}

#if QUIB_HAVE_XCB
// The probe's connection stays open until Qt has its own: an X server whose last client leaves
// resets itself and refuses connections meanwhile (Xvfb without a window manager does).
xcb_connection_t* x11Probe = nullptr;
#endif

QString X11Problem() {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return QStringLiteral("DISPLAY ist nicht gesetzt");
#if QUIB_HAVE_XCB
    // A server that is resetting after its last client left refuses for a moment: a start just
    // after the previous game ended must not be told there is no X server. One second at most.
    xcb_connection_t* c = nullptr;
    bool failed = true;
    for (int attempt = 0; attempt < 10 && failed; ++attempt) {
        if (attempt > 0)
            ::usleep(100 * 1000);
        c = xcb_connect(nullptr, nullptr);
        failed = xcb_connection_has_error(c) != 0;
        if (failed)
            xcb_disconnect(c);
    }
    if (!failed)
        x11Probe = c;
    if (failed)
        return QStringLiteral("kein X-Server unter DISPLAY=%1")
            .arg(qEnvironmentVariable("DISPLAY"));
#endif
    return {};
}

QString Problem(const QByteArray& name) {
    const QString file = PluginFile(name);
    if (file.isEmpty())
        return {};
    // The display first: without one the plugin is not even loaded.
    const bool x11 = name == "xcb";
    QString problem = x11 ? X11Problem() : WaylandProblem();
    if (problem.isEmpty())
        problem =
            PluginProblem(file, x11 ? QStringLiteral("libqt6gui6") : QStringLiteral("qt6-wayland"));
    return problem;
}

// Qt's own choice: the session type when it names one, else X11; the other one after it.
QList<QByteArray> DefaultOrder() {
    if (qgetenv("XDG_SESSION_TYPE") == "wayland" ||
        (qEnvironmentVariableIsEmpty("DISPLAY") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")))
        return {"wayland", "xcb"};
    return {"xcb", "wayland"};
}

void Notify(int argc, char** argv, const QString& summary, const QString& body) {
#if QUIB_HAVE_QTDBUS
    // The session bus needs an application object, but no window system.
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // A plain call with its own time limit: an interface object would first ask the service to
    // describe itself, with Qt's default wait of 25 s for a service that never answers.
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    call << QStringLiteral("QuibGame") << 0u << QStringLiteral("quibgame") << summary << body
         << QStringList() << QVariantMap() << -1;
    bus.call(call, QDBus::Block, 3000);
#else
    (void)argc;
    (void)argv;
    (void)summary;
    (void)body;
#endif
}

} // namespace

void EndWindowSystemCheck() {
#if QUIB_HAVE_XCB
    if (x11Probe)
        xcb_disconnect(x11Probe);
    x11Probe = nullptr;
#endif
}

bool ChooseWindowSystem(int argc, char** argv) {
    // A platform or display named on the command line is Qt's business.
    for (int i = 1; i < argc; ++i)
        for (const char* option : {"-platform", "--platform", "-display", "--display"})
            if (std::strcmp(argv[i], option) == 0)
                return true;

    const QByteArray chosen = qgetenv("QT_QPA_PLATFORM");
    QList<QByteArray> order;
    if (chosen.isEmpty()) {
        order = DefaultOrder();
    } else {
        // Qt takes a list separated by ';' and tries each in turn; a name may carry options
        // after ':'.
        for (const QByteArray& entry : chosen.split(';'))
            if (!entry.isEmpty())
                order << entry;
    }

    QList<Candidate> tried;
    for (const QByteArray& entry : order) {
        const QByteArray name =
            entry.left(entry.indexOf(':') < 0 ? entry.size() : entry.indexOf(':'));
        QString problem = Problem(name);
        if (problem.isEmpty()) {
            // Qt gets the one that can start; left to itself it would try the others first.
            if (!tried.isEmpty() || chosen.isEmpty())
                qputenv("QT_QPA_PLATFORM", entry);
            return true;
        }
        tried.append({name, problem});
    }

    QString details;
    QByteArray english;
    for (const Candidate& c : tried) {
        details += QStringLiteral("  %1: %2\n").arg(QString::fromLatin1(c.name), c.problem);
        english += (english.isEmpty() ? "" : ", ") + c.name;
    }
    const QString summary = QStringLiteral("QuibGame kann kein Fenster öffnen");
    const QString body =
        (chosen.isEmpty()
             ? QStringLiteral("Weder über Wayland noch über X11 lässt sich ein Fenster öffnen.\n")
             : QStringLiteral("Die mit QT_QPA_PLATFORM=%1 gewählte Anzeige lässt sich nicht "
                              "nutzen.\n")
                   .arg(QString::fromLocal8Bit(chosen))) +
        details +
        QStringLiteral("Mit QT_QPA_PLATFORM=wayland oder QT_QPA_PLATFORM=xcb lässt sich die "
                       "Anzeige wählen.");
    std::fprintf(stderr, "%s: %s\n", qPrintable(summary), qPrintable(body));
    std::fprintf(stderr, "QuibGame: no window system can be reached (tried %s).\n",
                 english.constData());
    Notify(argc, argv, summary, body);
    return false;
}

} // namespace quib
