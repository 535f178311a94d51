/*
 * Asks sway over its IPC socket for the workspaces and turns the answer into rectangles. One call
 * opens a fresh connection, sends a single request of 14 bytes without payload, reads a header of
 * the same size, then a JSON body of the length that header gives. A failure on the way leaves the
 * result empty, and nothing is kept between calls.
 */
#include "desktop/SwayWorkspaces.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cstdint>
#include <cstring>

namespace glucolamp {
namespace {

// Reads exactly `size` bytes within the bound; false on an error, an end or the bound.
bool readFully(int fd, char* out, std::size_t size) {
    while (size > 0) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 1000) <= 0) return false;
        // A stream may hand over fewer bytes than asked, so the loop goes on from where this read
        // stopped.
        const ssize_t got = read(fd, out, size);
        if (got <= 0) return false;
        out += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace

// The i3 IPC protocol: "i3-ipc", the payload's length and the message's type (native byte
// order), then the payload; GET_WORKSPACES is type 1.
std::vector<QRect> swayWorkspaces() {
    const QByteArray path = qgetenv("SWAYSOCK");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The zeroed structure supplies the terminating NUL, so a path that would fill sun_path
    // entirely is turned away too.
    if (path.isEmpty() || static_cast<std::size_t>(path.size()) >= sizeof address.sun_path) return {};
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return {};
    std::vector<QRect> out;
    char request[14] = {'i', '3', '-', 'i', 'p', 'c'};
    const uint32_t length = 0, type = 1;  // GET_WORKSPACES, no payload
    std::memcpy(request + 6, &length, 4);
    std::memcpy(request + 10, &type, 4);
    char header[14];
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        write(fd, request, sizeof request) == static_cast<ssize_t>(sizeof request) &&
        readFully(fd, header, sizeof header) && std::memcmp(header, "i3-ipc", 6) == 0) {
        uint32_t size = 0;
        std::memcpy(&size, header + 6, 4);
        // The length is the peer's word: the buffer stops at 1 << 20 (1048576) bytes, and a longer
        // announcement is dropped unread by the test below.
        QByteArray body(static_cast<qsizetype>(std::min<uint32_t>(size, 1 << 20)), '\0');
        if (size <= (1 << 20) && readFully(fd, body.data(), static_cast<std::size_t>(body.size()))) {
            for (const QJsonValue& workspace : QJsonDocument::fromJson(body).array()) {
                const QJsonObject o = workspace.toObject();
                const QJsonObject r = o.value("rect").toObject();
                const QRect rect(r.value("x").toInt(), r.value("y").toInt(), r.value("width").toInt(),
                                 r.value("height").toInt());
                // Missing JSON values read as 0 or false, so a workspace without a size or a
                // visible flag falls out here.
                if (o.value("visible").toBool() && !rect.isEmpty()) out.push_back(rect);
            }
        }
    }
    close(fd);
    return out;
}

}  // namespace glucolamp
