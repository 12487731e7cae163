"""One Veltrane per user: a second launch brings the running window to the front through the
session bus and ends with 0; without a bus, a lock keeps it away from the running one's data."""

import os
import re
import signal
import socket
import subprocess
import tempfile
import unittest

from process_test import ON_WAYLAND, TITLE, silent_session_bus, wait_for, window_shown
from signals_test import kill_group, launch, reports, serve_storing

REFUSAL = "Veltrane is already running"


def veltrane_windows():
    """The X windows with Veltrane's title."""
    found = subprocess.run(["xdotool", "search", "--name", f"^{re.escape(TITLE)}$"], capture_output=True, text=True)
    return [int(line) for line in found.stdout.split()]


def active_window():
    root = subprocess.run(["xprop", "-root", "_NET_ACTIVE_WINDOW"], capture_output=True, text=True).stdout
    match = re.search(r"window id # (0x[0-9a-f]+)", root)
    return int(match.group(1), 16) if match else None


def toplevels_announced():
    """How many toplevel windows the compositor's clients have made so far."""
    with open(os.environ["WESTON_PROTOCOL_LOG"], errors="replace") as log:
        return len(re.findall(r"xdg_surface@\d+\.get_toplevel\(", log.read()))


class SingleInstanceTest(unittest.TestCase):
    def setUp(self):
        self.home = tempfile.TemporaryDirectory()
        self.addCleanup(self.home.cleanup)
        self.server = serve_storing(self)

    def start(self, token, env=None, **kwargs):
        with self.server.lock:
            self.server.token = token
        process = launch(self.home.name, env, **kwargs)
        self.addCleanup(kill_group, process)
        return process

    def wait_stored(self, token, process):
        self.assertTrue(wait_for(lambda: token in reports(self.server, "/written") or reports(self.server, "/failed"),
                                 timeout=120, process=process))
        self.assertFalse(reports(self.server, "/failed"))

    def end(self, process):
        os.killpg(process.pid, signal.SIGTERM)
        self.assertEqual(process.wait(timeout=120), 0)

    def test_a_second_launch_on_the_same_bus_brings_the_first_window_to_the_front_and_exits_0(self):
        first = self.start("first")
        self.wait_stored("first", first)
        if not ON_WAYLAND:
            # The user has gone on to another application.
            other = subprocess.Popen(["xmessage", "-name", "another application", "another application"],
                                     stderr=subprocess.DEVNULL)
            self.addCleanup(other.kill)
            self.assertTrue(wait_for(lambda: active_window() not in veltrane_windows() and active_window()))
        toplevels = toplevels_announced() if ON_WAYLAND else None

        second = self.start("second")
        self.assertEqual(second.wait(timeout=60), 0)
        if ON_WAYLAND:
            self.assertEqual(toplevels_announced(), toplevels)
        else:
            self.assertEqual(len(veltrane_windows()), 1)
            self.assertTrue(wait_for(lambda: active_window() in veltrane_windows()),
                            "the running window was not brought to the front")
        # The second launch never loaded the app, so it touched none of its data.
        self.assertEqual(len(reports(self.server, "/found")), 1)
        self.assertIsNone(first.poll())
        self.end(first)

    def test_a_running_instance_that_hangs_holds_a_second_launch_no_longer_than_the_bus_limit(self):
        first = self.start("first")
        self.wait_stored("first", first)
        first.send_signal(signal.SIGSTOP)  # hung: it takes no call any more
        self.addCleanup(first.send_signal, signal.SIGCONT)

        second = self.start("second", stderr=subprocess.PIPE, text=True)
        # The bus's 5-second limit, and room for a loaded machine; D-Bus's own limit is 25 s.
        _, errors = second.communicate(timeout=15)
        self.assertEqual(second.returncode, 1)
        self.assertIn(REFUSAL, errors)
        self.assertEqual(len(reports(self.server, "/found")), 1)
        first.send_signal(signal.SIGCONT)
        self.end(first)

    def test_without_a_session_bus_a_second_launch_is_refused_in_one_line_and_the_data_kept(self):
        no_bus = {"DBUS_SESSION_BUS_ADDRESS": f"unix:path={self.home.name}/no-bus"}
        first = self.start("first", no_bus)
        self.wait_stored("first", first)

        second = self.start("second", no_bus, stderr=subprocess.PIPE, text=True)
        _, errors = second.communicate(timeout=60)
        self.assertEqual(second.returncode, 1)
        own = [line for line in errors.splitlines() if "Veltrane" in line]
        self.assertEqual(len(own), 1, errors)
        self.assertTrue(own[0].startswith(REFUSAL), own[0])
        self.assertEqual(len(reports(self.server, "/found")), 1)
        self.assertIsNone(first.poll())
        self.end(first)

        # Once the first has ended, a launch runs, with everything the first stored.
        third = self.start("third", no_bus)
        self.wait_stored("third", third)
        self.assertEqual(reports(self.server, "/found")[1], {"cookie": "first", "local": "first", "indexed": "first"})
        self.end(third)

    def test_a_session_bus_that_never_answers_holds_neither_the_window_nor_the_lock_back(self):
        bus, accepted = silent_session_bus(os.path.join(self.home.name, "bus"))
        self.addCleanup(bus.close)
        silent = {"DBUS_SESSION_BUS_ADDRESS": f"unix:path={self.home.name}/bus"}
        toplevels = toplevels_announced() if ON_WAYLAND else 0
        first = self.start("first", silent)
        opened = (lambda: toplevels_announced() > toplevels) if ON_WAYLAND else window_shown
        # The bus's 5-second limit, and room for a start-up on a loaded machine.
        self.assertTrue(wait_for(opened, timeout=15.0, process=first))
        self.assertTrue(accepted, "the program never tried the bus")
        self.wait_stored("first", first)

        second = self.start("second", silent, stderr=subprocess.PIPE, text=True)
        _, errors = second.communicate(timeout=60)
        self.assertEqual(second.returncode, 1)
        self.assertIn(REFUSAL, errors)
        self.end(first)
        bus.shutdown(socket.SHUT_RDWR)
        for client in accepted:
            client.close()


if __name__ == "__main__":
    unittest.main()
