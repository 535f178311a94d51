/*
 * Probes for a display server before Qt starts, then takes over Qt's messages while its platform
 * comes up. The probe opens a real connection, because a set variable alone does not prove that a
 * server answers. The guard's state sits in file-wide variables, since a Qt message handler is a
 * plain function with no object behind it; so only one guard may live at a time. Its constructor
 * installs the handler, and started() or the destructor, whichever runs first, puts the previous
 * one back and prints what was held.
 */
#include "desktop/DisplayCheck.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace glucolamp {
namespace {

bool xReachable() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return false;
    xcb_connection_t* connection = xcb_connect(display, nullptr);
    // xcb_connect does not return null on failure but a connection object in an error state, which
    // still has to be disconnected to be freed.
    const bool reachable = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return reachable;
}

// The compositor's socket as the Wayland client library finds it: $WAYLAND_DISPLAY (or
// "wayland-0" when Qt was told to use Wayland), absolute or under $XDG_RUNTIME_DIR.
bool waylandReachable(bool defaultName) {
    std::string name = std::getenv("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "";
    if (name.empty()) {
        if (!defaultName) return false;
        name = "wayland-0";
    }
    std::string path = name;
    if (name.front() != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (!runtime || !*runtime) return false;
        path = std::string(runtime) + "/" + name;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must fit with its terminating zero: where sun_path has 108 bytes, as on Linux, 107
    // characters is the longest accepted.
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool reachable = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return reachable;
}

const char* guardLine = nullptr;
QtMessageHandler previousHandler = nullptr;
std::optional<QList<QByteArray>> heldMessages;

void holdOrFail(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", guardLine);
        std::fflush(stderr);
        // Leaves before the handler can return, since Qt aborts after a fatal message. Messages
        // held so far are dropped.
        _exit(1);
    }
    heldMessages->append(qFormatLogMessage(type, context, message).toLocal8Bit());
}

}  // namespace

bool displayReachable() {
    const QByteArray platforms = qgetenv("QT_QPA_PLATFORM");
    if (platforms.isEmpty()) return xReachable() || waylandReachable(false);
    for (const QByteArray& entry : platforms.split(';')) {
        // Options may follow a colon: "wayland:opt" is judged as "wayland". An empty entry, as at
        // the end of "xcb;", decides nothing.
        const QByteArray name = entry.split(':').front().trimmed();
        if (name == "xcb") {
            if (xReachable()) return true;
        } else if (name.startsWith("wayland")) {
            if (waylandReachable(true)) return true;
        } else if (!name.isEmpty()) {
            return true;
        }
    }
    return false;
}

PlatformStartGuard::PlatformStartGuard(const char* line) {
    guardLine = line;
    heldMessages.emplace();
    previousHandler = qInstallMessageHandler(holdOrFail);
}

PlatformStartGuard::~PlatformStartGuard() {
    started();
}

void PlatformStartGuard::started() {
    // The list doubles as the sign that the guard is active, so the destructor does nothing after
    // an explicit started().
    if (!heldMessages) return;
    qInstallMessageHandler(previousHandler);
    for (const QByteArray& message : *heldMessages) std::fprintf(stderr, "%s\n", message.constData());
    heldMessages.reset();
}

}  // namespace glucolamp
