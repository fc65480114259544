#!/usr/bin/python3
"""A stand-in for systemd-logind (and, with --gnome, a desktop session
manager) on a private bus that a test started. It logs every call as
"Method signature args" and answers as logind would, or refuses."""
import argparse
import os

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

SESSION_PATH = "/org/freedesktop/login1/session/_31"


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--log", required=True)
    p.add_argument("--ready", required=True)
    p.add_argument("--refuse", action="append", default=[])
    p.add_argument("--gnome", action="store_true")
    args = p.parse_args()

    address = os.environ["DBUS_SYSTEM_BUS_ADDRESS"]
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(address)
    log = open(args.log, "a", buffering=1)

    def record(method, msg, *values):
        log.write(" ".join([method, msg.get_signature()] + [str(v) for v in values]).rstrip() + "\n")
        if method in args.refuse:
            raise dbus.exceptions.DBusException(
                "interactive authorization required", name="org.freedesktop.DBus.Error.AccessDenied")

    class Manager(dbus.service.Object):
        @dbus.service.method("org.freedesktop.login1.Manager", in_signature="b",
                             message_keyword="msg")
        def PowerOff(self, interactive, msg):
            record("PowerOff", msg, bool(interactive))

        @dbus.service.method("org.freedesktop.login1.Manager", in_signature="b",
                             message_keyword="msg")
        def Reboot(self, interactive, msg):
            record("Reboot", msg, bool(interactive))

        @dbus.service.method("org.freedesktop.login1.Manager", in_signature="u",
                             out_signature="o", message_keyword="msg")
        def GetSessionByPID(self, pid, msg):
            record("GetSessionByPID", msg, int(pid))
            return dbus.ObjectPath(SESSION_PATH)

    class Session(dbus.service.Object):
        @dbus.service.method("org.freedesktop.login1.Session", in_signature="",
                             message_keyword="msg")
        def Terminate(self, msg):
            record("Terminate", msg)

    class Gnome(dbus.service.Object):
        @dbus.service.method("org.gnome.SessionManager", in_signature="u",
                             message_keyword="msg")
        def Logout(self, mode, msg):
            record("Logout", msg, int(mode))

    names = [dbus.service.BusName("org.freedesktop.login1", bus)]
    Manager(bus, "/org/freedesktop/login1")
    Session(bus, SESSION_PATH)
    if args.gnome:
        names.append(dbus.service.BusName("org.gnome.SessionManager", bus))
        Gnome(bus, "/org/gnome/SessionManager")
    open(args.ready, "w").close()
    GLib.MainLoop().run()


if __name__ == "__main__":
    main()
