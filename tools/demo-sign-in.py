#!/usr/bin/python3
"""Signs the demo in: asks the sample service for a token and stores it in the keyring of the
current D-Bus session, in the item Glucolamp reads (service org.glucolamp.Glucolamp, account
token). Usage: demo-sign-in.py BASE_URL EMAIL PASSWORD. Exits non-zero when either step fails."""
import json
import sys
import time
import urllib.request

import dbus
import gi

gi.require_version("Secret", "1")
from gi.repository import Secret  # noqa: E402

SERVICE = "org.glucolamp.Glucolamp"


def login(base_url, email, password):
    body = json.dumps({"email": email, "password": password, "device": "demo"}).encode()
    request = urllib.request.Request(base_url + "/api/v1/auth/login", data=body,
                                     headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(request, timeout=10) as answer:
        return json.load(answer)["token"]


def wait_for_keyring(seconds=10):
    # Asking before the keyring owns its name would make the bus start another, locked one.
    bus = dbus.SessionBus()
    deadline = time.monotonic() + seconds
    while not bus.name_has_owner("org.freedesktop.secrets"):
        if time.monotonic() > deadline:
            raise RuntimeError("no keyring on the session bus")
        time.sleep(0.05)


def store(token):
    schema = Secret.Schema.new(SERVICE, Secret.SchemaFlags.DONT_MATCH_NAME,
                               {"service": Secret.SchemaAttributeType.STRING,
                                "account": Secret.SchemaAttributeType.STRING})
    if not Secret.password_store_sync(schema, {"service": SERVICE, "account": "token"},
                                      Secret.COLLECTION_DEFAULT, SERVICE + " token", token, None):
        raise RuntimeError("the keyring refused the token")


def main():
    base_url, email, password = sys.argv[1:4]
    token = login(base_url.rstrip("/"), email, password)
    wait_for_keyring()
    store(token)


if __name__ == "__main__":
    try:
        main()
    except Exception as error:  # reported by the caller's message; the reason helps
        print(f"demo-sign-in: {error}", file=sys.stderr)
        sys.exit(1)
