"""The update badge, the Update page and the maker's site through the real editor.

The plug-in built for the tests (MIVO_LOOPBACK_BUNDLE) differs from the shipped one only in the maker's site host,
a loopback name; the header's link shows which host each bundle names. This test serves it a manifest there over HTTPS, on port 443 of the network namespace the host
tests run in (tests/host/offline.sh), with a certificate from an authority of the test's own: mivo-host runs in a
mount namespace whose system certificate bundle is that authority, so the plug-in checks the certificate as
always and nothing else trusts it. Links go to a stand-in for the browser: the plug-in opens them through
xdg-open, and the PATH it runs with finds a script of the test's that writes them down.
"""

import contextlib
import json
import os
import subprocess
import tempfile
import unittest

import numpy as np

from editor_layout import AWAY as AWAY_POINT, EDITOR, area_arg, at, control
from hostlib import BUNDLE, HOST, VERSION, wait_until
from xdisplay import WindowTestCase, pixels

LOOPBACK_BUNDLE = os.path.normpath(os.environ.get("MIVO_LOOPBACK_BUNDLE", ""))
SITE = os.environ.get("MIVO_LOOPBACK_WEB_HOST", "")
SHIPPED_SITE = os.environ.get("MIVO_WEB_HOST", "")
SERVER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "requests", "tls_manifest_server.py")
SYSTEM_CERTIFICATES = "/etc/ssl/certs/ca-certificates.crt"

CERTIFICATE_CONFIG = """
[req]
distinguished_name = name
prompt = no
[name]
CN = Mivo1 test authority
[authority]
basicConstraints = critical, CA:TRUE
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
[site]
basicConstraints = CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = serverAuth
subjectAltName = DNS:{host}
"""

# The header's area, where the badge shows once the editor's first check came back from the loopback server, and
# the rest of the editor, which a page covers.
_header, _grid = control("header"), control("gridPanel")
_header_bottom = (_header[1] + _header[3] + _grid[1]) // 2
HEADER_AREA = (0, 0, _header[0] + _header[2], _header_bottom)
HEADER = area_arg(HEADER_AREA)
BELOW_HEADER = area_arg((0, _header_bottom, EDITOR[2], EDITOR[3] - _header_bottom))
AWAY = f"move {AWAY_POINT}"
BADGE_SHOWS = [AWAY, "shot start", f"await start badge {HEADER} 30"]
# On the site's name under the product name, in the editor, for either bundle's host.
SITE_LINK = at(_header, 50, 31)
# Shots follow each other closely, the six together over more than a second: the badge would be lit for half a
# second, then dark for as long. Where no badge is to show, nothing marks the end of a wait for it: the shots
# spread over a whole blink instead.
BLINK_SHOTS = 6


def next_version(version):
    """The version after this one: its last number one higher."""
    *head, last = version.split(".")
    return ".".join([*head, str(int(last) + 1)])


def openssl(folder, *args):
    subprocess.run(["openssl", *args], cwd=folder, check=True, capture_output=True)


def make_certificates(folder):
    """The test's authority (authority.pem) and the site's certificate and key from it (site.pem, site.key)."""
    with open(os.path.join(folder, "openssl.cnf"), "w") as f:
        f.write(CERTIFICATE_CONFIG.format(host=SITE))
    curve = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    openssl(folder, "req", "-x509", "-config", "openssl.cnf", "-extensions", "authority", *curve,
            "-keyout", "authority.key", "-out", "authority.pem", "-days", "2")
    openssl(folder, "req", "-new", "-config", "openssl.cnf", *curve, "-subj", f"/CN={SITE}",
            "-keyout", "site.key", "-out", "site.csr")
    openssl(folder, "x509", "-req", "-in", "site.csr", "-CA", "authority.pem", "-CAkey", "authority.key",
            "-set_serial", "1", "-days", "2", "-extfile", "openssl.cnf", "-extensions", "site", "-out", "site.pem")


@contextlib.contextmanager
def https_server(folder):
    """Serves folder/manifest.json with the site's certificate on 127.0.0.1:443, read anew for every request."""
    server = subprocess.Popen(["/usr/bin/python3", SERVER, "site.pem", "site.key", "manifest.json", "443"],
                              cwd=folder, stdout=subprocess.PIPE, text=True)
    try:
        if server.stdout.readline().strip() != "443":
            raise RuntimeError("the manifest server did not start on port 443")
        yield
    finally:
        server.kill()
        server.wait()
        server.stdout.close()


def badge_pixels(image):
    """(y, x) of every pixel in the header's area (at the editor's top left) that shows the badge's red."""
    width, height = HEADER_AREA[2:]
    header = image[:height, :width]
    return np.argwhere(header[:, :, 0] - np.maximum(header[:, :, 1], header[:, :, 2]) > 0x30)


def bright_accent_box(image):
    """(x, y, width, height) around the pixels that shine in the accent's cyan, or None. While a dialog covers
    the editor, all else is dimmed and they are its primary button."""
    found = np.argwhere((image[:, :, 0] < 140) & (image[:, :, 1] > 170) & (image[:, :, 2] > 200))
    if found.size == 0:
        return None
    (top, left), (bottom, right) = found.min(axis=0), found.max(axis=0)
    return int(left), int(top), int(right - left + 1), int(bottom - top + 1)


class UpdateThroughTheEditor(WindowTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.site = cls.enterClassContext(tempfile.TemporaryDirectory(prefix="mivo-site-"))
        make_certificates(cls.site)
        cls.serve(next_version(VERSION))
        cls.enterClassContext(https_server(cls.site))
        cls.badge = None

    @classmethod
    def serve(cls, version):
        manifest = {"latestVersion": version, "artifacts": {"linux": "/downloads/Mivo1-linux.zip"}}
        with open(os.path.join(cls.site, "manifest.json"), "w") as f:
            json.dump(manifest, f)

    def setUp(self):
        super().setUp()
        self.assertTrue(os.path.isdir(LOOPBACK_BUNDLE), "MIVO_LOOPBACK_BUNDLE must name the plug-in built for tests")
        self.assertTrue(SITE and SHIPPED_SITE and VERSION,
                        "MIVO_LOOPBACK_WEB_HOST, MIVO_WEB_HOST and MIVO_VERSION must be set")
        self.addCleanup(self.serve, next_version(VERSION))
        with contextlib.suppress(FileNotFoundError):
            os.remove(os.path.join(self.site, "requests.log"))
        os.mkdir(self.path("bin"))
        browser = self.path("bin/xdg-open")
        with open(browser, "w") as f:
            f.write(f'#!/bin/sh\nprintf "%s\\n" "$*" >> "{self.path("opened.txt")}"\n')
        os.chmod(browser, 0o755)

    def editor_command(self, *actions, bundle=LOOPBACK_BUNDLE):
        """The editor with these actions, trusting the test's authority; by default the one built for tests."""
        trusting = ["unshare", "--mount", "--", "/bin/sh", "-c",
                    f'mount --bind "$1" {SYSTEM_CERTIFICATES} && shift && exec "$@"', "trusting",
                    os.path.join(self.site, "authority.pem")]
        script = [item for action in actions for item in ("--action", action)]
        return [*trusting, HOST, "editor", bundle, "--length", "0", "--shots", self.path("shots"), *script]

    def browser_env(self):
        return dict(os.environ, PATH=self.path("bin") + os.pathsep + os.environ["PATH"])

    def shots_of(self, returncode, stdout, stderr):
        self.assertEqual(returncode, 0, stderr)
        return {name: pixels(path) for name, path in json.loads(stdout)["shots"].items()}

    def editor(self, *actions, bundle=LOOPBACK_BUNDLE):
        result = subprocess.run(self.editor_command(*actions, bundle=bundle), capture_output=True, text=True,
                                timeout=240, env=self.browser_env())
        return self.shots_of(result.returncode, result.stdout, result.stderr)

    def answers(self):
        """(time, status) of every answer the manifest server gave since the test began."""
        with contextlib.suppress(FileNotFoundError), open(os.path.join(self.site, "requests.log")) as f:
            return [(float(t), int(status)) for t, status in (line.split() for line in f)]
        return []

    def wait_for_answers(self, count, timeout):
        wait_until(lambda: len(self.answers()) >= count, timeout)
        return self.answers()

    def blink_shots(self):
        """Shots over a whole blink once the check came back: the badge's first showing, then the badge gone dark.

        On a busy machine a shot may take as long as a blink, and a few in a row may all find the badge lit: the
        wait for the dark one has room for many.
        """
        shots = self.editor(*BADGE_SHOWS, f"await badge dark {HEADER} 30")
        return [shots["badge"], shots["dark"]]

    def shots_after_the_answer(self):
        """Shots over a whole blink once the manifest server answered the editor's check."""
        actions = [f"await-file {os.path.join(self.site, 'requests.log')} 30"]
        for i in range(BLINK_SHOTS):
            actions += [f"shot blink{i}", "wait 0.1"]
        shots = self.editor(*actions)
        return [shots[f"blink{i}"] for i in range(BLINK_SHOTS)]

    def find_badge(self):
        """The badge's centre in the editor, from a session of the test's own, found once for the class."""
        if type(self).badge is None:
            lit = [found for found in map(badge_pixels, self.blink_shots()) if found.size]
            self.assertTrue(lit, "no shot shows the badge")
            y, x = lit[0].mean(axis=0)
            type(self).badge = f"{round(x)},{round(y)}"
        return type(self).badge

    def open_update_page(self, *then):
        """Clicks the badge once it shows and waits until the page covers the editor."""
        return self.editor(*BADGE_SHOWS, f"click {self.find_badge()}", AWAY, f"await badge page {BELOW_HEADER} 5",
                           *then)

    def browser_opens(self):
        """The action that waits until the browser's stand-in was started."""
        return f"await-file {self.path('opened.txt')} 5"

    def opened(self, wait=0.0):
        """The links the browser was asked to open, once its stand-in wrote a whole line; none when it wrote
        nothing within the wait."""
        def whole_lines():
            with contextlib.suppress(FileNotFoundError), open(self.path("opened.txt")) as f:
                text = f.read()
                return text.splitlines() if text.endswith("\n") else None
            return None

        wait_until(lambda: whole_lines() is not None, wait)
        return whole_lines() or []

    def forget_opened(self):
        with contextlib.suppress(FileNotFoundError):
            os.remove(self.path("opened.txt"))

    def assertDifferOnlyAtTheBadge(self, first, second):
        changed = np.argwhere(np.any(first != second, axis=2))
        y, x = (int(v) for v in self.find_badge().split(",")[::-1])
        self.assertLessEqual(np.abs(changed - (y, x)).max(initial=0), 3, changed)

    def test_the_badge_blinks_while_the_manifest_names_a_newer_version(self):
        shots = self.blink_shots()
        lit = [badge_pixels(shot).size > 0 for shot in shots]
        self.assertTrue(any(lit) and not all(lit), lit)
        self.assertDifferOnlyAtTheBadge(shots[lit.index(True)], shots[lit.index(False)])

    def test_the_header_links_to_the_site_its_bundle_names(self):
        click = [f"click {SITE_LINK}"]
        # A hand that holds the button a while still clicks: JUCE takes a press of more than 300 ms for a drag.
        slow_click = [f"down {SITE_LINK}", "wait 0.6", f"up {SITE_LINK}"]
        for what, bundle, site, actions in (("shipped bundle", BUNDLE, SHIPPED_SITE, click),
                                            ("test bundle", LOOPBACK_BUNDLE, SITE, click),
                                            ("slow click", LOOPBACK_BUNDLE, SITE, slow_click)):
            with self.subTest(what):
                self.forget_opened()
                self.editor(*actions, self.browser_opens(), bundle=bundle)
                self.assertEqual(self.opened(wait=5), [f"https://{site}"])

    def test_a_failed_check_is_tried_again_after_its_pause_and_then_shows_the_badge(self):
        # The plug-in's window shows after the editor was added to it, as in every VST3 host: the editor's tick, which
        # starts the second try, must run all the same.
        os.remove(os.path.join(self.site, "manifest.json"))
        editor = subprocess.Popen(self.editor_command(AWAY, "shot start", f"await start badge {HEADER} 60"),
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=self.browser_env())
        self.addCleanup(editor.kill)

        first = self.wait_for_answers(1, timeout=30)
        self.assertEqual([status for _, status in first], [500], "the editor's first check never came")
        self.serve(next_version(VERSION))

        stdout, stderr = editor.communicate(timeout=120)
        shots = self.shots_of(editor.returncode, stdout, stderr)
        self.assertGreater(badge_pixels(shots["badge"]).size, 0, "the header changed, but shows no badge")
        (failed_at, _), (retried_at, status) = self.answers()
        self.assertEqual(status, 200)
        self.assertGreaterEqual(retried_at - failed_at, 29.5, "tried again before the first pause of 30 s was over")

    def test_no_badge_while_the_manifest_names_this_version(self):
        self.serve(VERSION)
        lit = [badge_pixels(shot).size for shot in self.shots_after_the_answer()]
        self.assertEqual(lit, [0] * BLINK_SHOTS)

    def test_the_badge_opens_the_update_page_and_escape_closes_it_without_the_browser(self):
        # The mouse rests where no control is whenever a shot is taken, or hover help would show.
        shots = self.editor(AWAY, "shot start", f"await start before {HEADER} 30", f"click {self.find_badge()}", AWAY,
                            f"await before page {BELOW_HEADER} 5", "key Escape", AWAY,
                            f"await-like before closed {BELOW_HEADER} 5")

        covered = np.count_nonzero(np.any(shots["page"] != shots["before"], axis=2))
        self.assertGreater(covered, EDITOR[2] * EDITOR[3] // 2, "no dialog covers the editor")
        button = bright_accent_box(shots["page"])
        self.assertIsNotNone(button, "the dialog shows no button")
        self.assertGreater(button[1], EDITOR[3] // 2, "the button is not in the dialog's lower half")
        self.assertDifferOnlyAtTheBadge(shots["closed"], shots["before"])
        self.assertEqual(self.opened(wait=0.5), [])

    def test_download_and_return_on_the_update_page_open_the_link_in_the_browser(self):
        x, y, width, height = bright_accent_box(self.open_update_page("shot page")["page"])
        download = f"{x + width // 2},{y + height // 2}"

        for name, action in (("Download", f"click {download}"), ("Return", "key Return")):
            with self.subTest(name):
                self.forget_opened()
                self.open_update_page(action, self.browser_opens())
                self.assertEqual(self.opened(wait=5), [f"https://{SITE}/downloads/Mivo1-linux.zip"])


if __name__ == "__main__":
    unittest.main()
