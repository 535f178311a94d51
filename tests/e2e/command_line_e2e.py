#!/usr/bin/python3
"""The command lines of both front ends as a user or a packager meets them: --version and --help,
anything else refused with the usage and status 2, and the desktop application without a display
to draw on, which must end with one line naming glucolamp-line and status 1, not with Qt's abort.
Run with no display and no session: nothing here may get as far as the keyring or the service."""

import os
import signal
import subprocess
import tempfile
import unittest

PROGRAMS = {"glucolamp-line": os.environ["GLUCOLAMP_LINE"]}
if os.environ.get("GLUCOLAMP_DESKTOP"):
    PROGRAMS["glucolamp"] = os.environ["GLUCOLAMP_DESKTOP"]
VERSION = os.environ["GLUCOLAMP_VERSION"]
BOUND = 60  # seconds; only there so that a hang fails


def bare_environment(**extra):
    """The caller's environment without any display, session bus or Qt platform."""
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS")}
    env.update(extra)
    return env


def run(program, *args, **extra):
    return subprocess.run([PROGRAMS[program], *args], env=bare_environment(**extra), stdin=subprocess.DEVNULL,
                          capture_output=True, text=True, errors="replace", timeout=BOUND)


class CommandLineTest(unittest.TestCase):

    def test_version_is_one_line_with_the_program_and_the_version(self):
        for program in PROGRAMS:
            with self.subTest(program=program):
                done = run(program, "--version")
                self.assertEqual((done.returncode, done.stdout, done.stderr), (0, f"{program} {VERSION}\n", ""))

    def test_help_names_the_settings_file_the_keyring_item_and_the_signals(self):
        wanted = {
            "glucolamp": ["usage: glucolamp [--help | --version]", "glucolamp-line"],
            "glucolamp-line": ["usage: glucolamp-line [--help | --version]", "SIGUSR1 polls the service at once",
                               "SIGINT and SIGTERM end it"],
        }
        common = ["$XDG_CONFIG_HOME/glucolamp/settings.json", "service=org.glucolamp.Glucolamp account=token"]
        for program in PROGRAMS:
            for flag in ("--help", "-h"):
                with self.subTest(program=program, flag=flag):
                    done = run(program, flag)
                    self.assertEqual((done.returncode, done.stderr), (0, ""))
                    for text in wanted[program] + common:
                        self.assertIn(text, done.stdout)

    def test_anything_else_is_refused_with_the_usage_on_standard_error(self):
        cases = [
            (["--verbose"], "unknown argument '--verbose'"),
            (["extra"], "unknown argument 'extra'"),
            ([""], "unknown argument ''"),
            (["-platform", "offscreen"], "unknown argument '-platform'"),
            (["--version", "extra"], "--version takes no other argument"),
            (["--help", "--version"], "--help takes no other argument"),
            (["\x1b]2;title\x07"], "unknown argument '?]2;title?'"),
        ]
        for program in PROGRAMS:
            for args, problem in cases:
                with self.subTest(program=program, args=args):
                    done = run(program, *args)
                    self.assertEqual(done.returncode, 2)
                    self.assertEqual(done.stdout, "")
                    first, rest = done.stderr.split("\n", 1)
                    self.assertEqual(first, f"{program}: {problem}")
                    self.assertTrue(rest.startswith(f"usage: {program} "), rest)

    @unittest.skipUnless("glucolamp" in PROGRAMS, "the desktop application is not built")
    def test_without_a_display_the_desktop_application_says_so_in_one_line(self):
        with tempfile.TemporaryDirectory() as runtime:
            free_display = next(f":{n}" for n in range(90, 200) if not os.path.exists(f"/tmp/.X11-unix/X{n}"))
            cases = {
                "nothing set": {},
                "an X display nobody serves": {"DISPLAY": free_display},
                "a Wayland socket that is not there": {"WAYLAND_DISPLAY": "wayland-gone", "XDG_RUNTIME_DIR": runtime},
                "Qt told to use X without a display": {"QT_QPA_PLATFORM": "xcb"},
                "Qt told to use Wayland without a compositor": {"QT_QPA_PLATFORM": "wayland",
                                                                "XDG_RUNTIME_DIR": runtime},
                "a list of platforms, none there": {"QT_QPA_PLATFORM": "wayland;xcb", "XDG_RUNTIME_DIR": runtime},
                # Passes the check and fails in Qt itself, which would abort.
                "a platform Qt does not have": {"QT_QPA_PLATFORM": "no-such-platform"},
            }
            for case, env in cases.items():
                with self.subTest(case=case):
                    done = run("glucolamp", **env)
                    self.assertNotEqual(done.returncode, -signal.SIGABRT, done.stderr)
                    self.assertEqual(done.returncode, 1, done.stderr)
                    self.assertEqual(done.stdout, "")
                    lines = done.stderr.splitlines()
                    self.assertEqual(len(lines), 1, done.stderr)
                    self.assertTrue(lines[0].startswith("glucolamp: no display to draw on"), lines[0])
                    self.assertIn("glucolamp-line", lines[0])


if __name__ == "__main__":
    unittest.main(verbosity=2)
