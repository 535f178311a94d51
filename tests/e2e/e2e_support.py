"""What the end-to-end tests share: the token item in the session's keyring, and the sample
service on loopback with a certificate from a CA made for the run."""

import json
import os
import re
import signal
import ssl
import subprocess
import sys
import time
import urllib.request

import gi

gi.require_version("Secret", "1")
from gi.repository import Secret  # noqa: E402

SAMPLE_SERVICE = os.environ["GLUCOLAMP_SAMPLE_SERVICE"]
APP_ID = "org.glucolamp.Glucolamp"
# Seconds. Generous, as a starved machine is slow even to load Qt; the bound is only there so
# that a fault fails instead of hanging.
BOUND = 60

SCHEMA = Secret.Schema.new(APP_ID, Secret.SchemaFlags.DONT_MATCH_NAME,
                           {"service": Secret.SchemaAttributeType.STRING,
                            "account": Secret.SchemaAttributeType.STRING})
TOKEN_ITEM = {"service": APP_ID, "account": "token"}


def stored_token():
    return Secret.password_lookup_sync(SCHEMA, TOKEN_ITEM, None)


def store_token(token):
    Secret.password_clear_sync(SCHEMA, TOKEN_ITEM, None)
    if token is not None:
        assert Secret.password_store_sync(SCHEMA, TOKEN_ITEM, Secret.COLLECTION_DEFAULT, "token", token, None)


def children(pid):
    """The processes whose parent is pid."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == pid:
            found.append(int(entry))
    return found


def output(*command, env=None, bound=BOUND):
    return subprocess.run(command, check=False, capture_output=True, text=True, timeout=bound, env=env).stdout


def wait_for(what, condition, bound=BOUND):
    """Polls the condition until it gives something true; fails after the bound."""
    deadline = time.monotonic() + bound
    while True:
        got = condition()
        if got:
            return got
        if time.monotonic() > deadline:
            raise AssertionError("waited in vain for " + what)
        time.sleep(0.05)


def shell_eval(script, bound=BOUND):
    """What GNOME Shell (in unsafe mode) answers to a script, as JSON text; None on an error."""
    reply = output("gdbus", "call", "--session", "--dest", "org.gnome.Shell", "--object-path", "/org/gnome/Shell",
                   "--method", "org.gnome.Shell.Eval", script, bound=bound)
    match = re.match(r"\(true, '(.*)'\)\s*$", reply, re.S)
    return match.group(1) if match else None


# What GNOME Shell holds of the AppIndicator extension and its items, for a failure's report:
# each item's readiness, its D-Bus menu as the shell has read it, and what it knows of Activate.
GNOME_STATE = ("(function(){let e=Main.extensionManager.lookup('ubuntu-appindicators@ubuntu.com');"
               "let items=[];function walk(a){if(a.constructor.name.includes('Indicator')){let i=a._indicator;"
               "let c=a._menuClient;items.push({kind:a.constructor.name,visible:a.visible,"
               "ready:i?i.isReady:null,id:i?i.id:null,menu:i?i.menuPath:null,owner:i?i.hasNameOwner:null,"
               "activation:i?i.supportsActivation:null,menuClient:c?{ready:c.isReady}:null,"
               "rows:a.menu&&a.menu.numMenuItems!==undefined?a.menu.numMenuItems:null,"
               "menuOpen:a.menu?a.menu.isOpen:null});}a.get_children().forEach(walk);}"
               "walk(Main.panel);return {extension:e?{state:e.state,error:e.error}:null,"
               "sessionMode:Main.sessionMode.currentMode,locked:Main.sessionMode.isLocked,"
               "overview:Main.overview.visible,statusArea:Object.keys(Main.panel.statusArea),items:items};})()")


# The environment of a GNOME Shell under test: the AppIndicator extension logs each step it takes
# with an item (registration, properties, the menu's layout) to the shell's stderr.
GNOME_DEBUG = {"G_MESSAGES_DEBUG": "Ubuntu-AppIndicators"}


def print_gnome_state(evaluate, log_path):
    """The shell's own account of the extension's items, and the extension's lines and the tail
    of the shell's log, on stderr."""
    print("GNOME Shell's state:", evaluate(GNOME_STATE), file=sys.stderr)
    try:
        with open(log_path, errors="replace") as f:
            lines = f.read().splitlines()
    except OSError as error:
        print("no shell log:", error, file=sys.stderr)
        return
    extension = [line for line in lines if "AppIndicators" in line]
    print("the extension's lines in the shell's log:\n" + "\n".join(extension[-80:]), file=sys.stderr)
    print("the shell's log, last lines:\n" + "\n".join(lines[-30:]), file=sys.stderr)


def window_geometry(window, bound=BOUND):
    """(x, y, width, height) of an X window as xdotool reports it; nothing when it is gone."""
    text = output("xdotool", "getwindowgeometry", str(window), bound=bound)
    position = re.search(r"Position: (-?\d+),(-?\d+)", text)
    size = re.search(r"Geometry: (\d+)x(\d+)", text)
    if not position or not size:
        return None
    return tuple(int(v) for v in position.groups() + size.groups())


def app_windows(pid, bound=BOUND):
    """The visible windows of a process of ours (its tray icon, badge, menu, dialog) by id, each
    as (x, y, width, height)."""
    found = {}
    for window in output("xdotool", "search", "--onlyvisible", "--classname", "^glucolamp$", bound=bound).split():
        if f"= {pid}" not in output("xprop", "-id", window, "_NET_WM_PID", bound=bound):
            continue
        box = window_geometry(window, bound)
        if box:
            found[int(window)] = box
    return found


def low_reading():
    return json.dumps({"value": 3.1, "arrow": "↘", "status": "низкий", "trend": "падает",
                       "phrase": "Низкий сахар & <b>падает</b>", "ts": time.time(), "low": 3.9, "high": 10.0,
                       "day_max": 11.2}, ensure_ascii=False)


def run(*command):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


class Run:
    """The helper processes of one run, each logging to folder/<name>.log, stopped in reverse
    order at the end (SIGTERM, then SIGKILL after 20 s)."""

    def __init__(self, folder):
        self.folder = folder
        self.processes = []

    def start(self, *command, env=None, log=None):
        name = log or os.path.basename(command[0])
        out = open(os.path.join(self.folder, name + ".log"), "ab")
        process = subprocess.Popen(command, stdout=out, stderr=out, stdin=subprocess.DEVNULL, env=env)
        out.close()  # the child holds its own copy
        self.processes.append(process)
        return process

    def stop(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
        for process in reversed(self.processes):
            try:
                process.wait(20)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()


class DesktopRun:
    """One run of glucolamp ($GLUCOLAMP_DESKTOP) with this environment; what it says on standard
    error (and, unless told otherwise, on standard output) goes to `log`, a file open for
    writing bytes. stop() ends it with SIGTERM and gives its exit status."""

    def __init__(self, env, log, stdout=None):
        self.log = log
        self.process = subprocess.Popen([os.environ["GLUCOLAMP_DESKTOP"]], stdin=subprocess.DEVNULL,
                                        stdout=log if stdout is None else stdout, stderr=log, env=env)

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
        code = self.process.wait(BOUND)
        self.log.close()
        return code


class SampleService:
    """The sample service on loopback with a certificate from a CA made for the run."""

    def __init__(self, folder):
        self.ca = os.path.join(folder, "ca.pem")
        key, cert, ext = (os.path.join(folder, name) for name in ("server.key", "server.pem", "san.ext"))
        ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
        run("openssl", "req", "-x509", *ec, "-keyout", os.path.join(folder, "ca.key"), "-out", self.ca,
            "-days", "2", "-subj", "/CN=Glucolamp test CA",
            "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign")
        run("openssl", "req", *ec, "-keyout", key, "-out", os.path.join(folder, "server.csr"), "-subj", "/CN=127.0.0.1")
        with open(ext, "w") as f:
            f.write("subjectAltName=IP:127.0.0.1\n")
        run("openssl", "x509", "-req", "-in", os.path.join(folder, "server.csr"), "-CA", self.ca,
            "-CAkey", os.path.join(folder, "ca.key"), "-CAcreateserial", "-out", cert, "-days", "2", "-extfile", ext)
        self.process = subprocess.Popen([SAMPLE_SERVICE, "--cert", cert, "--key", key], stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True)
        first = self.process.stdout.readline().strip()
        assert first.startswith("listening "), first
        self.url = first.split(" ", 1)[1]
        self.context = ssl.create_default_context(cafile=self.ca)

    def control(self, method, path, body=None):
        data = None if body is None else json.dumps(body, ensure_ascii=False).encode()
        request = urllib.request.Request(self.url + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        with urllib.request.urlopen(request, context=self.context, timeout=BOUND) as answer:
            return answer.read()

    def script(self, path, answers):
        self.control("POST", "/_control/script", {"path": path, "answers": answers})

    def requests(self, path="/api/v1/current"):
        seen = json.loads(self.control("GET", "/_control/requests"))
        return [r for r in seen if r["path"].split("?")[0] == path]

    def reset(self):
        self.control("POST", "/_control/reset", {})

    def sign_in_showing_low(self, device, folder, settings):
        """Serves a low reading from now on, stores a token for the demo account in the keyring
        and writes a settings file for this service (with the given settings besides) under
        folder/config; returns that config folder, for XDG_CONFIG_HOME."""
        self.script("/api/v1/current", [{"status": 200, "body": low_reading()} for _ in range(60)])
        token = json.loads(self.control("POST", "/api/v1/auth/login", {
            "email": "demo@glucolamp.org", "password": "glucolamp", "device": device}))["token"]
        store_token(token)
        return self.settings_folder(folder, settings)

    def settings_folder(self, folder, settings=None):
        """A settings file for this service (with the given settings besides) under folder/config;
        returns that config folder, for XDG_CONFIG_HOME."""
        config = os.path.join(folder, "config")
        os.makedirs(os.path.join(config, "glucolamp"))
        with open(os.path.join(config, "glucolamp", "settings.json"), "w") as f:
            json.dump(dict(settings or {}, url=self.url), f)
        return config

    def close(self):
        self.process.terminate()
        self.process.wait(BOUND)
