#!/usr/bin/python3
"""Ctrl+Z after a kill and a resume takes back what it took back live, end
to end.

With the built program, fresh homes whose stored settings bind "Murcko" to
F6, "SpreadSheet" to F9 and "Undo" to Ctrl+Z, and a writable copy of
rdkit-data's bzr.sdf grouped by "Cluster" (the grouping prompt's default):
1. window A (with "-out"): F9 shows the sheet, a value on the X clipboard is
   pasted (Ctrl+V) into the first row's "ACTIVITY" cell, F9 hides the sheet,
   a click on the scene's background gives the scene the focus and F6 runs
   "Murcko" (163 " Murcko" values, then the regrouping by " Murcko", whose
   groups fly to their places); then Ctrl+Z twice: the first "UNDO" names the
   run's first record (its "COMMAND BEGIN" mark), the second the pasted
   value's; closed, the set written by "-out" is the file as it was;
2. window B does the same up to the run, waits for the scene to come to rest
   (the groups' moves journalled) and is killed with SIGKILL;
   before the kill a left click on a group (its free cell, the button let
   go where it was pressed) leaves the journal as it was: no group moves,
   none is pushed aside;
3. window C resumes B's session (the question answered with its default);
   the same click there leaves the journal as it was; Ctrl+Z twice: the two
   "UNDO" records name the same records as A's did, each in B's journal;
   then a drag of that group writes its move, and Ctrl+Z names the drag's
   first record; the set C writes with "-out" at the close, read back with
   RDKit, equals A's record by record.
Must run inside an X server (xvfb-run with a screen of 1600x1000x24).
"""
import argparse
import os

from rdkit import Chem
from Xlib import X
from Xlib.ext import xtest

import readme_run as rr
from readme_run import fail
from smoke_support import focus, main, parser, tap, wait_or_fail
from smoke_support import fresh_home
from tool_undo import SETTINGS, click, murcko, records_from_header, settle, start, undo, wait_fingerprints
from two_windows import Windows, read
from undo_views import free_cell
from workbook_clipboard import ClipboardOwner

VALUE = "6.25"


def paste_into_first_row(win, journal):
    """F9 shows the sheet under the scene; a click on the first row's
    "ACTIVITY" cell (the third column) and Ctrl+V with VALUE on the X
    clipboard; F9 hides the sheet again.  Returns the property, object and
    place of the one "OBJ_PROP" record the paste wrote."""
    before = len(records_from_header(journal))
    g = win.view.get_geometry()
    win.key("F9")
    wait_or_fail("no sheet under the scene after F9 in %s" % win.name,
                 lambda: win.view.get_geometry().height < g.height - 40 or None, 30)
    rr.handled(win.screen, win.window)
    shown = win.view.get_geometry()
    owner = ClipboardOwner({"UTF8_STRING": VALUE.encode(), "text/plain;charset=utf-8": VALUE.encode(),
                            "text/plain": VALUE.encode()})
    owner.start()
    try:
        click(win, int(shown.width * 0.64), shown.height + 48)
        tap(win.screen, "v", "Control_L")
        rr.handled(win.screen, win.window)

        def written():
            found = [(i, f) for i, (k, f) in enumerate(records_from_header(journal))
                     if i >= before and k == b"OBJ_PROP" and f[2] == VALUE]
            return found or None
        found = wait_or_fail(lambda: "no pasted value in the journal of %s (clipboard served %r)"
                             % (win.name, owner.served), written, 30)
    finally:
        owner.stop = True
        owner.join(5)
    if len(found) != 1:
        fail("%d values pasted in %s, not one: %r" % (len(found), win.name, found))
    win.key("F9")
    wait_or_fail("the sheet still shown after F9 in %s" % win.name,
                 lambda: win.view.get_geometry().height > shown.height + 40 or None, 30)
    rr.handled(win.screen, win.window)
    place, (name, obj, _) = found[0]
    print("%s: %s of object %s pasted in the sheet" % (win.name, name, obj), flush=True)
    return name, int(obj), place


def undo_twice(win, journal):
    """Ctrl+Z twice over the scene, each once the one before is handled;
    the first field of each "UNDO" record written."""
    before = len(records_from_header(journal))
    fields = []
    for press in (1, 2):
        win.hover(0.02, 0.98)
        focus(win.screen, win.window)
        tap(win.screen, "z", "Control_L")
        rr.handled(win.screen, win.window)

        def written():
            found = [f for k, f in records_from_header(journal)[before:] if k == b"UNDO"]
            return found if len(found) >= press else None
        found = wait_or_fail("Ctrl+Z number %d wrote no UNDO record in %s" % (press, win.name), written, 60)
        fields = [int(f[0]) for f in found]
    settle(win)
    rr.handled(win.screen, win.window)
    found = [int(f[0]) for k, f in records_from_header(journal)[before:] if k == b"UNDO"]
    if found != fields or len(found) != 2:
        fail("Ctrl+Z twice wrote %d UNDO records in %s, not two: %r" % (len(found), win.name, found))
    print("%s: Ctrl+Z twice wrote UNDO %s" % (win.name, ", ".join(str(f) for f in found)), flush=True)
    return found


def button(win, kind):
    """The left button pressed or released where the pointer is, once the
    program has handled it."""
    xtest.fake_input(win.screen.d, kind, 1)
    win.screen.d.sync()
    rr.handled(win.screen, win.window)


def press_at(win, x, y):
    """The pointer to pixel (x, y) of the scene, the scene at rest (its
    frames have picked what lies there), the left button pressed."""
    win.screen.point(win.view, x, y)
    rr.steady_picture(win.screen, win.view)
    button(win, X.ButtonPress)


def click_on_group(win, journal):
    """A click on the widest group's free cell, found once the scene is at
    rest (the flights under way have landed and are journalled), the button
    held while the scene draws and let go where it was pressed: the journal
    stays as it was, the flights a drop would start included."""
    x, y = free_cell(win)
    before, records = read(journal), len(records_from_header(journal))
    press_at(win, x, y)
    rr.steady_picture(win.screen, win.view)
    button(win, X.ButtonRelease)
    settle(win)
    if read(journal) != before:
        fail("a click on a group in %s wrote to the journal: %r" % (win.name, records_from_header(journal)[records:]))
    print("%s: a click on a group left the journal as it was" % win.name, flush=True)


def drag_group(win, journal):
    """The widest group, pressed on at its free cell, is dragged 60 pixels
    right and 30 down and let go: its move is journalled, and Ctrl+Z names
    the drag's first record."""
    x, y = free_cell(win)
    before = len(records_from_header(journal))
    press_at(win, x, y)
    for step in range(1, 4):
        win.screen.point(win.view, x + 20 * step, y + 10 * step)
        rr.handled(win.screen, win.window)
    rr.steady_picture(win.screen, win.view)
    button(win, X.ButtonRelease)
    settle(win)
    moves = [f[0] for k, f in records_from_header(journal)[before:] if k == b"CLUSTER_MOVE"]
    if not moves:
        fail("a drag of a group in %s journalled no move" % win.name)
    field = undo(win, journal)
    if field != before:
        fail("Ctrl+Z after the drag in %s names record %d, not the drag's first (%d)" % (win.name, field, before))
    print("%s: the drag moved %s, Ctrl+Z took it back" % (win.name, ", ".join(moves)), flush=True)


def read_back(path):
    """Each record of an SD file as RDKit reads it: its name and data fields."""
    out = []
    for mol in Chem.SDMolSupplier(path, sanitize=False, removeHs=False):
        if mol is None:
            fail("RDKit cannot read a record of %s" % path)
        # Each value as its text: GetPropsAsDict would turn "6.25" into a number.
        fields = {name: mol.GetProp(name) for name in mol.GetPropNames()}
        out.append((mol.GetProp("_Name") if mol.HasProp("_Name") else "", fields))
    return out


def first_difference(got, want):
    """The first record where two read-back sets differ, described; None
    when they are the same."""
    if len(got) != len(want):
        return "%d records, not %d" % (len(got), len(want))
    for i, (x, y) in enumerate(zip(got, want)):
        if x != y:
            keys = sorted(k for k in set(x[1]) | set(y[1]) if x[1].get(k) != y[1].get(k))
            return "record %d (%s / %s) differs in %r: %r vs %r" % (i, x[0], y[0], keys, [x[1].get(k) for k in keys],
                                                                   [y[1].get(k) for k in keys])
    return None


def session(args, home):
    """A fresh home with the keys bound, its copy of the sample, and the
    artefacts folder of this run."""
    samples, copy, _ = fresh_home(home, SETTINGS)
    own = argparse.Namespace(**vars(args))
    own.artefacts = os.path.join(args.artefacts, "resume_undo")
    os.makedirs(own.artefacts, exist_ok=True)
    return samples, copy, own


def run(args, home):
    # As "-out" writes the file: each record with its place in " index".
    original = [(name, dict(fields, **{" index": str(i)})) for i, (name, fields) in enumerate(read_back(rr.SAMPLE))]
    homes = [os.path.join(home, name) for name in ("a", "b")]
    for h in homes:
        os.makedirs(h)

    # A: [paste, Murcko, Ctrl+Z, Ctrl+Z] live; its "-out" set at the close.
    samples, copy, own = session(args, homes[0])
    out_a = os.path.join(samples, "live.sdf")
    journal = os.path.join(samples, "bzr", "log.log")
    with Windows(copy, own, homes[0]) as windows:
        a = start(windows, "A", copy, ["-out", out_a], own)
        wait_fingerprints(a, samples)
        edit = paste_into_first_row(a, journal)
        begin = murcko(a, journal)
        settle(a)
        live = undo_twice(a, journal)
        if live != [begin, edit[2]]:
            fail("A's Ctrl+Z twice names records %r, not the Murcko run's first and the paste's (%d, %d)"
                 % (live, begin, edit[2]))
        a.close()
    set_a = read_back(out_a)
    difference = first_difference(set_a, original)
    if difference:
        fail("A's set after Ctrl+Z twice is not the file as it was: " + difference)
    print("A: Ctrl+Z took back the Murcko run, then the pasted value", flush=True)

    # B: the same up to the run, killed; C resumes it and gets Ctrl+Z twice.
    samples, copy, own = session(args, homes[1])
    out_c = os.path.join(samples, "resumed.sdf")
    journal = os.path.join(samples, "bzr", "log.log")
    with Windows(copy, own, homes[1]) as windows:
        b = start(windows, "B", copy, [], own)
        wait_fingerprints(b, samples)
        edit = paste_into_first_row(b, journal)
        begin = murcko(b, journal)
        click_on_group(b, journal)
        settle(b).save(os.path.join(own.artefacts, "killed_B.png"))
        b.kill()
        moves = [f for k, f in records_from_header(journal)[begin:] if k == b"CLUSTER_MOVE"]
        print("B: killed; %d group moves journalled since the run began, %d marked as no undo step"
              % (len(moves), sum(1 for f in moves if f[1].split()[2:] == ["NO_UNDO"])), flush=True)

        c = start(windows, "C", copy, ["-out", out_c], own)
        settle(c).save(os.path.join(own.artefacts, "resumed_C.png"))
        click_on_group(c, journal)
        resumed = undo_twice(c, journal)
        drag_group(c, journal)
        c.close()
    set_c = read_back(out_c)
    murckos = sum(1 for _, fields in set_c if " Murcko" in fields)
    pasted = sum(1 for _, fields in set_c if fields.get(edit[0]) == VALUE)
    print("C: set of %d records, %d with a \" Murcko\" value, %d with the pasted value" % (len(set_c), murckos, pasted),
          flush=True)
    if resumed != [begin, edit[2]]:
        fail("C's Ctrl+Z twice names records %r, not the Murcko run's first and the paste's (%d, %d)"
             % (resumed, begin, edit[2]))
    difference = first_difference(set_c, set_a)
    if difference:
        fail("C's set is not A's: " + difference)
    print("C: resumed, Ctrl+Z twice took back the run and the value as A's did", flush=True)
    print("PASS", flush=True)
    return 0


if __name__ == "__main__":
    main(run, "veldra-resume-undo-", parser())
