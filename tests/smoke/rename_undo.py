#!/usr/bin/python3
"""Ctrl+Z and Ctrl+Y across a column renamed from the sheet's header menu,
end to end.

With the built program, a fresh home whose stored settings bind
"SpreadSheet" to F9, "Undo" to Ctrl+Z, "Redo" to Ctrl+Y, "Save" to Ctrl+S
and the context help to "$" (group "shortcuts", which replaces every key),
and a writable copy of rdkit-data's bzr.sdf grouped by "Cluster" (the
grouping prompt's default):
1. F9 shows the sheet; a click on the first row's "ACTIVITY" cell and
   Ctrl+V paste a value from the X clipboard into it;
2. a right click on the "ACTIVITY" header, "Rename" in its menu and
   "REMARK" typed into the prompt rename the column: the journal holds the
   rename between the marks of one step ("COMMAND BEGIN" ... "END");
3. Ctrl+Z writes one "UNDO" naming the rename's first record, Ctrl+Y one
   "REDO" naming it again; Ctrl+S saves: Python RDKit reads every record
   with its "ACTIVITY" value as "REMARK", the pasted value in the first
   record, and no "ACTIVITY" field anywhere;
4. the column renamed again, to "NOTE", and Ctrl+Z: the "UNDO" names that
   rename, and the next Ctrl+S writes the same set as before, with no
   "NOTE" field.
The window's pictures after the first rename and after its Ctrl+Z (the
header reads "REMARK", then "ACTIVITY" again) are kept.
Must run inside an X server (xvfb-run with a screen of 1600x1000x24).
"""
import argparse
import os
import time

from Xlib import X
from Xlib.ext import xtest

import readme_run as rr
from readme_run import RECORDS, fail
from descriptors_import import type_text
from open_failures import all_mapped
from resume_undo import read_back
from smoke_support import focus, fresh_home, gone, main, parser, tap, titled, wait_or_fail
from tool_undo import records_from_header, settle, wait_fingerprints
from two_windows import Windows
from undo_views import paste_into_first_row

SETTINGS = """[shortcuts]
SpreadSheet=F9
Undo=Ctrl+Z
Redo=Ctrl+Y
Save=Ctrl+S
Show/Hide%20contextual%20help=$
"""
VALUE = "6.25"  # what undo_views.paste_into_first_row pastes
PROMPT = "Please enter a new name"


def rename_column(win, old, new):
    """A right click on the third column's header (the pasted cell's),
    "Rename" (the menu's third entry) and the new name typed over the old
    one in the prompt.  Returns the place of the rename's "PROP_RENAME"
    record and that of the "COMMAND BEGIN" mark right before it (None when
    there is none)."""
    before = len(records_from_header(win.journal))
    g = win.view.get_geometry()
    shown = set(w.id for w in all_mapped(win.screen))
    win.screen.point(win.view, int(g.width * 0.64), g.height + 22)
    time.sleep(0.3)
    xtest.fake_input(win.screen.d, X.ButtonPress, 3)
    xtest.fake_input(win.screen.d, X.ButtonRelease, 3)
    win.screen.d.sync()
    wait_or_fail("no menu after a right click on the sheet's header in %s" % win.name,
                 lambda: next((w for w in all_mapped(win.screen) if w.id not in shown), None), 30)
    time.sleep(0.3)
    for key in ("Down", "Down", "Down", "Return"):
        tap(win.screen, key)
    prompt = wait_or_fail("no prompt %r after the menu's Rename in %s" % (PROMPT, win.name),
                          titled(win.screen, PROMPT), 30)
    focus(win.screen, prompt)
    tap(win.screen, "a", "Control_L")
    type_text(win.screen, prompt, new)
    tap(win.screen, "Return")
    wait_or_fail("the prompt still open in %s" % win.name, gone(win.screen, prompt), 30)
    rr.handled(win.screen, win.window)

    def renamed():
        records = records_from_header(win.journal)
        return [i for i, (k, f) in enumerate(records) if i >= before and k == b"PROP_RENAME"] or None
    found = wait_or_fail("no PROP_RENAME record in the journal of %s" % win.name, renamed, 30)
    records = records_from_header(win.journal)
    place = found[0]
    if len(found) != 1 or records[place][1][:2] != [old, new]:
        fail("the rename wrote %r in %s, not one rename of %s to %s"
             % ([records[i] for i in found], win.name, old, new))
    k, f = records[place - 1]
    begin = place - 1 if k == b"COMMAND" and f[0] == "BEGIN" else None
    print("%s: %s renamed %s (record %d, its step's mark %s)" % (win.name, old, new, place, begin), flush=True)
    return place, begin


def ctrl_key(win, key):
    """Ctrl and the key (z: Undo, y: Redo) over the scene, with the window
    focused; the one "UNDO" or "REDO" record it writes, as the place of the
    record whose step it names: its own place less the distance its second
    field gives (the places here count records as the reader above reads
    them, which is not how it reads a save's restated colouring, before
    them: the distance holds where the first field's number would not)."""
    keyword = b"UNDO" if key == "z" else b"REDO"
    before = len(records_from_header(win.journal))
    win.hover(0.02, 0.98)
    focus(win.screen, win.window)
    tap(win.screen, key, "Control_L")
    wait_or_fail("no %s record after Ctrl+%s in %s" % (keyword.decode(), key.upper(), win.name),
                 lambda: any(k == keyword for k, f in records_from_header(win.journal)[before:]), 60)
    rr.handled(win.screen, win.window)
    found = [(before + i, k, f) for i, (k, f) in enumerate(records_from_header(win.journal)[before:])
             if k in (b"UNDO", b"REDO")]
    if len(found) != 1 or found[0][1] != keyword:
        fail("Ctrl+%s wrote %r in %s, not one %s record" % (key.upper(), found, win.name, keyword.decode()))
    place, _, fields = found[0]
    return place - int(fields[1])


def save(win, copy):
    """Ctrl+S; returns the copy as RDKit reads it once the journal has
    started afresh (the save is done)."""
    win.key("s", "Control_L")

    def fresh():
        records = records_from_header(win.journal)
        return (any(k == b"GROUPS" for k, f in records) and not any(k == b"PROP_RENAME" for k, f in records)) or None
    wait_or_fail("no save of %s within the bound (the journal not started afresh)" % win.name, fresh, 60)
    rr.handled(win.screen, win.window)
    return read_back(copy)


def check_saved(got, original, obj, what):
    """Each record as the original with "ACTIVITY" named "REMARK" and the
    pasted value in the pasted record; " index" as the save writes it."""
    if len(got) != len(original):
        fail("%s: %d records, not %d" % (what, len(got), len(original)))
    for i, ((name, fields), (want_name, want)) in enumerate(zip(got, original)):
        expected = {("REMARK" if k == "ACTIVITY" else k): v for k, v in want.items()}
        if i == obj:
            expected["REMARK"] = VALUE
        fields = {k: v for k, v in fields.items() if k != " index"}
        if name != want_name or fields != expected:
            keys = sorted(k for k in set(fields) | set(expected) if fields.get(k) != expected.get(k))
            fail("%s: record %d differs in %r: %r, not %r" % (what, i, keys, [fields.get(k) for k in keys],
                                                            [expected.get(k) for k in keys]))
    print("%s: %d records, each with its value under REMARK, the pasted one in record %d, no ACTIVITY"
          % (what, len(got), obj), flush=True)


def run(args, home):
    samples, copy, _ = fresh_home(home, SETTINGS)
    original = read_back(rr.SAMPLE)
    if len(original) != RECORDS or any("ACTIVITY" not in f for _, f in original):
        fail("the sample is not %d records with an ACTIVITY value each" % RECORDS)
    own = argparse.Namespace(**vars(args))
    own.artefacts = os.path.join(args.artefacts, "rename_undo")
    os.makedirs(own.artefacts, exist_ok=True)
    with Windows(copy, own, home) as windows:
        win = windows.start("A", [])
        win.journal = os.path.join(samples, "bzr", "log.log")
        win.wait_for_frame(copy, args.bound)
        rr.hide_context_help(win.screen, win.window)
        wait_fingerprints(win, samples)
        name, obj = paste_into_first_row(win)
        if name != "ACTIVITY":
            fail("the value went into %r, not ACTIVITY" % name)

        _, begin = rename_column(win, "ACTIVITY", "REMARK")
        win.screen.picture(win.window).save(os.path.join(own.artefacts, "renamed.png"))
        undone = ctrl_key(win, "z")
        win.screen.picture(win.window).save(os.path.join(own.artefacts, "undone.png"))
        redone = ctrl_key(win, "y")
        print("A: Ctrl+Z named record %d, Ctrl+Y record %d" % (undone, redone), flush=True)
        if begin is None or undone != begin or redone != begin:
            fail("Ctrl+Z and Ctrl+Y name records %d and %d, not the rename's step (%s)" % (undone, redone, begin))
        check_saved(save(win, copy), original, obj, "saved after Ctrl+Z and Ctrl+Y")

        _, begin = rename_column(win, "REMARK", "NOTE")
        undone = ctrl_key(win, "z")
        if begin is None or undone != begin:
            fail("Ctrl+Z names record %d, not the second rename's step (%s)" % (undone, begin))
        settle(win).save(os.path.join(own.artefacts, "second_rename_undone.png"))
        check_saved(save(win, copy), original, obj, "saved after the second rename and Ctrl+Z")
        win.close()
    print("PASS", flush=True)
    return 0


if __name__ == "__main__":
    main(run, "veldra-rename-undo-", parser())
