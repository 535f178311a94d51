#!/usr/bin/python3
"""glucolamp's status item in the trays of real desktops, on an X server of its own (Xvfb):
the XFCE panel (xfwm4 and xfce4-panel with its systray plugin), GNOME Shell 43 in X11 mode
with the AppIndicator extension, or i3 with i3bar (an XEmbed tray of 17 px icons and no
StatusNotifierItem watcher). Usage: tray_hosts_e2e.py xfce|gnome|i3|none [unittest options].
With none, openbox alone runs first: no tray at all, then an XEmbed tray (trayer) that comes and
goes.

The application runs signed in against the sample service, which answers with a low reading.
What is checked is what the host shows: the icon's colour in the panel's pixels (and in i3bar
the height of its digits), the label as GNOME Shell's top bar holds it, and where a click in the
panel opens the menu. A screenshot per
host is left in $GLUCOLAMP_ARTIFACTS. Every wait is for a bus name, a window or a pixel, within
a bound that only keeps a broken build from hanging the run."""

import html
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

import e2e_support
from e2e_support import Run, SampleService

APP = os.environ["GLUCOLAMP_DESKTOP"]
ARTIFACTS = os.environ.get("GLUCOLAMP_ARTIFACTS", "artifacts")
HOST = sys.argv.pop(1) if len(sys.argv) > 1 and sys.argv[1] in ("xfce", "xfce-bottom", "gnome", "i3", "none") else "xfce"
# XFCE's panel at the bottom of the screen: the same checks, the menu above the panel.
BOTTOM = HOST == "xfce-bottom"
NAME = HOST  # in the artifacts' names
if BOTTOM:
    HOST = "xfce"
WATCHER = "org.kde.StatusNotifierWatcher"
# Seconds; a loaded machine takes a while to start a desktop shell.
BOUND = 90
TITLE = "3,1↘"
EMAIL = "mary_ann_lee@example.org"
SCREEN = (1280, 800)


def output(*command, env=None):
    return e2e_support.output(*command, env=env, bound=BOUND)


def wait_for(what, condition, bound=BOUND):
    return e2e_support.wait_for(what, condition, bound)


def is_red(r, g, b):
    return r > 190 and g < 140 and b < 140


def shot(path):
    """The whole screen as rows of (r, g, b); also saved as PNG."""
    png = subprocess.run(["import", "-window", "root", "png:-"], check=True, capture_output=True,
                         timeout=BOUND).stdout
    with open(path, "wb") as f:
        f.write(png)
    raw = subprocess.run(["convert", "png:-", "-depth", "8", "rgb:-"], input=png, check=True,
                         capture_output=True, timeout=BOUND).stdout
    return raw


def points(raw, box, test):
    x, y, w, h = box
    found = []
    for row in range(max(0, y), min(SCREEN[1], y + h)):
        for column in range(max(0, x), min(SCREEN[0], x + w)):
            at = (row * SCREEN[0] + column) * 3
            if test(raw[at], raw[at + 1], raw[at + 2]):
                found.append((column, row))
    return found


def crop(source, box, path, scale=4):
    x, y, w, h = box
    subprocess.run(["convert", source, "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-scale", f"{scale * 100}%", path],
                   check=True, timeout=BOUND)


def geometry(window):
    return e2e_support.window_geometry(window, BOUND)


def registered_items():
    text = output("gdbus", "call", "--session", "--dest", WATCHER, "--object-path", "/StatusNotifierWatcher",
                  "--method", "org.freedesktop.DBus.Properties.Get", WATCHER, "RegisteredStatusNotifierItems")
    return re.findall(r"'([^']*)'", text)




SHARED = {}


def start_xfce(run):
    if BOTTOM:
        # Debian's default layout with its two panels' places swapped: the one with the tray
        # at the bottom, the launcher dock (hidden until the pointer comes) at the top.
        with open("/etc/xdg/xfce4/panel/default.xml", encoding="utf-8") as f:
            layout = f.read()
        layout = layout.replace('"p=6;', '"p=TOP;').replace('"p=10;', '"p=6;').replace('"p=TOP;', '"p=10;')
        folder = os.path.join(os.environ.get("XDG_CONFIG_HOME", os.path.expanduser("~/.config")),
                              "xfce4", "xfconf", "xfce-perchannel-xml")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "xfce4-panel.xml"), "w", encoding="utf-8") as f:
            f.write(layout)
    run.start("xfwm4")
    wait_for("the window manager", lambda: "window id" in output("xprop", "-root", "_NET_SUPPORTING_WM_CHECK"))
    run.start("xfce4-panel")


def start_i3(run, folder):
    # i3 names Xvfb's one output "screen"; i3bar shows a tray only on a named or primary output.
    config = os.path.join(folder, "i3.config")
    with open(config, "w") as f:
        f.write("# i3 config file (v4)\nfont pango:DejaVu Sans 9\n"
                "bar {\n    position top\n    tray_output screen\n}\n")
    run.start("i3", "-c", config)
    wait_for("i3bar", lambda: output("xdotool", "search", "--onlyvisible", "--class", "i3bar").strip())


def start_gnome(run, folder):
    # GNOME Shell asks logind on the system bus; an empty private one lets it start.
    system_bus = os.path.join(folder, "system_bus")
    run.start("dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=unix:path=" + system_bus)
    wait_for("the private system bus", lambda: os.path.exists(system_bus))
    os.environ["DBUS_SYSTEM_BUS_ADDRESS"] = "unix:path=" + system_bus
    subprocess.run(["gsettings", "set", "org.gnome.shell", "enabled-extensions", "['ubuntu-appindicators@ubuntu.com']"],
                   check=True, timeout=BOUND)
    subprocess.run(["gsettings", "set", "org.gnome.shell", "welcome-dialog-last-shown-version", "'999'"],
                   check=True, timeout=BOUND)
    env = dict(os.environ, XDG_SESSION_TYPE="x11", XDG_CURRENT_DESKTOP="GNOME", **e2e_support.GNOME_DEBUG)
    run.start("gnome-shell", "--x11", "--replace", "--sm-disable", "--unsafe-mode", env=env)


def setUpModule():
    folder = tempfile.mkdtemp(prefix="glucolamp-tray-" + HOST + "-")
    os.makedirs(ARTIFACTS, exist_ok=True)
    run = Run(folder)
    SHARED.update(folder=folder, run=run)
    # Services the bus starts on demand (a notification server) need the display too.
    subprocess.run(["dbus-update-activation-environment", "DISPLAY", "XAUTHORITY"], check=False, timeout=BOUND)
    service = SampleService(folder)
    SHARED["service"] = service
    # With no tray the badge must show even though the user switched it off.
    # An e-mail with underscores: a D-Bus menu's labels read "_" as a mnemonic marker.
    config = service.sign_in_showing_low("tray-e2e", folder, {"panel": HOST != "none", "email": EMAIL})

    if HOST == "none":
        run.start("openbox")
        wait_for("the window manager", lambda: "window id" in output("xprop", "-root", "_NET_SUPPORTING_WM_CHECK"))
        env = dict(os.environ, XDG_CONFIG_HOME=config, CURL_CA_BUNDLE=service.ca)
        SHARED["app"] = run.start(APP, env=env)
        return
    if HOST == "i3":
        start_i3(run, folder)
        env = dict(os.environ, XDG_CONFIG_HOME=config, CURL_CA_BUNDLE=service.ca)
        SHARED["app"] = run.start(APP, env=env)
        return
    if HOST == "xfce":
        start_xfce(run)
    else:
        start_gnome(run, folder)
    subprocess.run(["gdbus", "wait", "--session", "--timeout", str(BOUND), WATCHER], check=True, timeout=BOUND + 5)
    if HOST == "gnome":
        # The shell starts in the overview; the desktop is what a user works in.
        wait_for("the shell's start-up", lambda: shell_eval("Main.layoutManager._startingUp") == "false")
        wait_for("the overview to go", lambda: shell_eval(
            "Main.overview.hide(); Main.overview.visible || Main.overview.animationInProgress") == "false")
    env = dict(os.environ, XDG_CONFIG_HOME=config, CURL_CA_BUNDLE=service.ca)
    app = run.start(APP, env=env)
    SHARED["app"] = app
    item = f"org.kde.StatusNotifierItem-{app.pid}-1"
    SHARED["item"] = item
    wait_for("the item's registration", lambda: any(i.startswith(item) for i in registered_items()))
    if HOST == "gnome":
        # The extension adds the item's button at registration and shows it once it has read the
        # item's id and menu; should it never, say what the shell knows.
        try:
            wait_for("the item's button in the top bar", lambda: shell_eval(SHELL_BUTTON) not in (None, "null"))
        except AssertionError:
            print_gnome_state(folder)
            raise


def tearDownModule():
    SHARED["run"].stop()
    for name in os.listdir(SHARED["folder"]):
        if name.endswith(".log"):
            shutil.copy(os.path.join(SHARED["folder"], name), os.path.join(ARTIFACTS, f"tray-{NAME}-{name}"))
    SHARED["service"].close()
    shutil.rmtree(SHARED["folder"], ignore_errors=True)


def shell_eval(script):
    return e2e_support.shell_eval(script, BOUND)


def item_property(name):
    return output("gdbus", "call", "--session", "--dest", SHARED["item"], "--object-path", "/StatusNotifierItem",
                  "--method", "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierItem", name)


def tooltip_text():
    """The item's tooltip text as the user reads it (the item sends it escaped as markup)."""
    match = re.search(r"'Glucolamp', '(.*)'\)>", item_property("ToolTip"))
    return html.unescape(match.group(1)) if match else None


def app_windows():
    """The application's visible windows: the badge, the menu."""
    return e2e_support.app_windows(SHARED["app"].pid, BOUND)


def open_menu():
    for window, box in app_windows().items():
        if box[2] >= 380 and box[3] >= 190:
            return box
    return None


# The item's button in GNOME's top bar and its menu as the shell holds them: whether it is open,
# where it is on screen, its rows (label, separator, check, enabled), and whether the extension
# knows that the item answers Activate.
SHELL_MENU = ("(function(){let b=null;function walk(a){if(b)return;"
              "if(a.constructor.name.includes('IndicatorStatusIcon')&&a.visible){b=a;return;}"
              "a.get_children().forEach(walk);}walk(Main.panel._rightBox);if(!b)return null;"
              "const P=imports.ui.popupMenu;let m=b.menu;"
              "let rows=m._getMenuItems().map(i=>[i.label?i.label.text:null,i instanceof P.PopupSeparatorMenuItem,"
              "i._ornament===P.Ornament.CHECK,i.getSensitive?i.getSensitive():i.reactive]);"
              "let [x,y]=m.actor.get_transformed_position();let [w,h]=m.actor.get_transformed_size();"
              "let [bx,by]=b.get_transformed_position();let [bw,bh]=b.get_transformed_size();"
              "return {open:m.isOpen,box:[x,y,w,h].map(Math.round),button:[bx,by,bw,bh].map(Math.round),rows:rows,"
              "activation:b._indicator.supportsActivation===undefined?null:b._indicator.supportsActivation,"
              "doubleClickMs:imports.gi.Clutter.Settings.get_default().double_click_time};})()")


SHELL_BUTTON = ("(function(){let b=null;function walk(a){if(b)return;"
                "if(a.constructor.name.includes('IndicatorStatusIcon')&&a.visible){b=a;return;}"
                "a.get_children().forEach(walk);}walk(Main.panel._rightBox);return b?b.constructor.name:null;})()")

def print_gnome_state(folder):
    e2e_support.print_gnome_state(shell_eval, os.path.join(folder, "gnome-shell.log"))


def shell_menu():
    answer = shell_eval(SHELL_MENU)
    return json.loads(answer) if answer and answer != "null" else None


def badge():
    for window, box in app_windows().items():
        if box[3] == 26 and box[2] >= 54:
            return box
    return None


@unittest.skipUnless(HOST == "none", "a desktop without a tray")
class NoTrayTest(unittest.TestCase):
    def test_the_badge_stays_while_no_tray_shows_the_item(self):
        wait_for("the badge although switched off", badge)
        shot(os.path.join(ARTIFACTS, "tray-none.png"))
        tray = SHARED["run"].start("trayer", "--edge", "top", "--align", "right", "--widthtype", "request",
                                   "--height", "24", "--SetDockType", "true", "--SetPartialStrut", "true")
        # The next redraw (within 15 s) sees the tray and applies the setting.
        wait_for("the badge to go once a tray shows the item", lambda: badge() is None)
        tray.terminate()
        tray.wait(20)
        wait_for("the badge back when the tray went", badge)


def work_area():
    """The window manager's work area: (x, y, width, height)."""
    numbers = [int(n) for n in re.findall(r"\d+", output("xprop", "-root", "_NET_WORKAREA").split("=", 1)[-1])]
    return tuple(numbers[:4]) if len(numbers) >= 4 else None


def tray_icon():
    """The application's XEmbed icon in a tray, by where the X server says it is."""
    for window, box in app_windows().items():
        if box[2] > 24 or box[3] > 24:
            continue
        info = output("xwininfo", "-id", str(window))
        values = [re.search(label + r":\s+(-?\d+)", info) for label in
                  ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")]
        if all(values):
            return tuple(int(v.group(1)) for v in values)
    return None


def host_menu():
    """A popup menu of the host's own (XFCE's panel showing the item's D-Bus menu, drawn by its
    tray plugin's process, "wrapper-2.0"): a visible window taller than the panel, not as wide
    as the screen."""
    if HOST != "xfce":
        return None
    for window in output("xdotool", "search", "--onlyvisible", "--class", "^(xfce4-panel|wrapper-2.0)$").split():
        box = geometry(window)
        if box and box[3] >= 100 and box[2] < SCREEN[0] // 2:
            return box
    return None


def click(x, y):
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], check=True, timeout=BOUND)


@unittest.skipUnless(HOST == "none", "openbox with trayer")
class TrayerMenuTest(unittest.TestCase):
    """trayer at the top and then at the bottom of the screen, reserving its strip: three clicks
    on the icon open, close and open the menu, which stays inside the work area, off the panel."""

    def clicks_on_the_icon(self, edge):
        tray = SHARED["run"].start("trayer", "--edge", edge, "--align", "right", "--widthtype", "request",
                                   "--height", "24", "--SetDockType", "true", "--SetPartialStrut", "true")
        try:
            icon = wait_for("the icon in trayer", tray_icon)
            area = wait_for("a work area that leaves trayer out",
                            lambda: (lambda a: a if a and a[3] == SCREEN[1] - 24 else None)(work_area()))
            x, y = icon[0] + icon[2] // 2, icon[1] + icon[3] // 2
            for attempt in ("opens", "closes", "opens again"):
                click(x, y)
                if attempt == "closes":
                    wait_for("the menu to close", lambda: open_menu() is None)
                    # The click that closed it must not open it again, nor choose a row.
                    time.sleep(1)
                    self.assertIsNone(open_menu(), "the menu opened again")
                    self.assertIsNone(SHARED["app"].poll(), "the application is still running")
                    continue
                menu = wait_for("the menu", open_menu)
                shot(os.path.join(ARTIFACTS, f"tray-trayer-{edge}-menu.png"))
                mx, my, mw, mh = menu
                print(f"trayer at the {edge}: icon {icon}, work area {area}, menu {menu}", file=sys.stderr)
                self.assertGreaterEqual(mx, area[0])
                self.assertGreaterEqual(my, area[1])
                self.assertLessEqual(mx + mw, area[0] + area[2])
                self.assertLessEqual(my + mh, area[1] + area[3])
                self.assertFalse(mx <= x < mx + mw and my <= y < my + mh, "the menu covers the icon")
            subprocess.run(["xdotool", "key", "Escape"], check=True, timeout=BOUND)
            wait_for("the menu to close", lambda: open_menu() is None)
        finally:
            tray.terminate()
            tray.wait(20)

    def test_clicks_on_the_icon_in_a_top_panel(self):
        self.clicks_on_the_icon("top")

    def test_clicks_on_the_icon_in_a_bottom_panel(self):
        self.clicks_on_the_icon("bottom")


@unittest.skipIf(HOST == "none", "a desktop with a tray")
class TrayHostTest(unittest.TestCase):
    def artifact(self, name):
        return os.path.join(ARTIFACTS, name)

    def panel_box(self):
        """The host's bar across the top of the screen."""
        if HOST == "gnome":
            return (0, 0, SCREEN[0], 32)
        for window in output("xdotool", "search", "--onlyvisible", "--class",
                             "i3bar" if HOST == "i3" else "xfce4-panel").split():
            box = geometry(window)
            if box and box[2] >= SCREEN[0] // 2 and box[3] < 80:
                return box
        return None

    def tray_icon_box(self):
        """The application's XEmbed icon: its small window inside the bar, where the X server
        says it is (xdotool counts the bar's offset twice for an embedded window)."""
        return tray_icon()

    def item_box(self):
        """The item's button in GNOME's top bar, as the shell lays it out."""
        script = ("(function(){let box=null;function walk(a){if(box)return;"
                  "if(a.constructor.name.includes('IndicatorStatusIcon')&&a.visible){"
                  "let [x,y]=a.get_transformed_position();let [w,h]=a.get_transformed_size();"
                  "box=[x,y,w,h].map(Math.round);return;}a.get_children().forEach(walk);}"
                  "walk(Main.panel._rightBox);return box;})()")
        answer = shell_eval(script)
        box = json.loads(answer) if answer else None
        return tuple(box) if box else None

    def beside_the_panel(self, menu, panel):
        """The menu touches the panel's inner edge (within a few pixels) and covers none of it."""
        x, y, w, h = menu
        if BOTTOM:
            self.assertLessEqual(y + h, panel[1] + 2, f"the menu {menu} covers the panel {panel}")
            self.assertGreater(y + h, panel[1] - 40, f"the menu {menu} far from the panel {panel}")
        else:
            self.assertGreaterEqual(y, panel[1] + panel[3] - 2, f"the menu {menu} covers the panel {panel}")
            self.assertLess(y, panel[1] + panel[3] + 40, f"the menu {menu} far from the panel {panel}")

    def test_the_reading_shows_in_the_panel_and_a_click_opens_the_menu_there(self):
        if HOST != "i3":
            wait_for("the reading as the label", lambda: TITLE in item_property("XAyatanaLabel"))
        panel = wait_for("the panel", self.panel_box)
        name = self.artifact(f"tray-{NAME}.png")
        # Where the item is: in GNOME's top bar the shell says; in i3bar, the icon's own window
        # (the badge may lie over the bar); in XFCE's panel, where it is red.
        if HOST == "gnome":
            area = wait_for("the item in the top bar", self.item_box)
        elif HOST == "i3":
            area = wait_for("the icon in i3bar's tray", self.tray_icon_box)
        else:
            area = panel
        print("the item's area:", area, file=sys.stderr)

        def red_in_the_item():
            # GNOME's top bar may still be laying the item out again for its new label: look
            # where it is now, not where it was first seen.
            where = (self.item_box() or area) if HOST == "gnome" else area
            return points(shot(name), where, is_red)

        red = wait_for("the low reading's red in the panel", red_in_the_item)
        crop(name, panel, self.artifact(f"tray-{NAME}-panel.png"), scale=2)
        left = min(x for x, _ in red)
        right = max(x for x, _ in red)
        self.assertLess(right - left, 64, "one icon's width of red")
        if HOST == "i3":
            # i3bar's 17 px slot: the value drawn for it, its digits (and the comma's tail) at
            # least 10 px tall, not a 22 px image shrunk or a font stopped at 6 px.
            self.assertLessEqual(right - left, 17)
            self.assertGreaterEqual(max(y for _, y in red) - min(y for _, y in red) + 1, 10)
        center = ((left + right) // 2, (min(y for _, y in red) + max(y for _, y in red)) // 2)
        crop(name, (max(0, center[0] - 40), panel[1], 80, panel[3]), self.artifact(f"tray-{NAME}-icon.png"), scale=6)

        if HOST == "gnome":
            # A left click there shows the shell's menu of the rows; a double click, the
            # application's with the chart.
            clicks = ["click", "--repeat", "2", "--delay", "80", "1"]
        else:
            clicks = ["click", "1"]
        subprocess.run(["xdotool", "mousemove", str(center[0]), str(center[1]), *clicks], check=True, timeout=BOUND)
        menu = wait_for("the menu", open_menu)
        # Mapped is not yet drawn: a compositing shell paints it a little later.
        wait_for("the menu on screen", lambda: len(points(shot(self.artifact(f"tray-{NAME}-menu.png")), menu,
                                                          lambda r, g, b: min(r, g, b) > 200)) > menu[2] * menu[3] // 3)
        x, y, w, h = menu
        # Below a top panel (above a bottom one), at the icon, and on screen.
        self.beside_the_panel(menu, panel)
        self.assertLessEqual(x, center[0] + 2)
        self.assertGreater(x + w, center[0])
        self.assertLessEqual(x + w, SCREEN[0])
        if HOST != "gnome":
            # A second click on the item closes the menu, as menus do, and chooses no row; a
            # third opens it again, in the same place.
            subprocess.run(["xdotool", "mousemove", str(center[0]), str(center[1]), "click", "1"], check=True,
                           timeout=BOUND)
            wait_for("the menu to close on the second click", lambda: open_menu() is None)
            time.sleep(1)  # what a replayed click would do, it would have done by now
            self.assertIsNone(open_menu(), "the closing click opened the menu again")
            self.assertIsNone(SHARED["app"].poll(), "the application is still running")
            subprocess.run(["xdotool", "mousemove", str(center[0]), str(center[1]), "click", "1"], check=True,
                           timeout=BOUND)
            self.assertEqual(wait_for("the menu on the third click", open_menu), menu)
        subprocess.run(["xdotool", "key", "Escape"], check=True, timeout=BOUND)
        wait_for("the menu to close", lambda: open_menu() is None)
        if HOST != "gnome":
            # A right click shows the rows: the application's menu, or the host's own menu of
            # the item's D-Bus menu; never nothing, and never both.
            subprocess.run(["xdotool", "mousemove", str(center[0]), str(center[1]), "click", "3"], check=True,
                           timeout=BOUND)
            shown = wait_for("a menu on the right click", lambda: open_menu() or host_menu())
            shot(self.artifact(f"tray-{NAME}-right-click.png"))
            print(f"right click: {'the application' if open_menu() else 'the host'} shows the menu at {shown}",
                  file=sys.stderr)
            self.assertFalse(open_menu() and host_menu(), "two menus at once")
            x, y, w, h = shown
            self.assertTrue(0 <= x and x + w <= SCREEN[0] and 0 <= y and y + h <= SCREEN[1], f"the menu {shown} on screen")
            if open_menu():
                # Where a host places its own menu of our rows is the host's; ours goes beside the panel.
                self.beside_the_panel(shown, panel)
            subprocess.run(["xdotool", "key", "Escape"], check=True, timeout=BOUND)
            wait_for("the menu to close", lambda: open_menu() is None and host_menu() is None)
            self.assertIsNone(SHARED["app"].poll(), "the application is still running")

    def click_gnome_item(self, button, repeat=1):
        x, y, w, h = wait_for("the item in the top bar", lambda: (shell_menu() or {}).get("button"))
        subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "--repeat", str(repeat),
                        "--delay", "80", str(button)], check=True, timeout=BOUND)

    def expect_gnome_rows(self, name):
        """The shell's menu of the item's rows is open, on screen and whole; then it is closed."""
        wait_for(f"the shell's menu after the {name} click", lambda: shell_menu()["open"])
        path = self.artifact(f"tray-gnome-{name}-click.png")

        def drawn():
            # Mapped is not yet painted: wait for the rows' text (light on the dark menu).
            raw = shot(path)
            box = shell_menu()["box"]
            return len(points(raw, box, lambda r, g, b: min(r, g, b) > 200)) > 400 and box

        box = wait_for(f"the shell's menu on screen after the {name} click", drawn)
        crop(path, box, self.artifact(f"tray-gnome-{name}-click-menu.png"), scale=1)
        menu = shell_menu()
        labels = [row[0] for row in menu["rows"]]
        print(f"{name} click: the shell's menu at {box}: {labels}", file=sys.stderr)
        self.assertTrue(menu["open"])
        self.assertGreater(box[3], 200, "twelve rows, not an empty menu")
        self.assertEqual([row[1] for row in menu["rows"]],
                         [False, True, False, False, False, True, False, False, False, False, True, False])
        # The status line (greyed out), the switches (notifications and the badge on, the lock
        # off), the commands; "_" and markup shown as written.
        self.assertEqual(labels[0], tooltip_text())
        self.assertFalse(menu["rows"][0][3])
        self.assertEqual(labels[2:5], ["Уведомления на компьютере", "Плашка на экране", "Закрепить плашку"])
        self.assertEqual([row[2] for row in menu["rows"][2:5]], [True, True, False])
        self.assertEqual(labels[6:10], ["Обновить", "Открыть личный кабинет", "Запускать при входе", f"Выйти ({EMAIL})"])
        self.assertEqual(labels[11], "Выход")
        self.assertIsNone(open_menu(), "the application's own menu did not open as well")
        subprocess.run(["xdotool", "key", "Escape"], check=True, timeout=BOUND)
        wait_for("the shell's menu to close", lambda: not shell_menu()["open"])

    @unittest.skipUnless(HOST == "gnome", "GNOME Shell's extension shows the item's D-Bus menu itself")
    def test_gnome_each_click_shows_a_menu(self):
        """Three single left clicks apart, then a right click: each shows the rows in the shell's
        menu, read from the screen; never an empty menu, never two menus. A double click shows
        the application's own menu with the chart, and a single click after it the rows again."""
        wait_for("the reading as the label", lambda: TITLE in item_property("XAyatanaLabel"))
        wait_for("the shell to read the item's D-Bus menu", lambda: len((shell_menu() or {}).get("rows", [])) >= 12)
        # The status row is the tooltip's text (which the item escapes as markup), shown literally.
        wait_for("the status row", lambda: shell_menu()["rows"][0][0] == tooltip_text())
        gap = shell_menu()["doubleClickMs"] / 1000 + 0.2
        last_click = 0

        def click(button, repeat=1):
            # Clicks of their own: further apart than the double-click time.
            nonlocal last_click
            time.sleep(max(0, last_click + gap - time.monotonic()))
            self.click_gnome_item(button, repeat)
            last_click = time.monotonic()

        for button, name in [(1, "first"), (1, "second"), (1, "third"), (3, "right")]:
            with self.subTest(click=name):
                click(button)
                self.expect_gnome_rows(name)
        print("the extension knows whether the item answers Activate:", shell_menu()["activation"], file=sys.stderr)

        click(1, repeat=2)
        menu = wait_for("the application's menu after a double click", open_menu)
        wait_for("the application's menu on screen",
                 lambda: len(points(shot(self.artifact("tray-gnome-double-click.png")), menu,
                                    lambda r, g, b: min(r, g, b) > 200)) > menu[2] * menu[3] // 3)
        self.assertFalse(shell_menu()["open"], "only the application's menu is open")
        subprocess.run(["xdotool", "key", "Escape"], check=True, timeout=BOUND)
        wait_for("the application's menu to close", lambda: open_menu() is None)
        # Now that the extension has seen Activate answered, a single click waits out the
        # double-click time and then shows the rows.
        self.assertIs(shell_menu()["activation"], True)
        click(1)
        self.expect_gnome_rows("after-double")

    @unittest.skipUnless(HOST == "gnome", "only GNOME Shell shows the label")
    def test_gnome_top_bar_shows_the_whole_title_as_text(self):
        wait_for("the reading as the label", lambda: TITLE in item_property("XAyatanaLabel"))
        # The visible texts of the top bar's right side, where the extension puts the items.
        script = ("(function(){let out=[];function walk(a){if(!a.visible)return;"
                  "if(a instanceof imports.gi.St.Label&&a.text)out.push(a.text);a.get_children().forEach(walk);}"
                  "walk(Main.panel._rightBox);return out.join(' | ');})()")

        def labels():
            texts = shell_eval(script)
            return texts if texts and TITLE in texts else None

        try:
            wait_for("the title among the top bar's texts", labels)
        finally:
            print("top bar texts:", shell_eval(script), file=sys.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
