#!/usr/bin/python3
"""A NetworkManager for tests: only what GLib's network monitor reads.

Owns org.freedesktop.NetworkManager on the bus at --address and serves its Connectivity and
State properties, starting with the network down. The test switches the network with
org.glucolamp.test.Network.Set(b), which changes both properties and announces them with
PropertiesChanged, as NetworkManager does. Prints "ready" once it owns the name.
"""
import argparse
import sys

import dbus
import dbus.bus
import dbus.mainloop.glib
import dbus.service

from bus_service import serve

NAME = "org.freedesktop.NetworkManager"
PATH = "/org/freedesktop/NetworkManager"
PROPERTIES = "org.freedesktop.DBus.Properties"
CONTROL = "org.glucolamp.test.Network"
# NetworkManager's own numbers: connectivity none / full; state disconnected / connected (global).
DOWN = {"Connectivity": dbus.UInt32(1), "State": dbus.UInt32(20)}
UP = {"Connectivity": dbus.UInt32(4), "State": dbus.UInt32(70)}


class NetworkManager(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, PATH)
        self.values = dict(DOWN)

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.values[str(name)]

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return dbus.Dictionary(self.values, signature="sv") if str(interface) == NAME else {}

    @dbus.service.signal(PROPERTIES, signature="sa{sv}as")
    def PropertiesChanged(self, interface, changed, invalidated):
        pass

    @dbus.service.method(CONTROL, in_signature="b", out_signature="")
    def Set(self, up):
        self.values = dict(UP if up else DOWN)
        self.PropertiesChanged(NAME, dbus.Dictionary(self.values, signature="sv"), dbus.Array([], signature="s"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--address", required=True)
    args = parser.parse_args()

    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(args.address)
    manager = NetworkManager(bus)  # noqa: F841 (serves while it lives)
    return serve(bus, NAME)


if __name__ == "__main__":
    sys.exit(main())
