#!/usr/bin/python3
"""Clicks on glucolamp's status item in the panels of real desktops, one per run:

  plasma  KDE Plasma 5.27 on an X server of its own (kwin_x11, plasmashell with its default
          44 px bottom panel, kded5's StatusNotifierWatcher);
  sway    sway 1.7 headless with waybar at the top: the README's module for glucolamp-line and
          waybar's tray for the desktop application, which runs under XWayland. The headless
          seat has no pointer, so the item is driven over D-Bus as waybar drives it
          (Activate and ContextMenu with the click's point);
  gnome   GNOME Shell 43 (X11) with the AppIndicator extension, on an X server of its own.

Usage: panel_clicks_e2e.py plasma|sway|gnome. Three single clicks on the item in a row open,
close and open the menu (the application's, with the chart, or the host's own menu of its rows);
a right click shows the rows; no menu covers the panel or the item; the application is still
running at the end. Where the panel is, where the item is and where each menu opened are read
from the screen and the window system, never assumed. Screenshots go to $GLUCOLAMP_ARTIFACTS.

Exits with 77 (skipped) when the desktop itself cannot start here: its shell or compositor ends
before its tray is up. Anything after that is the application's to get right and fails."""

import html
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_support  # noqa: E402
from e2e_support import Run, SampleService  # noqa: E402

APP = os.environ["GLUCOLAMP_DESKTOP"]
LINE = os.environ.get("GLUCOLAMP_LINE", "")
ARTIFACTS = os.path.abspath(os.environ.get("GLUCOLAMP_ARTIFACTS", "artifacts"))
WATCHER = "org.kde.StatusNotifierWatcher"
SCREEN = (1280, 800)
# Seconds. Only a bound that keeps a broken run from hanging: every wait ends as soon as what it
# waits for is there. A loaded 2-core machine takes a while to start a desktop shell.
BOUND = 90
SKIPPED = 77
# How long a menu that should stay closed is watched; longer than the application's window in
# which a request to open counts as the closing click's, and than a host's double-click time.
STAYS_CLOSED = 1.0
TITLE = "3,1↘"


class DesktopUnavailable(Exception):
    """The desktop's own programs could not start here: not a fault of the application."""


def output(*command, env=None):
    return e2e_support.output(*command, env=env, bound=BOUND)


def wait_for(what, condition, bound=BOUND):
    return e2e_support.wait_for(what, condition, bound)


def overlaps(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def inside(inner, outer):
    return (inner[0] >= outer[0] and inner[1] >= outer[1] and inner[0] + inner[2] <= outer[0] + outer[2]
            and inner[1] + inner[3] <= outer[1] + outer[3])


def changed_pixels(before, after, box):
    """How many pixels of the box differ between two screenshots (raw RGB of the whole screen)."""
    x, y, w, h = box
    count = 0
    for row in range(max(0, y), min(SCREEN[1], y + h)):
        start = (row * SCREEN[0] + max(0, x)) * 3
        end = (row * SCREEN[0] + min(SCREEN[0], x + w)) * 3
        a, b = before[start:end], after[start:end]
        count += sum(1 for i in range(0, len(a), 3) if a[i:i + 3] != b[i:i + 3])
    return count


def red_points(raw, box):
    x, y, w, h = box
    found = []
    for row in range(max(0, y), min(SCREEN[1], y + h)):
        for column in range(max(0, x), min(SCREEN[0], x + w)):
            at = (row * SCREEN[0] + column) * 3
            r, g, b = raw[at], raw[at + 1], raw[at + 2]
            if r > 150 and g < 110 and b < 110 and r - g > 80:
                found.append((column, row))
    return found


def bounding_box(points):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return (min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1)


def to_rgb(png):
    return subprocess.run(["convert", "png:-", "-depth", "8", "rgb:-"], input=png, check=True,
                          capture_output=True, timeout=BOUND).stdout


def x_shot(path):
    png = subprocess.run(["import", "-window", "root", "png:-"], check=True, capture_output=True,
                         timeout=BOUND).stdout
    with open(path, "wb") as f:
        f.write(png)
    return to_rgb(png)


def window_type(window):
    return output("xprop", "-id", str(window), "_NET_WM_WINDOW_TYPE")


def windows_of(pid, **search):
    """The visible X windows of a process, by id, each as (x, y, width, height)."""
    args = []
    for key, value in search.items():
        args += ["--" + key, value]
    found = {}
    for window in output("xdotool", "search", "--onlyvisible", *args).split():
        if f"= {pid}" not in output("xprop", "-id", window, "_NET_WM_PID"):
            continue
        box = e2e_support.window_geometry(window, BOUND)
        if box:
            found[int(window)] = box
    return found


def registered_items():
    text = output("gdbus", "call", "--session", "--dest", WATCHER, "--object-path", "/StatusNotifierWatcher",
                  "--method", "org.freedesktop.DBus.Properties.Get", WATCHER, "RegisteredStatusNotifierItems")
    return re.findall(r"'([^']*)'", text)


def item_property(item, name):
    return output("gdbus", "call", "--session", "--dest", item, "--object-path", "/StatusNotifierItem",
                  "--method", "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierItem", name)




def wait_for_desktop(what, process, condition):
    """Waits for the desktop's part to be up; the desktop unavailable when its process ended."""
    deadline = time.monotonic() + BOUND
    while True:
        got = condition()
        if got:
            return got
        if process.poll() is not None:
            raise DesktopUnavailable(f"{what}: {os.path.basename(process.args[0])} ended with {process.returncode}")
        if time.monotonic() > deadline:
            raise AssertionError("waited in vain for " + what)
        time.sleep(0.1)


def private_system_bus(run, folder):
    """An empty system bus of the run's own: the shells ask logind there and take no answer."""
    system_bus = os.path.join(folder, "system_bus")
    run.start("dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=unix:path=" + system_bus,
              log="system-bus")
    wait_for("the private system bus", lambda: os.path.exists(system_bus))
    os.environ["DBUS_SYSTEM_BUS_ADDRESS"] = "unix:path=" + system_bus


def bus_name_owned(name, env=None):
    owner = subprocess.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                            "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.NameHasOwner", name],
                           capture_output=True, text=True, timeout=BOUND, env=env).stdout
    return "true" in owner


class XHost:
    """A desktop on the X server of the run (DISPLAY), clicked with xdotool."""

    def shot(self, path):
        return x_shot(path)

    def click(self, point, button):
        subprocess.run(["xdotool", "mousemove", str(point[0]), str(point[1]), "click", str(button)], check=True,
                       timeout=BOUND)

    def escape(self):
        subprocess.run(["xdotool", "key", "Escape"], check=True, timeout=BOUND)

    def work_area(self):
        numbers = [int(n) for n in re.findall(r"\d+", output("xprop", "-root", "_NET_WORKAREA").split("=", 1)[-1])]
        return tuple(numbers[:4]) if len(numbers) >= 4 else None

    def app_menus(self, app):
        """The application's open menu: its big visible window (not the badge or a tray icon)."""
        return {f"application {w}": box for w, box in windows_of(app.pid, classname="^glucolamp$").items()
                if box[2] >= 150 and box[3] >= 150}


class Plasma(XHost):
    name = "plasma"

    def start(self, run, folder):
        private_system_bus(run, folder)
        # Services the session bus starts on demand (kded5, Plasma's own) need the display too.
        subprocess.run(["dbus-update-activation-environment", "DISPLAY", "XAUTHORITY", "HOME", "XDG_CONFIG_HOME",
                        "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "DBUS_SYSTEM_BUS_ADDRESS"],
                       check=True, timeout=BOUND)
        env = dict(os.environ, XDG_CURRENT_DESKTOP="KDE", KDE_FULL_SESSION="true", KDE_SESSION_VERSION="5",
                   QT_QPA_PLATFORM="xcb")
        kwin = run.start("kwin_x11", "--replace", env=env)
        wait_for_desktop("kwin", kwin, lambda: "window id" in output("xprop", "-root", "_NET_SUPPORTING_WM_CHECK"))
        # As a Plasma session does: kded5 with its StatusNotifierWatcher, then the shell.
        kded = run.start("kded5", env=env)
        wait_for_desktop("kded5", kded, lambda: bus_name_owned("org.kde.kded5"))
        subprocess.run(["gdbus", "call", "--session", "--dest", "org.kde.kded5", "--object-path", "/kded",
                        "--method", "org.kde.kded5.loadModule", "statusnotifierwatcher"], check=True,
                       capture_output=True, timeout=BOUND)
        wait_for_desktop("the StatusNotifierWatcher", kded, lambda: bus_name_owned(WATCHER))
        self.shell = run.start("plasmashell", "--no-respawn", env=env)
        wait_for_desktop("Plasma's panel", self.shell, self.panel_window)
        wait_for_desktop("Plasma's tray as a StatusNotifierHost", self.shell, lambda: "true" in output(
            "gdbus", "call", "--session", "--dest", WATCHER, "--object-path", "/StatusNotifierWatcher", "--method",
            "org.freedesktop.DBus.Properties.Get", WATCHER, "IsStatusNotifierHostRegistered"))

    def panel_window(self):
        for window, box in windows_of(self.shell.pid, classname="plasmashell").items():
            if "DOCK" in window_type(window) and box[2] >= SCREEN[0] // 2:
                return box
        return None

    def panel(self):
        """The panel as its window says, and as the work area leaves it out."""
        box = self.panel_window()
        area = self.work_area()
        if not box or not area or overlaps(box, area):
            return None
        return box

    def item(self, shot):
        # The icon's red: the value drawn in the low reading's colour, not a pixel or two.
        red = red_points(shot, self.panel())
        return bounding_box(red) if len(red) >= 30 else None

    def host_menus(self):
        """Plasma's own menus: popup menus of plasmashell."""
        return {f"plasmashell {w}": box for w, box in windows_of(self.shell.pid, classname="plasmashell").items()
                if "MENU" in window_type(w) and box[3] >= 100}


class Gnome(XHost):
    name = "gnome"

    def start(self, run, folder):
        private_system_bus(run, folder)
        subprocess.run(["dbus-update-activation-environment", "DISPLAY", "XAUTHORITY"], check=True, timeout=BOUND)
        for key, value in (("enabled-extensions", "['ubuntu-appindicators@ubuntu.com']"),
                           ("welcome-dialog-last-shown-version", "'999'")):
            subprocess.run(["gsettings", "set", "org.gnome.shell", key, value], check=True, timeout=BOUND)
        env = dict(os.environ, XDG_SESSION_TYPE="x11", XDG_CURRENT_DESKTOP="GNOME", **e2e_support.GNOME_DEBUG)
        self.shell = run.start("gnome-shell", "--x11", "--replace", "--sm-disable", "--unsafe-mode", env=env)
        wait_for_desktop("the StatusNotifierWatcher", self.shell, lambda: bus_name_owned(WATCHER))
        wait_for_desktop("the shell's start-up", self.shell,
                         lambda: self.eval("Main.layoutManager._startingUp") == "false")
        # The shell starts in the overview; the desktop is what a user works in.
        wait_for_desktop("the overview to go", self.shell, lambda: self.eval(
            "Main.overview.hide(); Main.overview.visible || Main.overview.animationInProgress") == "false")

    def eval(self, script):
        return e2e_support.shell_eval(script, BOUND)

    def eval_box(self, script):
        answer = self.eval(script)
        box = json.loads(answer) if answer and answer != "null" else None
        return tuple(box) if box else None

    def panel(self):
        return self.eval_box("(function(){let a=Main.layoutManager.panelBox;let [x,y]=a.get_transformed_position();"
                             "let [w,h]=a.get_transformed_size();return [x,y,w,h].map(Math.round);})()")

    def item(self, shot):
        return self.eval_box("(function(){let box=null;function walk(a){if(box)return;"
                             "if(a.constructor.name.includes('IndicatorStatusIcon')&&a.visible){"
                             "let [x,y]=a.get_transformed_position();let [w,h]=a.get_transformed_size();"
                             "box=[x,y,w,h].map(Math.round);return;}a.get_children().forEach(walk);}"
                             "walk(Main.panel._rightBox);return box;})()")

    def rows_read(self):
        """Whether the extension has read the item's D-Bus menu: a user's first click comes after
        it, and a click before it would find no rows to show."""
        rows = self.eval("(function(){let n=0;function walk(a){if(a.constructor.name.includes('IndicatorStatusIcon')"
                         "&&a.visible)n=Math.max(n,a.menu.numMenuItems);a.get_children().forEach(walk);}"
                         "walk(Main.panel._rightBox);return n;})()")
        return rows not in (None, "0")

    def status_row(self):
        """The first row of the shell's menu of the item's rows, as it shows it."""
        return self.eval("(function(){let t=null;function walk(a){if(t!==null)return;"
                         "if(a.constructor.name.includes('IndicatorStatusIcon')&&a.visible){let r=a.menu._getMenuItems();"
                         "t=r.length&&r[0].label?r[0].label.text:'';return;}a.get_children().forEach(walk);}"
                         "walk(Main.panel._rightBox);return t;})()")

    def report(self, folder):
        e2e_support.print_gnome_state(self.eval, os.path.join(folder, "gnome-shell.log"))

    def host_menus(self):
        """The shell's open menu from the top bar (the extension's menu of the item's rows)."""
        box = self.eval_box("(function(){let m=Main.panel.menuManager.activeMenu;if(!m||!m.isOpen)return null;"
                            "let [x,y]=m.actor.get_transformed_position();let [w,h]=m.actor.get_transformed_size();"
                            "return [x,y,w,h].map(Math.round);})()")
        return {"the shell's menu": box} if box and box[3] >= 100 else {}


class Sway:
    """sway 1.7 headless with waybar; the desktop application under XWayland."""

    name = "sway"

    def start(self, run, folder):
        if os.geteuid() == 0:
            raise DesktopUnavailable("sway does not run as root (run this test as another user)")
        runtime = os.path.join(folder, "runtime")
        os.makedirs(runtime, mode=0o700)
        found = os.path.join(folder, "sway.env")
        bar_config, bar_style = os.path.join(folder, "bar.json"), os.path.join(folder, "bar.css")
        with open(bar_config, "w") as f:
            json.dump({"layer": "top", "position": "top", "height": 30, "modules-left": ["tray"],
                       "modules-right": ["custom/glucolamp"], "tray": {"icon-size": 16, "spacing": 8},
                       "custom/glucolamp": {"exec": LINE, "return-type": "json", "escape": True,
                                            "restart-interval": 30}}, f)
        with open(bar_style, "w") as f:
            f.write("* { font-family: 'DejaVu Sans'; font-size: 13px; }\n"
                    "window#waybar { background: #202020; color: #ffffff; }\n"
                    "#custom-glucolamp.normal { color: #4ade80; }\n"
                    "#custom-glucolamp.low    { color: #ffffff; background: #b91c1c; }\n"
                    "#custom-glucolamp.high   { color: #ffffff; background: #b45309; }\n"
                    "#custom-glucolamp.stale  { color: #9ca3af; }\n")
        config = os.path.join(folder, "sway.config")
        with open(config, "w") as f:
            f.write("output HEADLESS-1 resolution 1280x800 position 0 0\n"
                    "xwayland enable\n"
                    f"exec printf 'DISPLAY=%s\\nWAYLAND_DISPLAY=%s\\nSWAYSOCK=%s\\n' \"$DISPLAY\" \"$WAYLAND_DISPLAY\" "
                    f"\"$SWAYSOCK\" > {found}.part && mv {found}.part {found}\n"
                    f"exec waybar -c {bar_config} -s {bar_style} > {folder}/waybar.log 2>&1\n")
        self.env = dict(os.environ, XDG_RUNTIME_DIR=runtime, WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1",
                        WLR_RENDERER="pixman", XDG_CURRENT_DESKTOP="sway", XDG_CONFIG_HOME=self.config)
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "SWAYSOCK"):
            self.env.pop(name, None)
        self.sway = run.start("sway", "-c", config, env=self.env)

        def sway_env():
            if not os.path.exists(found):
                return None
            with open(found) as f:
                return dict(line.strip().split("=", 1) for line in f if "=" in line)

        self.env.update(wait_for_desktop("sway's start", self.sway, sway_env))
        # The test's own X clients (xdotool, xprop) look at XWayland's windows.
        os.environ.update(DISPLAY=self.env["DISPLAY"])
        wait_for_desktop("waybar's tray (its StatusNotifierWatcher)", self.sway,
                         lambda: bus_name_owned(WATCHER))
        wait_for_desktop("waybar's bar", self.sway, self.panel)

    def ipc(self, kind):
        return json.loads(subprocess.run(["swaymsg", "-r", "-t", kind], check=True, capture_output=True, text=True,
                                         timeout=BOUND, env=self.env).stdout)

    def panel(self):
        """The bar's band: what sway says the bars take from the output."""
        outputs = [o for o in self.ipc("get_outputs") if o.get("active")]
        workspaces = [w for w in self.ipc("get_workspaces") if w.get("visible")]
        if not outputs or not workspaces:
            return None
        out, free = outputs[0]["rect"], workspaces[0]["rect"]
        if free["y"] > out["y"]:
            return (out["x"], out["y"], out["width"], free["y"] - out["y"])
        return None

    def work_area(self):
        free = [w for w in self.ipc("get_workspaces") if w.get("visible")][0]["rect"]
        return (free["x"], free["y"], free["width"], free["height"])

    def shot(self, path):
        png = subprocess.run(["grim", "-t", "png", "-"], check=True, capture_output=True, timeout=BOUND,
                             env=self.env).stdout
        with open(path, "wb") as f:
            f.write(png)
        return to_rgb(png)

    def item(self, shot):
        """The item's icon in waybar's tray (the bar's left half: the module with its red
        background sits on the right)."""
        band = self.panel()
        red = red_points(shot, (band[0], band[1], band[2] // 2, band[3]))
        return bounding_box(red) if len(red) >= 30 else None

    def click(self, point, button):
        method = "Activate" if button == 1 else "ContextMenu"
        subprocess.run(["gdbus", "call", "--session", "--dest", self.item_name, "--object-path",
                        "/StatusNotifierItem", "--method", "org.kde.StatusNotifierItem." + method, str(point[0]),
                        str(point[1])], check=True, capture_output=True, timeout=BOUND)

    def escape(self):
        # No keyboard either: the item's Activate closes an open menu as a click on it does.
        self.click(self.last_point, 1)

    def app_menus(self, app):
        """The application's menu under XWayland: its window's rect as sway's tree has it, or as the
        X server has it (sway keeps X popup menus out of its tree)."""
        menus = {}
        for window, box in windows_of(app.pid, classname="^glucolamp$").items():
            if box[2] >= 150 and box[3] >= 150:
                from_tree = self.tree_rect(window)
                menus[f"application {window} ({'sway' if from_tree else 'X'})"] = from_tree or box
        return menus

    def tree_rect(self, window):
        def walk(node):
            if node.get("window") == window:
                r = node["rect"]
                return (r["x"], r["y"], r["width"], r["height"])
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                got = walk(child)
                if got:
                    return got
            return None

        return walk(self.ipc("get_tree"))

    def host_menus(self):
        return {}


HOSTS = {"plasma": Plasma, "sway": Sway, "gnome": Gnome}


class Clicks:
    """The clicks of one run and what each showed."""

    def __init__(self, host, app, point, panel, area, item):
        self.host, self.app, self.point = host, app, point
        self.panel, self.area, self.item = panel, area, item
        self.last_click = 0.0
        self.table = []

    def menus(self):
        found = dict(self.host.app_menus(self.app))
        found.update(self.host.host_menus())
        return found

    def artifact(self, name):
        return os.path.join(ARTIFACTS, f"clicks-{self.host.name}-{name}.png")

    def click(self, button):
        # Single clicks: further apart than a double click, and than the application's time in
        # which a request to open belongs to the click that closed the menu.
        time.sleep(max(0.0, self.last_click + STAYS_CLOSED - time.monotonic()))
        self.host.last_point = self.point
        self.host.click(self.point, button)
        self.last_click = time.monotonic()

    def opens(self, button, name):
        reference = self.host.shot(os.path.join(tempfile.gettempdir(), f"glucolamp-clicks-{os.getpid()}.png"))
        self.click(button)
        menus = wait_for(f"a menu after the {name} click", self.menus)
        self.check(len(menus) == 1, f"{name} click: one menu, not {sorted(menus)}")
        which, box = next(iter(menus.items()))
        path = self.artifact(name.replace(" ", "-"))

        def drawn():
            # Mapped is not yet painted: a compositor draws it a moment later.
            return changed_pixels(reference, self.host.shot(path), box) > box[2] * box[3] // 3

        wait_for(f"the menu on screen after the {name} click", drawn)
        print(f"{self.host.name}: {name} click at {self.point}: {which} at {box}; panel {self.panel}, free area "
              f"{self.area}, item {self.item}; {path}", flush=True)
        self.table.append((name, which, box))
        self.check(inside(box, (0, 0) + SCREEN), f"{name} click: the menu {box} on screen")
        if which.startswith("application"):
            # Where a host places its own menu of our rows is the host's; where ours goes is ours.
            self.check(inside(box, self.area), f"{name} click: the menu {box} inside the free area {self.area}")
            self.check(not overlaps(box, self.panel), f"{name} click: the menu {box} off the panel {self.panel}")
            self.check(not overlaps(box, self.item), f"{name} click: the menu {box} off the item {self.item}")
        return which

    def closes(self, name):
        self.click(1)
        wait_for(f"the menu to close on the {name} click", lambda: not self.menus())
        self.stays_closed(name)

    def stays_closed(self, name):
        # The click that closed it must not open it again, nor choose a row.
        deadline = time.monotonic() + STAYS_CLOSED
        while time.monotonic() < deadline:
            open_now = self.menus()
            self.check(not open_now, f"after the {name} click the menu stays closed ({sorted(open_now)})")
            if open_now:
                return
            time.sleep(0.1)
        self.check(self.app.poll() is None, f"after the {name} click the application is running")

    def escape(self, name):
        self.host.escape()
        self.last_click = time.monotonic()
        wait_for(f"the menu to close after the {name} click", lambda: not self.menus())

    def check(self, condition, what):
        if not condition:
            FAILURES.append(what)
            print("FAIL " + what, flush=True)


FAILURES = []


def run_host(host, run, folder):
    service = SampleService(folder)
    run.processes.append(service.process)
    config = service.sign_in_showing_low("clicks-e2e", folder, {"panel": False})
    # The application's and glucolamp-line's settings; the desktop keeps the session's.
    os.environ["CURL_CA_BUNDLE"] = service.ca
    host.config = config
    try:
        host.start(run, folder)
    except DesktopUnavailable as reason:
        print(f"skipped: the desktop could not start here ({reason})", flush=True)
        return SKIPPED
    env = dict(getattr(host, "env", os.environ), QT_QPA_PLATFORM="xcb", XDG_CONFIG_HOME=config)
    app = run.start(APP, env=env, log="glucolamp")
    name = f"org.kde.StatusNotifierItem-{app.pid}-1"
    host.item_name = name
    wait_for("the item's registration", lambda: any(i.startswith(name) for i in registered_items()))
    wait_for("the reading as the item's label", lambda: TITLE in item_property(name, "XAyatanaLabel"))
    panel = wait_for("the panel", host.panel)
    area = wait_for("the free area", host.work_area)
    whole = os.path.join(ARTIFACTS, f"clicks-{host.name}.png")
    seen = []

    def item_drawn():
        # The same place in two screenshots in a row: a panel fades a new icon in.
        seen.append(host.item(host.shot(whole)))
        return seen[-1] if len(seen) >= 2 and seen[-1] and seen[-1] == seen[-2] else None

    item = wait_for("the item in the panel", item_drawn)
    if hasattr(host, "rows_read"):
        wait_for("the host to read the item's rows", host.rows_read)
    print(f"{host.name}: panel {panel}, free area {area}, item {item}; {whole}", flush=True)
    if host.name == "sway":
        # The module's class shows as its background: the low reading's red on the bar's right.
        red = red_points(host.shot(whole), (panel[0] + panel[2] // 2, panel[1], panel[2] // 2, panel[3]))
        if not red:
            FAILURES.append("waybar shows glucolamp-line's low reading in red")
        else:
            print(f"sway: glucolamp-line's module at {bounding_box(red)}", flush=True)
    point = (item[0] + item[2] // 2, item[1] + item[3] // 2)
    clicks = Clicks(host, app, point, panel, area, item)
    which = clicks.opens(1, "first")
    if which == "the shell's menu":
        # The status row says what the item's tooltip says, not what it said at start-up.
        tip = re.search(r"'Glucolamp', '(.*)'\)>", item_property(name, "ToolTip"))
        row = host.status_row()
        shown = json.loads(row) if row else None
        clicks.check(tip is not None and shown == html.unescape(tip.group(1)),
                     f"the shell's menu's status row {shown!r} is the tooltip's text")
    clicks.closes("second")
    clicks.opens(1, "third")
    clicks.escape("third")
    which = clicks.opens(3, "right")
    clicks.escape("right")
    print(f"{host.name}: the right click showed {which}", flush=True)
    clicks.check(app.poll() is None, "the application is still running at the end")
    print(f"{host.name}: " + "; ".join(f"{n}: {w} at {b}" for n, w, b in clicks.table), flush=True)
    if FAILURES and hasattr(host, "report"):
        host.report(folder)
    return 1 if FAILURES else 0


def main():
    if len(sys.argv) != 2 or sys.argv[1] not in HOSTS:
        print("usage: panel_clicks_e2e.py " + "|".join(HOSTS), file=sys.stderr)
        return 2
    host = HOSTS[sys.argv[1]]()
    folder = tempfile.mkdtemp(prefix=f"glucolamp-clicks-{host.name}-")
    os.makedirs(ARTIFACTS, exist_ok=True)
    run = Run(folder)
    try:
        status = run_host(host, run, folder)
    except Exception:
        if hasattr(host, "report"):
            host.report(folder)
        raise
    finally:
        run.stop()
        for name in os.listdir(folder):
            if name.endswith(".log"):
                shutil.copy(os.path.join(folder, name), os.path.join(ARTIFACTS, f"clicks-{host.name}-{name}"))
        shutil.rmtree(folder, ignore_errors=True)
    if FAILURES:
        print("failed: " + "; ".join(FAILURES), flush=True)
    return status


if __name__ == "__main__":
    sys.exit(main())
