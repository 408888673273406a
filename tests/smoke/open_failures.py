#!/usr/bin/python3
"""Files that cannot be opened, through the real program, in the X server
it was started under (xvfb-run), on the helpers of readme_run.py.

Beside a copy of bzr.sdf lie an empty file, a folder named like a data file,
a binary file and a copy of bzr.sdf cut short inside its first record (as a
copy still in progress leaves it).

1. With the copy open and the bad files stored as recent files (entries 2 to
   5 of the File menu), each entry is chosen with the mouse and its digit;
   then File > Open (Ctrl+O) is given each bad file but the folder (the
   dialog would go into it).  Each time a message titled "Cannot open" says
   which file and why (the log holds the same line), and once it is answered
   the window still shows the copy's molecules under the copy's title.
2. Started on the binary file, the copy and the empty file with "-out": the
   message names the binary file, the open dialog follows, and cancelling it
   ends the program with code 0 without writing the "-out" file: nothing of
   the copy was opened half.  Started on the empty file alone: the message,
   then the dialog given the copy opens it.
"""
import os
import random
import time

from Xlib import X
from Xlib.error import XError
from Xlib.ext import xtest

import readme_run as rr
from descriptors_import import type_text
from readme_run import close_and_wait, fail, wait_until
from smoke_support import (Program, environment, first_frame, focus, fresh_home, main, molecules_shown,
                           no_cores, tap, titled, wait_or_fail)


def bad_files(samples, copy):
    """The files that cannot be opened, by name: (path, what the message says)."""
    empty = os.path.join(samples, "empty.sdf")
    open(empty, "wb").close()
    folder = os.path.join(samples, "folder.sdf")
    os.makedirs(folder)
    binary = os.path.join(samples, "binary.sdf")
    pick = random.Random(7)
    with open(binary, "wb") as f:
        f.write(bytes(pick.randrange(256) for _ in range(8192)))
    cut = os.path.join(samples, "cut.sdf")
    with open(copy, "rb") as f:
        head = f.read(1500)  # record 0 is 2,200 bytes long
    with open(cut, "wb") as f:
        f.write(head)
    return [(empty, "the file is empty"), (folder, "it is a folder, not a data file"),
            (binary, "be read as a molecule"), (cut, "its one record cannot be read as a molecule")]


def settings(files):
    return "[General]\nrecentFileList=%s\n" % ", ".join(files)


def message_box(program, bound=60):
    """The "Cannot open" message, once shown (None when another dialog comes)."""
    screen = program.screen

    def shown():
        if program.proc.poll() is not None:
            fail("the program ended, code %d (log %s)" % (program.proc.returncode, program.log_path))
        for w in screen.windows():
            if screen.is_dialog(w) and screen.title(w) not in ("", " "):
                return w
        return None
    return wait_or_fail("no dialog", shown, bound)


def answer(screen, box):
    screen.press(box, "Return")
    wait_or_fail("the message still open", lambda: box not in screen.windows() or None, 30)


def choose_recent(screen, window, digit):
    """File menu (the menu bar's first title) by the mouse, then the entry's digit."""
    focus(screen, window)
    before = set(w.id for w in screen.windows())
    screen.point(window, 16, 10)
    xtest.fake_input(screen.d, X.ButtonPress, 1)
    xtest.fake_input(screen.d, X.ButtonRelease, 1)
    screen.d.sync()
    popup = wait_or_fail("no File menu after a click on the menu bar",
                         lambda: next((w for w in all_mapped(screen) if w.id not in before), None), 30)
    time.sleep(0.3)
    tap(screen, str(digit))
    wait_until(lambda: popup.id not in [w.id for w in all_mapped(screen)], 10)


def all_mapped(screen):
    """Every mapped top-level window, popups included."""
    out = []
    for w in screen.root.query_tree().children:
        try:
            if w.get_attributes().map_state == X.IsViewable:
                out.append(w)
        except Exception:
            continue
    return out


def still_open(program, window, view, copy, what):
    """The copy's molecules under its title, the set not closed."""
    screen = program.screen
    shown = [False]

    def molecules():
        try:
            shown[0] = molecules_shown(screen.picture(view), 0.01)
        except XError:  # the view hidden: no picture of it
            shown[0] = False
        return shown[0]
    wait_until(molecules, 30)
    title = screen.title(window)
    if copy not in title or not shown[0]:
        screen.picture(window).save(os.path.join(program.artefacts, "open_failures_%s.png" % what))
        fail("%s: the window shows %s under the title %r" % (what, "molecules" if shown[0] else "no molecules",
                                                              title))


def told(program, path, reason, what):
    """The "Cannot open" message comes and is answered; the log names the
    file and why."""
    box = message_box(program)
    box_title = program.screen.title(box)
    answer(program.screen, box)
    if box_title != "Cannot open":
        fail("%s: the dialog shown is %r, not \"Cannot open\"" % (what, box_title))
    line = "cannot open %s: " % path
    found = [ln for ln in program.output().splitlines() if line in ln]
    if not found or reason not in found[-1]:
        fail("%s: no log line %r ... %r (found %r)" % (what, line, reason, found))


def open_set_stays(args, home):
    samples = os.path.join(home, "veldra-samples")
    names = ["empty.sdf", "folder.sdf", "binary.sdf", "cut.sdf"]
    stored = [os.path.join(samples, name) for name in ["bzr.sdf"] + names]
    samples, copy, _ = fresh_home(home, settings(stored))
    bad = bad_files(samples, copy)
    with Program(args, "open_failures", [args.binary, copy], environment(home), home) as program:
        program.artefacts = args.artefacts
        screen = program.screen
        window, view = first_frame(program, copy, args.bound, share=0.01)
        rr.hide_context_help(screen, window)
        for digit, (path, reason) in enumerate(bad, start=2):
            what = "recent entry %d (%s)" % (digit, os.path.basename(path))
            choose_recent(screen, window, digit)
            told(program, path, reason, what)
            still_open(program, window, view, copy, what)
            print("%s: told, the set stays" % what, flush=True)
        for path, reason in bad:
            if os.path.isdir(path):
                continue
            what = "File > Open %s" % os.path.basename(path)
            focus(screen, window)
            tap(screen, "o", "Control_L")
            dialog = wait_or_fail("no open dialog after Ctrl+O", titled(screen, "Open Molecule Files"), 30)
            type_text(screen, dialog, path)
            screen.press(dialog, "Return")
            wait_or_fail("the open dialog still open", lambda: dialog not in screen.windows() or None, 60)
            told(program, path, reason, what)
            still_open(program, window, view, copy, what)
            print("%s: told, the set stays" % what, flush=True)
        close_and_wait(screen, program.proc, window)
    no_cores(home, samples)


def command_line(args, home):
    samples, copy, _ = fresh_home(home)
    bad = dict((os.path.basename(p), (p, r)) for p, r in bad_files(samples, copy))
    out = os.path.join(samples, "out.sdf")
    binary, empty = bad["binary.sdf"][0], bad["empty.sdf"][0]
    with Program(args, "open_failures_start", [args.binary, binary, copy, empty, "-out", out],
                 environment(home), home) as program:
        told(program, binary, bad["binary.sdf"][1], "start-up on three files")
        dialog = wait_or_fail("no open dialog after the message", titled(program.screen, "Open Molecule Files"),
                              60)
        program.screen.press(dialog, "Escape")
        try:
            code = program.proc.wait(timeout=60)
        except Exception:
            fail("the program did not end once the open dialog was cancelled")
        if code != 0:
            fail("exit code %d after the open dialog was cancelled" % code)
        if os.path.exists(out):
            fail("%s was written (%d bytes): the set opened half" % (out, os.path.getsize(out)))
        print("start-up on a bad file among three: told, nothing opened, no -out file", flush=True)
    with Program(args, "open_failures_start_empty", [args.binary, empty], environment(home), home) as program:
        told(program, empty, bad["empty.sdf"][1], "start-up on an empty file")
        dialog = wait_or_fail("no open dialog after the message", titled(program.screen, "Open Molecule Files"),
                              60)
        type_text(program.screen, dialog, copy)
        program.screen.press(dialog, "Return")
        window, _ = first_frame(program, copy, args.bound, share=0.01)
        close_and_wait(program.screen, program.proc, window)
        print("start-up on an empty file: told, then the copy opened from the dialog", flush=True)
    no_cores(home, samples)


if __name__ == "__main__":
    main([open_set_stays, command_line], "veldra-smoke-")
