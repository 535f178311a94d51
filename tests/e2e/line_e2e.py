#!/usr/bin/python3
"""glucolamp-line as a status bar and a terminal user meet it: the real executable, the real curl
against the sample service over HTTPS with a test CA, the real keyring and notification bus of a
private D-Bus session (tools/session.sh runs this file inside one).

Every wait below is bounded; the bounds only keep a broken build from hanging the run."""

import ctypes
import json
import os
import pty
import queue
import select
import shutil
import signal
import subprocess
import tempfile
import termios
import threading
import time
import unittest

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

from e2e_support import BOUND, SampleService, children, store_token, stored_token, wait_for

LINE = os.environ["GLUCOLAMP_LINE"]
# Well under curl's 15 s transfer limit, so that a quit that waits for the request fails; the
# process itself takes a fraction of a second.
QUIT_BOUND = 5


def reading(status, value=5.4, arrow="→"):
    return json.dumps({"value": value, "arrow": arrow, "status": status, "trend": "стабильно",
                       "phrase": "Сахар: " + status, "ts": time.time(), "low": 3.9, "high": 10.0},
                      ensure_ascii=False)


class Notifications(dbus.service.Object):
    """A notification server on the private bus that records what it is sent."""

    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/Notifications")
        self.received = queue.Queue()
        self.next_id = 0

    @dbus.service.method("org.freedesktop.Notifications", in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app_name, replaces_id, icon, summary, body, actions, hints, timeout):
        self.received.put((str(summary), str(body)))
        self.next_id += 1
        return self.next_id

    @dbus.service.method("org.freedesktop.Notifications", out_signature="as")
    def GetCapabilities(self):
        return ["body", "sound"]

    @dbus.service.method("org.freedesktop.Notifications", out_signature="ssss")
    def GetServerInformation(self):
        return ("recorder", "glucolamp-tests", "1", "1.2")

    @dbus.service.method("org.freedesktop.Notifications", in_signature="u")
    def CloseNotification(self, notification_id):
        pass


class Line:
    """One run of glucolamp-line with its own settings folder; standard output read line by line."""

    def __init__(self, service, folder, terminal=None):
        config = os.path.join(folder, "config")
        os.makedirs(os.path.join(config, "glucolamp"), exist_ok=True)
        with open(os.path.join(config, "glucolamp", "settings.json"), "w") as f:
            json.dump({"url": service.url}, f)
        env = dict(os.environ, XDG_CONFIG_HOME=config, CURL_CA_BUNDLE=service.ca)
        if terminal is None:
            self.process = subprocess.Popen([LINE], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                            stderr=subprocess.DEVNULL, env=env)
        else:
            # A session of its own with the pseudo-terminal as its controlling terminal, in the
            # foreground, as a shell would start it.
            self.process = subprocess.Popen(["setsid", "--ctty", LINE], stdin=terminal, stdout=subprocess.PIPE,
                                            stderr=terminal, env=env)
        self.lines = queue.Queue()
        self.raw = []
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for raw in self.process.stdout:
            self.raw.append(raw)
            self.lines.put(raw)
        self.lines.put(None)

    def next_line(self):
        raw = self.lines.get(timeout=BOUND)
        if raw is None:
            raise AssertionError("glucolamp-line closed its output")
        line = json.loads(raw)
        assert sorted(line) == ["class", "text", "tooltip"], raw
        return line

    def line_where(self, condition):
        while True:
            line = self.next_line()
            if condition(line):
                return line

    def stop(self, sig=signal.SIGTERM):
        if self.process.poll() is None:
            self.process.send_signal(sig)
        code = self.process.wait(BOUND)
        self.reader.join(BOUND)
        self.process.stdout.close()
        return code

    def children(self):
        return children(self.process.pid)


SHARED = {}


def setUpModule():
    # Orphans come to us, so a child that glucolamp-line left behind can be seen.
    ctypes.CDLL(None, use_errno=True).prctl(36, 1, 0, 0, 0)  # PR_SET_CHILD_SUBREAPER
    folder = tempfile.mkdtemp(prefix="glucolamp-e2e-")
    SHARED["folder"] = folder
    SHARED["service"] = SampleService(folder)
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    SHARED["bus_name"] = dbus.service.BusName("org.freedesktop.Notifications", bus)
    SHARED["notifications"] = Notifications(bus)
    SHARED["loop"] = GLib.MainLoop()
    threading.Thread(target=SHARED["loop"].run, daemon=True).start()


def tearDownModule():
    SHARED["loop"].quit()
    SHARED["service"].close()
    shutil.rmtree(SHARED["folder"], ignore_errors=True)


class LineCase(unittest.TestCase):
    """A signed-in user, a fresh settings folder, nothing scripted."""

    def setUp(self):
        self.service = SHARED["service"]
        self.notifications = SHARED["notifications"]
        self.service.reset()
        self.token = "e2e-token-" + self.id().rsplit(".", 1)[1]
        self.service.control("POST", "/_control/token", {"token": self.token})
        store_token(self.token)
        while not self.notifications.received.empty():
            self.notifications.received.get_nowait()
        self.run_folder = tempfile.mkdtemp(dir=SHARED["folder"])
        self.line = None

    def tearDown(self):
        if self.line is not None:
            self.line.stop(signal.SIGKILL)

    def start(self, terminal=None):
        self.line = Line(self.service, self.run_folder, terminal)
        return self.line

    def poll_now(self):
        before = len(self.service.requests())
        self.line.process.send_signal(signal.SIGUSR1)
        deadline = time.monotonic() + BOUND
        while len(self.service.requests()) == before:
            self.assertLess(time.monotonic(), deadline, "SIGUSR1 made no request")
            time.sleep(0.05)


class LineTest(LineCase):
    def test_each_state_is_a_line_and_sigusr1_polls_at_once(self):
        cases = [("норма", "normal"), ("срочно низкий", "low"), ("очень высокий", "high"), ("нет данных", "stale")]
        self.service.script("/api/v1/current", [{"status": 200, "body": reading(status)} for status, _ in cases])
        line = self.start()
        first = line.next_line()
        self.assertEqual(first, {"text": "—", "tooltip": "Glucolamp: подключение…", "class": "stale"})
        for index, (status, cls) in enumerate(cases):
            with self.subTest(status=status):
                if index:
                    self.poll_now()
                got = line.line_where(lambda l: l["tooltip"] == "Сахар: " + status)
                self.assertEqual(got, {"text": "5,4→", "tooltip": "Сахар: " + status, "class": cls})
        self.assertEqual(len(self.service.requests()), len(cases))
        for request in self.service.requests():
            self.assertEqual(request["authorization"], "Bearer " + self.token)
        self.assertEqual(line.stop(), 0)

    def test_a_low_reading_is_notified(self):
        self.service.script("/api/v1/current", [{"status": 200, "body": reading("низкий", value=3.2)}])
        line = self.start()
        line.line_where(lambda l: l["class"] == "low")
        summary, body = self.notifications.received.get(timeout=BOUND)
        self.assertTrue(summary)
        self.assertEqual(body, "Сахар: низкий")
        line.stop()

    def test_401_signs_out_and_deletes_the_token(self):
        self.service.script("/api/v1/current", [{"status": 401, "body": "{}"}])
        line = self.start()
        got = line.line_where(lambda l: l["tooltip"] != "Glucolamp: подключение…")
        self.assertEqual(got, {"text": "—", "tooltip": "Glucolamp: войдите в аккаунт", "class": "stale"})
        wait_for("the token's removal, on the work thread", lambda: stored_token() is None)
        line.stop()

    def test_texts_from_the_service_stay_on_one_line(self):
        self.service.script("/api/v1/current", [{"status": 200, "body": json.dumps(
            {"value": 6.1, "arrow": "\"↗\n", "status": "норма", "phrase": "a\nb \"c\" <i>&amp;</i>", "ts": time.time()},
            ensure_ascii=False)}])
        line = self.start()
        got = line.line_where(lambda l: l["class"] == "normal")
        self.assertEqual(got["text"], "6,1\"↗\n")
        self.assertEqual(got["tooltip"], "a\nb \"c\" <i>&amp;</i>")
        line.stop()
        for raw in line.raw:
            self.assertEqual(raw.count(b"\n"), 1)

    def test_without_a_terminal_a_missing_token_is_the_signed_out_line(self):
        store_token(None)
        line = self.start()
        got = line.line_where(lambda l: l["tooltip"] == "Glucolamp: войдите в аккаунт")
        self.assertEqual(got["class"], "stale")
        self.assertEqual(self.service.requests(), [])
        self.assertEqual(line.stop(signal.SIGINT), 0)

    def test_a_quit_signal_during_a_request_stops_it_and_leaves_no_child(self):
        # The service holds its answer past curl's own 15 s limit: only stopping the request
        # lets the process end within the wait below.
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=sig.name):
                self.service.script("/api/v1/current", [{"status": 200, "body": reading("норма"), "delay_ms": 20000}])
                line = self.start()
                deadline = time.monotonic() + BOUND
                while not (children := line.children()):
                    self.assertLess(time.monotonic(), deadline, "no curl child seen")
                    time.sleep(0.02)
                line.process.send_signal(sig)
                self.assertEqual(line.process.wait(QUIT_BOUND), 0)
                line.stop()
                for child in children:
                    self.assertFalse(os.path.exists(f"/proc/{child}"), "a child outlived glucolamp-line")


class TerminalTest(LineCase):
    """Sign-in on a pseudo-terminal."""

    def setUp(self):
        super().setUp()
        store_token(None)
        self.master, self.slave = pty.openpty()
        self.screen = b""
        self.everything_shown = b""

    def tearDown(self):
        super().tearDown()
        os.close(self.master)
        os.close(self.slave)

    def expect(self, text):
        """Reads the terminal until the text has appeared; returns everything read since the last call."""
        wanted = text.encode()
        deadline = time.monotonic() + BOUND
        while wanted not in self.screen:
            left = deadline - time.monotonic()
            self.assertGreater(left, 0, f"waited for {text!r}, the terminal shows {self.screen.decode(errors='replace')!r}")
            if select.select([self.master], [], [], left)[0]:
                chunk = os.read(self.master, 4096)
                self.screen += chunk
                self.everything_shown += chunk
        shown, self.screen = self.screen, self.screen[self.screen.index(wanted) + len(wanted):]
        return shown

    def echo_is_on(self):
        return bool(termios.tcgetattr(self.master)[3] & termios.ECHO)

    def test_sign_in_stores_the_token_and_the_password_is_not_echoed(self):
        line = self.start(terminal=self.slave)
        self.expect("Почта: ")
        os.write(self.master, b"  demo@glucolamp.org \n")
        self.expect("Пароль: ")
        self.assertFalse(self.echo_is_on())
        os.write(self.master, b"wrong-password\n")
        retry = self.expect("Почта [demo@glucolamp.org]: ")
        self.assertIn("Неверная почта или пароль.", retry.decode())
        os.write(self.master, b"\n")  # keeps the e-mail shown
        self.expect("Пароль: ")
        os.write(self.master, b"glucolamp\n")
        got = line.line_where(lambda l: l["tooltip"] not in ("Glucolamp: подключение…",))
        self.assertNotEqual(got["text"], "—", got)
        self.assertTrue(stored_token())
        self.assertTrue(self.echo_is_on())
        self.assertNotIn(b"wrong-password", self.everything_shown)
        logins = self.service.requests("/api/v1/auth/login")
        self.assertEqual(json.loads(logins[-1]["body"])["email"], "demo@glucolamp.org")
        self.assertEqual(line.stop(), 0)

    def test_ctrl_c_at_the_password_restores_the_terminal_and_quits(self):
        line = self.start(terminal=self.slave)
        self.expect("Почта: ")
        os.write(self.master, b"demo@glucolamp.org\n")
        self.expect("Пароль: ")
        self.assertFalse(self.echo_is_on())
        os.write(self.master, b"\x03")
        self.assertEqual(line.process.wait(BOUND), 0)
        self.assertTrue(self.echo_is_on())
        self.assertIsNone(stored_token())
        self.assertEqual(self.service.requests("/api/v1/auth/login"), [])

    def test_ctrl_d_cancels_and_the_line_says_sign_in(self):
        line = self.start(terminal=self.slave)
        self.expect("Почта: ")
        os.write(self.master, b"\x04")
        got = line.line_where(lambda l: l["tooltip"] == "Glucolamp: войдите в аккаунт")
        self.assertEqual(got["class"], "stale")
        self.assertEqual(line.stop(), 0)



if __name__ == "__main__":
    unittest.main(verbosity=2)
