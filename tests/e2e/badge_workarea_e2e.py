#!/usr/bin/python3
"""The badge and the work area, on an X server of its own (Xvfb, 1280x800) with a window manager.
Usage: badge_workarea_e2e.py openbox|i3 [unittest options].

openbox publishes a work area: a dock window of the test's own (glucolamp-test-dock, with a
strut, as a panel has) appears after the badge and pushes it down; the user drags the badge; the
dock then grows, and the badge stays put until the dock would cover it, then stands just below
it; the dock goes and the badge stays where it was put.

i3 publishes no work area: with i3bar at the top, the badge stands below the bar's strut, and
below a second bar that starts later (then back when it goes); it floats at its own size with no
border, clear of the bar (below the bar's strut), above windows that i3 tiles or floats after it,
can be dragged, and a click opens the menu under it.

The application runs signed in against the sample service. Every wait is for a window, a
property or a place, within a bound that only keeps a broken build from hanging the run."""

import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

import e2e_support
from e2e_support import SampleService

APP = os.environ["GLUCOLAMP_DESKTOP"]
DOCK = os.environ.get("GLUCOLAMP_TEST_DOCK", "")
ARTIFACTS = os.environ.get("GLUCOLAMP_ARTIFACTS", "artifacts")
WM = sys.argv.pop(1) if len(sys.argv) > 1 and sys.argv[1] in ("openbox", "i3") else "openbox"
BOUND = 60
SCREEN = (1280, 800)
# The badge's first place: its right edge 60 px inside the free area, its top 8 px below it.
RIGHT_GAP, TOP_GAP = 60, 8


def output(*command, env=None):
    return e2e_support.output(*command, env=env, bound=BOUND)


def wait_for(what, condition, bound=BOUND):
    return e2e_support.wait_for(what, condition, bound)


SHARED = {}


def badge_window():
    """The badge's X window: the application's visible window 26 px high."""
    for window in output("xdotool", "search", "--onlyvisible", "--classname", "^glucolamp$").split():
        if f"= {SHARED['app'].pid}" not in output("xprop", "-id", window, "_NET_WM_PID"):
            continue
        box = e2e_support.window_geometry(window, BOUND)
        if box and box[3] == 26 and box[2] >= 54:
            return int(window)
    return None


def badge():
    window = badge_window()
    return e2e_support.window_geometry(window, BOUND) if window else None


def saved_frame():
    try:
        with open(os.path.join(SHARED["config"], "glucolamp", "frames.json")) as f:
            return json.load(f).get("SugarPanel")
    except (OSError, ValueError):
        return None


def setUpModule():
    folder = tempfile.mkdtemp(prefix="glucolamp-workarea-" + WM + "-")
    os.makedirs(ARTIFACTS, exist_ok=True)
    SHARED["folder"] = folder
    SHARED["processes"] = []
    service = SampleService(folder)
    SHARED["service"] = service
    config = service.sign_in_showing_low("workarea-e2e", folder, {"panel": True})
    SHARED["config"] = config
    if WM == "i3":
        i3_config = os.path.join(folder, "i3.config")
        with open(i3_config, "w") as f:
            # The stock bar at the top, with its tray (which then hosts the application's icon).
            f.write("# i3 config file (v4)\nfont pango:DejaVu Sans 8\n"
                    "bar {\n  position top\n  status_command echo glucolamp-e2e; exec sleep infinity\n}\n")
        start("i3", "-c", i3_config)
        wait_for("i3bar's dock", lambda: "window id" in output("xprop", "-root", "_NET_SUPPORTING_WM_CHECK")
                 and bar_box())
    else:
        start("openbox")
        wait_for("the window manager", lambda: "window id" in output("xprop", "-root", "_NET_SUPPORTING_WM_CHECK"))
    env = dict(os.environ, XDG_CONFIG_HOME=config, CURL_CA_BUNDLE=service.ca)
    SHARED["app"] = start(APP, env=env)


def start(*command, env=None, **kwargs):
    log = open(os.path.join(SHARED["folder"], os.path.basename(command[0]) + ".log"), "ab")
    process = subprocess.Popen(command, stdout=kwargs.pop("stdout", log), stderr=log,
                               stdin=kwargs.pop("stdin", subprocess.DEVNULL), env=env, **kwargs)
    log.close()  # the child holds its own copy
    SHARED["processes"].append(process)
    return process


def tearDownModule():
    for process in reversed(SHARED["processes"]):
        if process.poll() is None:
            process.send_signal(signal.SIGTERM)
    for process in reversed(SHARED["processes"]):
        try:
            process.wait(20)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
        for stream in (process.stdin, process.stdout):
            if stream:
                stream.close()
    for name in os.listdir(SHARED["folder"]):
        if name.endswith(".log"):
            shutil.copy(os.path.join(SHARED["folder"], name), os.path.join(ARTIFACTS, f"workarea-{WM}-{name}"))
    SHARED["service"].close()
    shutil.rmtree(SHARED["folder"], ignore_errors=True)


def open_menu():
    """The application's open menu (with the chart): its largest visible window."""
    for window in output("xdotool", "search", "--onlyvisible", "--classname", "^glucolamp$").split():
        if f"= {SHARED['app'].pid}" not in output("xprop", "-id", window, "_NET_WM_PID"):
            continue
        box = e2e_support.window_geometry(window, BOUND)
        if box and box[2] >= 380 and box[3] >= 190:
            return box
    return None


def bar_box():
    """i3bar's window, where i3 put it."""
    for window in output("xdotool", "search", "--onlyvisible", "--class", "^i3bar$").split():
        box = e2e_support.window_geometry(window, BOUND)
        if box and box[2] >= SCREEN[0] // 2:
            return box
    return None


def screenshot(name):
    subprocess.run(["import", "-window", "root", os.path.join(ARTIFACTS, name)], check=False, timeout=BOUND)


@unittest.skipUnless(WM == "openbox", "openbox publishes a work area")
class FollowsTheWorkAreaTest(unittest.TestCase):
    def test_a_later_panel_pushes_the_badge_and_a_placed_badge_stays_clear_of_it(self):
        wait_for("the badge at its first place",
                 lambda: (b := badge()) and b[0] + b[2] == SCREEN[0] - RIGHT_GAP and b[1] == TOP_GAP and b)
        # The panel starts after the application, as at a login where autostart wins the race.
        dock = start(DOCK, "top", "40", stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.assertTrue(dock.stdout.readline().strip())
        wait_for("the badge below the panel", lambda: (b := badge()) and b[1] == 40 + TOP_GAP
                 and b[0] + b[2] == SCREEN[0] - RIGHT_GAP)
        screenshot("workarea-openbox-panel.png")
        self.assertFalse(saved_frame().get("placedByUser"))

        # The user drags it to the left and down a little.
        x, y, w, h = wait_for("the badge", badge)
        subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "mousedown", "1",
                        "mousemove", str(x + w // 2 - 300), str(y + h // 2 + 30),
                        "mousemove", str(x + w // 2 - 600), str(y + h // 2 + 60), "mouseup", "1"],
                       check=True, timeout=BOUND)
        placed = wait_for("the badge where the user dropped it",
                          lambda: (b := badge()) and b[1] == 40 + TOP_GAP + 60 and b)
        self.assertEqual(placed[0], x - 600)
        wait_for("the place saved as the user's", lambda: (s := saved_frame()) and s.get("placedByUser")
                 and s["y"] == placed[1])

        def resize(thickness):
            dock.stdin.write(f"{thickness}\n")
            dock.stdin.flush()
            self.assertEqual(dock.stdout.readline().strip(), "ok")

        # The panel grows, short of the badge: it stays.
        resize(100)
        wait_for("the work area to shrink", lambda: "0, 100, 1280, 700" in output("xprop", "-root", "_NET_WORKAREA"))
        self.assertEqual(badge(), placed)
        # The panel grows over it: it stands just below the panel, where it was across.
        resize(150)
        wait_for("the badge just below the grown panel", lambda: (b := badge()) and b[1] == 150)
        self.assertEqual(badge()[0], placed[0])
        screenshot("workarea-openbox-placed.png")
        # The panel goes: the badge stays where it was put.
        dock.stdin.close()
        dock.wait(BOUND)
        wait_for("the work area back to the whole screen",
                 lambda: "0, 0, 1280, 800" in output("xprop", "-root", "_NET_WORKAREA"))
        moved = wait_for("the badge's place", badge)
        self.assertEqual((moved[0], moved[1]), (placed[0], 150))


def red_pixels(box):
    """How many of the box's pixels on screen are the low reading's red."""
    x, y, w, h = box
    raw = subprocess.run(["import", "-window", "root", "-crop", f"{w}x{h}+{x}+{y}", "-depth", "8", "rgb:-"],
                         check=True, capture_output=True, timeout=BOUND).stdout
    return sum(1 for i in range(0, len(raw) - 2, 3) if raw[i] > 150 and raw[i + 1] < 80 and raw[i + 2] < 80)


@unittest.skipUnless(WM == "i3", "i3 publishes no work area")
class I3Test(unittest.TestCase):
    def test_the_badge_floats_at_its_own_size_above_tiled_windows_clear_of_i3bar(self):
        self.assertNotIn("_NET_WORKAREA(CARDINAL)", output("xprop", "-root", "_NET_WORKAREA"))
        bar = wait_for("i3bar", bar_box)
        self.assertEqual(bar[1], 0, "the bar at the top")
        window = wait_for("the badge", badge_window)
        box = wait_for("the badge 8 px below the bar, at its own size",
                       lambda: (b := badge()) and b[1] == bar[3] + TOP_GAP and b)
        self.assertEqual(box[0] + box[2], SCREEN[0] - RIGHT_GAP)
        # A second bar starts later: i3 stacks it below i3bar, and the badge moves below both.
        dock = start(DOCK, "top", "40", stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.assertTrue(dock.stdout.readline().strip())
        wait_for("the badge below both bars", lambda: (b := badge()) and b[1] == bar[3] + 40 + TOP_GAP)
        screenshot("workarea-i3-two-bars.png")
        dock.stdin.close()
        dock.wait(BOUND)
        box = wait_for("the badge back below i3bar", lambda: (b := badge()) and b[1] == bar[3] + TOP_GAP and b)
        # Out of i3's hands: not a container of its tree, so no border, no title and no 75x50
        # minimum; on every workspace.
        self.assertIn("Override Redirect State: yes", output("xwininfo", "-id", str(window)))
        self.assertNotIn(f'"window":{window},', output("i3-msg", "-t", "get_tree").replace(" ", ""))
        screenshot("workarea-i3.png")
        wait_for("the badge's red on screen", lambda: red_pixels(box) > box[2] * box[3] // 2)

        # A window that i3 tiles over the whole workspace maps after it: the badge stays above.
        tiled = start(DOCK, "window", "0", stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.assertTrue(tiled.stdout.readline().strip())
        wait_for("the badge above the tiled window", lambda: red_pixels(box) > box[2] * box[3] // 2)
        screenshot("workarea-i3-tiled.png")
        # And above a window that i3 floats, raised over the tiled ones, across the screen.
        floating = start(DOCK, "dialog", "0", stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.assertTrue(floating.stdout.readline().strip())
        wait_for("the badge above the floating window", lambda: red_pixels(box) > box[2] * box[3] // 2)
        screenshot("workarea-i3-floating.png")
        floating.stdin.close()
        floating.wait(BOUND)

        # It drags as anywhere else. (Its width is the reading's by now, not the first "…"'s.)
        x, y, w, h = wait_for("the badge", badge)
        subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "mousedown", "1",
                        "mousemove", str(x + w // 2 - 200), str(y + h // 2 + 100),
                        "mousemove", str(x + w // 2 - 400), str(y + h // 2 + 200), "mouseup", "1"],
                       check=True, timeout=BOUND)
        moved = wait_for("the badge where it was dropped", lambda: (b := badge()) and b[1] == y + 200 and b)
        self.assertEqual(moved[0], x - 400)
        # A click opens the menu under it.
        subprocess.run(["xdotool", "mousemove", str(moved[0] + moved[2] // 2), str(moved[1] + moved[3] // 2),
                        "click", "1"], check=True, timeout=BOUND)
        menu = wait_for("the menu", open_menu)
        self.assertLess(abs(menu[1] - (moved[1] + moved[3])), 40, "under the badge")
        subprocess.run(["xdotool", "key", "Escape"], check=True, timeout=BOUND)
        wait_for("the menu to close", lambda: open_menu() is None)
        tiled.stdin.close()
        tiled.wait(BOUND)


if __name__ == "__main__":
    unittest.main(verbosity=2)
