#!/usr/bin/python3
"""Quitting the desktop application while a request is on its way: a session logging out
(SIGTERM), Ctrl-C (SIGINT) or a closed terminal (SIGHUP). The real executable on Qt's offscreen
platform, the real curl against the sample service, the keyring of a private D-Bus session."""

import json
import os
import signal
import subprocess
import tempfile
import time
import unittest

from e2e_support import BOUND, SampleService, children, store_token

APP = os.environ["GLUCOLAMP_DESKTOP"]
# Well under curl's 15 s transfer limit, so that a quit that waits for the request fails; the
# process itself takes a fraction of a second.
QUIT_BOUND = 5


class QuitDuringARequest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="glucolamp-quit-")
        cls.service = SampleService(cls.folder)

    @classmethod
    def tearDownClass(cls):
        cls.service.close()

    def test_each_quit_signal_stops_the_request_and_leaves_no_child(self):
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=sig.name):
                self.service.reset()
                token = "quit-token-" + sig.name
                self.service.control("POST", "/_control/token", {"token": token})
                store_token(token)
                # Held past curl's own limit: only stopping the request ends the process in time.
                self.service.script("/api/v1/current", [{"status": 200, "body": "{}", "delay_ms": 20000}])
                config = tempfile.mkdtemp(dir=self.folder)
                os.makedirs(os.path.join(config, "glucolamp"))
                with open(os.path.join(config, "glucolamp", "settings.json"), "w") as f:
                    json.dump({"url": self.service.url}, f)
                log = open(os.path.join(config, "app.log"), "wb")
                env = dict(os.environ, XDG_CONFIG_HOME=config, CURL_CA_BUNDLE=self.service.ca,
                           QT_QPA_PLATFORM="offscreen")
                app = subprocess.Popen([APP], stdin=subprocess.DEVNULL, stdout=log, stderr=log, env=env)
                try:
                    deadline = time.monotonic() + BOUND
                    while not (running := children(app.pid)):
                        self.assertIsNone(app.poll(), "glucolamp ended before its first request")
                        self.assertLess(time.monotonic(), deadline, "no curl child seen")
                        time.sleep(0.02)
                    app.send_signal(sig)
                    code = app.wait(QUIT_BOUND)
                finally:
                    if app.poll() is None:
                        app.kill()
                        app.wait()
                    log.close()
                with open(os.path.join(config, "app.log"), errors="replace") as f:
                    output = f.read()
                self.assertEqual(code, 0, output)
                self.assertNotIn("Sanitizer", output)
                for child in running:
                    self.assertFalse(os.path.exists(f"/proc/{child}"), "a child outlived glucolamp")


if __name__ == "__main__":
    unittest.main()
