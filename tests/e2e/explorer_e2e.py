"""End-to-end suite: Selenium drives the real program through WebKitWebDriver.

Runs under tests/with-display.sh with a window manager (WM=openbox), or under
tests/with-wayland.sh on a headless sway. The program is the one built for the bridge explorer
page on --port; this script serves the page there with explorer/serve. Every case gets a fresh
program and driver session.
"""
import argparse
import json
import os
import socket
import subprocess
import sys
import tempfile
import time
import unittest
import warnings

from selenium import webdriver
from selenium.common.exceptions import TimeoutException, WebDriverException
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait
from selenium.webdriver.webkitgtk.options import Options

# The driver class passes its own options the old way and warns about itself.
warnings.filterwarnings("ignore", category=DeprecationWarning, module="selenium")

OPTIONS = None
WINDOW_TITLE = "Veltrane - AI Protection"
LAUNCHER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "launch-program")
WAIT_SECONDS = 30


# Under Wayland the suite runs on a headless sway (tests/with-wayland.sh, COMPOSITOR=sway), whose
# commands close windows (swaymsg) and whose seat has the tests' own keyboard.
ON_WAYLAND = os.environ.get("GDK_BACKEND") == "wayland"


def press_keys(keys):
    """Presses `keys` ("ctrl+shift+k") on the keyboard, as a user would, to the focused window."""
    if not ON_WAYLAND:
        subprocess.run(["xdotool", "search", "--name", f"^{WINDOW_TITLE}$", "windowactivate", "--sync"],
                       check=True)
        # Sent to the focused window through the X server; aimed at a window, xdotool would send
        # synthetic events, which the toolkit does not match against accelerators.
        subprocess.run(["xdotool", "key", keys], check=True)
        return
    # The US keyboard on sway's seat (tests/wayland/virtual_keyboard.c) answers "ok" once pressed.
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as keyboard:
        keyboard.connect(os.environ["VIRTUAL_KEYBOARD_SOCKET"])
        keyboard.sendall(keys.encode() + b"\n")
        answer = keyboard.makefile().readline()
    if answer != "ok\n":
        raise AssertionError(f"the keyboard did not press {keys}: {answer!r}")


def request_close():
    """The close request of the window manager or the compositor, as the window's close button."""
    if ON_WAYLAND:
        subprocess.run(["swaymsg", f'[title="^{WINDOW_TITLE}$"]', "kill"], check=True,
                       stdout=subprocess.DEVNULL)
    else:
        subprocess.run(["wmctrl", "-c", WINDOW_TITLE], check=True)


class ExplorerSession(unittest.TestCase):
    """One program under automation showing the explorer page, ready to be driven."""

    @classmethod
    def setUpClass(cls):
        cls.server = subprocess.Popen([OPTIONS.serve, "--port", str(OPTIONS.port), "--quiet"],
                                      stdout=subprocess.PIPE, text=True)
        # The server prints its address once it listens, and nothing if the port is taken.
        if not cls.server.stdout.readline():
            raise RuntimeError(f"explorer/serve could not listen on 127.0.0.1:{OPTIONS.port}")

    @classmethod
    def tearDownClass(cls):
        cls.server.terminate()
        cls.server.wait(timeout=30)

    def setUp(self):
        self.status_file = tempfile.NamedTemporaryFile(prefix="veltrane-status-", delete=False).name
        os.environ["VELTRANE_E2E_PROGRAM"] = OPTIONS.program
        os.environ["VELTRANE_E2E_STATUS_FILE"] = self.status_file
        os.environ["SHELL_WEBVIEW_AUTOMATION"] = "true"
        options = Options()
        options.binary_location = LAUNCHER
        # The driver compares this with the name the program gives its automation session.
        options.set_capability("browserName", "Veltrane")
        self.driver = webdriver.WebKitGTK(executable_path=OPTIONS.driver, options=options)
        self.wait_until(lambda: self.element("#bridge-state").get_attribute("data-state") == "ready")

    def tearDown(self):
        try:
            if self.driver is not None:
                self.driver.quit()
        except WebDriverException:
            pass  # the program may already have ended, as in the closing case
        os.unlink(self.status_file)

    def wait_until(self, condition, message="condition not reached"):
        return WebDriverWait(self.driver, WAIT_SECONDS).until(lambda _: condition(), message)

    def element(self, selector):
        return self.driver.find_element(By.CSS_SELECTOR, selector)

    def answer_of(self, output):
        self.wait_until(lambda: output.get_attribute("data-state") in ("ok", "error"))
        return output.get_attribute("data-state"), output.text

    def invoke_row(self, key, arguments=None):
        """Invokes a command from its row of the explorer, as a person would, and reads the answer."""
        row = self.element(f'.command[data-key="{key}"]')
        self.driver.execute_script("arguments[0].closest('details').open = true", row)
        if arguments is not None:
            editor = row.find_element(By.TAG_NAME, "textarea")
            editor.clear()
            editor.send_keys(json.dumps(arguments))
        output = row.find_element(By.CSS_SELECTOR, ".answer")
        self.driver.execute_script("arguments[0].dataset.state = ''", output)
        row.find_element(By.TAG_NAME, "button").click()
        return self.answer_of(output)

    def invoke_custom(self, key, arguments):
        key_field = self.element("#custom-key")
        key_field.clear()
        key_field.send_keys(key)
        editor = self.element("#custom-args")
        editor.clear()
        editor.send_keys(json.dumps(arguments))
        output = self.element("#custom-answer")
        self.driver.execute_script("arguments[0].dataset.state = ''", output)
        self.element("#custom-invoke").click()
        return self.answer_of(output)

    def log_entries(self, selector):
        return [entry.get_attribute("data-message") for entry in self.driver.find_elements(By.CSS_SELECTOR, selector)]


class WindowTest(ExplorerSession):
    def test_driver_reports_the_page_title_and_the_window_size(self):
        self.assertEqual(self.driver.title, "Veltrane bridge explorer")
        rect = self.driver.get_window_rect()
        self.assertEqual((rect["width"], rect["height"]), (1280, 850))
        self.assertEqual(self.invoke_row("plugin:window|title"), ("ok", json.dumps(WINDOW_TITLE)))


class CommandTest(ExplorerSession):
    def test_commands_invoked_from_the_page_answer(self):
        cases = [
            ("plugin:app|name", None, "Veltrane"),
            ("plugin:app|version", None, "2.3.0"),
            ("plugin:app|identifier", None, "com.veltrane.desktop"),
            ("plugin:path|join", {"paths": ["/usr", "lib", "..", "share"]}, "/usr/share"),
            ("plugin:window|inner_size", None, {"width": 1280, "height": 850}),
            ("plugin:webview|get_all_webviews", None, [{"window_label": "main", "label": "main"}]),
        ]
        for key, arguments, expected in cases:
            with self.subTest(key=key):
                state, text = self.invoke_row(key, arguments)
                self.assertEqual(state, "ok", text)
                self.assertEqual(json.loads(text), expected)

    def test_refused_commands_answer_with_their_texts(self):
        cases = [
            ("plugin:window|set_title", {"value": "Renamed"}, "Command plugin:window|set_title not allowed by ACL"),
            ("plugin:app|exit", {"code": 0}, "Command plugin:app|exit not allowed by ACL"),
            ("plugin:tray|new", {}, "plugin tray not found"),
            ("plugin:app|register_listener", {}, "Command register_listener not found"),
        ]
        for key, arguments, expected in cases:
            with self.subTest(key=key):
                self.assertEqual(self.invoke_custom(key, arguments), ("error", expected))


class EventTest(ExplorerSession):
    def test_event_emitted_by_the_page_comes_back_to_its_listener(self):
        name = "e2e-round-trip"
        payload = {"sent": "by the page", "n": 7}
        name_field = self.element("#emit-name")
        name_field.clear()
        name_field.send_keys(name)
        payload_field = self.element("#emit-payload")
        payload_field.clear()
        payload_field.send_keys(json.dumps(payload))
        self.element("#listen-custom").click()
        self.wait_until(lambda: self.driver.execute_script(
            "return document.querySelectorAll('#event-log li[data-error]').length") == 0)
        self.element("#emit").click()
        selector = f'#event-log li[data-event="{name}"]'
        self.wait_until(lambda: self.driver.find_elements(By.CSS_SELECTOR, selector), f"no {name} event")
        received = self.driver.find_elements(By.CSS_SELECTOR, selector)
        self.assertEqual([json.loads(entry.get_attribute("data-payload")) for entry in received], [payload])


class MenuTest(ExplorerSession):
    def webview_top(self):
        state, text = self.invoke_row("plugin:webview|webview_position")
        self.assertEqual(state, "ok", text)
        return json.loads(text)["y"]

    def test_menu_bar_built_through_the_bridge_is_shown_and_its_accelerator_reaches_the_page(self):
        self.assertEqual(self.webview_top(), 0)
        self.element("#build-menubar").click()
        state, text = self.answer_of(self.element("#menu-state"))
        self.assertEqual(state, "ok", text)
        built = json.loads(text)
        self.assertEqual(built["menubar"][1], "explorer-menubar")
        self.assertEqual([item[1:] for item in built["items"]],
                         [["explorer-submenu", "Submenu"], ["explorer-edit", "Submenu"]])
        # The menu bar now sits above the web view.
        self.wait_until(lambda: self.webview_top() > 0, "the web view did not move below a menu bar")
        # The check item's accelerator, pressed on the keyboard (the driver's own key events go to
        # the page, not through the window's accelerators), reaches the page through the item's
        # channel.
        selector = '#channel-log li[data-channel="checked-option"]'
        for _ in range(5):
            press_keys("ctrl+shift+k")
            try:
                WebDriverWait(self.driver, 3).until(lambda _: self.log_entries(selector))
                break
            except TimeoutException:
                pass  # on a loaded machine the keyboard focus can arrive after the key: press again
        entries = self.log_entries(selector)
        self.assertTrue(entries, "no activation of the check item")
        self.assertEqual(set(entries), {"checked-option"})


class CloseTest(ExplorerSession):
    def exit_status(self):
        deadline = time.monotonic() + WAIT_SECONDS
        while time.monotonic() < deadline and os.path.getsize(self.status_file) == 0:
            time.sleep(0.1)
        with open(self.status_file) as status:
            return status.read().strip()

    def test_closing_the_window_ends_the_process_with_status_0(self):
        # As a person would: through the window manager's or the compositor's close request.
        request_close()
        self.assertEqual(self.exit_status(), "0")

    def test_the_driver_closes_the_window_it_drives(self):
        self.assertEqual(self.driver.window_handles, [self.driver.current_window_handle])
        self.driver.close()
        self.assertEqual(self.exit_status(), "0")

    def test_ending_the_driver_session_ends_the_program_with_status_0(self):
        driver, self.driver = self.driver, None
        driver.quit()
        self.assertEqual(self.exit_status(), "0")


def main():
    global OPTIONS
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--driver", required=True)
    parser.add_argument("--serve", required=True)
    parser.add_argument("--port", type=int, required=True)
    OPTIONS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], "-v"] + rest)


if __name__ == "__main__":
    main()
