#pragma once

#include <glib.h>

#include <functional>
#include <set>
#include <string>

namespace glucolamp {

// Tells when the machine is back on a network: a default route appears in the kernel's main
// routing table (IPv4 or IPv6) where there was none (a cable plugged in, Wi-Fi joined, the
// laptop docked). Listens to the kernel itself over a netlink socket, so it works alike under
// NetworkManager, systemd-networkd, ifupdown or a static setup, with no daemon to wait for.
//
// Supports:
// - callbacks on the GLib main context that is the thread's default when the watcher is made;
// - a notification queue that overflowed: the table is read again;
// - no netlink at all (a sandbox without it): the watcher then never calls back.
// Does not support: telling whether the service is reachable through the route, or routing
// tables other than main (policy routing, VPNs that keep their default route elsewhere).
class DefaultRouteWatcher {
public:
    // Reads the table as it stands (the kernel answers at once), then listens for changes.
    explicit DefaultRouteWatcher(std::function<void()> cameBack);
    ~DefaultRouteWatcher();
    DefaultRouteWatcher(const DefaultRouteWatcher&) = delete;
    DefaultRouteWatcher& operator=(const DefaultRouteWatcher&) = delete;

    // Whether the main table holds a default route, as last heard.
    bool hasDefaultRoute() const { return !routes_.empty(); }

private:
    static gboolean onReadable(gint fd, GIOCondition condition, gpointer self);
    bool askForTable();
    // Reads what is queued; false when the socket failed for good.
    bool readMessages();
    void takeMessages(const char* data, std::size_t size);

    std::function<void()> cameBack_;
    int socket_ = -1;
    GSource* source_ = nullptr;
    unsigned sequence_ = 0;
    bool readingTable_ = false;
    // Whether a default route was known before the table was last asked for. The first copy
    // counts as known, so that starting is no change; a copy read after lost changes calls
    // back when it brings the first route.
    bool hadRouteBeforeTable_ = true;
    bool wakePending_ = false;
    std::set<std::string> routes_;  // one key per default route: family, gateway, device, metric
};

}  // namespace glucolamp
