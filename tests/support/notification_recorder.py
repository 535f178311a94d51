#!/usr/bin/python3
"""A notification server for tests.

Owns org.freedesktop.Notifications on the bus at --address, announces the capabilities it is given
and writes every Notify call as one JSON line to the output file, with the id it gave and how many
times it had been asked its capabilities. Prints "ready" once it owns the name. With --silent it
records each call but never answers, like a hung server. A test plays the user through the methods
of CONTROL: InvokeAction(id, key) and Close(id, reason) emit the server's signals.
"""
import argparse
import json
import sys

import dbus
import dbus.bus
import dbus.mainloop.glib
import dbus.service

from bus_service import plain, serve

NAME = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"
CONTROL = "org.glucolamp.NotificationRecorder"




class Recorder(dbus.service.Object):
    def __init__(self, bus, output, capabilities, silent):
        super().__init__(bus, PATH)
        self.output = output
        self.capabilities = capabilities
        self.silent = silent
        self.next_id = 1
        self.capabilities_asked = 0

    @dbus.service.method(NAME, in_signature="", out_signature="as",
                         async_callbacks=("reply", "error"))
    def GetCapabilities(self, reply, error):
        self.capabilities_asked += 1
        if not self.silent:
            reply(self.capabilities)

    @dbus.service.method(NAME, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ("glucolamp-notification-recorder", "glucolamp", "1", "1.2")

    @dbus.service.method(NAME, in_signature="susssasa{sv}i", out_signature="u",
                         async_callbacks=("reply", "error"))
    def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints,
               expire_timeout, reply, error):
        notification_id = self.next_id
        self.next_id += 1
        record = {
            "id": notification_id,
            "capabilities_asked": self.capabilities_asked,
            "app_name": plain(app_name),
            "replaces_id": plain(replaces_id),
            "app_icon": plain(app_icon),
            "summary": plain(summary),
            "body": plain(body),
            "actions": plain(actions),
            "hints": plain(hints),
            "byte_hints": {str(k): int(v) for k, v in hints.items() if isinstance(v, dbus.Byte)},
            "expire_timeout": plain(expire_timeout),
        }
        self.output.write(json.dumps(record, ensure_ascii=False) + "\n")
        self.output.flush()
        if not self.silent:
            reply(dbus.UInt32(notification_id))

    @dbus.service.method(NAME, in_signature="u", out_signature="")
    def CloseNotification(self, notification_id):
        pass

    @dbus.service.signal(NAME, signature="us")
    def ActionInvoked(self, notification_id, action_key):
        pass

    @dbus.service.signal(NAME, signature="uu")
    def NotificationClosed(self, notification_id, reason):
        pass

    @dbus.service.method(CONTROL, in_signature="us", out_signature="")
    def InvokeAction(self, notification_id, action_key):
        self.ActionInvoked(notification_id, action_key)

    @dbus.service.method(CONTROL, in_signature="uu", out_signature="")
    def Close(self, notification_id, reason):
        self.NotificationClosed(notification_id, reason)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--address", required=True)
    parser.add_argument("--output", required=True)
    parser.add_argument("--capabilities", default="body,body-markup")
    parser.add_argument("--silent", action="store_true")
    args = parser.parse_args()

    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(args.address)
    output = open(args.output, "a", encoding="utf-8")
    capabilities = [c for c in args.capabilities.split(",") if c]
    recorder = Recorder(bus, output, capabilities, args.silent)  # noqa: F841 (serves while it lives)
    return serve(bus, NAME)


if __name__ == "__main__":
    sys.exit(main())
