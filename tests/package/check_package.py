"""Builds the packages of this tree (Debian, RPM and AppImage) and checks them from the outside.

Runs under tests/with-display.sh (its own X server and session bus) or tests/with-wayland.sh (its
own headless compositor, whose protocol log WESTON_PROTOCOL_LOG names). The package's program is
the one built for the loopback port given with --port; this script serves the page there.
"""
import argparse
import configparser
import glob
import http.server
import json
import os
import queue
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest

OPTIONS = None
ON_WAYLAND = os.environ.get("GDK_BACKEND") == "wayland"
WINDOW_TITLE = "Veltrane - AI Protection"
DESKTOP_ENTRY = "usr/share/applications/com.veltrane.desktop.desktop"
ICONS = [
    ("usr/share/icons/hicolor/32x32/apps/veltrane.png", 32),
    ("usr/share/icons/hicolor/128x128/apps/veltrane.png", 128),
    ("usr/share/icons/hicolor/128x128@2/apps/veltrane.png", 256),
]

# Every lintian finding on the package, with the bundle setting that causes it. A finding that
# is not listed here is ours to fix.
LINTIAN_FINDINGS = {
    "extended-description-is-empty": "no long description is set",
    "description-synopsis-starts-with-article": 'the description is "A Shell App"',
    "malformed-contact": 'the authors, and so the maintainer, are "you"',
    "no-changelog": "the Debian section sets no change log",
    "no-copyright-file": "no legal-rights statement or licence is set",
    "no-manual-page": "the Debian section sets no extra files",
    "recommended-field": "the Debian section sets no section and no priority",
}

# Every rpmlint finding on the package, with the bundle setting that causes it.
RPMLINT_FINDINGS = {
    "no-url-tag": "no homepage is set",
    "no-signature": "no signing is set; the RPM section sets only release and epoch",
    "no-manual-page-for-binary": "no extra files are set",
    "no-documentation": "no extra files, legal-rights statement or licence file are set",
    "no-changelogname-tag": "no change log is set",
    "invalid-license": 'no licence is set, so the licence tag says "unknown"',
}

REPORT_PAGE = b"""<!DOCTYPE html>
<title>package check</title>
<script>
(async () => {
  let report;
  try {
    const invoke = window.__SHELL_INTERNALS__.invoke;
    report = {
      bundle_type: await invoke("plugin:app|bundle_type"),
      resource_dir: await invoke("plugin:path|resolve_directory", { directory: 11 }),
    };
  } catch (error) {
    report = { error: String(error) };
  }
  await fetch("/report", { method: "POST", body: JSON.stringify(report) });
})();
</script>
"""


class ReportServer(http.server.ThreadingHTTPServer):
    """Serves the report page and collects what the page posts back."""

    def __init__(self, port):
        self.reports = queue.Queue()
        super().__init__(("127.0.0.1", port), ReportHandler)


class ReportHandler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(REPORT_PAGE)))
        self.end_headers()
        self.wfile.write(REPORT_PAGE)

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        self.server.reports.put(json.loads(body))
        self.send_response(204)
        self.end_headers()

    def log_message(self, format, *args):
        pass


def window_class(title):
    """The WM_CLASS class of the top-level window with this title, or None."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True, check=True).stdout
    pattern = re.compile(r'^\s*0x[0-9a-f]+ "' + re.escape(title) + r'": \("([^"]*)" "([^"]*)"\)', re.MULTILINE)
    match = pattern.search(tree)
    return match.group(2) if match else None


def announced_app_id(log_start):
    """The application id that a client announced to the compositor after log_start (an offset in
    its protocol log), or None."""
    with open(os.environ["WESTON_PROTOCOL_LOG"], errors="replace") as log:
        log.seek(log_start)
        ids = re.findall(r'xdg_toplevel@\d+\.set_app_id\("([^"]*)"\)', log.read())
    return ids[-1] if ids else None


def protocol_log_end():
    return os.path.getsize(os.environ["WESTON_PROTOCOL_LOG"]) if ON_WAYLAND else 0


def run_program(program, env=None, cwd=None, stderr=None, stop_alone=False):
    """Starts the program (a command line) in a process group of its own against the report page;
    answers (report, the name by which the desktop matches its window to a desktop entry: the
    WM_CLASS class or the application id), then stops it with SIGTERM, sent to the whole group or,
    with stop_alone, to the started process only, and waits until that process has ended."""
    server = ReportServer(OPTIONS.port)
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    log_start = protocol_log_end()
    command = program if isinstance(program, list) else [program]
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=stderr, env=env, cwd=cwd,
                               start_new_session=True)
    try:
        report = server.reports.get(timeout=90)
        if not ON_WAYLAND:
            return report, window_class(WINDOW_TITLE)
        # The compositor writes its log on its own time.
        deadline = time.monotonic() + 30
        while announced_app_id(log_start) is None and time.monotonic() < deadline:
            time.sleep(0.1)
        return report, announced_app_id(log_start)
    finally:
        try:
            if stop_alone:
                process.terminate()
            else:
                os.killpg(process.pid, signal.SIGTERM)
            process.wait(timeout=60)
        finally:
            # Whatever is left of its process group, when stopping it alone did not end it all.
            try:
                os.killpg(process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            server.shutdown()
            server.server_close()


def window_name_of(entry):
    """The name by which a desktop matches a window to this desktop entry."""
    if ON_WAYLAND:
        # A Wayland desktop takes the entry whose file name, without ".desktop", is the id.
        return os.path.basename(entry).removesuffix(".desktop")
    return desktop_fields(entry)["StartupWMClass"]


def desktop_fields(path):
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str
    parser.read(path)
    return parser["Desktop Entry"]


def pixdata_size(png):
    """Decodes the PNG with gdk-pixbuf and answers its (width, height) from the GdkPixdata header."""
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "icon.pixdata")
        subprocess.run(["gdk-pixbuf-pixdata", png, out], check=True)
        with open(out, "rb") as pixdata:
            header = pixdata.read(24)
    magic, _, _, _, width, height = struct.unpack(">6I", header)
    if magic != 0x47646B50:
        raise AssertionError(f"{png} did not decode to pixel data")
    return width, height


BUILT = {}


def setUpModule():
    """Packages the tree once, in every format; the classes below take their package from here."""
    BUILT["work"] = tempfile.mkdtemp(prefix="veltrane-package-")
    output = os.path.join(BUILT["work"], "out")
    subprocess.run([OPTIONS.cpack, "--config", OPTIONS.config, "-B", output], check=True,
                   stdout=subprocess.DEVNULL)
    for kind, pattern in (("deb", "veltrane_2.3.0_*.deb"), ("rpm", f"veltrane-2.3.0-1.{os.uname().machine}.rpm")):
        found = glob.glob(os.path.join(output, pattern))
        if len(found) != 1:
            raise AssertionError(f"expected one {pattern} in {output}, found {os.listdir(output)}")
        BUILT[kind] = found[0]
    if OPTIONS.appimage_inspector:
        found = glob.glob(os.path.join(output, f"Veltrane-2.3.0-{os.uname().machine}.AppImage"))
        if len(found) != 1:
            raise AssertionError(f"expected the AppImage in {output}, found {os.listdir(output)}")
        BUILT["appimage"] = found[0]
    BUILT["deb-root"] = extracted("deb", f"dpkg-deb -x '{BUILT['deb']}' .")
    BUILT["rpm-root"] = extracted("rpm", f"rpm2cpio '{BUILT['rpm']}' | cpio -idm --quiet")


def tearDownModule():
    shutil.rmtree(BUILT["work"], ignore_errors=True)


def extracted(kind, command):
    """The folder the package of this kind is unpacked into by the shell command (run there)."""
    root = os.path.join(BUILT["work"], kind + "-root")
    os.makedirs(root)
    subprocess.run(command, shell=True, cwd=root, check=True)
    return root


def tree(root):
    """Every file, folder and link below root, as paths relative to it."""
    return {os.path.relpath(os.path.join(folder, name), root)
            for folder, folders, names in os.walk(root) for name in folders + names}


def package_files(root):
    return sorted(os.path.relpath(os.path.join(folder, name), root)
                  for folder, _, names in os.walk(root) for name in names)


def differences_from_deb(root, kind):
    """The Debian package's files whose copy under root differs, apart from the program's bundle
    marker, which must end in kind there (and in DEB in the Debian package)."""
    differing = []
    for name in package_files(BUILT["deb-root"]):
        with open(os.path.join(BUILT["deb-root"], name), "rb") as deb_file, open(os.path.join(root, name), "rb") as other:
            deb_bytes, other_bytes = deb_file.read(), other.read()
        if name == "usr/bin/veltrane":
            if deb_bytes.count(b"__SHELL_BUNDLE_TYPE_VAR_DEB") != 1:
                raise AssertionError("the Debian package's program is not marked once as DEB")
            deb_bytes = deb_bytes.replace(b"__SHELL_BUNDLE_TYPE_VAR_DEB", b"__SHELL_BUNDLE_TYPE_VAR_" + kind)
        if deb_bytes != other_bytes:
            differing.append(name)
    return differing


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.deb = BUILT["deb"]
        cls.root = BUILT["deb-root"]

    def path(self, relative):
        return os.path.join(self.root, relative)

    def test_control_fields_name_and_version(self):
        fields = subprocess.run(["dpkg-deb", "-f", self.deb, "Package", "Version", "Architecture"],
                                capture_output=True, text=True, check=True).stdout
        self.assertIn("Package: veltrane\n", fields)
        self.assertIn("Version: 2.3.0\n", fields)
        self.assertTrue(os.path.basename(self.deb).startswith("veltrane_2.3.0_"), self.deb)

    def test_control_file_sets_no_section_and_no_priority(self):
        control = subprocess.run(["dpkg-deb", "-f", self.deb], capture_output=True, text=True, check=True).stdout
        fields = re.findall(r"^([A-Za-z-]+):", control, re.MULTILINE)
        self.assertNotIn("Section", fields)
        self.assertNotIn("Priority", fields)
        self.assertIn("Depends", fields)

    def test_lintian_finds_only_what_the_settings_cause(self):
        check = subprocess.run(["lintian", "--no-tag-display-limit", self.deb], capture_output=True, text=True)
        found = set(re.findall(r"^[EWIXP]: veltrane: ([a-z0-9-]+)", check.stdout, re.MULTILINE))
        self.assertEqual(found, set(LINTIAN_FINDINGS), check.stdout)

    def test_launching_by_desktop_file_id_starts_the_packaged_program(self):
        env = dict(os.environ, PATH=self.path("usr/bin") + os.pathsep + os.environ["PATH"],
                   XDG_DATA_DIRS=self.path("usr/share") + os.pathsep + "/usr/share")
        # gtk-launch takes a name that ends in ".desktop" as the whole desktop file id.
        short = subprocess.run(["gtk-launch", "com.veltrane.desktop"], capture_output=True, text=True, env=env)
        self.assertNotEqual(short.returncode, 0)
        self.assertIn("no such application", short.stderr)
        report, _ = run_program(["gtk-launch", "com.veltrane.desktop.desktop"], env=env)
        self.assertEqual(report.get("bundle_type"), "deb", report)

    def test_program_is_in_usr_bin(self):
        program = self.path("usr/bin/veltrane")
        self.assertTrue(os.path.isfile(program) and os.access(program, os.X_OK), program)

    def test_desktop_entry_is_valid_and_names_the_program(self):
        entry = self.path(DESKTOP_ENTRY)
        check = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True)
        self.assertEqual((check.returncode, check.stdout + check.stderr), (0, ""))
        fields = desktop_fields(entry)
        self.assertEqual(
            {key: fields.get(key) for key in ("Type", "Name", "Exec", "Icon")},
            {"Type": "Application", "Name": "Veltrane", "Exec": "veltrane", "Icon": "veltrane"},
        )

    def test_icons_have_their_theme_sizes(self):
        for relative, size in ICONS:
            with self.subTest(icon=relative):
                self.assertEqual(pixdata_size(self.path(relative)), (size, size))

    def test_packaged_program_reports_deb_and_its_window_matches_the_desktop_entry(self):
        report, window_name = run_program(self.path("usr/bin/veltrane"))
        self.assertEqual(report.get("bundle_type"), "deb", report)
        self.assertIsNotNone(window_name, f"no window titled {WINDOW_TITLE}")
        self.assertEqual(window_name_of(self.path(DESKTOP_ENTRY)), window_name)

    def test_unpackaged_program_reports_appimage(self):
        report, _ = run_program(OPTIONS.plain_program)
        self.assertEqual(report.get("bundle_type"), "appimage", report)


class RpmPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.rpm = BUILT["rpm"]
        cls.root = BUILT["rpm-root"]

    def query(self, *options):
        return subprocess.run(["rpm", "-qp", *options, self.rpm], capture_output=True, text=True, check=True).stdout

    def test_header_names_the_product_release_1_and_epoch_0(self):
        info = dict(re.findall(r"^(\S[^:]*?)\s*: (.*)$", self.query("-i"), re.MULTILINE))
        self.assertEqual(
            {key: info.get(key) for key in ("Name", "Epoch", "Version", "Release", "Architecture", "Summary")},
            {"Name": "veltrane", "Epoch": "0", "Version": "2.3.0", "Release": "1",
             "Architecture": os.uname().machine, "Summary": "A Shell App"})

    def test_files_are_those_of_the_debian_package_and_only_the_marker_differs(self):
        self.assertEqual(self.query("-l").split(), ["/" + name for name in package_files(BUILT["deb-root"])])
        self.assertEqual(differences_from_deb(self.root, b"RPM"), [])

    def test_requirements_are_the_shared_libraries_the_program_links(self):
        dynamic = subprocess.run(["readelf", "-d", os.path.join(self.root, "usr/bin/veltrane")],
                                 capture_output=True, text=True, check=True).stdout
        linked = set(re.findall(r"\(NEEDED\)\s+Shared library: \[([^]]+)\]", dynamic))
        required = set(re.findall(r"^(lib[^()\s]+\.so[^()\s]*)\(\)", self.query("--requires"), re.MULTILINE))
        self.assertIn("libwebkit2gtk-4.1.so.0", linked)
        self.assertEqual(required, linked)

    def test_rpmlint_finds_only_what_the_settings_cause(self):
        check = subprocess.run(["rpmlint", self.rpm], capture_output=True, text=True)
        found = set(re.findall(r"^veltrane\.\S+: [EW]: ([a-z0-9-]+)", check.stdout, re.MULTILINE))
        self.assertEqual(found, set(RPMLINT_FINDINGS), check.stdout)

    def test_extracted_program_reports_rpm(self):
        report, _ = run_program(os.path.join(self.root, "usr/bin/veltrane"))
        self.assertEqual(report.get("bundle_type"), "rpm", report)


APPDIR_WARNING = ("`APPDIR` or `APPIMAGE` environment variable found but this application was not detected as an "
                  "AppImage; this might be a security issue.")
APPIMAGE_ROOT = {"AppRun", ".DirIcon", "com.veltrane.desktop.desktop", "veltrane.png", "usr"}


class AppImage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not OPTIONS.appimage_inspector:
            raise unittest.SkipTest("this tree makes no AppImage (see the configure log)")
        cls.appimage = BUILT["appimage"]

    def setUp(self):
        # Where a user has downloaded the file (without its executable bit), and a private TMPDIR.
        self.home = tempfile.mkdtemp(prefix="veltrane-appimage-")
        self.addCleanup(shutil.rmtree, self.home, ignore_errors=True)
        self.download = os.path.join(self.home, "Downloads")
        self.tmp = os.path.join(self.home, "tmp")
        os.makedirs(self.download)
        os.makedirs(self.tmp)
        self.file = os.path.join(self.download, os.path.basename(self.appimage))
        shutil.copyfile(self.appimage, self.file)
        os.chmod(self.file, 0o755)  # chmod +x
        self.env = dict(os.environ, TMPDIR=self.tmp)
        self.env.pop("APPDIR", None)
        self.env.pop("APPIMAGE", None)
        self.addCleanup(self.unmount_leftovers)

    def unmount_leftovers(self):
        # Only after a failure: a runtime that was killed leaves its mount behind.
        for line in self.mounts_under(self.tmp):
            subprocess.run(["fusermount3", "-u", "-z", line.split()[1]], check=False)

    def run_from(self, command, env=None):
        """Runs the command in the download folder and stops the AppImage's own process only, as
        a desktop does when it ends the application it started, so the runtime must end the
        program; answers the report, the window's name for the desktop and what was written to stderr."""
        log = os.path.join(self.home, "stderr.log")
        with open(log, "w") as stderr:
            report, window_name = run_program(command, env=env or self.env, cwd=self.download, stderr=stderr,
                                              stop_alone=True)
        with open(log, errors="replace") as stderr:
            return report, window_name, stderr.read()

    def mounts_under(self, folder):
        with open("/proc/mounts") as mounts:
            return [line for line in mounts if f" {folder}/" in line]

    def test_file_is_a_type_2_appimage_named_for_the_product(self):
        self.assertEqual(os.path.basename(self.appimage), f"Veltrane-2.3.0-{os.uname().machine}.AppImage")
        with open(self.appimage, "rb") as image:
            header = image.read(11)
        self.assertEqual((header[:4], header[8:11]), (b"\x7fELF", b"AI\x02"))

    def test_libappimage_reads_its_type_desktop_entry_and_icon(self):
        out = os.path.join(self.home, "read")
        os.makedirs(out)
        inspected = subprocess.run([OPTIONS.appimage_inspector, self.appimage, os.path.basename(DESKTOP_ENTRY), out],
                                   capture_output=True, text=True, check=True).stdout
        values = dict(line.split("=", 1) for line in inspected.split())
        offset = subprocess.run([self.file, "--appimage-offset"], capture_output=True, text=True, check=True).stdout
        self.assertEqual(values, {"type": "2", "offset": offset.strip(), "terminal": "0"})
        with open(os.path.join(out, "files")) as listed:
            files = set(listed.read().split())
        self.assertEqual(files, APPIMAGE_ROOT | tree(BUILT["deb-root"]))
        with open(os.path.join(out, "entry"), "rb") as entry, open(os.path.join(BUILT["deb-root"], DESKTOP_ENTRY), "rb") as deb:
            self.assertEqual(entry.read(), deb.read())
        self.assertEqual(pixdata_size(os.path.join(out, "icon")), (256, 256))

    def test_mounted_program_reports_appimage_trusts_its_mount_and_matches_its_entry(self):
        try:
            os.close(os.open("/dev/fuse", os.O_RDWR))
        except OSError as error:
            self.skipTest(f"this machine offers no FUSE ({error}); the extracted runs are tested instead")
        report, window_name, stderr = self.run_from(["./" + os.path.basename(self.file)])
        self.assertEqual(report.get("bundle_type"), "appimage", report)
        # Desktops integrate the entry at the image's root, the Debian package's entry byte for byte.
        self.assertEqual(window_name, window_name_of(os.path.join(BUILT["deb-root"], DESKTOP_ENTRY)))
        # The resource directory lies in the mount, which only a trusted APPDIR gives.
        self.assertRegex(report.get("resource_dir", ""), "^" + re.escape(self.tmp) + r"/\.mount_Veltra[^/]+/usr/lib/Veltrane$")
        self.assertNotIn(APPDIR_WARNING, stderr)
        # Ended, the runtime has unmounted the image and removed the mount point.
        self.assertEqual(self.mounts_under(self.tmp), [])
        self.assertEqual(os.listdir(self.tmp), [])

    def test_extracted_program_reports_appimage_and_warns_only_about_a_foreign_appdir(self):
        extract = subprocess.run([self.file, "--appimage-extract"], cwd=self.download, capture_output=True, text=True)
        self.assertEqual(extract.returncode, 0, extract.stderr)
        root = os.path.join(self.download, "squashfs-root")
        self.assertEqual(tree(root), APPIMAGE_ROOT | tree(BUILT["deb-root"]))
        self.assertTrue(os.access(os.path.join(root, "AppRun"), os.X_OK))
        self.assertEqual(os.readlink(os.path.join(root, ".DirIcon")), "veltrane.png")
        self.assertEqual(differences_from_deb(root, b"APP"), [])
        cases = [
            # (how it is started, environment, whether the warning is written)
            ("squashfs-root/AppRun", {}, False),
            ("squashfs-root/AppRun with APPDIR set", {"APPDIR": root}, True),
            ("APPIMAGE_EXTRACT_AND_RUN=1", {"APPIMAGE_EXTRACT_AND_RUN": "1"}, False),
        ]
        for name, extra, warns in cases:
            with self.subTest(started=name):
                command = [self.file] if "APPIMAGE_EXTRACT_AND_RUN" in extra else [os.path.join(root, "AppRun")]
                report, _, stderr = self.run_from(command, env=dict(self.env, **extra))
                self.assertEqual(report.get("bundle_type"), "appimage", report)
                self.assertEqual(report.get("resource_dir"), "/usr/lib/Veltrane")
                self.assertEqual(APPDIR_WARNING in stderr, warns, stderr)
                # The run from a temporary extraction leaves nothing behind.
                self.assertEqual(os.listdir(self.tmp), [])


class PackageStep(unittest.TestCase):
    def test_a_program_for_a_page_that_is_not_https_is_refused_without_permission(self):
        reason = (f"refusing to package a program that loads http://127.0.0.1:{OPTIONS.port}/, which is not "
                  "an https address (configure with -DVELTRANE_ALLOW_TEST_PACKAGE=ON to package a test build)")
        generators = ["DEB", "RPM"] + (["External"] if OPTIONS.appimage_inspector else [])
        for generator in generators:
            with self.subTest(generator=generator), tempfile.TemporaryDirectory(prefix="veltrane-refused-") as work:
                config = os.path.join(work, "CPackRefused.cmake")
                with open(config, "w") as out:
                    out.write(f'include("{OPTIONS.config}")\nset(CPACK_VELTRANE_ALLOW_TEST_PACKAGE OFF)\n'
                              f"set(CPACK_GENERATOR {generator})\n")
                output = os.path.join(work, "out")
                build = subprocess.run([OPTIONS.cpack, "--config", config, "-B", output],
                                       capture_output=True, text=True)
                self.assertNotEqual(build.returncode, 0)
                self.assertIn(reason, [line.strip() for line in build.stderr.splitlines()], build.stderr)
                made = [name for pattern in ("*.deb", "*.rpm", "*.AppImage")
                        for name in glob.glob(os.path.join(output, pattern))]
                self.assertEqual(made, [])


def main():
    global OPTIONS
    parser = argparse.ArgumentParser()
    parser.add_argument("--cpack", required=True)
    parser.add_argument("--config", required=True)
    parser.add_argument("--plain-program", required=True)
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--appimage-inspector")
    OPTIONS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], "-v"] + rest)


if __name__ == "__main__":
    main()
