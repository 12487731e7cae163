"""The shipped program as a subprocess: statuses, texts, threads, its real window, and how it
comes through an unreachable app, a killed web process, ending signals and restarts."""

import configparser
import http.server
import os
import re
import signal
import socket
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
DESKTOP_ENTRY = os.environ["VELTRANE_DESKTOP_ENTRY"]
ON_WAYLAND = os.environ.get("GDK_BACKEND") == "wayland"
# No client may close another's window on weston, which is how these tests end the program.
X11_ONLY = unittest.skipIf(ON_WAYLAND, "X11 only: closes the window with a WM_DELETE_WINDOW message")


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


class Reporting(http.server.BaseHTTPRequestHandler):
    """The hosted app: its page calls the bridge on load and reports the answer; cookies are kept
    (one with an expiry, one for the session only) and every request's Cookie header recorded."""

    PAGE = (b"<!doctype html><title>reporting</title><script>"
            b"window.__SHELL_INTERNALS__.invoke('plugin:app|version')"
            b".then(v => fetch('/report?version=' + v), e => fetch('/report?error=' + encodeURIComponent(e)));"
            b"</script>")

    def do_GET(self):
        server = self.server
        with server.lock:
            server.cookies.append(self.headers.get("Cookie", ""))
            if self.path.startswith("/report"):
                server.reports.append(self.path)
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(self.PAGE)))
        if self.path == "/":
            self.send_header("Set-Cookie", "login=kept; Max-Age=86400; Path=/")
            self.send_header("Set-Cookie", "visit=session; Path=/")
        self.end_headers()
        self.wfile.write(self.PAGE)

    def log_message(self, *args):
        pass


def serve_reporting(handler=Reporting):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", PORT), handler)
    server.lock = threading.Lock()
    server.reports = []
    server.cookies = []
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


class Silent:
    """Takes connections on the page's port and never answers; notes when the peer gives up."""

    def __init__(self):
        self.listener = socket.create_server(("127.0.0.1", PORT), reuse_port=False)
        self.closed_by_peer = threading.Event()
        threading.Thread(target=self.accept, daemon=True).start()

    def accept(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            threading.Thread(target=self.hold, args=(connection,), daemon=True).start()

    def hold(self, connection):
        with connection:
            while connection.recv(4096):
                pass
        self.closed_by_peer.set()

    def close(self):
        # A bare close leaves the socket listening while the accepting thread still waits in it.
        try:
            self.listener.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.listener.close()


def engine_processes(parent):
    """The web engine's processes that `parent` started: (pid, name) pairs."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                head, tail = stat.read().rsplit(")", 1)
        except OSError:
            continue
        name = head.split("(", 1)[1]
        if int(tail.split()[1]) == parent and name.startswith("WebKit"):
            found.append((int(entry), name))
    return found


def web_processes(parent):
    return [pid for pid, name in engine_processes(parent) if name == "WebKitWebProces"]


def silent_session_bus(path):
    """A socket at `path` that takes connections like a session bus and never answers, and the
    list of the connections it took, held open; the caller closes the socket."""
    bus = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    bus.bind(path)
    bus.listen(16)
    accepted = []  # held open, never read

    def accept():
        try:
            while True:
                accepted.append(bus.accept()[0])
        except OSError:
            pass

    threading.Thread(target=accept, daemon=True).start()
    return bus, accepted


def wait_for(predicate, timeout=20.0, process=None):
    """The predicate's first true value, or None at the deadline or once `process` has ended."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        if process is not None and process.poll() is not None:
            return predicate() or None
        time.sleep(0.1)
    return None


def window_geometry():
    info = subprocess.run(["xwininfo", "-name", TITLE], capture_output=True, text=True)
    if info.returncode != 0:
        return None
    width = re.search(r"Width: (\d+)", info.stdout)
    height = re.search(r"Height: (\d+)", info.stdout)
    return (int(width.group(1)), int(height.group(1))) if width and height else None


def window_shown():
    """Whether a window with the title is up: on the X server, or announced to the compositor."""
    if not ON_WAYLAND:
        return window_geometry() is not None
    with open(os.environ["WESTON_PROTOCOL_LOG"], errors="replace") as log:
        return f'set_title("{TITLE}")' in log.read()


def announced_app_ids(log_start=0):
    """The application ids that the compositor's log shows clients announcing, in order, from the
    log's byte `log_start` on."""
    with open(os.environ["WESTON_PROTOCOL_LOG"], errors="replace") as log:
        log.seek(log_start)
        return re.findall(r'xdg_toplevel@\d+\.set_app_id\("([^"]*)"\)', log.read())


def stop(process):
    """Kills the program if it still runs, and waits until it has gone: a launch while it is still
    there would find it owning the application id."""
    if process.poll() is None:
        process.kill()
    process.wait(timeout=60)


def desktop_entry():
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str
    parser.read(DESKTOP_ENTRY)
    return parser["Desktop Entry"]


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
        self.addCleanup(stop, process)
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

    @unittest.skipUnless(ON_WAYLAND, "the package test matches StartupWMClass to the installed program's class")
    def test_the_window_announces_the_desktop_entrys_name_as_its_application_id(self):
        # Wayland desktops match a window to the desktop entry whose file name, without
        # ".desktop", is the window's application id.
        log_start = os.path.getsize(os.environ["WESTON_PROTOCOL_LOG"])
        process = self.start()
        expected = os.path.basename(DESKTOP_ENTRY).removesuffix(".desktop")
        # The first id the compositor hears is the entry's: the toplevel never goes by another.
        self.assertTrue(wait_for(lambda: announced_app_ids(log_start)), "no application id was announced")
        self.assertEqual(announced_app_ids(log_start)[0], expected)
        self.assertEqual(set(announced_app_ids(log_start)), {expected})
        self.assertEqual(desktop_entry()["Name"], "Veltrane")
        process.kill()
        process.wait(timeout=30)

    @X11_ONLY
    def test_window_shows_title_and_size_and_closes_with_status_0(self):
        process = self.start()
        geometry = wait_for(window_geometry)
        self.assertEqual(geometry, (1280, 850))
        self.assertEqual(subprocess.run([X11_CLOSE, TITLE]).returncode, 0)
        self.assertEqual(process.wait(timeout=30), 0)

    @X11_ONLY
    def test_a_session_bus_that_never_answers_holds_neither_the_window_nor_the_exit_back(self):
        with tempfile.TemporaryDirectory() as folder:
            bus, accepted = silent_session_bus(os.path.join(folder, "bus"))
            self.addCleanup(bus.close)
            begun = time.monotonic()
            process = self.start(env={"DBUS_SESSION_BUS_ADDRESS": f"unix:path={folder}/bus"})
            # The 5-second limit, and room for a start-up on a loaded machine.
            self.assertEqual(wait_for(window_geometry, timeout=15.0), (1280, 850))
            self.assertLess(time.monotonic() - begun, 15.0)
            self.assertTrue(wait_for(lambda: accepted), "the shell never tried the bus")
            self.assertEqual(subprocess.run([X11_CLOSE, TITLE]).returncode, 0)
            self.assertEqual(process.wait(timeout=30), 0)
            bus.shutdown(socket.SHUT_RDWR)
            for client in accepted:
                client.close()

    @X11_ONLY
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


class RecoveryTest(unittest.TestCase):
    """The real program through an unreachable app, a killed web process, signals and restarts."""

    def setUp(self):
        self.home = tempfile.TemporaryDirectory()
        self.addCleanup(self.home.cleanup)

    def start(self):
        # The compositor's socket lies in the runtime directory; the other XDG places would be the user's.
        environment = {k: v for k, v in os.environ.items() if not k.startswith("XDG_") or k == "XDG_RUNTIME_DIR"}
        environment["HOME"] = self.home.name
        process = subprocess.Popen([BIN], env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(stop, process)
        return process

    def serve(self):
        server = serve_reporting()
        self.addCleanup(server.server_close)
        self.addCleanup(server.shutdown)
        return server

    def reports(self, server):
        with server.lock:
            return list(server.reports)

    def end(self, process, signal_number=signal.SIGTERM):
        process.send_signal(signal_number)
        self.assertEqual(process.wait(timeout=60), 0)

    def test_started_with_nothing_listening_it_loads_the_app_once_it_answers(self):
        process = self.start()
        self.assertTrue(wait_for(window_shown, timeout=60, process=process))
        server = self.serve()
        self.assertTrue(wait_for(lambda: self.reports(server), timeout=120, process=process))
        self.assertEqual(self.reports(server)[0], "/report?version=2.3.0")
        self.end(process)

    def test_a_server_that_never_answers_is_given_up_and_retried(self):
        silent = Silent()
        self.addCleanup(silent.close)
        process = self.start()
        # The program's own time-out ends the hung load.
        self.assertTrue(silent.closed_by_peer.wait(timeout=120))
        silent.close()
        server = self.serve()
        self.assertTrue(wait_for(lambda: self.reports(server), timeout=120, process=process))
        self.assertEqual(self.reports(server)[0], "/report?version=2.3.0")
        self.end(process)

    def test_a_killed_web_process_brings_the_app_back_with_working_calls(self):
        server = self.serve()
        process = self.start()
        self.assertTrue(wait_for(lambda: self.reports(server), timeout=60, process=process))
        pids = wait_for(lambda: web_processes(process.pid), timeout=60)
        self.assertTrue(pids)
        for pid in pids:
            os.kill(pid, signal.SIGKILL)
        self.assertTrue(wait_for(lambda: len(self.reports(server)) >= 2, timeout=120, process=process))
        self.assertEqual(self.reports(server)[1], "/report?version=2.3.0")
        self.assertIsNone(process.poll())
        self.end(process)

    def test_a_persistent_cookie_survives_sigterm_and_a_restart_and_a_session_cookie_does_not(self):
        server = self.serve()
        first = self.start()
        self.assertTrue(wait_for(lambda: self.reports(server), timeout=60, process=first))
        self.end(first)
        with server.lock:
            server.cookies.clear()
        second = self.start()
        self.assertTrue(wait_for(lambda: len(self.reports(server)) >= 2, timeout=60, process=second))
        with server.lock:
            first_request = server.cookies[0]
        self.assertIn("login=kept", first_request)
        self.assertNotIn("visit=session", first_request)
        self.end(second)
        for base in (".config", ".local/share", ".cache"):
            self.assertFalse(os.path.exists(os.path.join(self.home.name, base, "com.veltrane.desktop")), base)

    def test_each_ending_signal_gives_status_0(self):
        server = self.serve()
        for signal_number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=signal_number.name):
                before = len(self.reports(server))
                process = self.start()
                self.assertTrue(wait_for(lambda: len(self.reports(server)) > before, timeout=60, process=process))
                self.end(process, signal_number)


if __name__ == "__main__":
    unittest.main()
