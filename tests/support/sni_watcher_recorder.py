#!/usr/bin/python3
"""A StatusNotifierWatcher with a host for tests.

Owns org.kde.StatusNotifierWatcher on the bus at --address and says a host is registered. For
every item that registers, it records the registration, reads all of the item's properties and
records them, then records every signal the item sends on org.kde.StatusNotifierItem, each
followed by the properties as read after it, as a host refreshing its view would, and every
PropertiesChanged of the item's. One JSON line per event in the output file. Prints "ready" once
it owns the name.

Drop(service) on org.glucolamp.Test forgets an item as a host that could not set it up does:
StatusNotifierItemUnregistered(service).
"""
import argparse
import json
import sys

import dbus
import dbus.bus
import dbus.mainloop.glib
import dbus.service

from bus_service import plain, serve

NAME = "org.kde.StatusNotifierWatcher"
PATH = "/StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
PROPERTIES = "org.freedesktop.DBus.Properties"
TEST = "org.glucolamp.Test"




class Watcher(dbus.service.Object):
    def __init__(self, bus, output):
        super().__init__(bus, PATH)
        self.bus = bus
        self.output = output
        self.items = []
        self.listened = set()

    def record(self, event):
        self.output.write(json.dumps(event, ensure_ascii=False) + "\n")
        self.output.flush()

    def read_properties(self, service, after):
        def done(props):
            self.record({"event": "properties", "after": after, "props": plain(props)})

        def failed(error):
            self.record({"event": "properties-failed", "after": after, "error": str(error)})

        self.bus.call_async(service, "/StatusNotifierItem", PROPERTIES, "GetAll", "s", [ITEM],
                            done, failed)

    @dbus.service.method(NAME, in_signature="s", out_signature="", sender_keyword="sender")
    def RegisterStatusNotifierItem(self, service, sender=None):
        service = str(service)
        owner = service if service.startswith(":") or "." in service else sender
        self.record({"event": "registered", "service": service, "sender": str(sender)})
        if service not in self.items:
            self.items.append(service)
        if owner not in self.listened:
            self.listened.add(owner)

            def on_signal(*args, **keywords):
                member = keywords["member"]
                self.record({"event": member, "args": plain(list(args))})
                self.read_properties(owner, member)

            def on_properties(interface, changed, invalidated):
                self.record({"event": "PropertiesChanged", "interface": str(interface), "changed": plain(changed),
                             "invalidated": plain(invalidated)})

            self.bus.add_signal_receiver(on_signal, dbus_interface=ITEM, sender_keyword="sender",
                                         member_keyword="member", bus_name=owner)
            self.bus.add_signal_receiver(on_properties, dbus_interface=PROPERTIES, signal_name="PropertiesChanged",
                                         bus_name=owner, path="/StatusNotifierItem")
        self.StatusNotifierItemRegistered(service)
        self.read_properties(owner, "registered")

    @dbus.service.method(NAME, in_signature="s", out_signature="")
    def RegisterStatusNotifierHost(self, service):
        pass

    @dbus.service.signal(NAME, signature="s")
    def StatusNotifierItemRegistered(self, service):
        pass

    @dbus.service.signal(NAME, signature="s")
    def StatusNotifierItemUnregistered(self, service):
        pass

    @dbus.service.method(TEST, in_signature="s", out_signature="")
    def Drop(self, service):
        service = str(service)
        if service in self.items:
            self.items.remove(service)
        self.record({"event": "dropped", "service": service})
        self.StatusNotifierItemUnregistered(service)

    def all_properties(self):
        return {
            "RegisteredStatusNotifierItems": dbus.Array(self.items, signature="s"),
            "IsStatusNotifierHostRegistered": dbus.Boolean(True),
            "ProtocolVersion": dbus.Int32(0),
        }

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.all_properties()[str(name)]

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return self.all_properties()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--address", required=True)
    parser.add_argument("--output", required=True)
    args = parser.parse_args()

    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(args.address)
    output = open(args.output, "a", encoding="utf-8")
    watcher = Watcher(bus, output)  # noqa: F841 (serves while it lives)
    return serve(bus, NAME)


if __name__ == "__main__":
    sys.exit(main())
