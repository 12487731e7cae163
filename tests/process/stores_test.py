"""The engine's stores as a user's machine leaves them between starts: damaged files, a data folder
that cannot be written (read-only, or a full disk) and, under the common umask 022, folders that
must stay private to the user."""

import errno
import glob
import os
import signal
import sqlite3
import stat
import subprocess
import tempfile
import unittest

import process_test
from process_test import BIN, ON_WAYLAND, wait_for

# The engine names the store folders after the program.
PROGRAM = os.path.basename(BIN)
NOBODY = 65534
AS_ROOT = os.geteuid() == 0
# Another account, for what the user's own account may do anyway (root may do everything).
AS_NOBODY = ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups"]


class Storing(process_test.Reporting):
    """The hosted app: keeps a login cookie (see Reporting) and a local storage item, and reports
    the item that an earlier run left."""

    PAGE = (b"<!doctype html><title>storing</title><script>"
            b"const before = localStorage.getItem('kept'); localStorage.setItem('kept', 'yes');"
            b"fetch('/report?stored=' + before);"
            b"</script>")


def data_folder(home):
    return os.path.join(home, ".local/share", PROGRAM)


def cache_folder(home):
    return os.path.join(home, ".cache", PROGRAM)


def own_lines(text):
    """What the program itself wrote, apart from the engine's and the toolkit's diagnostics."""
    return [line for line in text.splitlines() if line.startswith("veltrane: ")]


def state_and_parent(pid):
    """The process's state letter and parent id, or None once it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as stat_file:
            fields = stat_file.read().rsplit(")", 1)[1].split()
    except OSError:
        return None
    return fields[0], int(fields[1])


def helpers_of(pid):
    """The engine's processes (web, network) that the program started."""
    return [int(entry) for entry in os.listdir("/proc")
            if entry.isdigit() and (state_and_parent(entry) or ("", 0))[1] == pid]


def running(pid):
    found = state_and_parent(pid)
    return found is not None and found[0] != "Z"


def walk(top):
    """Every folder and file at and below `top`, links not followed."""
    found = [top]
    for folder, folders, files in os.walk(top):
        found += [os.path.join(folder, name) for name in folders + files]
    return found


def quick_check(path):
    with sqlite3.connect(f"file:{path}?mode=ro", uri=True) as db:
        return db.execute("PRAGMA quick_check").fetchone()[0]


def damage_with_random_bytes(path):
    size = os.path.getsize(path)
    with open(path, "wb") as store:
        store.write(os.urandom(size))


def cut_in_half(path):
    os.truncate(path, os.path.getsize(path) // 2)


def put_a_folder_in_place(path):
    os.remove(path)
    os.mkdir(path)
    with open(os.path.join(path, "stray"), "w") as stray:
        stray.write("not a store")


class StoresTest(unittest.TestCase):
    def setUp(self):
        self.server = process_test.serve_reporting(Storing)
        self.addCleanup(self.server.server_close)
        self.addCleanup(self.server.shutdown)

    def make_home(self, owner=None):
        home = tempfile.mkdtemp(prefix="veltrane-stores-")
        self.addCleanup(subprocess.run, ["rm", "-rf", home])
        if owner is not None:
            os.chown(home, owner, owner)
        return home

    def reports(self):
        with self.server.lock:
            return list(self.server.reports)

    def run_once(self, home, as_nobody=False, umask=None):
        """Starts the program on `home`, waits for the page's report and ends it with SIGTERM.
        Answers the report, the Cookie header of the run's first request and the program's own
        lines on standard error."""
        environment = {k: v for k, v in os.environ.items() if not k.startswith("XDG_") or k == "XDG_RUNTIME_DIR"}
        environment["HOME"] = home
        command = [BIN]
        if as_nobody:
            command = AS_NOBODY + command
            environment.update(self.runtime_for_nobody())
        with self.server.lock:
            first_request = len(self.server.cookies)
        reported = len(self.reports())
        with tempfile.TemporaryFile("w+") as errors:
            process = subprocess.Popen(command, env=environment, stdout=subprocess.DEVNULL, stderr=errors,
                                       preexec_fn=(lambda: os.umask(umask)) if umask is not None else None)
            self.addCleanup(lambda: process.poll() is None and process.kill())
            self.assertTrue(wait_for(lambda: len(self.reports()) > reported, timeout=120, process=process),
                            "the page never reported")
            helpers = helpers_of(process.pid)
            process.send_signal(signal.SIGTERM)
            self.assertEqual(process.wait(timeout=60), 0)
            # The engine's processes end on their own after the program, and may still write
            # the stores until then.
            self.assertTrue(wait_for(lambda: not any(running(pid) for pid in helpers), timeout=60),
                            "the engine's processes outlived the program")
            errors.seek(0)
            lines = own_lines(errors.read())
        with self.server.lock:
            cookie = self.server.cookies[first_request]
        return self.reports()[reported], cookie, lines

    def runtime_for_nobody(self):
        """A runtime folder of nobody's own; under Wayland the compositor's socket is reached by
        its path, which the test's private runtime folder opens for the run."""
        runtime = tempfile.mkdtemp(prefix="veltrane-runtime-")
        self.addCleanup(subprocess.run, ["rm", "-rf", runtime])
        os.chown(runtime, NOBODY, NOBODY)
        environment = {"XDG_RUNTIME_DIR": runtime}
        if ON_WAYLAND:
            compositor = os.environ["XDG_RUNTIME_DIR"]
            socket = os.path.join(compositor, os.environ.get("WAYLAND_DISPLAY", "wayland-0"))
            for path, mode in ((compositor, 0o711), (socket, 0o777)):
                self.addCleanup(os.chmod, path, stat.S_IMODE(os.stat(path).st_mode))
                os.chmod(path, mode)
            environment["WAYLAND_DISPLAY"] = socket
        return environment


class DamagedStoreTest(StoresTest):
    def test_a_damaged_cookie_store_is_kept_aside_and_logins_are_kept_again_from_the_next_start(self):
        for damage in (damage_with_random_bytes, cut_in_half, put_a_folder_in_place):
            with self.subTest(damage=damage.__name__):
                home = self.make_home()
                store = os.path.join(data_folder(home), "cookies.sqlite")
                _, _, lines = self.run_once(home)
                self.assertEqual(lines, [])
                self.assertEqual(quick_check(store), "ok")
                damage(store)
                damaged = None
                if os.path.isfile(store):
                    with open(store, "rb") as file:
                        damaged = file.read()

                _, cookie, lines = self.run_once(home)
                self.assertNotIn("login=kept", cookie)
                self.assertEqual(len(lines), 1, lines)
                self.assertIn(f"the store {store} was damaged", lines[0])
                aside = glob.glob(store + ".broken-*")
                self.assertEqual(len(aside), 1, aside)
                self.assertIn(f"kept aside as {os.path.basename(aside[0])}", lines[0])
                if damaged is None:
                    self.assertTrue(os.path.isfile(os.path.join(aside[0], "stray")))
                else:
                    with open(aside[0], "rb") as file:
                        self.assertEqual(file.read(), damaged)

                _, cookie, lines = self.run_once(home)
                self.assertIn("login=kept", cookie)
                self.assertEqual(lines, [])
                self.assertEqual(quick_check(store), "ok")

    def test_a_damaged_local_storage_file_is_kept_aside_and_storage_works_again(self):
        home = self.make_home()
        self.assertEqual(self.run_once(home)[0], "/report?stored=null")
        stores = glob.glob(os.path.join(data_folder(home), "localstorage", "*.localstorage"))
        self.assertEqual(len(stores), 1, stores)
        store = stores[0]
        # Whether the engine left a write-ahead log beside it depends on how its last write ended;
        # one of random bytes is damaged either way, and belongs to the store.
        damage_with_random_bytes(store)
        damaged_log = os.urandom(4096)
        with open(store + "-wal", "wb") as log:
            log.write(damaged_log)

        report, _, lines = self.run_once(home)
        self.assertEqual(report, "/report?stored=null")
        self.assertEqual(len(lines), 1, lines)
        self.assertIn(f"the store {store} was damaged", lines[0])
        aside = glob.glob(store + ".broken-*[0-9Z]")
        self.assertEqual(len(aside), 1, aside)
        with open(aside[0] + "-wal", "rb") as log:
            self.assertEqual(log.read(), damaged_log)

        report, _, lines = self.run_once(home)
        self.assertEqual(report, "/report?stored=yes")
        self.assertEqual(lines, [])


class UnwritableDataFolderTest(StoresTest):
    def test_a_read_only_data_folder_is_named_in_one_line_and_the_app_still_runs(self):
        # Root writes into any folder, so the program runs as another user, as a user's would.
        owner = NOBODY if AS_ROOT else None
        home = self.make_home(owner)
        folder = data_folder(home)
        os.makedirs(folder)
        for path in (folder, os.path.dirname(folder), os.path.dirname(os.path.dirname(folder))):
            if owner is not None:
                os.chown(path, owner, owner)
        os.chmod(folder, 0o555)
        self.addCleanup(os.chmod, folder, 0o700)

        report, _, lines = self.run_once(home, as_nobody=AS_ROOT)
        self.assertEqual(report, "/report?stored=null")
        self.assertEqual(lines, [f"veltrane: the data folder {folder} is read-only: "
                                 "logins and site data of this session will not be kept"])
        # Made private, never made writable.
        self.assertEqual(stat.S_IMODE(os.stat(folder).st_mode), 0o500)

    @unittest.skipUnless(AS_ROOT, "mounting a small file system as the data folder needs root")
    def test_a_full_disk_under_the_data_folder_is_named_in_one_line_and_the_app_still_runs(self):
        home = self.make_home()
        folder = data_folder(home)
        os.makedirs(folder)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1M,mode=0700", "tmpfs", folder],
                                 capture_output=True, text=True)
        if mounted.returncode != 0:
            self.skipTest(f"no tmpfs can be mounted here: {mounted.stderr.strip()}")
        self.addCleanup(subprocess.run, ["umount", "-l", folder])
        filler = os.open(os.path.join(folder, "filler"), os.O_WRONLY | os.O_CREAT, 0o600)
        try:
            while os.write(filler, b"\0" * 4096):
                pass
        except OSError as error:
            self.assertEqual(error.errno, errno.ENOSPC)
        finally:
            os.close(filler)

        report, _, lines = self.run_once(home)
        self.assertEqual(report, "/report?stored=null")
        self.assertEqual(lines, [f"veltrane: the data folder {folder} has no space left: "
                                 "logins and site data of this session will not be kept"])


class PrivateStoresTest(StoresTest):
    def test_under_umask_022_the_stored_session_is_private_to_the_user(self):
        def fresh(home):
            return []

        def left_open_by_an_earlier_version(home):
            left = []
            for folder in (data_folder(home), cache_folder(home)):
                os.makedirs(os.path.join(folder, "old"), mode=0o755)
                os.chmod(folder, 0o755)
                os.chmod(os.path.join(folder, "old"), 0o755)
                with open(os.path.join(folder, "old", "entry"), "w") as entry:
                    entry.write("an earlier session")
                os.chmod(os.path.join(folder, "old", "entry"), 0o644)
                left += walk(folder)
            return left

        for before in (fresh, left_open_by_an_earlier_version):
            with self.subTest(before=before.__name__):
                home = self.make_home()
                os.chmod(home, 0o755)
                left = before(home)
                self.run_once(home, umask=0o022)
                self.run_once(home, umask=0o022)

                for folder in (data_folder(home), cache_folder(home)):
                    self.assertEqual(stat.S_IMODE(os.stat(folder).st_mode), 0o700, folder)
                self.assertTrue(os.path.isfile(os.path.join(data_folder(home), "cookies.sqlite")))
                for path in left:
                    self.assertEqual(stat.S_IMODE(os.lstat(path).st_mode) & 0o077, 0, path)
                if AS_ROOT:
                    stores = walk(data_folder(home)) + walk(cache_folder(home))
                    self.assertEqual(self.readable_by_nobody(stores), [])

    def readable_by_nobody(self, paths):
        """The paths that another user can open: files read, folders listed."""
        # The shell, since another user may not reach this test's own interpreter.
        probe = ('while IFS= read -r path; do\n'
                 '  if [ -d "$path" ]; then ls "$path" >/dev/null 2>&1 && echo "$path"\n'
                 '  else cat "$path" >/dev/null 2>&1 && echo "$path"; fi\n'
                 'done\n'
                 'exit 0\n')
        result = subprocess.run(AS_NOBODY + ["/bin/sh", "-c", probe], input="\n".join(paths) + "\n",
                                capture_output=True, text=True, timeout=60, cwd="/")
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout.splitlines()


if __name__ == "__main__":
    unittest.main()
