#!/usr/bin/python3
"""Ctrl+Z right after a tool takes back the tool's run, end to end.

With the built program, fresh homes whose stored settings bind "Murcko" to
F6, "SpreadSheet" to F9, "Undo" to Ctrl+Z and the context help to "$"
(group "shortcuts", which replaces every key),
and a writable copy of rdkit-data's bzr.sdf grouped by "Cluster" (the
grouping prompt's default):
1. window A (with "-out"): F9 shows the sheet, a value is typed into a cell
   of the first row, a click on the scene's background gives the scene the
   focus, F6 runs "Murcko" (163 " Murcko" values, then the regrouping by
   " Murcko"); Ctrl+Z writes one "UNDO" record naming the run's first record
   (its "COMMAND BEGIN" mark); the window closed, the set written by "-out"
   holds the typed value and no " Murcko" value;
2. window B does the same, closes the sheet (F9) and is killed with SIGKILL;
3. window C resumes B's session (the question answered with its default):
   its undo history is B's, so Ctrl+Z writes an "UNDO" naming the edit's
   step, and the set written by "-out" at the close is the file as it was
   (no " Murcko" value: the resume took the run back as B did).  The
   pictures of B and C are kept; they are not compared, since a resumed
   session draws its groups in colours of its own.
Must run inside an X server (xvfb-run with a screen of 1600x1000x24).
"""
import argparse
import os
import time

from Xlib import X
from Xlib.ext import xtest

import readme_run as rr
from readme_run import RECORDS, fail, journal_records
from smoke_support import focus, fresh_home, main, parser, tap, wait_or_fail
from descriptors_import import type_text
from two_windows import Windows

SETTINGS = """[shortcuts]
Murcko=F6
SpreadSheet=F9
Undo=Ctrl+Z
Show/Hide%20contextual%20help=$
"""
VALUE = "7.5"


def records_from_header(journal):
    """Every record of the journal after its header (a count, that many
    paths and the grouping word), as (keyword, fields), first record first:
    a record's place in the list is the number of records before it."""
    with open(journal, "rb") as f:
        data = f.read()
    words = data.split()
    header = 2 + int(words[0])
    # Past the header words, each on a line of its own.
    at = 0
    for _ in range(header):
        at = data.index(b"\n", at) + 1
    return journal_records(journal, at)


def sd_fields(path):
    """Per record of an SD file, its data fields as a dict."""
    with open(path, "rb") as f:
        text = f.read().decode("utf-8", "replace")
    out = []
    for record in text.split("$$$$\n"):
        if not record.strip():
            continue
        lines = record.split("\n")
        fields, i = {}, 0
        while i < len(lines):
            if lines[i].startswith("> ") and "<" in lines[i]:
                name = lines[i][lines[i].index("<") + 1:lines[i].rindex(">")]
                value = []
                i += 1
                while i < len(lines) and lines[i] != "":
                    value.append(lines[i])
                    i += 1
                fields[name] = "\n".join(value)
            i += 1
        out.append(fields)
    return out


def click(win, x, y):
    """A left click at pixel (x, y) of the window's scene view."""
    win.screen.point(win.view, x, y)
    time.sleep(0.3)
    xtest.fake_input(win.screen.d, X.ButtonPress, 1)
    xtest.fake_input(win.screen.d, X.ButtonRelease, 1)
    win.screen.d.sync()
    time.sleep(0.3)


def type_into_first_row(win, journal):
    """F9 shows the sheet under the scene; a click on the first row's
    "ACTIVITY" cell (the third column) and VALUE with Return.  Returns the
    property, object and place of the "OBJ_PROP" record written."""
    before = len(records_from_header(journal))
    g = win.view.get_geometry()
    win.key("F9")

    def shown():
        # The scene shrinks to make room for the sheet.
        return win.view.get_geometry().height < g.height - 40 or None
    wait_or_fail("no sheet under the scene after F9", shown, 30)
    time.sleep(1)
    g = win.view.get_geometry()
    win.screen.picture(win.window).save(os.path.join(win.artefacts, "tool_undo_sheet_%s.png" % win.name))
    # Below the scene: the header row, then row 1; its third column.
    click(win, int(g.width * 0.64), g.height + 48)
    type_text(win.screen, win.window, VALUE)
    tap(win.screen, "Return")
    rr.handled(win.screen, win.window)

    def written():
        records = records_from_header(journal)
        found = [(i, f) for i, (k, f) in enumerate(records) if i >= before and k == b"OBJ_PROP" and f[2] == VALUE]
        return found or None
    found = wait_or_fail("no typed value in the journal of %s" % win.name, written, 30)
    if len(found) != 1:
        fail("%d values typed in %s, not one: %r" % (len(found), win.name, found))
    place, (name, obj, _) = found[0]
    print("%s: %s of object %s typed in the sheet" % (win.name, name, obj), flush=True)
    return name, int(obj), place


def murcko(win, journal):
    """A click on the scene's background (its bottom left corner) gives it
    the focus; F6 runs "Murcko".  Returns the place of its "COMMAND BEGIN"
    mark, once its "COMMAND END" is written and the program is idle."""
    g = win.view.get_geometry()
    click(win, 12, g.height - 12)
    before = len(records_from_header(journal))
    win.key("F6")

    def ended():
        records = records_from_header(journal)
        marks = [i for i, (k, f) in enumerate(records) if i >= before and k == b"COMMAND" and f[1] == "Murcko"]
        return marks if len(marks) == 2 else None
    begin, end = wait_or_fail("no whole Murcko run in the journal of %s" % win.name, ended, 300)
    records = records_from_header(journal)[begin:end]
    values = sum(1 for k, f in records if k == b"OBJ_PROP" and f[0] == " Murcko")
    regrouped = any(k == b"RECLUSTER" and f[0] == " Murcko" for k, f in records)
    if values != RECORDS or not regrouped:
        fail("Murcko wrote %d values (regrouped: %s), not %d and the regrouping" % (values, regrouped, RECORDS))
    rr.handled(win.screen, win.window)
    return begin


def undo(win, journal):
    """Ctrl+Z over the scene; the field of the one "UNDO" record it writes."""
    before = len(records_from_header(journal))
    win.hover(0.02, 0.98)
    focus(win.screen, win.window)
    tap(win.screen, "z", "Control_L")

    def undone():
        found = [f for k, f in records_from_header(journal)[before:] if k == b"UNDO"]
        return found or None
    found = wait_or_fail("no UNDO record after Ctrl+Z in %s" % win.name, undone, 60)
    rr.handled(win.screen, win.window)
    found = [f for k, f in records_from_header(journal)[before:] if k == b"UNDO"]
    if len(found) != 1:
        fail("Ctrl+Z wrote %d UNDO records in %s, not one: %r" % (len(found), win.name, found))
    return int(found[0][0])


def settle(win):
    """The pointer off the groups, the scene at rest."""
    win.hover(0.01, 0.99)
    return rr.steady_picture(win.screen, win.view)


def check_set(path, original, edit, what):
    """The set written by "-out": the original's records with their values,
    the edit's property of its object reading as typed when an edit is
    given and as in the file otherwise, and no " Murcko" value."""
    got = sd_fields(path)
    if len(got) != len(original):
        fail("%s: %d records written, not %d" % (what, len(got), len(original)))
    murcko = sum(1 for fields in got if " Murcko" in fields)
    if murcko:
        fail('%s: %d records keep a " Murcko" value after the undo' % (what, murcko))
    for i, (fields, before) in enumerate(zip(got, original)):
        expected = dict(before)
        if edit and edit[1] == i:
            expected[edit[0]] = VALUE
        changed = sorted(k for k in expected if fields.get(k) != expected[k])
        if changed:
            fail("%s: record %d differs in %r: %r vs %r" % (what, i, changed, [fields.get(k) for k in changed],
                                                           [expected[k] for k in changed]))


def wait_fingerprints(win, samples):
    wait_or_fail("no fingerprint file of %d records" % RECORDS,
                 lambda: rr.fingerprints_done(os.path.join(samples, "bzr", "FingerPrints.Rfp")), 300)


def session(args, home, settings=SETTINGS, name="tool_undo"):
    """A fresh home's window on its copy, the context help hidden; the
    run's pictures go to the artefacts folder `name`."""
    samples, copy, _ = fresh_home(home, settings)
    own = argparse.Namespace(**vars(args))
    own.artefacts = os.path.join(args.artefacts, name)
    os.makedirs(own.artefacts, exist_ok=True)
    return samples, copy, own


def start(windows, name, copy, extra, args):
    win = windows.start(name, extra)
    win.artefacts = args.artefacts
    win.wait_for_frame(copy, args.bound)
    rr.hide_context_help(win.screen, win.window)
    return win


def run(args, home):
    original = sd_fields(rr.SAMPLE)
    home_a, home_b = os.path.join(home, "a"), os.path.join(home, "b")
    os.makedirs(home_a)
    os.makedirs(home_b)

    # A: [edit, Murcko, Ctrl+Z] live; its "-out" set at the close.
    samples, copy, own = session(args, home_a)
    out_a = os.path.join(samples, "after_undo.sdf")
    journal = os.path.join(samples, "bzr", "log.log")
    with Windows(copy, own, home_a) as windows:
        a = start(windows, "A", copy, ["-out", out_a], own)
        wait_fingerprints(a, samples)
        edit = type_into_first_row(a, journal)
        begin = murcko(a, journal)
        field = undo(a, journal)
        if field != begin:
            fail("A's Ctrl+Z names record %d, not the Murcko run's first (%d)" % (field, begin))
        settle(a).save(os.path.join(own.artefacts, "undone_A.png"))
        a.close()
    check_set(out_a, original, edit[:2], "A's set after Ctrl+Z")
    print("A: Ctrl+Z took back the Murcko run (UNDO %d) and left the typed value" % field, flush=True)

    # B: the same, killed after the Ctrl+Z; C resumes it.
    samples, copy, own = session(args, home_b)
    out_c = os.path.join(samples, "resumed.sdf")
    journal = os.path.join(samples, "bzr", "log.log")
    with Windows(copy, own, home_b) as windows:
        b = start(windows, "B", copy, [], own)
        wait_fingerprints(b, samples)
        edit = type_into_first_row(b, journal)
        begin = murcko(b, journal)
        if undo(b, journal) != begin:
            fail("B's Ctrl+Z names another step than the Murcko run")
        settle(b).save(os.path.join(own.artefacts, "killed_B.png"))
        b.kill()

        c = start(windows, "C", copy, ["-out", out_c], own)
        settle(c).save(os.path.join(own.artefacts, "resumed_C.png"))
        field = undo(c, journal)
        if field > edit[2]:
            fail("C's Ctrl+Z names record %d, after the typed value (%d)" % (field, edit[2]))
        c.close()
    check_set(out_c, original, None, "C's set after a resume and Ctrl+Z")
    print("C: resumed as B left it; Ctrl+Z took back the typed value", flush=True)
    print("PASS", flush=True)
    return 0


if __name__ == "__main__":
    main(run, "veldra-tool-undo-", parser())
