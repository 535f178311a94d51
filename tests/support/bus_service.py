"""What the recording D-Bus services of the tests share: own a well-known name on a bus and serve
until SIGTERM, and write D-Bus values as plain data."""

import base64

import dbus
import dbus.bus
from gi.repository import GLib


def plain(value):
    """A D-Bus value as plain JSON-ready Python: byte arrays as base64 text."""
    if isinstance(value, dbus.Boolean):
        return bool(value)
    if isinstance(value, dbus.ByteArray) or (isinstance(value, dbus.Array) and value.signature == "y"):
        return base64.b64encode(bytes(bytearray(value))).decode("ascii")
    if isinstance(value, (dbus.Array, dbus.Struct, list, tuple)):
        return [plain(v) for v in value]
    if isinstance(value, (dbus.Dictionary, dict)):
        return {str(k): plain(v) for k, v in value.items()}
    if isinstance(value, str):
        return str(value)
    if isinstance(value, int):
        return int(value)
    return repr(value)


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
