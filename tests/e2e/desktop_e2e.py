#!/usr/bin/python3
"""glucolamp as a desktop user meets it: the real executable on an X server (Xvfb) with openbox
as the window manager, trayer as the tray and xcompmgr compositing; the real curl against the
sample service over HTTPS with a test CA; the real keyring of a private D-Bus session
(tools/session.sh runs this file inside one, tools/xvfb.sh inside that). xdotool plays the user.

Screenshots of the dialog, the badge, the tray icon and the open menu are left in
$GLUCOLAMP_ARTIFACTS. Every wait below is bounded; the bounds only keep a broken build from
hanging the run."""

import json
import os
import sys
import re
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from e2e_support import (BOUND, DesktopRun, SampleService, app_windows, children, low_reading, output, run, stored_token,
                         wait_for, window_geometry)

APP = os.environ["GLUCOLAMP_DESKTOP"]
ARTIFACTS = os.environ.get("GLUCOLAMP_ARTIFACTS", "artifacts")
DIALOG_TITLE = "Glucolamp — вход"
# Well under the 14 s that the service holds a sign-in: a quit that waits for the request fails.
QUIT_BOUND = 5




class Screen:
    """The X screen: windows, pixels, the pointer."""

    @staticmethod
    def geometry(window):
        return window_geometry(window)

    @staticmethod
    def windows(pid):
        return app_windows(pid)

    @staticmethod
    def by_name(name):
        found = output("xdotool", "search", "--onlyvisible", "--name", "^" + re.escape(name) + "$").split()
        return int(found[0]) if found else None

    @staticmethod
    def active():
        text = output("xprop", "-root", "_NET_ACTIVE_WINDOW")
        match = re.search(r"# (0x[0-9a-f]+)", text)
        return int(match.group(1), 16) if match else 0

    @staticmethod
    def shot(path=None):
        """The whole screen as (width, height, rgb bytes); also saved as PNG when a path is given."""
        png = subprocess.run(["import", "-window", "root", "png:-"], check=True, capture_output=True,
                             timeout=BOUND).stdout
        if path:
            with open(path, "wb") as f:
                f.write(png)
        raw = subprocess.run(["convert", "png:-", "-depth", "8", "rgb:-"], input=png, check=True,
                             capture_output=True, timeout=BOUND).stdout
        return raw

    @staticmethod
    def pixels(raw, box, width=1024):
        x, y, w, h = box
        for row in range(max(0, y), y + h):
            for column in range(max(0, x), min(width, x + w)):
                at = (row * width + column) * 3
                yield raw[at], raw[at + 1], raw[at + 2]

    @staticmethod
    def crop(source, box, path, scale=1):
        x, y, w, h = box
        run("convert", source, "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-scale", f"{scale * 100}%", path)


def share(pixels, test):
    pixels = list(pixels)
    return sum(1 for p in pixels if test(*p)) / max(1, len(pixels))


def is_low_plate(r, g, b):
    return r > 140 and g < 70 and b < 70


def is_red_text(r, g, b):
    return r > 200 and g < 160 and b < 160


class Desktop(DesktopRun):
    """One run of glucolamp with its own settings folder."""

    def __init__(self, service, config):
        self.config = config
        env = dict(os.environ, XDG_CONFIG_HOME=config, CURL_CA_BUNDLE=service.ca)
        super().__init__(env, open(os.path.join(ARTIFACTS, "desktop-app.log"), "ab"))  # both runs, for a failure

    def windows(self):
        return Screen.windows(self.process.pid)

    def badge(self):
        """The badge: the application's window 26 pixels high, outside the tray."""
        for window, box in self.windows().items():
            if box[3] == 26 and box[2] >= 54:
                return window, box
        return None

    def menu(self):
        for window, box in self.windows().items():
            if box[2] >= 380 and box[3] >= 190:
                return window, box
        return None



SHARED = {}


def setUpModule():
    folder = tempfile.mkdtemp(prefix="glucolamp-desktop-e2e-")
    os.makedirs(ARTIFACTS, exist_ok=True)
    SHARED["folder"] = folder
    SHARED["helpers"] = []

    def start(*command):
        log = open(os.path.join(folder, command[0] + ".log"), "ab")
        SHARED["helpers"].append(subprocess.Popen(command, stdout=log, stderr=log))
        return SHARED["helpers"][-1]

    # The tray docks itself through the window manager, so the manager comes first.
    manager = [start("openbox")]

    def manager_running():
        if "window id" in output("xprop", "-root", "_NET_SUPPORTING_WM_CHECK"):
            return True
        if manager[0].poll() is not None:
            # It gave up on the display (seen on a loaded machine when the tests still ran under
            # xvfb-run, which could hand two servers started together the same display): try again.
            time.sleep(0.5)
            manager[0] = start("openbox")
        return False

    try:
        # A loaded machine can take a while to start the first X clients.
        wait_for("the window manager", manager_running, bound=3 * BOUND)
    except AssertionError:
        with open(os.path.join(folder, "openbox.log"), errors="replace") as log:
            print("openbox said:", log.read(), file=sys.stderr)
        raise
    start("trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24",
          "--transparent", "false", "--SetDockType", "true", "--SetPartialStrut", "true")
    start("xcompmgr", "-c")
    # With no icon yet, the tray may keep its window unmapped.
    wait_for("the tray", lambda: output("xdotool", "search", "--class", "trayer").split())
    service = SampleService(folder)
    SHARED["service"] = service
    service.script("/api/v1/current", [{"status": 200, "body": low_reading()} for _ in range(60)])
    config = service.settings_folder(folder)
    SHARED["config"] = config


def tearDownModule():
    app = SHARED.get("app")
    if app and app.process.poll() is None:
        app.process.kill()
    if "service" in SHARED:
        SHARED["service"].close()
    for helper in SHARED.get("helpers", []):
        helper.terminate()
        helper.wait(BOUND)
    shutil.rmtree(SHARED["folder"], ignore_errors=True)


class DesktopTest(unittest.TestCase):
    """One user's afternoon, in order: each step starts where the last one left off."""

    @property
    def service(self):
        return SHARED["service"]

    @property
    def app(self):
        return SHARED["app"]

    def settings(self):
        with open(os.path.join(SHARED["config"], "glucolamp", "settings.json")) as f:
            return json.load(f)

    def artifact(self, name):
        return os.path.join(ARTIFACTS, name)

    def open_menu_by_clicking(self, point):
        before = len(self.service.requests("/api/v1/history"))
        run("xdotool", "mousemove", str(point[0]), str(point[1]), "click", "1")
        menu = wait_for("the menu", self.app.menu)
        wait_for("the history load of the rebuilt menu",
                 lambda: len(self.service.requests("/api/v1/history")) > before)
        return menu

    def close_menu(self):
        run("xdotool", "key", "Escape")
        wait_for("the menu to close", lambda: self.app.menu() is None)

    def drag_badge(self, dx, dy):
        _, (x, y, w, h) = wait_for("the badge", self.app.badge)
        start = (x + w // 2, y + h // 2)
        run("xdotool", "mousemove", *map(str, start), "mousedown", "1")
        for step in range(1, 6):
            run("xdotool", "mousemove", str(start[0] + dx * step // 5), str(start[1] + dy * step // 5))
        run("xdotool", "mouseup", "1")

    def badge_center(self):
        _, (x, y, w, h) = wait_for("the badge", self.app.badge)
        return x + w // 2, y + h // 2

    def curl_children(self):
        found = []
        for child in children(self.app.process.pid):
            try:
                with open(f"/proc/{child}/comm") as f:
                    if f.read().strip() == "curl":
                        found.append(child)
            except OSError:
                pass
        return found

    def wait_for_sign_ins(self, count):
        wait_for(f"sign-in {count} at the service", lambda: len(self.service.requests("/api/v1/auth/login")) >= count)

    def test_1_first_launch_asks_to_sign_in_and_then_shows_the_reading(self):
        SHARED["app"] = Desktop(self.service, SHARED["config"])
        dialog = wait_for("the sign-in dialog", lambda: Screen.by_name(DIALOG_TITLE))
        self.assertIsNotNone(self.app.badge(), "the badge comes on screen before the dialog")
        wait_for("the dialog to be the active window", lambda: Screen.active() == dialog)
        run("import", "-window", str(dialog), self.artifact("desktop-dialog.png"))

        # The service holds the first two sign-ins, past anything below (and under curl's limit).
        held = {"status": 200, "body": json.dumps({"token": "held-token"}), "delay_ms": 14000}
        self.service.script("/api/v1/auth/login", [held, held])
        run("xdotool", "type", "--delay", "15", "demo@glucolamp.org")
        run("xdotool", "key", "Tab")
        run("xdotool", "type", "--delay", "15", "glucolamp")
        run("import", "-window", str(dialog), self.artifact("desktop-dialog-filled.png"))
        run("xdotool", "key", "Return")
        self.wait_for_sign_ins(1)
        run("import", "-window", str(dialog), self.artifact("desktop-dialog-signing-in.png"))
        # Meanwhile the other windows answer: the tray icon opens the menu.
        run("xdotool", "mousemove", str(1024 - 12), "12", "click", "1")
        wait_for("the menu while signing in", self.app.menu)
        self.close_menu()
        self.assertTrue(self.curl_children(), "the sign-in is still under way")
        # The dialog's cancel stops the request at once: no curl left, nothing stored, no dialog.
        run("xdotool", "windowactivate", "--sync", str(dialog), "key", "Escape")
        wait_for("the dialog to close", lambda: Screen.by_name(DIALOG_TITLE) is None)
        wait_for("the held sign-in's curl to end", lambda: not self.curl_children())
        self.assertIsNone(stored_token())
        self.assertEqual(self.settings().get("email"), "demo@glucolamp.org")

        # Started again while signed out: the running one shows its dialog, the e-mail filled in
        # and the password focused. The service holds this sign-in too; SIGTERM ends the process
        # at once, the request with it.
        env = dict(os.environ, XDG_CONFIG_HOME=SHARED["config"], CURL_CA_BUNDLE=self.service.ca)
        self.assertEqual(subprocess.run([APP], env=env, stdin=subprocess.DEVNULL, capture_output=True,
                                        timeout=BOUND).returncode, 0)
        dialog = wait_for("the sign-in dialog again", lambda: Screen.by_name(DIALOG_TITLE))
        wait_for("the dialog to be the active window", lambda: Screen.active() == dialog)
        run("xdotool", "type", "--delay", "15", "glucolamp")
        run("xdotool", "key", "Return")
        self.wait_for_sign_ins(2)
        running = wait_for("the sign-in's curl", self.curl_children)
        self.app.process.send_signal(signal.SIGTERM)
        self.assertEqual(self.app.process.wait(QUIT_BOUND), 0)
        self.app.stop()
        for child in running:
            self.assertFalse(os.path.exists(f"/proc/{child}"), "a child outlived glucolamp")
        self.assertIsNone(stored_token())

        # The first launch once more, and a sign-in that the service answers at once.
        SHARED["app"] = Desktop(self.service, SHARED["config"])
        dialog = wait_for("the sign-in dialog", lambda: Screen.by_name(DIALOG_TITLE))
        wait_for("the dialog to be the active window", lambda: Screen.active() == dialog)
        run("xdotool", "type", "--delay", "15", "glucolamp")
        run("xdotool", "key", "Return")
        try:
            wait_for("the token in the keyring", stored_token)
        except AssertionError as failure:
            # What the application got as far as, for whoever reads the failure.
            logins = [json.loads(r["body"]).get("email") for r in self.service.requests("/api/v1/auth/login")]
            raise AssertionError(f"{failure}; e-mail stored: {self.settings().get('email')!r}; sign-ins sent for: "
                                 f"{logins}; dialog still open: {Screen.by_name(DIALOG_TITLE) is not None}")
        self.assertEqual(self.settings().get("email"), "demo@glucolamp.org")

        def shows_low():
            badge = self.app.badge()
            if not badge:
                return False
            raw = Screen.shot()
            x, y, w, h = badge[1]
            plate = share(Screen.pixels(raw, (x + 8, y + 4, w - 16, h - 8)), is_low_plate)
            tray = share(Screen.pixels(raw, (1024 - 60, 0, 60, 24)), is_red_text)
            return plate > 0.6 and tray > 0.02
        wait_for("the low reading on the badge and in the tray", shows_low)
        shot = self.artifact("desktop-screen.png")
        Screen.shot(shot)
        _, (x, y, w, h) = wait_for("the badge", self.app.badge)
        Screen.crop(shot, (x - 12, y - 10, w + 24, h + 20), self.artifact("desktop-badge.png"), scale=3)
        Screen.crop(shot, (1024 - 48, 0, 48, 24), self.artifact("desktop-tray.png"), scale=4)

    def test_2_a_click_on_the_tray_icon_opens_the_menu_with_the_chart(self):
        menu, box = self.open_menu_by_clicking((1024 - 12, 12))
        self.assertGreaterEqual(box[1], 20, "the menu hangs below the icon")
        self.assertIn("hours=6", self.service.requests("/api/v1/history")[-1]["path"])

        def chart_drawn():
            raw = Screen.shot()
            x, y = box[0], box[1]
            return share(Screen.pixels(raw, (x, y, box[2], 230)), lambda r, g, b: g > 150 and r < 140 and b < 170)
        wait_for("the curve in the chart", chart_drawn)
        shot = self.artifact("desktop-menu-screen.png")
        Screen.shot(shot)
        Screen.crop(shot, box, self.artifact("desktop-menu.png"))
        self.close_menu()

    def test_3_a_click_on_the_badge_opens_the_menu_under_it_without_focusing_it(self):
        badge, (x, y, w, h) = wait_for("the badge", self.app.badge)
        before = Screen.active()
        _, box = self.open_menu_by_clicking(self.badge_center())
        self.assertNotEqual(Screen.active(), badge)
        self.assertNotEqual(before, badge)
        self.close_menu()
        hints = output("xprop", "-id", str(badge))
        self.assertIn("_NET_WM_DESKTOP(CARDINAL) = 4294967295", hints)
        self.assertRegex(hints, r"_NET_WM_STATE\(ATOM\) = .*_NET_WM_STATE_ABOVE")
        self.assertRegex(hints, r"_NET_WM_STATE\(ATOM\) = .*_NET_WM_STATE_SKIP_TASKBAR")
        self.assertIn("Client accepts input or input focus: False", hints)

    def test_4_a_drag_moves_the_badge_and_the_place_survives_a_restart(self):
        _, (x, y, w, h) = wait_for("the badge", self.app.badge)
        self.drag_badge(-300, 200)
        moved = wait_for("the badge to move", lambda: (b := self.app.badge()) and b[1][:2] != (x, y) and b[1])
        self.assertEqual(moved[:2], (x - 300, y + 200))
        self.assertIsNone(self.app.menu(), "a drag is not a click")

        # Quit from the menu: its last row.
        self.open_menu_by_clicking(self.badge_center())
        run("xdotool", "key", "Up", "Return")
        self.assertEqual(self.app.process.wait(BOUND), 0)
        self.app.stop()

        SHARED["app"] = Desktop(self.service, SHARED["config"])
        # The badge grows and shrinks with its text towards the left: its right edge is its place.
        # It may be seen between its first text and the reading (resized, not yet moved back).
        place = (moved[0] + moved[2], moved[1])
        wait_for("the badge back at its place after the restart",
                 lambda: (b := self.app.badge()) and (b[1][0] + b[1][2], b[1][1]) == place)
        self.assertIsNone(Screen.by_name(DIALOG_TITLE), "signed in: no dialog")

    def test_5_a_locked_badge_stays_put_and_every_press_is_a_click(self):
        self.open_menu_by_clicking(self.badge_center())
        # The rows under the keyboard: the chart, "Уведомления на компьютере", "Плашка на экране",
        # "Закрепить плашку".
        run("xdotool", "key", "Down", "Down", "Down", "Down", "Return")
        wait_for("the lock in the settings", lambda: self.settings().get("panelLocked") is True)
        wait_for("the menu to close", lambda: self.app.menu() is None)
        _, (x, y, w, h) = wait_for("the badge", self.app.badge)
        before = len(self.service.requests("/api/v1/history"))
        self.drag_badge(150, 60)
        wait_for("the menu opened by the press", self.app.menu)
        wait_for("its history load", lambda: len(self.service.requests("/api/v1/history")) > before)
        self.assertEqual(wait_for("the badge", self.app.badge)[1][:2], (x, y))
        self.close_menu()


if __name__ == "__main__":
    unittest.main(verbosity=2)
