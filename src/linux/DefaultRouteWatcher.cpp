#include "linux/DefaultRouteWatcher.h"

#include <glib-unix.h>
#include <glib.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <utility>

namespace glucolamp {
namespace {

// How long the constructor waits for the kernel's copy of the table. The kernel answers at once;
// the bound only keeps a start from ever hanging on it.
constexpr int kTableWaitMs = 1000;

// What a route message says that matters here, in one walk over its attributes: the routing
// table (the header's byte, or the attribute for tables past 255) and the route's identity among
// the default routes (the family, the gateway, the device and the metric, as the kernel tells
// them: a route is deleted with the same attributes).
struct RouteInTable {
    unsigned table;
    std::string key;
};

RouteInTable readRoute(const nlmsghdr* header, const rtmsg* route) {
    RouteInTable read{route->rtm_table, std::string(1, static_cast<char>(route->rtm_family))};
    int length = static_cast<int>(RTM_PAYLOAD(header));
    for (auto* attribute = RTM_RTA(route); RTA_OK(attribute, length); attribute = RTA_NEXT(attribute, length)) {
        const auto type = attribute->rta_type;
        if (type == RTA_TABLE && RTA_PAYLOAD(attribute) >= sizeof(__u32)) {
            read.table = *static_cast<const __u32*>(RTA_DATA(attribute));
        } else if (type == RTA_GATEWAY || type == RTA_OIF || type == RTA_PRIORITY) {
            read.key += static_cast<char>(type);
            read.key.append(static_cast<const char*>(RTA_DATA(attribute)), RTA_PAYLOAD(attribute));
        }
    }
    return read;
}

}  // namespace

DefaultRouteWatcher::DefaultRouteWatcher(std::function<void()> cameBack) : cameBack_(std::move(cameBack)) {
    socket_ = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (socket_ < 0) return;
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
    if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || !askForTable()) {
        ::close(socket_);
        socket_ = -1;
        return;
    }
    // Changes are already subscribed to, so none is lost between the copy and the listening.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTableWaitMs);
    while (readingTable_) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
        pollfd readable{socket_, POLLIN, 0};
        if (left <= 0 || ::poll(&readable, 1, static_cast<int>(left)) <= 0 || !readMessages()) break;
    }
    wakePending_ = false;  // the table as found is where we start from, not a change

    source_ = g_unix_fd_source_new(socket_, static_cast<GIOCondition>(G_IO_IN | G_IO_ERR | G_IO_HUP));
    g_source_set_callback(source_, G_SOURCE_FUNC(&DefaultRouteWatcher::onReadable), this, nullptr);
    GMainContext* context = g_main_context_ref_thread_default();
    g_source_attach(source_, context);
    g_main_context_unref(context);
}

DefaultRouteWatcher::~DefaultRouteWatcher() {
    if (source_) {
        g_source_destroy(source_);
        g_source_unref(source_);
    }
    if (socket_ >= 0) ::close(socket_);
}

gboolean DefaultRouteWatcher::onReadable(gint, GIOCondition condition, gpointer data) {
    auto* self = static_cast<DefaultRouteWatcher*>(data);
    const bool listening = !(condition & (G_IO_ERR | G_IO_HUP)) && self->readMessages();
    const bool cameBack = std::exchange(self->wakePending_, false);
    // Called last: the owner may let the watcher go from inside the callback.
    if (cameBack) self->cameBack_();
    return listening ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

bool DefaultRouteWatcher::askForTable() {
    struct {
        nlmsghdr header;
        rtmsg route;
    } request{};
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(rtmsg));
    request.header.nlmsg_type = RTM_GETROUTE;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = ++sequence_;
    request.route.rtm_family = AF_UNSPEC;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    const bool sent = ::sendto(socket_, &request, request.header.nlmsg_len, 0, reinterpret_cast<sockaddr*>(&kernel),
                               sizeof kernel) == static_cast<ssize_t>(request.header.nlmsg_len);
    readingTable_ = sent;
    return sent;
}

bool DefaultRouteWatcher::readMessages() {
    alignas(nlmsghdr) char buffer[16384];
    for (;;) {
        sockaddr_nl sender{};
        iovec part{buffer, sizeof buffer};
        msghdr message{};
        message.msg_name = &sender;
        message.msg_namelen = sizeof sender;
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        const ssize_t size = ::recvmsg(socket_, &message, 0);
        if (size < 0 && errno == EINTR) continue;
        if (size < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        if ((size < 0 && errno == ENOBUFS) || (size >= 0 && (message.msg_flags & MSG_TRUNC))) {
            // Changes were lost: what is true now is read from the table again.
            if (!readingTable_) hadRouteBeforeTable_ = hasDefaultRoute();
            routes_.clear();
            if (!askForTable()) return false;
            continue;
        }
        if (size <= 0) return false;
        if (sender.nl_pid != 0) continue;  // only the kernel speaks for the routing table
        takeMessages(buffer, static_cast<std::size_t>(size));
    }
}

void DefaultRouteWatcher::takeMessages(const char* data, std::size_t size) {
    auto length = static_cast<unsigned>(size);
    for (auto* header = reinterpret_cast<const nlmsghdr*>(data); NLMSG_OK(header, length);
         header = NLMSG_NEXT(header, length)) {
        const bool answersTable = readingTable_ && header->nlmsg_seq == sequence_;
        if (answersTable && (header->nlmsg_type == NLMSG_DONE || header->nlmsg_type == NLMSG_ERROR)) {
            readingTable_ = false;
            if (!hadRouteBeforeTable_ && hasDefaultRoute()) wakePending_ = true;
            hadRouteBeforeTable_ = true;
            continue;
        }
        if (header->nlmsg_type != RTM_NEWROUTE && header->nlmsg_type != RTM_DELROUTE) continue;
        if (header->nlmsg_len < NLMSG_LENGTH(sizeof(rtmsg))) continue;
        const auto* route = static_cast<const rtmsg*>(NLMSG_DATA(header));
        if (route->rtm_dst_len != 0 || route->rtm_type != RTN_UNICAST) continue;
        RouteInTable read = readRoute(header, route);
        if (read.table != RT_TABLE_MAIN) continue;
        if (header->nlmsg_type == RTM_DELROUTE) {
            routes_.erase(read.key);
            continue;
        }
        const bool wasOff = routes_.empty();
        routes_.insert(std::move(read.key));
        if (wasOff && !readingTable_) wakePending_ = true;
    }
}

}  // namespace glucolamp
