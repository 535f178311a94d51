#pragma once

#include <functional>
#include <string>

typedef struct _GDBusConnection GDBusConnection;

namespace glucolamp {

// Follows whether a well-known name has an owner on the session bus (g_bus_watch_name).
//
// Supports:
// - the answer through a callback on the GLib main context that is the thread's default when
//   the watch is made, once the bus has first answered and then at every change;
// - the session bus GLib already shares within the process (no connection of its own), or a bus
//   at a given address;
// - a bus out of reach counts as the name having no owner.
// Does not support: telling which process owns the name.
class BusNameWatch {
public:
    // owned: whether the name has an owner now.
    // busAddress: a D-Bus address to use instead of the session bus (empty: the session bus).
    BusNameWatch(const std::string& name, std::function<void(bool owned)> changed, const std::string& busAddress = {});
    ~BusNameWatch();
    BusNameWatch(const BusNameWatch&) = delete;
    BusNameWatch& operator=(const BusNameWatch&) = delete;

private:
    static void appeared(GDBusConnection*, const char*, const char*, void* self);
    static void vanished(GDBusConnection*, const char*, void* self);
    void tell(bool owned);

    std::function<void(bool)> changed_;
    GDBusConnection* connection_ = nullptr;  // only for a bus at a given address
    unsigned watch_ = 0;
    bool known_ = false;
    bool owned_ = false;
};

}  // namespace glucolamp
