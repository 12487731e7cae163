"""Ending signals as a terminal and a session send them: to the whole process group of the program,
which holds the web engine's processes too, at any moment from the start of `main` to the end of
its shutdown. What the page stored must be there at the next start, and the status must be 0."""

import http.server
import os
import signal
import subprocess
import tempfile
import threading
import time
import unittest
import urllib.parse

from process_test import BIN, PORT, engine_processes, wait_for

ENDING = (signal.SIGTERM, signal.SIGINT, signal.SIGHUP)
# SIGHUP, SIGINT and SIGTERM in the kernel's mask notation.
ENDING_MASK = (1 << (signal.SIGHUP - 1)) | (1 << (signal.SIGINT - 1)) | (1 << (signal.SIGTERM - 1))


class Storing(http.server.BaseHTTPRequestHandler):
    """The hosted app: reports the cookie, localStorage value and IndexedDB record it finds, then
    stores the server's current token in all three and reports once the last is written."""

    PAGE = """<!doctype html><title>storing</title><script>
const token = "%s";
function open_store() {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open("store", 1);
    request.onupgradeneeded = () => request.result.createObjectStore("records");
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}
(async () => {
  const db = await open_store();
  const indexed = await new Promise((resolve, reject) => {
    const read = db.transaction("records").objectStore("records").get("value");
    read.onsuccess = () => resolve(read.result || "");
    read.onerror = () => reject(read.error);
  });
  const cookie = (document.cookie.match(/(?:^|; )value=([^;]*)/) || [null, ""])[1];
  const local = localStorage.getItem("value") || "";
  await fetch("/found?" + new URLSearchParams({cookie, local, indexed}));
  document.cookie = "value=" + token + "; Max-Age=86400; Path=/";
  localStorage.setItem("value", token);
  await new Promise((resolve, reject) => {
    const write = db.transaction("records", "readwrite");
    write.objectStore("records").put(token, "value");
    write.oncomplete = resolve;
    write.onerror = () => reject(write.error);
  });
  await fetch("/written?" + token);
})().catch(error => fetch("/failed?" + encodeURIComponent(error)));
</script>"""

    def do_GET(self):
        server = self.server
        path, _, query = self.path.partition("?")
        if path in ("/found", "/written", "/failed"):
            value = dict(urllib.parse.parse_qsl(query, keep_blank_values=True)) if path == "/found" else query
            with server.lock:
                server.reports.append((path, value))
            self.send_response(204)
            self.end_headers()
            return
        with server.lock:
            body = (self.PAGE % server.token).encode() if path == "/" else b""
        self.send_response(200 if body else 404)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def alive(pid, name):
    try:
        with open(f"/proc/{pid}/stat") as stat:
            head, tail = stat.read().rsplit(")", 1)
    except OSError:
        return False
    return head.split("(", 1)[1] == name and tail.split()[0] != "Z"


def blocks_ending_signals(pid):
    """Whether the process has begun `main`: its first act is to block the ending signals."""
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("SigBlk:"):
                    return int(line.split()[1], 16) & ENDING_MASK == ENDING_MASK
    except OSError:
        pass
    return False


def launch(home, env=None, **kwargs):
    """The program with the throwaway `home`, in a session and process group of its own, as a
    terminal starts a job."""
    environment = {k: v for k, v in os.environ.items() if not k.startswith("XDG_") or k == "XDG_RUNTIME_DIR"}
    environment["HOME"] = home
    environment.update(env or {})
    kwargs.setdefault("stdout", subprocess.DEVNULL)
    kwargs.setdefault("stderr", subprocess.DEVNULL)
    return subprocess.Popen([BIN], env=environment, start_new_session=True, **kwargs)


def kill_group(process):
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    process.wait(timeout=60)


def serve_storing(test):
    """The storing app on the test port for the length of `test`."""
    server = http.server.ThreadingHTTPServer(("127.0.0.1", PORT), Storing)
    server.lock = threading.Lock()
    server.reports = []
    server.token = ""
    threading.Thread(target=server.serve_forever, daemon=True).start()
    test.addCleanup(server.server_close)
    test.addCleanup(server.shutdown)
    return server


def reports(server, path):
    with server.lock:
        return [value for kind, value in server.reports if kind == path]


class EndingSignalsTest(unittest.TestCase):
    def setUp(self):
        self.home = tempfile.TemporaryDirectory()
        self.addCleanup(self.home.cleanup)
        self.server = serve_storing(self)

    def start(self):
        process = launch(self.home.name)
        self.addCleanup(kill_group, process)
        return process

    def reports(self, path):
        return reports(self.server, path)

    def failures(self):
        return self.reports("/failed")

    def assert_ends_with_0_leaving_nothing(self, process, engine):
        self.assertEqual(process.wait(timeout=120), 0)
        # The engine's processes end once the program has ended, whatever signals they were sent.
        self.assertTrue(wait_for(lambda: not any(alive(*child) for child in engine), timeout=60),
                        [child for child in engine if alive(*child)])

    def test_what_the_page_stored_survives_ending_signals_sent_to_the_whole_group(self):
        # Each run checks what the run before it stored, then stores a token of its own and is ended
        # by the row's signals, sent to its process group the given time after the page's writes.
        cases = [(signals, delay) for signals in ([s] for s in ENDING) for delay in (0.05, 0.3, 1.0)]
        cases += [
            ([signal.SIGINT, signal.SIGINT], 0.05),
            ([signal.SIGTERM, signal.SIGINT, signal.SIGHUP], 0.3),
        ]
        expected = {"cookie": "", "local": "", "indexed": ""}
        for number, (signals, delay) in enumerate(cases + [(None, None)]):
            token = f"run{number}"
            with self.server.lock:
                self.server.token = token
            process = self.start()
            found = wait_for(lambda: len(self.reports("/found")) > number or self.failures(), timeout=120,
                             process=process)
            self.assertFalse(self.failures())
            self.assertTrue(found, "the page never reported what it found")
            self.assertEqual(self.reports("/found")[number], expected, f"after {cases[number - 1]}" if number else "")
            if signals is None:
                break
            with self.subTest(signals=[s.name for s in signals], delay=delay):
                self.assertTrue(wait_for(lambda: token in self.reports("/written") or self.failures(),
                                         timeout=120, process=process))
                self.assertFalse(self.failures())
                engine = engine_processes(process.pid)
                self.assertTrue(engine)
                time.sleep(delay)
                for index, signal_number in enumerate(signals):
                    if index:
                        time.sleep(0.005)
                    os.killpg(process.pid, signal_number)
                self.assert_ends_with_0_leaving_nothing(process, engine)
            expected = {"cookie": token, "local": token, "indexed": token}

    def test_an_ending_signal_from_the_start_of_main_on_ends_the_program_with_status_0(self):
        for signal_number in ENDING:
            for delay in (0.0, 0.05, 0.3):
                with self.subTest(signal=signal_number.name, delay=delay):
                    process = self.start()
                    self.assertTrue(wait_for(lambda: blocks_ending_signals(process.pid), timeout=60,
                                             process=process))
                    time.sleep(delay)
                    engine = engine_processes(process.pid)
                    os.killpg(process.pid, signal_number)
                    self.assert_ends_with_0_leaving_nothing(process, engine)

    def test_the_engines_processes_end_when_the_program_is_killed(self):
        process = self.start()
        self.assertTrue(wait_for(lambda: self.reports("/written"), timeout=120, process=process))
        engine = engine_processes(process.pid)
        self.assertTrue(engine)
        process.kill()  # SIGKILL, the program alone: nothing of it runs any more
        self.assertEqual(process.wait(timeout=60), -signal.SIGKILL)
        self.assertTrue(wait_for(lambda: not any(alive(*child) for child in engine), timeout=60),
                        [child for child in engine if alive(*child)])


if __name__ == "__main__":
    unittest.main()
