"""The installed program on a real desktop: started from its desktop entry's Exec line, it
comes up with its icon, and the demo operator signs in on
the tables of the system data directory. A user outside the group gets an error box that
names the directory and the group. Run by installed_inside.sh after the package is in."""

import os
import shlex
import subprocess
import unittest

import pyatspi

from desktop import Desktop, wait_for

DESKTOP_ENTRY = "/usr/share/applications/org.renshi.Renshi.desktop"


def exec_line():
    with open(DESKTOP_ENTRY, encoding="utf-8") as entry:
        for line in entry:
            if line.startswith("Exec="):
                return shlex.split(line[len("Exec="):].strip())
    raise AssertionError("the desktop entry has no Exec line")


class InstalledSignIn(unittest.TestCase):
    def setUp(self):
        os.environ.setdefault("RENSHI_BUILD_DIR", "/usr/bin")
        self.desktop = Desktop.shared()
        self.addCleanup(self._stop)
        self.process = None

    def _stop(self):
        if self.process is not None and self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=10)

    def start(self, prefix=(), **kwargs):
        self.process = subprocess.Popen([*prefix, *exec_line()], cwd="/", **kwargs)
        self.desktop.program = self.process
        return self.process

    def test_sign_in_from_the_desktop_entry(self):
        d = self.desktop
        self.start(stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        d.wait_active("Form1", timeout=20)
        window = d._xdotool("getactivewindow")
        props = subprocess.run(["xprop", "-id", window, "_NET_WM_ICON", "WM_CLASS"],
                               capture_output=True, text=True).stdout
        self.assertIn("_NET_WM_ICON(CARDINAL)", props, "the window has no icon")
        self.assertIn('"renshi"', props)

        login = d.window("Form1")
        box = [t for t in d.descendants(login, pyatspi.ROLE_TEXT) if t.name == "工号"]
        self.assertTrue(box, "no text box named 工号")
        d.click_accessible(box[0])
        d.type_text("admin")
        d.key("Return")
        d.type_text(os.environ["RENSHI_PASSWORD"])
        d.key("Return")
        d.wait_active("Form2", timeout=20)
        self.assertTrue(any(t.startswith("用户姓名：") and len(t) > 5 for t in d.status_texts()))

    def test_user_outside_the_group_is_told_what_to_do(self):
        nobody = shlex.split(os.environ["RENSHI_NOBODY"])
        process = self.start(nobody, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        # The error box is captioned with the application title, before any window.
        d = self.desktop

        def box_window():
            # Captioned with the application title; no login window comes up.
            found = d._xdotool("search", "--pid", str(process.pid), "--name", "^Renshi$",
                               check=False)
            return found.split()[0] if found else None
        try:
            window = wait_for(box_window, 30, "the error box")
        except AssertionError:
            process.kill()
            raise AssertionError("no error box; the program said: " + process.communicate()[1])
        d._xdotool("windowactivate", "--sync", window, check=False)
        d.key("Return")
        _, err = process.communicate(timeout=20)
        self.assertEqual(process.returncode, 1)
        self.assertIn("/var/lib/renshi", err)
        self.assertIn("renshi 组", err)


if __name__ == "__main__":
    unittest.main()
