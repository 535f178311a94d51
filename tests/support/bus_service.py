"""What the recording D-Bus services of the tests share: own a well-known name on a bus and serve
until SIGTERM."""

import dbus.bus
from gi.repository import GLib


def serve(bus, name):
    """Owns the name and runs the main loop until SIGTERM; 1 when the name is taken."""
    result = bus.request_name(name, dbus.bus.NAME_FLAG_DO_NOT_QUEUE)
    if result != dbus.bus.REQUEST_NAME_REPLY_PRIMARY_OWNER:
        print("name taken", flush=True)
        return 1
    loop = GLib.MainLoop()
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, 15, loop.quit)
    print("ready", flush=True)
    loop.run()
    return 0
