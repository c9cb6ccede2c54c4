"""A real desktop for the end-to-end tests: Xvfb, a window manager, a session bus with the
accessibility bus, and a copy of the program in its own data directory.

Keys and mouse clicks go through the X server (xdotool), so the window manager decides
focus as it would for a person; what the windows show is read back through the
accessibility tree (AT-SPI), the way assistive technology reads it.
"""

import atexit
import os
import shutil
import signal
import sqlite3
import subprocess
import tempfile
import time

import pyatspi

ACCESSIBILITY_BUS = "/usr/libexec/at-spi-bus-launcher"


def wait_for(predicate, timeout=10.0, what="condition"):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError("timed out waiting for " + what)


class Desktop:
    """Everything a test needs. The display and the accessibility bus are started once
    per process (the accessibility bindings keep their first bus connection); each test
    gets a fresh data directory and its own copy of the program through fresh().
    Expects to run inside dbus-run-session (run_e2e.sh arranges that)."""

    _shared = None

    @classmethod
    def shared(cls):
        if cls._shared is None:
            desktop = cls(os.environ["RENSHI_BUILD_DIR"])
            # Registered first, so that a display that fails to come up is stopped too.
            atexit.register(desktop._stop_display)
            cls._shared = desktop._start_display()
        return cls._shared

    @classmethod
    def fresh(cls, test):
        """The shared desktop with a new data directory, its program stopped when `test`
        ends."""
        desktop = cls.shared()
        desktop.data_dir = tempfile.mkdtemp(prefix="renshi-e2e-")
        test.addCleanup(desktop._end_test)
        return desktop

    def __init__(self, build_dir):
        self.build_dir = os.path.abspath(build_dir)
        self.processes = []
        self.data_dir = None
        self.program = None
        # Every copy of the program a test started and every data directory it used.
        self.programs = []
        self.data_dirs = []

    def _end_test(self):
        for program in self.programs:
            if program.poll() is None:
                program.terminate()
                try:
                    program.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    program.kill()
        self.programs = []
        self.program = None
        for directory in self.data_dirs + [self.data_dir]:
            shutil.rmtree(directory, ignore_errors=True)
        self.data_dirs = []

    def another_data_dir(self):
        """A second data directory, for a second copy of the program; removed when the test
        ends."""
        directory = tempfile.mkdtemp(prefix="renshi-e2e-")
        self.data_dirs.append(directory)
        return directory

    # --- the display ---------------------------------------------------------------
    def _start_display(self):
        read_end, write_end = os.pipe()
        # "-r": no key auto-repeat. On a loaded machine a key's release can reach the server
        # late; with auto-repeat on, a Return held that long is pressed again and closes the
        # message box it just opened, before the test has seen it.
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
             "-r"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read_end, 16)
            if not chunk:
                raise RuntimeError("Xvfb did not start")
            number += chunk
        os.close(read_end)
        self.processes.append(xvfb)
        os.environ["DISPLAY"] = ":" + number.decode().strip()
        os.environ["QT_QPA_PLATFORM"] = "xcb"
        os.environ["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        os.environ["QT_ACCESSIBILITY"] = "1"
        os.environ.setdefault("LANG", "C.UTF-8")
        # The window manager is ready once it has claimed the root window. On a loaded
        # machine it has now and then not come up at all; a second one is started then.
        def claimed():
            return b"window id" in subprocess.run(
                ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True).stdout
        for attempt in (1, 2):
            window_manager = self._start(["openbox", "--sm-disable"])
            try:
                wait_for(claimed, 30, "the window manager")
                break
            except AssertionError:
                fate = window_manager.poll()
                window_manager.kill()
                window_manager.wait()
                if attempt == 2:
                    raise AssertionError(
                        "the window manager did not claim display %s twice (openbox %s)" % (
                            os.environ["DISPLAY"],
                            "still running" if fate is None else "exited with %s" % fate))
        self._start([ACCESSIBILITY_BUS, "--launch-immediately"])
        time.sleep(0.3)  # the accessibility bus registers itself on the session bus
        return self

    def _stop_display(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    process.kill()

    def _start(self, argv, **kwargs):
        process = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kwargs)
        self.processes.append(process)
        return process

    # --- data ------------------------------------------------------------------------
    def admin(self, *args, stdin=None):
        tool = os.path.join(self.build_dir, "renshi-admin")
        return subprocess.run([tool, *args], input=stdin, text=True, capture_output=True, check=True)

    def init_tables(self):
        self.admin("init", self.data_dir)

    def add_operator(self, job_no, name, level_no, level_name, password):
        # --force: each test sets up only the identity rows it looks at.
        self.admin("add-operator", "--dir", self.data_dir, job_no, name, level_no, level_name,
                   "--password-stdin", "--force", stdin=password + "\n")

    def table(self, stem):
        return sqlite3.connect(os.path.join(self.data_dir, stem + ".db"))

    def execute(self, stem, sql, params=()):
        with self.table(stem) as db:
            db.execute(sql, params)

    def query(self, stem, sql, params=()):
        with self.table(stem) as db:
            return db.execute(sql, params).fetchall()

    # --- the program -----------------------------------------------------------------
    def start_program(self, data_dir=None):
        """Runs a copy of the program placed in the data directory (or `data_dir`), as a
        user would. It becomes the program the other methods talk to."""
        copy = os.path.join(data_dir or self.data_dir, "renshi")
        shutil.copy2(os.path.join(self.build_dir, "renshi"), copy)
        self.program = subprocess.Popen([copy], cwd="/", stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        self.programs.append(self.program)
        self.wait_active("Form1")
        return self.program

    def switch_to(self, program, title, timeout=10.0):
        """Brings `program`'s window `title` to the front, as a click on its task-bar entry
        would, and talks to that program from now on."""
        self.program = program
        windows = self._xdotool("search", "--all", "--onlyvisible", "--pid", str(program.pid),
                                "--name", "^%s$" % title, check=False)
        assert windows, "program %d shows no window %r" % (program.pid, title)
        self._xdotool("windowactivate", "--sync", windows.split()[0])
        self.wait_active(title, timeout)

    # --- windows and input -----------------------------------------------------------
    def _xdotool(self, *args, check=True):
        result = subprocess.run(["xdotool", *args], capture_output=True, text=True)
        if result.returncode != 0:
            if check:
                raise AssertionError("xdotool %s failed: %s" % (" ".join(args), result.stderr))
            return None
        return result.stdout.strip()

    def active_title(self):
        window = self._xdotool("getactivewindow", check=False)
        if not window:
            return None
        return self._xdotool("getwindowname", window, check=False)

    def active_pid(self):
        window = self._xdotool("getactivewindow", check=False)
        pid = window and self._xdotool("getwindowpid", window, check=False)
        return int(pid) if pid else None

    def wait_active(self, title, timeout=10.0):
        """Waits until the window `title` of the current program is active: with two copies
        running, both have windows of every title."""
        def active():
            if self.active_title() != title:
                return False
            return len(self.programs) < 2 or self.active_pid() == self.program.pid
        wait_for(active, timeout, "window %r to be active" % title)

    def type_text(self, text):
        self._xdotool("type", "--delay", "20", text)

    def key(self, *keys):
        self._xdotool("key", "--delay", "30", *keys)

    def click(self, x, y):
        self._xdotool("mousemove", "--sync", str(int(x)), str(int(y)))
        time.sleep(0.05)
        self._xdotool("click", "1")

    def click_accessible(self, accessible, within=None):
        """Clicks the middle of what shows of `accessible`: of the part inside `within`
        (a scrolled view whose cells reach past its edge), when given."""
        box = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        left, top, right, bottom = box.x, box.y, box.x + box.width, box.y + box.height
        if within is not None:
            outer = within.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            left, top = max(left, outer.x), max(top, outer.y)
            right = min(right, outer.x + outer.width - 20)  # not on the scroll bar
            bottom = min(bottom, outer.y + outer.height - 20)
        self.click((left + right) / 2, (top + bottom) / 2)

    def close_active_window(self):
        self.key("alt+F4")

    def screenshot(self, path):
        """Saves what the display shows now as a PNG file."""
        subprocess.run(["import", "-window", "root", path], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    # --- reading the windows ---------------------------------------------------------
    def application(self):
        def find():
            for app in pyatspi.Registry.getDesktop(0):
                if app is not None and app.get_process_id() == self.program.pid:
                    return app
            return None
        return wait_for(find, 10, "the program on the accessibility bus")

    def window(self, title):
        def find():
            for window in self.application():
                if window is not None and window.name == title:
                    return window
            return None
        return wait_for(find, 10, "window %r" % title)

    @staticmethod
    def showing(accessible):
        return accessible.getState().contains(pyatspi.STATE_SHOWING)

    @staticmethod
    def descendants(accessible, role):
        found = []

        def walk(node, depth):
            if node is None or depth > 12:
                return
            if node.getRole() == role:
                found.append(node)
            for i in range(node.childCount):
                walk(node.getChildAtIndex(i), depth + 1)
        walk(accessible, 0)
        return found

    def menu_titles(self, title="Form2"):
        """The titles the menu bar shows now, left to right."""
        bars = self.descendants(self.window(title), pyatspi.ROLE_MENU_BAR)
        assert bars, "no menu bar"
        bar = bars[0]
        return [bar.getChildAtIndex(i).name for i in range(bar.childCount)
                if self.showing(bar.getChildAtIndex(i))]

    def menu_items(self, window_title, caption):
        return [item for item in self.descendants(self.window(window_title), pyatspi.ROLE_MENU_ITEM)
                if item.name == caption]

    def menu_item(self, window_title, caption):
        items = self.menu_items(window_title, caption)
        if not items:
            raise AssertionError("no menu item %r" % caption)
        return items[0]

    # --- the program's own windows -------------------------------------------------
    def sign_in(self, job_no, password, timeout=30.0):
        """Types a job number and a password into the login window, as an operator does."""
        self.type_text(job_no)
        self.key("Return")
        self.type_text(password)
        self.key("Return")
        self.wait_active("Form2", timeout)

    def choose(self, group, caption):
        """Opens the main menu's `group` and clicks its entry `caption`."""
        self.click_accessible(self.menu_item("Form2", group))
        # A caption may stand in two groups ("修改密码"): the entry of the open one.
        item = wait_for(lambda: next((i for i in self.menu_items("Form2", caption)
                                      if self.showing(i)), None),
                        what="the %s menu to open" % group)
        self.click_accessible(item)

    def control(self, role, caption, title="Form3"):
        for node in self.descendants(self.window(title), role):
            if node.name == caption:
                return node
        raise AssertionError("no control %r" % caption)

    def checked(self, caption, title="Form3"):
        box = self.control(pyatspi.ROLE_CHECK_BOX, caption, title)
        return box.getState().contains(pyatspi.STATE_CHECKED)

    def identity_name_cell(self, number):
        """The name cell of an identity's row in the permission window, and its grid: at
        each showing the first identity's number cell is the current cell, and a click
        there opens the cell editor instead."""
        for grid in self.descendants(self.window("Form3"), pyatspi.ROLE_TABLE):
            table = grid.queryTable()
            for row in range(table.nRows):
                cell = table.getAccessibleAt(row, 0)
                if cell is not None and cell.name == number:
                    return table.getAccessibleAt(row, 1), grid
        raise AssertionError("no identity %r in the grids" % number)

    def clear_flag_and_save(self, number, caption):
        """In the open permission window: picks identity `number`, whose `caption` box is
        ticked, 修改, clears the box and 保存."""
        cell, grid = self.identity_name_cell(number)
        self.click_accessible(cell, within=grid)
        wait_for(lambda: self.checked(caption), what="%s's flags in the boxes" % number)
        self.click_accessible(self.control(pyatspi.ROLE_PUSH_BUTTON, "修改"))
        self.click_accessible(self.control(pyatspi.ROLE_CHECK_BOX, caption))
        wait_for(lambda: not self.checked(caption), what="the box to clear")
        self.click_accessible(self.control(pyatspi.ROLE_PUSH_BUTTON, "保存"))

    def status_texts(self, title="Form2"):
        bars = self.descendants(self.window(title), pyatspi.ROLE_STATUS_BAR)
        assert bars, "no status bar"
        bar = bars[0]
        return [bar.getChildAtIndex(i).name for i in range(bar.childCount)]

    def message_box_text(self):
        """The text of the message box in front, or None."""
        for window in self.application():
            if window is None:
                continue
            if window.getRole() in (pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT) and self.showing(window):
                labels = [l.name for l in self.descendants(window, pyatspi.ROLE_LABEL) if l.name]
                return labels
        return None

    def wait_message_box(self, timeout=10.0):
        return wait_for(self.message_box_text, timeout, "a message box")
