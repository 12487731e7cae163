"""The shipped program as a subprocess: statuses, texts, threads and its real window."""

import http.server
import os
import re
import subprocess
import tempfile
import threading
import time
import unittest

BIN = os.environ["VELTRANE_BIN"]
PROBE = os.environ["VELTRANE_PROBE"]
X11_CLOSE = os.environ["X11_CLOSE"]
PORT = int(os.environ["VELTRANE_PORT"])
TITLE = "Veltrane - AI Protection"


class Page(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        body = b"<!doctype html><title>page</title><p>process test page</p>"
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def serve():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", PORT), Page)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def wait_for(predicate, timeout=20.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(0.1)
    return None


def window_geometry():
    info = subprocess.run(["xwininfo", "-name", TITLE], capture_output=True, text=True)
    if info.returncode != 0:
        return None
    width = re.search(r"Width: (\d+)", info.stdout)
    height = re.search(r"Height: (\d+)", info.stdout)
    return (int(width.group(1)), int(height.group(1))) if width and height else None


class ProcessTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = serve()

    @classmethod
    def tearDownClass(cls):
        cls.server.shutdown()
        cls.server.server_close()

    def start(self, env=None, **kwargs):
        environment = dict(os.environ)
        environment.update(env or {})
        process = subprocess.Popen([BIN], env=environment, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                   text=True, **kwargs)
        self.addCleanup(lambda: process.poll() is None and process.kill())
        return process

    def test_without_a_display_it_exits_101_with_the_toolkit_message_naming_the_display(self):
        cases = [
            (None, "Failed to initialize gtk backend!: cannot open display (none set)"),
            (":65000", "Failed to initialize gtk backend!: cannot open display :65000"),
        ]
        for display, text in cases:
            with self.subTest(display=display):
                env = dict(os.environ)
                env.pop("DISPLAY", None)
                env.pop("WAYLAND_DISPLAY", None)
                if display:
                    env["DISPLAY"] = display
                result = subprocess.run([BIN], env=env, capture_output=True, text=True, timeout=60)
                self.assertEqual(result.returncode, 101)
                self.assertIn(text, result.stderr)

    def test_window_shows_title_and_size_and_closes_with_status_0(self):
        process = self.start()
        geometry = wait_for(window_geometry)
        self.assertEqual(geometry, (1280, 850))
        self.assertEqual(subprocess.run([X11_CLOSE, TITLE]).returncode, 0)
        self.assertEqual(process.wait(timeout=30), 0)

    def test_context_is_assembled_on_a_thread_named_generated_shell_with_8_mib_of_stack(self):
        with tempfile.NamedTemporaryFile("r") as names:
            process = self.start(env={"LD_PRELOAD": PROBE, "VELTRANE_PROBE_THREADS": names.name})
            self.assertTrue(wait_for(window_geometry))
            subprocess.run([X11_CLOSE, TITLE])
            self.assertEqual(process.wait(timeout=30), 0)
            threads = dict(line.split("\t") for line in names.read().splitlines())
        self.assertIn("generated shell", threads)
        self.assertEqual(int(threads["generated shell"]), 8 * 1024 * 1024)

    def test_a_failing_context_prints_one_line_and_exits_101_without_building(self):
        env = dict(os.environ)
        env.pop("DISPLAY", None)  # a build attempt would fail on the toolkit and say so
        env.update({"LD_PRELOAD": PROBE, "VELTRANE_PROBE_FAIL_URI": f"http://127.0.0.1:{PORT}/"})
        result = subprocess.run([BIN], env=env, capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 101)
        own_lines = [line for line in result.stderr.splitlines() if "Shell `Context`" in line]
        self.assertEqual(own_lines, ["the generated Shell `Context` panicked during creation"])
        self.assertNotIn("gtk", result.stderr)


if __name__ == "__main__":
    unittest.main()
