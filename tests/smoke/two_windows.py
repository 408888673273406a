#!/usr/bin/python3
"""One set, one window: two processes on one data file, end to end.

With the built program, a fresh home and a writable copy of rdkit-data's
bzr.sdf (as readme_run.py):
1. window A opens the copy with its journal and deletes the object under
   the mouse (Del): the journal gets the edit;
2. window B opens the same file, is told it is open in another window
   ("-out" names another file), selects everything and deletes it: A's
   journal does not change; its Save (Ctrl+S) is refused with the offer of
   Save As, answered No, and leaves the data file as it was; B's edit
   reaches only B's "-out" file;
3. both windows close with WM_DELETE_WINDOW and end with code 0;
4. window D resumes the session and is killed with SIGKILL: its lock is
   left behind;
5. window C takes the stale lock over, resumes, and writes the set to its
   "-out" file at close: exactly A's edit is in it (162 records), nothing of
   B's;
6. window E opens the file with "-nolog" once C has closed (no window holds
   it; the journal keeps A's edit), selects everything and deletes it; its
   Save (Ctrl+S) is refused with the offer of Save As, answered No: the data
   file and the journal stay byte for byte, and E's edit reaches only its
   "-out" file.
Must run inside an X server (xvfb-run with a screen of 1600x1000x24).
"""
import os
import subprocess
import time

from Xlib import X
from Xlib.ext import xtest

from readme_run import RECORDS, fail
from smoke_support import (Program, environment, first_frame, focus, fresh_home, hide_context_help_if_shown, main, tap,
                           wait_or_fail)
import readme_run as rr

ALREADY_OPEN = "is held by another process: no journal"


def records(path):
    """Records of an SD file: its "$$$$" lines."""
    try:
        with open(path, "rb") as f:
            return sum(1 for line in f if line.startswith(b"$$$$"))
    except OSError:
        return -1


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return b""


class Window(Program):
    """One process of the program and its main window."""

    def __init__(self, name, arguments, args, home):
        super().__init__(args, "two_windows_%s" % name, [args.binary] + arguments, environment(home), home)
        self.name = name
        self.window = None
        self.view = None

    def wait_for_frame(self, title, bound):
        """Answers the dialogs on the way (Return: their default) until the
        scene shows molecules."""
        self.window, self.view = first_frame(self, title, bound, label=self.name)
        time.sleep(1.0)  # the fit's flight ends

    def key(self, name, modifier=None):
        focus(self.screen, self.window)
        tap(self.screen, name, modifier)
        time.sleep(0.3)

    def hover(self, fx, fy):
        """Moves the pointer to a point of the scene, in fractions of its size."""
        d = self.screen.d
        origin = self.view.translate_coords(self.screen.root, 0, 0)
        g = self.view.get_geometry()
        x, y = -origin.x + int(g.width * fx), -origin.y + int(g.height * fy)
        xtest.fake_input(d, X.MotionNotify, x=x, y=y)
        d.sync()
        time.sleep(0.5)  # a frame picks what is under the pointer

    def close(self, bound=60):
        self.screen.close(self.window)
        try:
            code = self.proc.wait(timeout=bound)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            fail("%s did not end within %d s of WM_DELETE_WINDOW" % (self.name, bound))
        self.log.close()
        if code != 0:
            fail("%s ended with code %d" % (self.name, code))


class Windows:
    """The windows a run starts on one copy; leaving it kills those still
    running, whatever happened."""

    def __init__(self, copy, args, home):
        self.copy, self.args, self.home = copy, args, home
        self.started = []

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        for w in self.started:
            w.kill()
        return False

    def start(self, name, extra):
        w = Window(name, [self.copy] + extra, self.args, self.home)
        self.started.append(w)
        return w

    def answered(self):
        """The dialogs answered in every window, by title."""
        return [t for w in self.started for t in w.screen.answered]


def delete_under_pointer(win, journal, before):
    """Del over the objects of the scene until the journal holds a deletion."""
    for fx, fy in ((0.5, 0.5), (0.45, 0.45), (0.55, 0.5), (0.5, 0.55), (0.4, 0.5), (0.6, 0.6), (0.35, 0.4)):
        win.hover(fx, fy)
        win.key("Delete")
        deadline = time.monotonic() + 3
        while time.monotonic() < deadline:
            if read(journal)[len(before):].count(b"OBJ_DELETE") > 0:
                return
            time.sleep(0.2)
    fail("no deletion reached the journal of %s" % win.name)


def run(args, home):
    samples, copy, _ = fresh_home(home)
    other = os.path.join(samples, "second window.sdf")
    final = os.path.join(samples, "resumed.sdf")
    journal = os.path.join(samples, "bzr", "log.log")
    lock = os.path.join(samples, "bzr", "log.lock")
    with Windows(copy, args, home) as windows:
        a = windows.start("A", [])
        a.wait_for_frame(copy, args.bound)
        rr.hide_context_help(a.screen, a.window)
        if not os.path.exists(lock):
            fail("A holds no lock file in the data folder")
        header = read(journal)
        delete_under_pointer(a, journal, header)
        a_journal = read(journal)

        b = windows.start("B", ["-out", other])
        b.wait_for_frame(copy, args.bound)
        rr.hide_context_help(b.screen, b.window)
        if ALREADY_OPEN not in b.output():
            fail("B was not told that the set is open in another window")
        b.hover(0.5, 0.5)
        b.key("a", "Control_L")
        b.key("Delete")
        time.sleep(1)
        if read(journal) != a_journal:
            fail("B wrote into A's journal")
        data = read(copy)
        b.key("s", "Control_L")

        def refused():
            b.screen.answer_dialogs()
            return "Save File" in b.screen.answered or None
        wait_or_fail("B's Save refused with a question", refused, args.bound)
        if read(copy) != data:
            fail("B's Save replaced the data file A's journal numbers")
        b.close()
        if read(journal) != a_journal:
            fail("B's close changed A's journal")
        if not 0 <= records(other) < RECORDS:
            fail("B's edit is not in its -out file (%d records)" % records(other))
        if ALREADY_OPEN in a.output():
            fail("A was told the set is open elsewhere")
        a.close()

        d = windows.start("D", [])
        d.wait_for_frame(copy, args.bound)
        d.kill()
        if not os.path.exists(lock):
            fail("the killed window left no lock behind")

        c = windows.start("C", ["-out", final])
        c.wait_for_frame(copy, args.bound)
        c.close()
        if ALREADY_OPEN in c.output():
            fail("the lock of a killed window was not taken over")
        if records(final) != RECORDS - 1:
            fail("the resumed set has %d records, not %d: A's edit alone" % (records(final), RECORDS - 1))

        # A window without the journal, the set free: its Save must not
        # remove the journal that holds A's edit.
        e_out = os.path.join(samples, "no journal.sdf")
        e = windows.start("E", ["-nolog", "-out", e_out])
        e.wait_for_frame(copy, args.bound)
        hide_context_help_if_shown(e.screen, e.window)
        data, kept = read(copy), read(journal)
        e.hover(0.5, 0.5)
        e.key("a", "Control_L")
        e.key("Delete")
        time.sleep(1)
        rr.handled(e.screen, e.window)
        e.key("s", "Control_L")

        def e_saved():
            e.screen.answer_dialogs()
            return "Save File" in e.screen.answered or read(copy) != data or read(journal) != kept or None
        wait_or_fail("E's Save refused with a question", e_saved, args.bound)
        rr.handled(e.screen, e.window)
        if read(copy) != data:
            fail("E's Save replaced the data file (%d records)" % records(copy))
        if read(journal) != kept:
            fail("E's Save changed or removed the journal holding A's edit")
        e.close()
        if read(journal) != kept:
            fail("E's close changed the journal")
        if not 0 <= records(e_out) < RECORDS:
            fail("E's edit is not in its -out file (%d records)" % records(e_out))
        print("dialogs answered: %r" % windows.answered(), flush=True)
        print("PASS", flush=True)
        return 0


if __name__ == "__main__":
    main(run, "veldra-two-windows-")
