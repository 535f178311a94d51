#!/usr/bin/python3
"""One Glucolamp per session: a second start of glucolamp hands over to the running one (its
menu, or its sign-in dialog when signed out) and ends at once, and glucolamp-line beside the
desktop application leaves the alerts to it until it has ended.

The real executables on an X server (Xvfb) with openbox, a StatusNotifierWatcher and a
notification server of the test's own (tests/support) on the private session bus that
tools/session.sh makes, the real keyring there, the sample service over HTTPS with a test CA.
xdotool plays the user. Every wait is bounded; the bounds only keep a broken build from hanging."""

import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.request

from e2e_support import BOUND, DesktopRun, SampleService, app_windows, low_reading, output, run, stored_token, wait_for

APP = os.environ["GLUCOLAMP_DESKTOP"]
LINE = os.environ["GLUCOLAMP_LINE"]
SUPPORT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support")
DIALOG_TITLE = "Glucolamp — вход"
APP_NAME = "org.glucolamp.Glucolamp"
# A second start that hands over does nothing else: far below this even on a loaded machine.
SECOND_START_BOUND = 20


def high_reading():
    return json.dumps({"value": 13.4, "arrow": "↗", "status": "высокий", "trend": "растёт",
                       "phrase": "Высокий сахар", "ts": time.time(), "low": 3.9, "high": 10.0,
                       "day_max": 13.4}, ensure_ascii=False)


def serve_next(service, body):
    """From the next poll on, the service answers with this body: the answers scripted before are
    used up here first (a script is a queue)."""
    service.script("/api/v1/current", [{"status": 200, "body": body} for _ in range(200)])
    wanted = json.loads(body)["status"]
    for _ in range(400):
        request = urllib.request.Request(service.url + "/api/v1/current",
                                         headers={"Authorization": "Bearer " + stored_token()})
        with urllib.request.urlopen(request, context=service.context, timeout=BOUND) as answer:
            if json.loads(answer.read()).get("status") == wanted:
                return
    raise AssertionError("the service never came to the new answer")


def dialogs():
    return output("xdotool", "search", "--onlyvisible", "--name", "^" + re.escape(DIALOG_TITLE) + "$").split()


def active_window():
    match = re.search(r"# (0x[0-9a-f]+)", output("xprop", "-root", "_NET_ACTIVE_WINDOW"))
    return int(match.group(1), 16) if match else 0


def session_names():
    text = output("gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                  "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.ListNames")
    return re.findall(r"'([^']*)'", text)


def status_items():
    return [name for name in session_names() if name.startswith("org.kde.StatusNotifierItem-")]


class Helper:
    """A recording bus service of tests/support, on the session bus, ready once it says so."""

    def __init__(self, script, output_file):
        self.output = output_file
        self.process = subprocess.Popen(
            [sys.executable, os.path.join(SUPPORT, script), "--address", os.environ["DBUS_SESSION_BUS_ADDRESS"],
             "--output", output_file], stdout=subprocess.PIPE, text=True)
        assert self.process.stdout.readline().strip() == "ready", script

    def records(self):
        try:
            with open(self.output, encoding="utf-8") as f:
                return [json.loads(line) for line in f if line.strip()]
        except FileNotFoundError:
            return []

    def stop(self):
        self.process.terminate()
        self.process.wait(BOUND)


class Desktop(DesktopRun):
    """One run of glucolamp; what it says on standard error kept for reading."""

    def __init__(self, env):
        super().__init__(env, tempfile.TemporaryFile(), stdout=subprocess.DEVNULL)

    def said(self):
        self.log.seek(0)
        return self.log.read().decode(errors="replace")

    def windows(self):
        return app_windows(self.process.pid)

    def badges(self):
        return [box for box in self.windows().values() if box[3] == 26 and box[2] >= 54]

    def menu(self):
        menus = [box for box in self.windows().values() if box[2] >= 380 and box[3] >= 190]
        return menus[0] if menus else None



class Line:
    """One run of glucolamp-line: its JSON lines and its standard error, read as they come."""

    def __init__(self, env):
        self.process = subprocess.Popen([LINE], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True, env=env)
        self.lines, self.notes = [], []
        for stream, into in ((self.process.stdout, self.lines), (self.process.stderr, self.notes)):
            threading.Thread(target=lambda s=stream, i=into: [i.append(line) for line in s], daemon=True).start()

    def classes(self):
        return [json.loads(line)["class"] for line in list(self.lines)]

    def said(self, words):
        return any(words in note for note in list(self.notes))

    def stop(self):
        self.process.send_signal(signal.SIGTERM)
        return self.process.wait(BOUND)


SHARED = {}


def setUpModule():
    folder = tempfile.mkdtemp(prefix="glucolamp-one-instance-e2e-")
    SHARED["folder"] = folder
    SHARED["helpers"] = []
    manager = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    SHARED["manager"] = manager
    wait_for("the window manager", lambda: "window id" in output("xprop", "-root", "_NET_SUPPORTING_WM_CHECK"),
             bound=3 * BOUND)
    SHARED["tray"] = Helper("sni_watcher_recorder.py", os.path.join(folder, "items.jsonl"))
    SHARED["notifications"] = Helper("notification_recorder.py", os.path.join(folder, "notifications.jsonl"))
    service = SampleService(folder)
    SHARED["service"] = service
    service.script("/api/v1/current", [{"status": 200, "body": low_reading()} for _ in range(200)])
    config = service.settings_folder(folder)
    SHARED["env"] = dict(os.environ, XDG_CONFIG_HOME=config, CURL_CA_BUNDLE=service.ca)


def tearDownModule():
    for key in ("line", "app"):
        if key in SHARED and SHARED[key].process.poll() is None:
            SHARED[key].process.kill()
    if "service" in SHARED:
        SHARED["service"].close()
    for key in ("notifications", "tray"):
        if key in SHARED:
            SHARED[key].stop()
    SHARED["manager"].terminate()
    SHARED["manager"].wait(BOUND)
    shutil.rmtree(SHARED["folder"], ignore_errors=True)


class OneInstanceTest(unittest.TestCase):
    """In order: each step starts where the last one left off."""

    @property
    def app(self):
        return SHARED["app"]

    def start_again(self):
        """A second glucolamp: it must end by itself, at once and with success."""
        started = time.monotonic()
        second = Desktop(SHARED["env"])
        try:
            code = second.process.wait(SECOND_START_BOUND)
        except subprocess.TimeoutExpired:
            second.process.kill()
            raise AssertionError("the second glucolamp kept running beside the first")
        said = second.said()
        second.log.close()
        self.assertEqual(code, 0, said)
        self.assertEqual(said, "")
        return time.monotonic() - started

    def test_1_signed_out_a_second_start_brings_the_sign_in_dialog(self):
        SHARED["app"] = Desktop(SHARED["env"])
        wait_for("the name on the bus", lambda: APP_NAME in session_names())
        wait_for("the sign-in dialog", dialogs)

        # Started again while the dialog is open: the same dialog, raised; never a second.
        self.start_again()
        dialog = dialogs()
        self.assertEqual(len(dialog), 1)
        wait_for("the dialog to be the active window", lambda: active_window() == int(dialog[0]))

        run("xdotool", "key", "Escape")
        wait_for("the dialog to close", lambda: not dialogs())
        self.start_again()
        dialog = wait_for("the sign-in dialog again", dialogs)
        self.assertEqual(len(dialog), 1)
        wait_for("the dialog to be the active window", lambda: active_window() == int(dialog[0]))
        run("xdotool", "type", "--delay", "15", "demo@glucolamp.org")
        run("xdotool", "key", "Tab")
        run("xdotool", "type", "--delay", "15", "glucolamp")
        run("xdotool", "key", "Return")
        wait_for("the token in the keyring", stored_token)
        wait_for("the dialog to close", lambda: not dialogs())

    def test_2_signed_in_a_second_start_opens_the_menu_under_the_badge(self):
        badge = wait_for("the badge", self.app.badges)[0]
        wait_for("the low alert", lambda: SHARED["notifications"].records())
        self.assertIsNone(self.app.menu())
        for _ in range(2):
            self.start_again()
            menu = wait_for("the menu of the first", self.app.menu)
            # Just under the badge, moved left as far as the screen's edge asks.
            self.assertAlmostEqual(menu[1], badge[1] + badge[3] + 4, delta=2)
            self.assertLessEqual(menu[0], badge[0])
            self.assertLessEqual(menu[0] + menu[2], 1280)
            self.assertGreater(menu[0] + menu[2], badge[0])
            run("xdotool", "key", "Escape")
            wait_for("the menu to close", lambda: self.app.menu() is None)
        self.assertEqual(len(status_items()), 1)
        self.assertEqual(len(self.app.badges()), 1)
        self.assertEqual(self.app.process.poll(), None)

    def test_3_the_line_front_end_leaves_the_alerts_to_the_desktop_app_until_it_ends(self):
        notifications = SHARED["notifications"]
        line = SHARED["line"] = Line(SHARED["env"])
        wait_for("the line to know of the desktop app", lambda: line.said("glucolamp runs"))
        wait_for("the line's low reading", lambda: "low" in line.classes())

        self.assertEqual(self.app.stop(), 0)
        wait_for("the line to take over", lambda: line.said("glucolamp has ended"))
        serve_next(SHARED["service"], high_reading())
        line.process.send_signal(signal.SIGUSR1)
        wait_for("the line's high reading", lambda: "high" in line.classes())
        wait_for("the high alert", lambda: any(r["summary"] == "Сахар высокий" for r in notifications.records()))

        summaries = [r["summary"] for r in notifications.records()]
        self.assertEqual(summaries.count("Сахар низкий"), 1, summaries)
        self.assertEqual(summaries.count("Сахар высокий"), 1, summaries)
        self.assertEqual(len(summaries), len(set(summaries)), "each alert once: " + repr(summaries))
        self.assertEqual(line.stop(), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
