"""A WebDriver client drives the shipped program through WebKitWebDriver.

With SHELL_WEBVIEW_AUTOMATION=true a session reads the page's title and runs a script that calls a
granted command over the bridge. Only that exact value puts the web view under automation, which
the page itself reports (navigator.webdriver) when the program runs on its own. The program under
test loads its page from a fixed loopback port, which this test serves.
"""

import http.server
import json
import os
import queue
import socket
import subprocess
import threading
import time
import unittest
import urllib.error
import urllib.request

BINARY = os.environ["VELTRANE_BIN"]
FRONTEND_PORT = int(os.environ["VELTRANE_PORT"])
DRIVER = os.environ.get("WEBDRIVER", "/usr/bin/WebKitWebDriver")
PAGE = (b"<!doctype html><title>automation page</title><p>driven</p>"
        b"<script>fetch('/report?webdriver=' + navigator.webdriver);</script>")
REPORTS = queue.Queue()
# Every wait is bounded: a hang fails one case.
DEADLINE = 60.0


class Page(http.server.BaseHTTPRequestHandler):
    def do_GET(self):  # noqa: N802 (the handler's name is fixed)
        if self.path.startswith("/report?"):
            REPORTS.put(self.path.split("?", 1)[1])
            self.send_response(204)
            self.end_headers()
            return
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(PAGE)))
        self.end_headers()
        self.wfile.write(PAGE)

    def log_message(self, *args):
        pass


def free_port():
    with socket.socket() as sock:
        sock.bind(("127.0.0.1", 0))
        return sock.getsockname()[1]


class Driver:
    """WebKitWebDriver on a port of its own, spoken to in the W3C WebDriver JSON protocol."""

    def __init__(self, automation):
        self.port = free_port()
        env = dict(os.environ, SHELL_WEBVIEW_AUTOMATION=automation)
        self.process = subprocess.Popen(
            [DRIVER, f"--port={self.port}"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL
        )
        end = time.monotonic() + DEADLINE
        while time.monotonic() < end:
            try:
                self.request("GET", "/status", timeout=2)
                return
            except (urllib.error.URLError, ConnectionError):
                time.sleep(0.05)
        raise RuntimeError("WebKitWebDriver did not come up")

    def request(self, method, path, body=None, timeout=DEADLINE):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(
            f"http://127.0.0.1:{self.port}{path}", data=data, method=method,
            headers={"Content-Type": "application/json"},
        )
        try:
            with urllib.request.urlopen(request, timeout=timeout) as response:
                return response.status, json.load(response)["value"]
        except urllib.error.HTTPError as error:
            return error.code, json.load(error)["value"]

    def new_session(self):
        capabilities = {"capabilities": {"alwaysMatch": {
            "webkitgtk:browserOptions": {"binary": BINARY, "args": []}}}}
        return self.request("POST", "/session", capabilities)

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


class Automation(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = http.server.ThreadingHTTPServer(("127.0.0.1", FRONTEND_PORT), Page)
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()

    @classmethod
    def tearDownClass(cls):
        cls.server.shutdown()
        cls.server.server_close()

    def test_a_session_reads_the_title_and_calls_a_granted_command(self):
        driver = Driver("true")
        self.addCleanup(driver.close)
        status, session = driver.new_session()
        self.assertEqual(status, 200, session)
        base = f"/session/{session['sessionId']}"
        self.addCleanup(driver.request, "DELETE", base)
        self.assertEqual(session["capabilities"].get("browserName"), "Veltrane")
        # The engine leaves out a micro version of 0.
        self.assertIn(session["capabilities"].get("browserVersion"), ("2.3", "2.3.0"))

        status, title = driver.request("GET", f"{base}/title")
        self.assertEqual((status, title), (200, "automation page"))

        script = (
            "const done = arguments[arguments.length - 1];"
            "window.__SHELL_INTERNALS__.invoke('plugin:app|version')"
            "  .then((version) => done({version}), (error) => done({error: String(error)}));"
        )
        status, answer = driver.request("POST", f"{base}/execute/async", {"script": script, "args": []})
        self.assertEqual((status, answer), (200, {"version": "2.3.0"}))

    def test_only_the_exact_text_true_puts_the_page_under_automation(self):
        for value, automated in (("true", "true"), ("TRUE", "false"), ("1", "false")):
            with self.subTest(value=value):
                while not REPORTS.empty():
                    REPORTS.get_nowait()
                env = dict(os.environ, SHELL_WEBVIEW_AUTOMATION=value)
                program = subprocess.Popen([BINARY], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                try:
                    self.assertEqual(REPORTS.get(timeout=DEADLINE), f"webdriver={automated}")
                finally:
                    program.terminate()
                    program.wait(timeout=10)


if __name__ == "__main__":
    unittest.main()
