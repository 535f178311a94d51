#pragma once

#include <functional>
#include <string>

#include "linux/DefaultRouteWatcher.h"

typedef struct _GCancellable GCancellable;
typedef struct _GObject GObject;
typedef struct _GVariant GVariant;
typedef struct _GAsyncResult GAsyncResult;
typedef struct _GDBusConnection GDBusConnection;

namespace glucolamp {

// Tells when the machine is back online: woken from sleep (logind's PrepareForSleep(false) on
// the system bus) or back on the network (a default route where there was none), so that the
// application can poll at once instead of showing an old reading until its next tick.
//
// Supports:
// - callbacks on the GLib main context that is the thread's default when the watcher is made
//   (the front ends' main loop);
// - a system bus that is absent or slow: the connection is made asynchronously, and without one
//   only the network is watched;
// - the system bus given by DBUS_SYSTEM_BUS_ADDRESS; only the owner of org.freedesktop.login1 is
//   listened to.
// Does not support: telling sleep from hibernation, or the going to sleep itself.
class BackOnlineWatcher {
public:
    explicit BackOnlineWatcher(std::function<void()> back);
    ~BackOnlineWatcher();
    BackOnlineWatcher(const BackOnlineWatcher&) = delete;
    BackOnlineWatcher& operator=(const BackOnlineWatcher&) = delete;

private:
    static void onConnected(GObject* source, GAsyncResult* result, void* self);
    static void onPrepareForSleep(GDBusConnection*, const char*, const char*, const char*, const char*,
                                  GVariant* parameters, void* self);

    std::function<void()> back_;
    GCancellable* cancellable_;
    GDBusConnection* systemBus_ = nullptr;
    unsigned sleepSignal_ = 0;
    DefaultRouteWatcher network_;
};

}  // namespace glucolamp
