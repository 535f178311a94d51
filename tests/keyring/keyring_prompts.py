"""Keyrings that ask the user, in front of the application's keyring client (the probe, one
SecretServiceStore): the lookup makes the keyring show its prompt, waits for the user without
a bound and without opening a second prompt, reads "allow" or the unlock password as the token
and a refusal as signed out, without asking again.

Runs under tools/xvfb.sh (see CMakeLists.txt): the display is this test's own, and each keyring
gets a session bus of its own, started with that case's fresh HOME: what the bus starts on demand
(KeePassXC's Qt asks for the desktop portal, which asks for a keyring) then never reaches the
user's own keyring or the next case's. Every wait is for something to appear (a bus name, a
window, a line)."""

import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import keepassxc_db  # noqa: E402

PROBE = os.environ["GLUCOLAMP_KEYRING_PROBE"]
SERVICE = "org.glucolamp.Glucolamp"
TOKEN = "kx-t0ken-\u0442\u043e\u043a\u0435\u043d"
PASSWORD = "glucolamp-test"
# The tests' session bus: it starts no keyring or notification server on demand.
BUS_CONFIG = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "session-bus",
                          "session.conf")
# Long enough for a loaded 2-core machine to start KeePassXC; nothing waits this long when well.
LIMIT = 120

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


def expect(actual, expected, what):
    check(actual == expected, what if actual == expected else f"{what} (got {actual!r})")


class Probe:
    """The probe program: commands in, answer lines out."""

    def __init__(self, env):
        self.process = subprocess.Popen([PROBE], stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=env)
        self.pending = b""

    def send(self, command):
        self.process.stdin.write(command.encode() + b"\n")
        self.process.stdin.flush()

    def answer(self, limit=LIMIT):
        """The next line, or None when none came within the limit."""
        deadline = time.monotonic() + limit
        while b"\n" not in self.pending:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.process.stdout], [], [], left)[0]:
                return None
            chunk = os.read(self.process.stdout.fileno(), 4096)
            if not chunk:
                return None
            self.pending += chunk
        line, self.pending = self.pending.split(b"\n", 1)
        return line.decode()

    def silent_for(self, seconds):
        return b"\n" not in self.pending and not select.select([self.process.stdout], [], [], seconds)[0]

    def close(self):
        self.process.stdin.close()
        self.process.wait(timeout=30)


def windows(name):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name],
                           capture_output=True, text=True)
    return found.stdout.split()


def wait_for_window(name):
    deadline = time.monotonic() + LIMIT
    while time.monotonic() < deadline:
        found = windows(name)
        if found:
            return found[0]
        # xdotool's own --sync polls the same way, without a bound.
        time.sleep(0.2)
    return None


def prompt_after_lookup(probe, name, what):
    """Starts a lookup that may prompt and waits for the prompt's window; None (and the lookup's
    own answer printed) when no prompt came."""
    probe.send("async")
    window = wait_for_window(name)
    check(window is not None, what)
    if window is None:
        print("the lookup said: " + str(probe.answer(1)))
    return window


def wait_until_gone(window):
    deadline = time.monotonic() + LIMIT
    while time.monotonic() < deadline:
        if not exists(window):
            return True
        if window not in windows("."):
            return True
        time.sleep(0.2)
    return False


def exists(window):
    return subprocess.run(["xdotool", "getwindowname", window], capture_output=True).returncode == 0


def press(window, key):
    """Sends the key to the window. A dialog that closes on the key press makes xdotool fail on
    the key release (BadWindow): the key arrived all the same."""
    subprocess.run(["xdotool", "windowactivate", "--sync", window], check=False, capture_output=True)
    subprocess.run(["xdotool", "windowfocus", "--sync", window], check=False, capture_output=True)
    sent = subprocess.run(["xdotool", "key", "--window", window, key], capture_output=True)
    if sent.returncode != 0 and exists(window):
        raise RuntimeError(f"xdotool could not press {key}: {sent.stderr!r}")


def type_text(window, text):
    subprocess.run(["xdotool", "windowfocus", "--sync", window], check=False, capture_output=True)
    subprocess.run(["xdotool", "type", "--window", window, "--delay", "20", text], check=True)


def session_env(home):
    env = dict(os.environ)
    for folder in (".config", ".local/share", ".cache", "run"):
        os.makedirs(os.path.join(home, folder), exist_ok=True)
    os.chmod(os.path.join(home, "run"), 0o700)
    env.update(HOME=home, XDG_CONFIG_HOME=home + "/.config", XDG_DATA_HOME=home + "/.local/share",
               XDG_CACHE_HOME=home + "/.cache", XDG_RUNTIME_DIR=home + "/run",
               GLUCOLAMP_PROBE_TOKEN=TOKEN, GLUCOLAMP_PROBE_SERVICE=SERVICE)
    with open(os.path.join(home, "bus")) as f:
        env["DBUS_SESSION_BUS_ADDRESS"] = f.read().strip()
    return env


def start_bus(home):
    """The case's session bus, started in its fresh HOME; its address is left in home/bus."""
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home + "/.config", XDG_DATA_HOME=home + "/.local/share",
               XDG_CACHE_HOME=home + "/.cache", XDG_RUNTIME_DIR=home + "/run")
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    for folder in (".config", ".local/share", ".cache", "run"):
        os.makedirs(os.path.join(home, folder), exist_ok=True)
    os.chmod(os.path.join(home, "run"), 0o700)
    bus = subprocess.Popen(["dbus-daemon", "--config-file=" + BUS_CONFIG, "--nofork", "--nopidfile",
                            "--print-address=1"], stdout=subprocess.PIPE, stdin=subprocess.DEVNULL, env=env,
                           text=True)
    address = bus.stdout.readline().strip()
    if not address:
        raise RuntimeError("the session bus did not start")
    with open(os.path.join(home, "bus"), "w") as f:
        f.write(address)
    return bus


def wait_for_keyring(env):
    waited = subprocess.run(["gdbus", "wait", "--session", "--timeout", str(LIMIT), "org.freedesktop.secrets"],
                            env=env)
    return waited.returncode == 0


def stop(process):
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()  # KeePassXC may wait on a question of its own at exit
        process.wait()


def keepassxc(home):
    """KeePassXC 2.7 with its default "confirm access" for every client."""
    env = session_env(home)
    os.makedirs(home + "/.config/keepassxc")
    with open(home + "/.config/keepassxc/keepassxc.ini", "w") as ini:
        ini.write("[General]\nConfigVersion=2\n\n[GUI]\nCheckForUpdates=false\n\n"
                  "[FdoSecrets]\nEnabled=true\nShowNotification=false\n")
    # KeePassXC remembers a client's answer for the entries it asked about: one entry for the
    # refusal, another for the "allow".
    refused_service = SERVICE + ".Refused"
    database = keepassxc_db.make(home, PASSWORD, [refused_service, SERVICE], TOKEN)
    app = subprocess.Popen(["keepassxc", "--pw-stdin", database], stdin=subprocess.PIPE, env=env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, text=True)
    app.stdin.write(PASSWORD + "\n")
    app.stdin.close()
    try:
        if not wait_for_keyring(env):
            check(False, "KeePassXC owns org.freedesktop.secrets")
            return
        # The database is open (and its items on the bus) once its window is titled after it.
        check(wait_for_window("db.kdbx - KeePassXC") is not None, "KeePassXC opened the database")
        prompt_name = "Access Request"

        # Refused: reads as signed out, and is not asked again.
        refusing = Probe(dict(env, GLUCOLAMP_PROBE_SERVICE=refused_service))
        window = prompt_after_lookup(refusing, prompt_name, "KeePassXC shows its access prompt to a lookup")
        if window is None:
            return
        refusing.send("sync")
        expect(refusing.answer(), "sync prompting none", "a bounded lookup meanwhile says a prompt is open")
        refusing.send("async")
        check(refusing.silent_for(3), "a second lookup waits for the same prompt instead of answering")
        check(len(windows(prompt_name)) == 1, "one prompt, not two")
        press(window, "Escape")
        expect(refusing.answer(), "async locked-or-refused none", "refused: the first lookup reads signed out")
        expect(refusing.answer(), "async locked-or-refused none", "refused: the waiting one too")
        check(wait_until_gone(window), "the prompt closed")
        refusing.send("async")
        expect(refusing.answer(20), "async locked-or-refused none", "asked again: signed out at once")
        check(not windows(prompt_name), "and no new prompt")
        refusing.close()

        # Allowed: the token.
        allowing = Probe(env)
        window = prompt_after_lookup(allowing, prompt_name, "a lookup of another item gets a prompt")
        if window is None:
            return
        press(window, "Return")  # "Allow Selected", the default button
        expect(allowing.answer(), "async found expected", "allowed: the lookup finds the token")
        allowing.send("sync")
        expect(allowing.answer(20), "sync found expected", "allowed: later lookups find it without asking")
        allowing.close()
    finally:
        stop(app)


def gnome_keyring(home):
    """gnome-keyring with its login collection locked: the unlock prompt of gcr-prompter."""
    env = session_env(home)
    daemon = subprocess.run(["gnome-keyring-daemon", "--unlock", "--components=secrets"], input=PASSWORD,
                            env=env, capture_output=True, text=True)
    for line in daemon.stdout.splitlines():
        name, _, value = line.partition("=")
        if name:
            env[name] = value
    pid = int(env.get("GNOME_KEYRING_PID", "0"))
    try:
        if not wait_for_keyring(env):
            check(False, "gnome-keyring owns org.freedesktop.secrets")
            return
        probe = Probe(env)
        probe.send("store")
        expect(probe.answer(), "store ok", "the token stored while unlocked")
        subprocess.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.secrets", "--object-path",
                        "/org/freedesktop/secrets", "--method", "org.freedesktop.Secret.Service.Lock",
                        "['/org/freedesktop/secrets/collection/login']"], env=env, check=True,
                       capture_output=True)
        probe.send("async")
        probe.send("sync")
        expect(probe.answer(), "sync prompting none", "locked: the lookup asks to unlock and waits for the user")
        window = wait_for_window("Unlock")
        check(window is not None, "gcr-prompter shows the unlock prompt")
        if window is not None:
            type_text(window, PASSWORD)
            press(window, "Return")
            expect(probe.answer(), "async found expected", "unlocked: the waiting lookup finds the token")
        probe.close()
    finally:
        if pid:
            os.kill(pid, signal.SIGTERM)


def main():
    for case in (keepassxc, gnome_keyring):
        print("== " + case.__name__, flush=True)
        home = tempfile.mkdtemp(prefix="glucolamp-prompts.")
        bus = start_bus(home)
        try:
            case(home)
        finally:
            bus.terminate()
            bus.wait()
            shutil.rmtree(home, ignore_errors=True)
    if failures:
        print("failed: " + "; ".join(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
