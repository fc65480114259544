#!/usr/bin/python3
"""A stand-in for systemd-logind (and, with --gnome, a desktop session
manager; with --power-management, a desktop power manager; with --portal,
the desktop portal) on a private bus that a test started. It logs every call
as "Method signature args" and answers as logind would, or refuses.

Inhibit hands out one end of a pipe and logs "Released what" once every copy
of that end is closed. The test's own interface org.yudetama.Fake has
PrepareForSleep(b), which sends logind's signal of that name.

With --term-caller, a power-off, restart or session end that it accepts is
followed, as systemd does, by SIGTERM to the caller, at once after the reply."""
import argparse
import os
import signal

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
    p.add_argument("--power-management", action="store_true")
    p.add_argument("--portal", action="store_true")
    # The suspend begins as the delay lock is granted: the program reads the
    # signal before the lock.
    p.add_argument("--suspend-at-delay-lock", action="store_true")
    p.add_argument("--term-caller", action="store_true")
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

    def end_caller(msg):
        if not args.term_caller:
            return
        pid = int(bus.call_blocking("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                    "org.freedesktop.DBus", "GetConnectionUnixProcessID", "s",
                                    [msg.get_sender()]))

        def term():
            log.write(f"SIGTERM {pid}\n")
            os.kill(pid, signal.SIGTERM)
            return False
        GLib.idle_add(term)  # runs once the reply is out

    def released(what):
        def hung_up(fd, _condition):
            log.write(f"Released {what}\n")
            os.close(fd)
            return False
        return hung_up

    class Manager(dbus.service.Object):
        @dbus.service.method("org.freedesktop.login1.Manager", in_signature="ssss",
                             out_signature="h", message_keyword="msg")
        def Inhibit(self, what, who, why, mode, msg):
            record("Inhibit", msg, what, who, why, mode)
            r, w = os.pipe()
            GLib.io_add_watch(r, GLib.IO_HUP | GLib.IO_ERR, released(what))
            fd = dbus.types.UnixFd(w)
            os.close(w)
            if mode == "delay" and args.suspend_at_delay_lock:
                self.PrepareForSleep(True)
            return fd

        @dbus.service.signal("org.freedesktop.login1.Manager", signature="b")
        def PrepareForSleep(self, start):
            pass

        @dbus.service.method("org.freedesktop.login1.Manager", in_signature="b",
                             message_keyword="msg")
        def PowerOff(self, interactive, msg):
            record("PowerOff", msg, bool(interactive))
            end_caller(msg)

        @dbus.service.method("org.freedesktop.login1.Manager", in_signature="b",
                             message_keyword="msg")
        def Reboot(self, interactive, msg):
            record("Reboot", msg, bool(interactive))
            end_caller(msg)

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
            end_caller(msg)

    class Gnome(dbus.service.Object):
        @dbus.service.method("org.gnome.SessionManager", in_signature="u",
                             message_keyword="msg")
        def Logout(self, mode, msg):
            record("Logout", msg, int(mode))

        @dbus.service.method("org.gnome.SessionManager", in_signature="susu",
                             out_signature="u", message_keyword="msg")
        def Inhibit(self, app, xid, reason, flags, msg):
            record("SessionInhibit", msg, app, int(xid), reason, int(flags))
            return dbus.UInt32(7)

        @dbus.service.method("org.gnome.SessionManager", in_signature="u",
                             message_keyword="msg")
        def Uninhibit(self, cookie, msg):
            record("SessionUninhibit", msg, int(cookie))

    class PowerManagement(dbus.service.Object):
        @dbus.service.method("org.freedesktop.PowerManagement.Inhibit", in_signature="ss",
                             out_signature="u", message_keyword="msg")
        def Inhibit(self, app, reason, msg):
            record("PowerInhibit", msg, app, reason)
            return dbus.UInt32(9)

        @dbus.service.method("org.freedesktop.PowerManagement.Inhibit", in_signature="u",
                             message_keyword="msg")
        def UnInhibit(self, cookie, msg):
            record("PowerUnInhibit", msg, int(cookie))

    requests = []

    class Request(dbus.service.Object):
        @dbus.service.method("org.freedesktop.portal.Request", in_signature="",
                             message_keyword="msg")
        def Close(self, msg):
            record("PortalClose", msg)
            self.remove_from_connection()

    class Portal(dbus.service.Object):
        @dbus.service.method("org.freedesktop.portal.Inhibit", in_signature="sua{sv}",
                             out_signature="o", message_keyword="msg")
        def Inhibit(self, window, flags, options, msg):
            record("PortalInhibit", msg, window, int(flags), str(options.get("reason", "")))
            path = f"/org/freedesktop/portal/desktop/request/1/t{len(requests)}"
            requests.append(Request(bus, path))
            return dbus.ObjectPath(path)

    manager = None

    class Fake(dbus.service.Object):
        @dbus.service.method("org.yudetama.Fake", in_signature="b")
        def PrepareForSleep(self, start):
            log.write(f"PrepareForSleep {bool(start)}\n")
            manager.PrepareForSleep(start)

    names = [dbus.service.BusName("org.freedesktop.login1", bus)]
    manager = Manager(bus, "/org/freedesktop/login1")
    Session(bus, SESSION_PATH)
    Fake(bus, "/org/yudetama/Fake")
    if args.gnome:
        names.append(dbus.service.BusName("org.gnome.SessionManager", bus))
        Gnome(bus, "/org/gnome/SessionManager")
    if args.power_management:
        names.append(dbus.service.BusName("org.freedesktop.PowerManagement", bus))
        PowerManagement(bus, "/org/freedesktop/PowerManagement/Inhibit")
    if args.portal:
        names.append(dbus.service.BusName("org.freedesktop.portal.Desktop", bus))
        Portal(bus, "/org/freedesktop/portal/desktop")
    open(args.ready, "w").close()
    GLib.MainLoop().run()


if __name__ == "__main__":
    main()
