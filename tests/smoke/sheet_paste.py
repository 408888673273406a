#!/usr/bin/python3
"""The sheet's copy and paste act on the rows the user sees, end to end.

With the built program, a fresh home whose stored settings bind
"SpreadSheet" to F9 and keep the usual keys of "Save" (Ctrl+S), "Delete
Object" (Del), "Paste" (Ctrl+V) and "Copy Object image" (Ctrl+C) (group
"shortcuts", which replaces every key), the colour look, and a writable copy
of rdkit-data's egfr.sdf (365 records) grouped by "Cluster" (the grouping
prompt's default):
1. F9 shows the sheet under the scene; a click on a cell of its first row
   and Down four times make the fifth object current, and the camera flies
   to it; Del with the pointer on the molecule at the scene's centre deletes
   it (object k, k >= 2, read from the journal): its row goes from the sheet;
2. the sheet's corner button selects every cell and Ctrl+C puts on the X
   clipboard one line per row shown: 364 lines, the "id" values of the
   records in file order less the deleted one's;
3. Ctrl+Home, Right to the "MODEL.SOURCE" column and Down k - 2 times make
   the cell two rows above the deleted one current, and Ctrl+V pastes
   "A\\nB\\nC\\n" from the X clipboard: the journal gets "A" and "B" for
   objects k - 2 and k - 1 and "C" for object k + 1, the row shown next,
   and nothing for the deleted one;
4. Ctrl+S writes 364 records, read back with Python RDKit: the values of
   the edited set, "C" once, on the record after the deleted one.
In a window of its own, the same deletion and Ctrl+Z over the scene: the
molecule comes back, and its row with it: the corner button and Ctrl+C copy
365 lines, every "id" in file order.
Must run inside an X server (xvfb-run with a screen of 1600x1000x24).
"""
import argparse
import os
import time

from rdkit import Chem

import readme_run as rr
from readme_run import fail, journal_deletions, journal_records
from smoke_support import focus, fresh_home, main, parser, tap, wait_or_fail
from tool_undo import click
from two_windows import Windows, read, records
from workbook_clipboard import ClipboardOwner, clipboard_read

SAMPLE = "/usr/share/RDKit/Contrib/PBF/testData/egfr.sdf"
SETTINGS = """[options]
blackandwhite=false

[shortcuts]
SpreadSheet=F9
Save=Ctrl+S
Delete%20Object=Del
Paste=Ctrl+V
Copy%20Object%20image=Ctrl+C
Undo=Ctrl+Z
Show/Hide%20contextual%20help=$
"""
PASTED = "A\nB\nC\n"
PROPERTY = "MODEL.SOURCE"


def read_back(path):
    """Per record of an SD file as RDKit reads it, its data fields."""
    out = []
    for mol in Chem.SDMolSupplier(path, sanitize=False, removeHs=False):
        if mol is None:
            fail("RDKit cannot read a record of %s" % path)
        out.append({name: mol.GetProp(name) for name in mol.GetPropNames()})
    return out


def keys(win, key, times=1, held=None):
    """The key tapped times over, then the program's handling of them waited for."""
    for _ in range(times):
        tap(win.screen, key, held)
    rr.handled(win.screen, win.window)


def show_sheet(win):
    g = win.view.get_geometry()
    win.key("F9")
    wait_or_fail("no sheet under the scene after F9",
                 lambda: win.view.get_geometry().height < g.height - 40 or None, 60)
    rr.handled(win.screen, win.window)
    time.sleep(1)  # the dock's layout settles
    return win.view.get_geometry()


def first_row_cell(win, shown):
    """A click on a cell of the sheet's first row: the sheet takes the keys."""
    click(win, int(shown.width * 0.64), shown.height + 48)
    rr.handled(win.screen, win.window)


def is_cell(p):
    """A cell's white, or the blue of a selected one."""
    return min(p[:3]) >= 253 or (abs(p[0] - 48) < 12 and abs(p[1] - 141) < 12 and abs(p[2] - 199) < 12)


def corner_button(win, shown):
    """The sheet's corner button, in the view's coordinates: just left of
    the first cell of the first row shown, level with the column header
    above it."""
    picture = win.screen.picture(win.window)
    box = rr.view_box(win.screen, win.window)
    y = box[1] + shown.height + 48
    x = next((x for x in range(box[0], box[0] + box[2]) if is_cell(picture.getpixel((x, y)))), None)
    if x is None:
        fail("no cell in the sheet's first row")
    # Up the row header, past its first section, to the line under the
    # column header.
    x -= 4
    top = y
    while top > box[1] + shown.height and min(picture.getpixel((x, top))[:3]) > 200:
        top -= 1
    return x - box[0], top - 6 - box[1]


def delete_fifth(win, journal, shown):
    """The fifth row made current from the sheet, Del over the scene's
    centre; the object deleted."""
    first_row_cell(win, shown)
    keys(win, "Down", 4)
    picture = rr.steady_picture(win.screen, win.view)
    picture.save(os.path.join(win.artefacts, "current.png"))
    before = read(journal)
    if not rr.hover(win.screen, win.window, win.view, shown.width // 2, shown.height // 2, afresh=True):
        fail("no molecule named under the pointer at the scene's centre")
    win.key("Delete")
    wait_or_fail("no deletion in the journal", lambda: journal_deletions(journal, len(before)) or None, 60)
    rr.handled(win.screen, win.window)
    deleted = journal_deletions(journal, len(before))
    props = [f for k, f in journal_records(journal, len(before)) if k == b"OBJ_PROP"]
    if len(deleted) != 1 or props:
        fail("Del made %r deletions and %d values, not one deletion" % (deleted, len(props)))
    print("object %d deleted" % deleted[0], flush=True)
    return deleted[0]


def copy_all(win, shown, original, deleted=None):
    """The corner button and Ctrl+C: the clipboard's lines; checks them
    against the records shown (every one but the deleted one, if any).
    Returns the place of PROPERTY among the columns copied."""
    x, y = corner_button(win, shown)
    first_row_cell(win, shown)
    click(win, x, y)
    rr.handled(win.screen, win.window)
    win.screen.picture(win.window).save(os.path.join(win.artefacts, "all_selected_%s.png" % (
        "all" if deleted is None else "less_%d" % deleted)))
    keys(win, "c", 1, "Control_L")
    text = wait_or_fail("no text on the clipboard after Ctrl+C",
                        lambda: clipboard_read("UTF8_STRING"), 30).decode("utf-8")
    lines = text.split("\n")
    if lines[-1] != "":
        fail("the copy does not end with a line feed")
    rows = [line.split("\t") for line in lines[:-1]]
    shown_ids = [r["id"] for i, r in enumerate(original) if i != deleted]
    print("the copy holds %d lines for %d records shown" % (len(rows), len(shown_ids)), flush=True)
    if len(rows) != len(shown_ids):
        fail("the copy holds %d lines, not the %d rows shown" % (len(rows), len(shown_ids)))
    id_column = next((j for j, v in enumerate(rows[0]) if v == shown_ids[0]), None)
    column = next((j for j, v in enumerate(rows[0]) if v == original[0][PROPERTY]), None)
    if id_column is None or column is None:
        fail("no id or %s column in the copy's first line %r" % (PROPERTY, rows[0]))
    ids = [r[id_column] if len(r) > id_column else None for r in rows]
    if ids != shown_ids:
        wrong = next(i for i, (a, b) in enumerate(zip(ids, shown_ids)) if a != b)
        fail("line %d of the copy holds id %r, not %r (deleted: %r)" % (wrong, ids[wrong], shown_ids[wrong],
                                                                      original[deleted]["id"]))
    return column


def undo_over_scene(win, journal):
    """Ctrl+Z with the pointer on the scene, away from any molecule: one
    "UNDO" record."""
    before = read(journal)
    win.hover(0.02, 0.98)
    focus(win.screen, win.window)
    tap(win.screen, "z", "Control_L")

    def undone():
        return [f for k, f in journal_records(journal, len(before)) if k == b"UNDO"] or None
    wait_or_fail("no UNDO record after Ctrl+Z over the scene", undone, 60)
    rr.handled(win.screen, win.window)
    if len(undone()) != 1:
        fail("Ctrl+Z over the scene wrote %d UNDO records, not one" % len(undone()))


def paste_above(win, journal, shown, deleted, column):
    """Ctrl+V of PASTED into PROPERTY two rows above the deleted one; the
    values the journal got, by object."""
    before = read(journal)
    owner = ClipboardOwner({"UTF8_STRING": PASTED.encode(), "text/plain;charset=utf-8": PASTED.encode(),
                            "text/plain": PASTED.encode()})
    owner.start()
    try:
        first_row_cell(win, shown)
        keys(win, "Home", 1, "Control_L")
        keys(win, "Right", column)
        keys(win, "Down", deleted - 2)
        win.screen.picture(win.window).save(os.path.join(win.artefacts, "anchor.png"))
        keys(win, "v", 1, "Control_L")

        def written():
            values = [f for k, f in journal_records(journal, len(before)) if k == b"OBJ_PROP" and f[0] == PROPERTY]
            return values if len(values) >= 3 else None
        wait_or_fail(lambda: "no three pasted values in the journal (clipboard served %r)" % owner.served,
                     written, 60)
        rr.handled(win.screen, win.window)
    finally:
        owner.stop = True
        owner.join(5)
    got = {int(f[1]): f[2] for k, f in journal_records(journal, len(before)) if k == b"OBJ_PROP" and f[0] == PROPERTY}
    want = {deleted - 2: "A", deleted - 1: "B", deleted + 1: "C"}
    print("pasted: %r" % got, flush=True)
    if got != want:
        fail("the paste wrote %r, not %r (object %d deleted)" % (got, want, deleted))


def save_and_read(win, copy, original, deleted):
    win.hover(0.5, 0.5)
    win.key("s", "Control_L")
    wait_or_fail("no file of %d records saved" % (len(original) - 1), lambda: records(copy) == len(original) - 1, 60)
    rr.handled(win.screen, win.window)
    got = read_back(copy)
    want = [dict(r) for i, r in enumerate(original) if i != deleted]
    for obj, value in ((deleted - 2, "A"), (deleted - 1, "B"), (deleted + 1, "C")):
        want[obj if obj < deleted else obj - 1][PROPERTY] = value
    where_c = [i for i, r in enumerate(got) if r.get(PROPERTY) == "C"]
    print("saved: %d records, \"C\" on record(s) %r" % (len(got), where_c), flush=True)
    for i, (a, b) in enumerate(zip(got, want)):
        changed = sorted(k for k in set(a) | set(b) if k != " index" and a.get(k) != b.get(k))
        if changed:
            fail("saved record %d differs in %r: %r, not %r" % (i, changed, [a.get(k) for k in changed],
                                                               [b.get(k) for k in changed]))
    if len(got) != len(want) or where_c != [deleted]:
        fail("the saved file has %d records, \"C\" on %r" % (len(got), where_c))


def fresh_copy(args, home, scenario):
    """A fresh home: the copy of the sample, its journal, the options with
    the scenario's own artefacts folder."""
    samples, copy, _ = fresh_home(home, SETTINGS, SAMPLE)
    own = argparse.Namespace(**vars(args))
    own.artefacts = os.path.join(args.artefacts, scenario)
    os.makedirs(own.artefacts, exist_ok=True)
    return copy, os.path.join(samples, "egfr", "log.log"), own


def start_with_sheet(windows, copy, own):
    """The window on the copy, resized for the sheet, the sheet shown; the
    window and the scene's geometry with the sheet."""
    win = windows.start("A", [])
    win.artefacts = own.artefacts
    win.wait_for_frame(copy, own.bound)
    # Room for the sheet: the window takes most of the screen.
    win.window.configure(x=0, y=0, width=1500, height=960)
    win.screen.d.sync()
    wait_or_fail("the window not resized", lambda: win.window.get_geometry().height == 960 or None, 30)
    rr.handled(win.screen, win.window)
    rr.hide_context_help(win.screen, win.window)
    return win, show_sheet(win)


def paste_over_deleted(args, home):
    copy, journal, own = fresh_copy(args, home, "sheet_paste")
    original = read_back(copy)
    with Windows(copy, own, home) as windows:
        win, shown = start_with_sheet(windows, copy, own)
        deleted = delete_fifth(win, journal, shown)
        if not 2 <= deleted < len(original) - 1:
            fail("object %d deleted: no two rows above it and one below" % deleted)
        column = copy_all(win, shown, original, deleted)
        paste_above(win, journal, shown, deleted, column)
        save_and_read(win, copy, original, deleted)
        win.screen.picture(win.window).save(os.path.join(own.artefacts, "saved.png"))
        win.close()


def deletion_undone(args, home):
    copy, journal, own = fresh_copy(args, home, "sheet_undelete")
    original = read_back(copy)
    with Windows(copy, own, home) as windows:
        win, shown = start_with_sheet(windows, copy, own)
        delete_fifth(win, journal, shown)
        undo_over_scene(win, journal)
        copy_all(win, shown, original)
        win.close()


if __name__ == "__main__":
    main([paste_over_deleted, deletion_undone], "veldra-sheet-paste-", parser())
