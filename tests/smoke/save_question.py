#!/usr/bin/python3
"""Closing a set asks to save it only when it was changed, end to end.

With the built program, a fresh home whose stored settings bind "Open" to
Ctrl+O, "SpreadSheet" to F9, "Delete Object" to Del and the context help to
"$" (group "shortcuts", which replaces every key), a writable copy of
rdkit-data's egfr.sdf and one of its first_200.props.sdf named props200.sdf:
1. the window starts on egfr.sdf; File > Open (Ctrl+O) opens props200.sdf
   (the grouping prompt takes its default); F9 shows the sheet and a click
   on its corner button selects every cell; File > "2 egfr.sdf" opens
   egfr.sdf without asking to save props200.sdf (the question whether to
   resume egfr.sdf's session takes its default), and props200.sdf is byte
   for byte as it was;
2. File > "2 props200.sdf" leaves egfr.sdf's resumed session, unchanged,
   without a question either, egfr.sdf byte for byte as it was; then Del
   over a molecule of props200.sdf (its session resumed), and File >
   "2 egfr.sdf" now asks "Save modifications?", whose default, Save, writes
   props200.sdf: Python RDKit reads 199 records, the deleted molecule's
   among them no more.
The pictures of the sheet before and after the click are kept.
Must run inside an X server (xvfb-run with a screen of 1600x1000x24).
"""
import os
import shutil
import time

from Xlib import X
from Xlib.ext import xtest

import readme_run as rr
from bins_values import cluster_values
from open_failures import choose_recent
from readme_run import fail
from smoke_support import (Program, changed_share, environment, first_frame, focus, fresh_home, main, tap,
                           titled, wait_or_fail)
from descriptors_import import type_text
from two_windows import delete_under_pointer, read

EGFR = "/usr/share/RDKit/Contrib/PBF/testData/egfr.sdf"
PROPS = "/usr/share/RDKit/Data/NCI/first_200.props.sdf"
SETTINGS = """[shortcuts]
Open=Ctrl+O
SpreadSheet=F9
Delete%20Object=Del
Show/Hide%20contextual%20help=$
"""
QUESTION = "Before closing"  # the title of "Save modifications?"


class Window(Program):
    """The program's one main window and its scene view."""

    def __init__(self, args, home, data):
        super().__init__(args, "save_question", [args.binary, data], environment(home), home)
        self.name = "the window"
        self.window = None
        self.view = None

    def wait_for_frame(self, name, bound):
        """Answers the dialogs on the way (Return: their default) until the
        scene shows the molecules of the file name under its title."""
        self.window, self.view = first_frame(self, name, bound, share=0.01)
        rr.handled(self.screen, self.window)

    def key(self, name, modifier=None):
        focus(self.screen, self.window)
        tap(self.screen, name, modifier)
        rr.handled(self.screen, self.window)

    def hover(self, fx, fy):
        """Moves the pointer to a point of the scene, in fractions of its size."""
        g = self.view.get_geometry()
        self.screen.point(self.view, int(g.width * fx), int(g.height * fy))
        rr.handled(self.screen, self.window)


def open_with_ctrl_o(win, path, bound):
    """File > Open with Ctrl+O: the path typed into the file dialog, Return;
    the dialogs after it take their defaults."""
    win.key("o", "Control_L")
    dialog = wait_or_fail("no open dialog after Ctrl+O", titled(win.screen, "Open Molecule Files"), 60)
    type_text(win.screen, dialog, path)
    win.screen.press(dialog, "Return")
    wait_or_fail("the open dialog still open", lambda: dialog not in win.screen.windows() or None, 60)
    win.wait_for_frame(os.path.basename(path), bound)


def select_every_cell(win, artefacts):
    """F9 shows the sheet under the scene; a click on its corner button
    (left of the header row) selects every cell: the sheet's cells change
    colour."""
    g = win.view.get_geometry()
    win.key("F9")
    wait_or_fail("no sheet under the scene after F9",
                 lambda: win.view.get_geometry().height < g.height - 40 or None, 30)
    rr.handled(win.screen, win.window)
    g = win.view.get_geometry()
    origin = win.view.translate_coords(win.window, 0, 0)
    left, top = -origin.x, -origin.y + g.height
    w = win.window.get_geometry()
    sheet = (left, top, left + g.width, w.height - 20)
    before = win.screen.picture(win.window).crop(sheet)
    before.save(os.path.join(artefacts, "sheet_before.png"))
    # The corner button: left of the header row's first column, above the
    # row numbers.
    win.screen.point(win.window, left + 105, top + 18)
    time.sleep(0.2)
    xtest.fake_input(win.screen.d, X.ButtonPress, 1)
    xtest.fake_input(win.screen.d, X.ButtonRelease, 1)
    win.screen.d.sync()
    rr.handled(win.screen, win.window)
    after = win.screen.picture(win.window).crop(sheet)
    after.save(os.path.join(artefacts, "sheet_selected.png"))
    share = changed_share(before, after)
    print("the corner button changed %.3f of the sheet's pixels" % share, flush=True)
    if share < 0.1:
        fail("the corner button selected no cells (%.3f of the sheet changed)" % share)


def run(args, home):
    samples, egfr, _ = fresh_home(home, SETTINGS, EGFR)
    props = os.path.join(samples, "props200.sdf")
    shutil.copy(PROPS, props)
    os.chmod(props, 0o644)
    artefacts = os.path.join(args.artefacts, "save_question")
    os.makedirs(artefacts, exist_ok=True)
    original = read(props)
    egfr_original = read(egfr)
    with Window(args, home, egfr) as win:
        win.wait_for_frame("egfr.sdf", args.bound)
        rr.hide_context_help(win.screen, win.window)
        open_with_ctrl_o(win, props, args.bound)
        select_every_cell(win, artefacts)
        asked = len(win.screen.answered)
        choose_recent(win.screen, win.window, 2)
        win.wait_for_frame("egfr.sdf", args.bound)
        answered = win.screen.answered[asked:]
        rewritten = read(props) != original
        print("dialogs answered on the way to egfr.sdf: %r; props200.sdf %s" %
              (answered, "rewritten" if rewritten else "as it was"), flush=True)
        if QUESTION in answered:
            fail("a selection made the recent entry ask to save props200.sdf")
        if rewritten:
            fail("props200.sdf was rewritten although nothing in it was changed")
        print("selected, not changed: no question, props200.sdf byte for byte as it was", flush=True)

        # egfr.sdf's session, resumed unchanged, asks nothing either.
        asked = len(win.screen.answered)
        choose_recent(win.screen, win.window, 2)
        win.wait_for_frame("props200.sdf", args.bound)
        if QUESTION in win.screen.answered[asked:] or read(egfr) != egfr_original:
            fail("leaving egfr.sdf's resumed session, unchanged, asked to save it (%r)" % win.screen.answered[asked:])
        journal = os.path.join(samples, "props200", "log.log")
        delete_under_pointer(win, journal, read(journal))
        asked = len(win.screen.answered)
        choose_recent(win.screen, win.window, 2)
        win.wait_for_frame("egfr.sdf", args.bound)
        answered = win.screen.answered[asked:]
        print("dialogs answered on the way to egfr.sdf: %r" % answered, flush=True)
        if QUESTION not in answered:
            fail("a deletion did not make the recent entry ask to save props200.sdf")
        # The "SMILES" field tells the records apart.
        kept = cluster_values(props, "SMILES")
        gone = sorted(set(cluster_values(PROPS, "SMILES")) - set(kept))
        print("the default answer wrote %d records; gone: %r" % (len(kept), gone), flush=True)
        if len(kept) != 199 or len(gone) != 1 or None in kept:
            fail("props200.sdf holds %d records after the save, not the 199 left" % len(kept))
        rr.close_and_wait(win.screen, win.proc, win.window)
    print("PASS", flush=True)
    return 0


if __name__ == "__main__":
    main(run, "veldra-savequestion-")
