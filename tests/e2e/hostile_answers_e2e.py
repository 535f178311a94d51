#!/usr/bin/python3
"""Answers of a broken or hostile service, in one table, through the real curl and the sample
service to glucolamp-line (its JSON lines) and, where an X server is at hand, to the desktop
application (its badge on screen, its status item's title and tooltip over D-Bus).

Each row: the answers the service gives one after the other, and what the user must see after
each of them. Before every row a plain reading resets the state, so that no row depends on the
one before. Every wait is bounded; the bounds only keep a broken build from hanging the run.
Usage: hostile_answers_e2e.py [line|desktop] [unittest options]; the desktop front end needs an X
server (DISPLAY) and a session bus of its own."""

import html
import json
import os
import queue
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

import dbus

from e2e_support import BOUND, SampleService, app_windows, output, store_token, wait_for

FRONT_END = sys.argv.pop(1) if len(sys.argv) > 1 and sys.argv[1] in ("line", "desktop") else "line"
SUPPORT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support")

LINE = os.environ.get("GLUCOLAMP_LINE")
DESKTOP = os.environ.get("GLUCOLAMP_DESKTOP")
# How much more resident memory glucolamp-line may keep after the deepest answer than before
# it, in kB: building that answer once kept 26 MB for the rest of the session. A sanitizer's
# allocator keeps freed memory on purpose, so there the figure is only printed.
LINE_RESIDENT_GROWTH_LIMIT_KB = 2 * 1024
# The same for the desktop application, whose Qt heap is larger to begin with.
DESKTOP_RESIDENT_GROWTH_LIMIT_KB = 8 * 1024
SANITIZED = os.environ.get("GLUCOLAMP_SANITIZED") == "1"


def body(**members):
    return json.dumps(members, ensure_ascii=False)


def normal(phrase, value=5.4, ts=None, **more):
    return body(value=value, arrow="→", status="норма", trend="стабильно", phrase=phrase,
                ts=time.time() if ts is None else ts, **more)


def answer(text, **more):
    return dict({"status": 200, "body": text}, **more)


def seen(text=None, tooltip=None, cls=None, check=None):
    """What the user must see: the title, the tooltip, the colour class, and any further check of
    the title (the badge's width among them)."""
    return {"text": text, "tooltip": tooltip, "class": cls, "check": check}


DEEP = 400_000
ARROW = "↗" * (100_000 // 3)
PHRASE = "Очень длинная фраза " * (900_000 // 38)

# name, [(answer, what the user sees after it), ...]; made when a row runs, so that its times
# are those of the moment.
def table():
    return [
        ("future ts, then a normal reading",
         [(answer(normal("из будущего", value=7.0, ts=time.time() + 3600)), seen("7,0→", "из будущего", "normal")),
          (answer(body(value=3.1, arrow="↘", status="низкий", trend="падает", phrase="Низкий сахар", ts=time.time())),
           seen("3,1↘", "Низкий сахар", "low"))]),
        ("ts in 2100, then a normal reading",
         [(answer(normal("в 2100", ts=4102444800)), seen("5,4→", "в 2100", "normal")),
          (answer(normal("сейчас", value=6.2)), seen("6,2→", "сейчас", "normal"))]),
        ("ts \"Infinity\", then a normal reading",
         [(answer(normal("бесконечность", ts="Infinity")), seen("5,4→", "бесконечность", "normal")),
          (answer(normal("после бесконечности", value=6.3)), seen("6,3→", "после бесконечности", "normal"))]),
        ("ts 1e300, then a normal reading",
         [(answer(normal("1e300", ts=1e300)), seen("5,4→", "1e300", "normal")),
          (answer(normal("после 1e300", value=6.4)), seen("6,4→", "после 1e300", "normal"))]),
        ("value NaN", [(answer(normal("NaN", value="NaN")), seen("—", "NaN", "normal"))]),
        ("value Infinity", [(answer(normal("Infinity", value="Infinity")), seen("—", "Infinity", "normal"))]),
        ("value -inf", [(answer(normal("-inf", value="-inf")), seen("—", "-inf", "normal"))]),
        ("value 1e308", [(answer(normal("1e308", value=1e308)), seen("—", "1e308", "normal"))]),
        ("value of 30 digits", [(answer(normal("30 цифр", value=int("9" * 30))), seen("—", "30 цифр", "normal"))]),
        ("value an array", [(answer(normal("массив", value=[5.4])), seen("—", "массив", "normal"))]),
        ("a 100 kB arrow",
         [(answer(body(value=5.4, arrow=ARROW, status="норма", phrase="стрелка", ts=time.time())),
           seen("5,4↗↗↗↗↗…", "стрелка", "normal"))]),
        ("400,000 levels of nesting",
         [(answer('{"value":5.4,"phrase":"глубоко","x":' + "[" * DEEP + "]" * DEEP + "}"),
           seen("—", "Glucolamp: сервер ответил 200", "stale"))]),
        ("a body cut off mid-transfer",
         [(answer("", status=500), seen("—", "Glucolamp: сервер ответил 500", "stale")),
          (answer(normal("обрезано " + "x" * 4000), truncate_after=100),
           seen("—", "Glucolamp: нет связи с сервером", "stale"))]),
        ("a 900 kB phrase",
         [(answer(normal(PHRASE)), seen("5,4→", PHRASE, "normal"))]),
        ("a phrase with NUL",
         [(answer(normal("Сахар\u0000 в норме")), seen("5,4→", "Сахар в норме", "normal"))]),
        # Held, a reading is only replaced by one with a "ts"; these come after a failure
        # emptied it.
        ("{}", [(answer("", status=500), seen("—", "Glucolamp: сервер ответил 500", "stale")),
                (answer("{}"), seen("—", "Glucolamp: нет данных", "stale"))]),
        ("all nulls", [(answer("", status=500), seen("—", "Glucolamp: сервер ответил 500", "stale")),
                       (answer(body(value=None, status=None, phrase=None, ts=None)),
                        seen("—", "Glucolamp: нет данных", "stale"))]),
    ]


def resident_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        return int(re.search(r"VmRSS:\s+(\d+)", f.read()).group(1))


class Line:
    """glucolamp-line with its own settings folder, its JSON lines read as they come."""

    NAME = "glucolamp-line"

    def __init__(self, service, folder):
        config = os.path.join(folder, "config")
        os.makedirs(os.path.join(config, "glucolamp"), exist_ok=True)
        with open(os.path.join(config, "glucolamp", "settings.json"), "w") as f:
            json.dump({"url": service.url, "notify": False}, f)
        env = dict(os.environ, XDG_CONFIG_HOME=config, CURL_CA_BUNDLE=service.ca)
        self.process = subprocess.Popen([LINE], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, env=env)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        # Its first line comes once it handles SIGUSR1; before that the signal would end it.
        self.first = self.lines.get(timeout=BOUND)
        assert self.first is not None, "glucolamp-line ended at once"

    def _read(self):
        for raw in self.process.stdout:
            self.lines.put(json.loads(raw))
        self.lines.put(None)

    def shows(self, want):
        """Polls (SIGUSR1, again every second while nothing matches) until a line shows what the
        row wants, and returns its title; the lines in between are passed over. Extra polls meet
        the row's last answer again, which the service repeats."""
        deadline = time.monotonic() + BOUND
        last = None
        while time.monotonic() < deadline:
            self.process.send_signal(signal.SIGUSR1)
            try:
                while True:
                    line = self.lines.get(timeout=1)
                    if line is None:
                        raise AssertionError("glucolamp-line closed its output")
                    last = line
                    if all(want[k] is None or line[k] == want[k] for k in ("text", "tooltip", "class")):
                        return line["text"]
            except queue.Empty:
                pass
        raise AssertionError(f"never shown: {want}; last line {last}")

    def stop(self):
        self.process.send_signal(signal.SIGTERM)
        return self.process.wait(BOUND)

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait(BOUND)
        self.process.stdout.close()


class Desktop:
    """glucolamp with its own settings folder, beside a StatusNotifierWatcher of the test's own: its
    item's title and tooltip read over D-Bus as a panel reads them, its badge and menu on screen.
    A poll is forced the way a panel's user does it: a click on the menu row "Обновить" sent over
    the item's D-Bus menu."""

    ITEM = "org.kde.StatusNotifierItem"
    NAME = "glucolamp"

    def __init__(self, service, folder):
        config = os.path.join(folder, "desktop-config")
        os.makedirs(os.path.join(config, "glucolamp"), exist_ok=True)
        with open(os.path.join(config, "glucolamp", "settings.json"), "w") as f:
            # The badge on screen beside the item: its width is part of what the rows check.
            json.dump({"url": service.url, "notify": False, "panel": True}, f)
        self.watcher = subprocess.Popen(
            [sys.executable, os.path.join(SUPPORT, "sni_watcher_recorder.py"), "--address",
             os.environ["DBUS_SESSION_BUS_ADDRESS"], "--output", os.path.join(folder, "items.jsonl")],
            stdout=subprocess.PIPE, text=True)
        assert self.watcher.stdout.readline().strip() == "ready"
        env = dict(os.environ, XDG_CONFIG_HOME=config, CURL_CA_BUNDLE=service.ca)
        self.process = subprocess.Popen([DESKTOP], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, env=env)
        self.bus = dbus.SessionBus()
        self.name = f"org.kde.StatusNotifierItem-{self.process.pid}-1"
        wait_for("the status item on the bus", lambda: self.bus.name_has_owner(self.name))
        self.screen = tuple(int(n) for n in output("xdotool", "getdisplaygeometry").split())

    def item(self, name):
        return self.bus.get_object(self.name, "/StatusNotifierItem").Get(
            self.ITEM, name, dbus_interface="org.freedesktop.DBus.Properties")

    def title(self):
        # The reading as text beside the icon, where a panel shows text (GNOME's top bar).
        return str(self.item("XAyatanaLabel"))

    def tooltip(self):
        # (icon name, pixmaps, title, text); the text is markup, escaped by the item.
        return html.unescape(str(self.item("ToolTip")[3]))

    def refresh(self):
        menu = self.bus.get_object(self.name, "/MenuBar")
        _, (_, _, rows) = menu.GetLayout(0, -1, dbus.Array([], signature="s"),
                                         dbus_interface="com.canonical.dbusmenu")
        for row in rows:
            if str(row[1].get("label", "")) == "Обновить":
                menu.Event(row[0], "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0),
                           dbus_interface="com.canonical.dbusmenu")
                return
        raise AssertionError("no row \"Обновить\" in the item's menu")

    def shows(self, want):
        """Forces polls (again every second while nothing matches) until the item shows the
        row's title and tooltip; returns the title."""
        deadline = time.monotonic() + BOUND
        last = None
        while time.monotonic() < deadline:
            self.refresh()
            for _ in range(10):
                last = (self.title(), self.tooltip())
                if last[0] == want["text"] and (want["tooltip"] is None or want["tooltip"] in last[1]):
                    return last[0]
                time.sleep(0.1)
        shown = (last[0][:80], last[1][:80]) if last else None
        raise AssertionError(f"never shown: {want['text']!r}, {str(want['tooltip'])[:80]!r}; last {shown}")

    def windows(self):
        return app_windows(self.process.pid)

    def badge(self):
        boxes = [box for box in self.windows().values() if box[3] == 26]
        return boxes[0] if boxes else None

    def open_menu(self):
        """The menu, opened as a second start of the application opens it; its box."""
        self.bus.get_object("org.glucolamp.Glucolamp", "/org/glucolamp/Glucolamp").Show(
            dbus_interface="org.glucolamp.Glucolamp.Application")
        return wait_for("the menu", lambda: next(
            (box for box in self.windows().values() if box[2] >= 300 and box[3] >= 150), None))

    def close_menu(self):
        output("xdotool", "key", "Escape")
        wait_for("the menu to close", lambda: all(box[3] < 150 for box in self.windows().values()))

    def stop(self):
        self.process.send_signal(signal.SIGTERM)
        code = self.process.wait(BOUND)
        self.close()
        return code

    def close(self):
        for process in (self.process, self.watcher):
            if process.poll() is None:
                process.kill()
            process.wait(BOUND)
        self.watcher.stdout.close()


class HostileAnswers(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="glucolamp-hostile-")
        cls.service = SampleService(cls.folder)

    @classmethod
    def tearDownClass(cls):
        cls.service.close()
        shutil.rmtree(cls.folder, ignore_errors=True)

    def serve(self, answers):
        """From now on these answers, the last one repeated for any poll beyond them."""
        self.service.reset()
        self.service.control("POST", "/_control/token", {"token": "hostile"})
        self.service.script("/api/v1/current", answers + [answers[-1]] * 4)

    def inside_screen(self, box, screen, what):
        x, y, width, height = box
        self.assertTrue(0 <= x and x + width <= screen[0] and 0 <= y and y + height <= screen[1],
                        f"{what} at {box} on a {screen[0]}x{screen[1]} screen")

    def through(self, front_end, after_row, resident_growth_limit_kb):
        """Every row of the table through one front end: what it shows after each answer, its
        title never longer than 24 characters, then whatever the front end checks besides; its
        resident memory after the deepest answer, against the limit unless that is None."""
        try:
            front_end.shows(seen("5,4→", "начало", "normal"))
            before = resident_kb(front_end.process.pid)
            for index in range(len(table())):
                with self.subTest(row=table()[index][0]):
                    self.serve([answer(normal(f"сброс {index}", value=4.4))])
                    front_end.shows(seen("4,4→", f"сброс {index}", "normal"))
                    # Made now, after the plain reading, so that its times are not older.
                    name, steps = table()[index]
                    self.serve([a for a, _ in steps])
                    for _, want in steps:
                        title = front_end.shows(want)
                        self.assertLessEqual(len(title), 24, title)
                    after_row(name, title)
                    if name.startswith("400,000"):
                        # Given back, not kept for the rest of the session.
                        resident = resident_kb(front_end.process.pid)
                        print(f"{front_end.NAME} resident memory: {before} kB before, {resident} kB after "
                              f"the {DEEP}-level answer", flush=True)
                        if resident_growth_limit_kb is not None:
                            self.assertLessEqual(resident - before, resident_growth_limit_kb)
            self.assertEqual(front_end.stop(), 0)
        finally:
            front_end.close()

    @unittest.skipUnless(FRONT_END == "line", "glucolamp-line")
    def test_line(self):
        store_token("hostile")
        self.serve([answer(normal("начало"))])
        self.through(Line(self.service, self.folder), lambda name, title: None,
                     None if SANITIZED else LINE_RESIDENT_GROWTH_LIMIT_KB)

    @unittest.skipUnless(FRONT_END == "desktop", "the desktop application")
    def test_desktop(self):
        store_token("hostile")
        self.serve([answer(normal("начало"))])
        app = Desktop(self.service, self.folder)

        def on_screen(name, title):
            # The badge keeps its click on screen; the menu fits the screen.
            badge = wait_for("the badge", app.badge)
            self.inside_screen(badge, app.screen, "the badge")
            menu = app.open_menu()
            self.inside_screen(menu, app.screen, "the menu")
            app.close_menu()
            print(f"{name}: title {title!r}, badge {badge}, menu {menu}", flush=True)

        self.through(app, on_screen, DESKTOP_RESIDENT_GROWTH_LIMIT_KB)

if __name__ == "__main__":
    unittest.main(verbosity=2)
