#!/usr/bin/python3
"""The README's picture, made by tools/screenshot.sh inside a private D-Bus session (keyring) and
an X server of its own. Usage: screenshot.py GLUCOLAMP SAMPLE_SERVICE OUTPUT.png"""

import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
WIDTH = 1024

# The end-to-end tests' helpers: waiting for a condition, reading a window's geometry.
os.environ.setdefault("GLUCOLAMP_SAMPLE_SERVICE", os.path.abspath(sys.argv[2]))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
from e2e_support import BOUND, app_windows, output, wait_for  # noqa: E402


def run(*command):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, timeout=BOUND)


def badge(pid):
    return next((box for box in app_windows(pid).values() if box[3] == 26 and box[2] >= 54), None)


def menu(pid):
    return next((box for box in app_windows(pid).values() if box[2] >= 380 and box[3] >= 190), None)


def screen():
    png = subprocess.run(["import", "-window", "root", "png:-"], check=True, capture_output=True,
                         timeout=BOUND).stdout
    raw = subprocess.run(["convert", "png:-", "-depth", "8", "rgb:-"], input=png, check=True,
                         capture_output=True, timeout=BOUND).stdout
    return png, raw


def pixels(raw, box):
    x, y, w, h = box
    for row in range(max(0, y), y + h):
        for column in range(max(0, x), min(WIDTH, x + w)):
            at = (row * WIDTH + column) * 3
            yield raw[at], raw[at + 1], raw[at + 2]


def stale_plate(r, g, b):
    # The badge's background while there is no reading yet: 0.22, 0.25, 0.32.
    return abs(r - 56) < 8 and abs(g - 64) < 8 and abs(b - 82) < 8


def coloured(r, g, b):
    # The chart's curve: green, amber or red.
    return max(r, g, b) - min(r, g, b) > 90 and max(r, g, b) > 150


def main():
    app_path, service_path, target = sys.argv[1:4]
    folder = tempfile.mkdtemp(prefix="glucolamp-screenshot-")
    helpers = []

    def start(*command, **options):
        log = open(os.path.join(folder, os.path.basename(command[0]) + ".log"), "ab")
        helpers.append(subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=options.pop("stdout", log),
                                        stderr=log, **options))
        return helpers[-1]

    try:
        manager = [start("openbox")]

        def manager_running():
            if "window id" in output("xprop", "-root", "_NET_SUPPORTING_WM_CHECK"):
                return True
            if manager[0].poll() is not None:  # it gave up on a display that was slow to come up
                manager[0] = start("openbox")
            return False
        wait_for("the window manager", manager_running, bound=3 * BOUND)
        start("trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24",
              "--transparent", "false", "--SetDockType", "true", "--SetPartialStrut", "true")
        start("xcompmgr", "-c")

        service = start(service_path, "--http", stdout=subprocess.PIPE, text=True)
        first = service.stdout.readline().strip()
        if not first.startswith("listening "):
            sys.exit(f"screenshot: the sample service did not start: {first!r}")
        url = first.split(" ", 1)[1]
        email = "demo@glucolamp.org"
        config = os.path.join(folder, "config")
        os.makedirs(os.path.join(config, "glucolamp"))
        with open(os.path.join(config, "glucolamp", "settings.json"), "w") as f:
            json.dump({"url": url, "email": email}, f)
        run("/usr/bin/python3", os.path.join(HERE, "demo-sign-in.py"), url, email, "glucolamp")

        app = start(app_path, env=dict(os.environ, XDG_CONFIG_HOME=config))

        def reading_shown():
            box = badge(app.pid)
            if not box:
                return None
            _, raw = screen()
            x, y, w, h = box
            plate = list(pixels(raw, (x + 8, y + 4, w - 16, h - 8)))
            return box if sum(1 for p in plate if stale_plate(*p)) < len(plate) / 4 else None
        x, y, w, h = wait_for("a reading on the badge", reading_shown)
        run("xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "1")
        box = wait_for("the menu", lambda: menu(app.pid))

        def chart_drawn():
            _, raw = screen()
            return sum(1 for p in pixels(raw, (box[0], box[1], box[2], 230)) if coloured(*p)) > 200
        wait_for("the curve in the chart", chart_drawn)
        png, _ = screen()

        # The tray icon at the top right, the badge and the menu, with a margin.
        tray = (WIDTH - 60, 0, 60, 24)
        left = max(0, min(x, box[0], tray[0]) - 12)
        top = 0
        right = min(WIDTH, max(x + w, box[0] + box[2], tray[0] + tray[2]) + 12)
        bottom = max(y + h, box[1] + box[3]) + 12
        with open(os.path.join(folder, "screen.png"), "wb") as f:
            f.write(png)
        run("convert", os.path.join(folder, "screen.png"), "-crop", f"{right - left}x{bottom - top}+{left}+{top}",
            "+repage", "-strip", target)
        print(f"screenshot: {target}")
    finally:
        for helper in reversed(helpers):
            if helper.poll() is None:
                helper.terminate()
                try:
                    helper.wait(BOUND)
                except subprocess.TimeoutExpired:
                    helper.kill()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
