#!/usr/bin/python3
"""Ctrl+Z and Ctrl+Y after two tools, whichever views are open and wherever
the focus is, end to end.

With the built program, a fresh home whose stored settings bind "Lipinski
Filter" to Ctrl+F5, "Ruleof3 Filter" to Ctrl+F7, "Murcko" to F5,
"Canonical Smile" to Ctrl+F6, "SpreadSheet" to F9, "Undo" to Ctrl+Z, "Redo"
to Ctrl+Y and the context help to "$" (group "shortcuts", which replaces
every key), and a writable copy of rdkit-data's bzr.sdf grouped by
"Cluster" (the grouping prompt's default), one window per case of the
table below, each with "-out":
1. F9 shows the sheet; a click on the first row's "ACTIVITY" cell and
   Ctrl+V paste a value from the X clipboard into it; the sheet stays open,
   or F9 closes it again;
2. a click on the scene's background gives the scene the focus; with a
   filter, its key flags the objects that break its rule: Lipinski's, as
   the user who met the fault chose, flags none of this set, the rule of 3
   flags 134 of its 163 molecules, which the scene then leaves out;
3. F5 runs "Murcko" (163 " Murcko" values, then the regrouping by
   " Murcko"), Ctrl+F6 "Canonical Smile" (163 " Smile" values);
4. Ctrl+Z, Ctrl+Z and Ctrl+Y, each with the focus where the case puts it:
   in the scene, given by a click on it that changes nothing (on the widest
   group beside its molecules, which grabs the group and lets it go where
   it was), or in the sheet, which takes it when the pointer comes in.
   The first Ctrl+Z writes one "UNDO" record naming the first record
   of the Canonical Smile run, the second one naming the Murcko run's, and
   Ctrl+Y one "REDO" record naming the Murcko run's again;
5. the window closed, the set written by "-out" holds the pasted value,
   163 " Murcko" values (redone) and no " Smile" value (undone).
Must run inside an X server (xvfb-run with a screen of 1600x1000x24).
"""
import argparse
import os

import readme_run as rr
from readme_run import RECORDS, fail
from smoke_support import fresh_home, main, parser, tap, wait_or_fail
from tool_undo import click, records_from_header, sd_fields, wait_fingerprints
from two_windows import Windows
from workbook_clipboard import ClipboardOwner

SETTINGS = """[shortcuts]
Lipinski%20Filter=Ctrl+F5
Ruleof3%20Filter=Ctrl+F7
Murcko=F5
Canonical%20Smile=Ctrl+F6
SpreadSheet=F9
Undo=Ctrl+Z
Redo=Ctrl+Y
Show/Hide%20contextual%20help=$
"""
VALUE = "6.25"

# name, the sheet left open, the filter's key (None: no filter), where the
# focus is for Ctrl+Z, Ctrl+Z and Ctrl+Y.
LIPINSKI, RULE_OF_3 = "F5", "F7"
CASES = [
    ("plain", False, None, ("scene", "scene", "scene")),
    ("sheet", True, None, ("sheet", "scene", "sheet")),
    ("filter", False, RULE_OF_3, ("scene", "scene", "scene")),
    ("both", True, RULE_OF_3, ("scene", "sheet", "scene")),
    ("issue", True, LIPINSKI, ("scene", "scene", "scene")),
]


def paste_into_first_row(win):
    """F9 shows the sheet; a click on the first row's third column and
    Ctrl+V with VALUE on the X clipboard.  Returns the property and object
    of the "OBJ_PROP" record written."""
    before = len(records_from_header(win.journal))
    g = win.view.get_geometry()
    win.key("F9")
    wait_or_fail("no sheet under the scene after F9", lambda: win.view.get_geometry().height < g.height - 40, 30)
    rr.handled(win.screen, win.window)
    g = win.view.get_geometry()
    click(win, int(g.width * 0.64), g.height + 48)
    text = VALUE.encode()
    owner = ClipboardOwner({"UTF8_STRING": text, "text/plain;charset=utf-8": text, "text/plain": text, "STRING": text})
    owner.start()
    try:
        tap(win.screen, "v", "Control_L")
        found = wait_or_fail("no pasted value in the journal of %s" % win.name,
                             lambda: [f for k, f in records_from_header(win.journal)[before:]
                                      if k == b"OBJ_PROP" and f[2] == VALUE], 30)
    finally:
        owner.stop = True
    if len(found) != 1:
        fail("%d values pasted in %s, not one: %r" % (len(found), win.name, found))
    rr.handled(win.screen, win.window)
    return found[0][0], int(found[0][1])


def run_tool(win, key, held, text, name):
    """The key runs a tool; returns the place of its "COMMAND BEGIN" mark
    once its "COMMAND END" is written, after checking that it wrote one
    value of the property per record."""
    before = len(records_from_header(win.journal))
    win.key(key, held)

    def ended():
        marks = [before + i for i, (k, f) in enumerate(records_from_header(win.journal)[before:])
                 if k == b"COMMAND" and f[1] == text]
        return marks if len(marks) == 2 else None
    begin, end = wait_or_fail("no whole %s run in the journal of %s" % (text, win.name), ended, 300)
    values = sum(1 for k, f in records_from_header(win.journal)[begin:end] if k == b"OBJ_PROP" and f[0] == name)
    if values != RECORDS:
        fail("%s wrote %d %r values in %s, not %d" % (text, values, name, win.name, RECORDS))
    rr.handled(win.screen, win.window)
    return begin


def free_cell(win):
    """A pixel of the scene in the bottom right cell of its widest group,
    found by the long runs of one saturated colour that its frame and cell
    lines draw across it.  That group holds 163 molecules before "Murcko"
    and 43 after it, neither a whole grid: the cell is free, and a click
    there lands on the group beside its molecules."""
    img = rr.steady_picture(win.screen, win.view).convert("RGB")
    px = img.load()
    runs = []
    for y in range(img.height):
        start, ref = None, None
        for x in range(img.width + 1):
            p = px[x, y] if x < img.width else None
            saturated = p is not None and max(p) - min(p) > 40
            if saturated and start is not None and all(abs(p[k] - ref[k]) <= 30 for k in range(3)):
                continue
            if start is not None:
                runs.append((x - start, start, y))
            start, ref = (x, p) if saturated else (None, None)
    length, left, _ = max(runs)
    if length < img.width // 5:
        fail("%s: no group drawn across the scene (longest line %d pixels)" % (win.name, length))
    bottom = max(y for n, x, y in runs if n >= length - 3 and abs(x - left) <= 3)
    return left + length - 6, bottom - 6


def focus_on(win, where):
    """A click on the scene where it changes nothing (on a group beside its
    molecules), or the pointer into the sheet, which takes the focus then."""
    if where == "scene":
        click(win, *free_cell(win))
    else:
        g = win.view.get_geometry()
        win.screen.point(win.view, int(g.width * 0.5), g.height + 48)
    rr.handled(win.screen, win.window)


def ctrl_key(win, key, where):
    """The focus where asked, then Ctrl and the key; the first field of the
    one "UNDO" or "REDO" record it writes (the record its step began at),
    None when it writes none."""
    focus_on(win, where)
    before = len(records_from_header(win.journal))
    tap(win.screen, key, "Control_L")
    rr.handled(win.screen, win.window)
    keyword = b"UNDO" if key == "z" else b"REDO"
    rr.wait_until(lambda: any(k == keyword for k, f in records_from_header(win.journal)[before:]), 30)
    # A second record would be written by now.
    rr.handled(win.screen, win.window)
    found = [(k, f) for k, f in records_from_header(win.journal)[before:] if k in (b"UNDO", b"REDO")]
    print("%s: Ctrl+%s with the focus in the %s wrote %r" % (win.name, key.upper(), where, found), flush=True)
    if not found:
        return None
    if len(found) != 1 or found[0][0] != keyword:
        fail("Ctrl+%s (focus in the %s) wrote %r in %s, not one %s record"
             % (key.upper(), where, found, win.name, keyword.decode()))
    return found[0][1][0]


def set_problem(path, edit):
    """What the set written by "-out" lacks: the pasted value, the Murcko
    values (redone), no Smile value (undone); None when nothing."""
    got = sd_fields(path)
    if len(got) != RECORDS:
        return "%d records written, not %d" % (len(got), RECORDS)
    murcko = sum(1 for fields in got if " Murcko" in fields)
    smile = sum(1 for fields in got if " Smile" in fields)
    pasted = got[edit[1]].get(edit[0])
    print('the set written: %d " Murcko", %d " Smile" values, the pasted cell %r' % (murcko, smile, pasted),
          flush=True)
    wrong = []
    if murcko != RECORDS:
        wrong.append('%d " Murcko" values, not %d' % (murcko, RECORDS))
    if smile:
        wrong.append('%d " Smile" values, not 0' % smile)
    if pasted != VALUE:
        wrong.append("the pasted cell %r, not %r" % (pasted, VALUE))
    return ", ".join(wrong) or None


def atom_pixels(img):
    """Pixels of atoms drawn in full colour (blue nitrogens, red oxygens and
    the like).  A group's cell lines take a random hue at the default
    saturation, 0.4, so no channel of theirs is 130 below the strongest: they
    are left out, whatever hue they got."""
    count = 0
    for r, g, b in img.convert("RGB").getdata():
        top = max(r, g, b)
        if top - min(r, g, b) > 130 and top in (r, b):
            count += 1
    return count


def apply_filter(win, key, artefacts):
    """Ctrl and the filter's key; the rule of 3 must leave out most of the
    molecules, and their coloured atoms with them."""
    shots = [rr.steady_picture(win.screen, win.view)]
    win.key(key, "Control_L")
    rr.handled(win.screen, win.window)
    shots.append(rr.steady_picture(win.screen, win.view))
    for shot, when in zip(shots, ("before", "after")):
        shot.save(os.path.join(artefacts, "%s_filter_%s.png" % (win.name, when)))
    before, after = (atom_pixels(shot) for shot in shots)
    print("%s: %d atom pixels before the filter, %d after" % (win.name, before, after), flush=True)
    if key == RULE_OF_3 and not after < before / 2:
        fail("%s: the rule of 3 left %d of %d atom pixels drawn" % (win.name, after, before))


def case(args, home, name, sheet, filtered, focus):
    os.makedirs(home)
    samples, copy, _ = fresh_home(home, SETTINGS)
    own = argparse.Namespace(**vars(args))
    own.artefacts = os.path.join(args.artefacts, "undo_views")
    os.makedirs(own.artefacts, exist_ok=True)
    out = os.path.join(samples, "out.sdf")
    with Windows(copy, own, home) as windows:
        win = windows.start(name, ["-out", out])
        win.journal = os.path.join(samples, "bzr", "log.log")
        win.wait_for_frame(copy, args.bound)
        rr.hide_context_help(win.screen, win.window)
        wait_fingerprints(win, samples)
        edit = paste_into_first_row(win)
        if not sheet:
            g = win.view.get_geometry()
            win.key("F9")
            wait_or_fail("the sheet still shown after F9", lambda: win.view.get_geometry().height > g.height + 40, 30)
        g = win.view.get_geometry()
        click(win, 12, g.height - 12)
        if filtered:
            apply_filter(win, filtered, own.artefacts)
        murcko = run_tool(win, "F5", None, "Murcko", " Murcko")
        smile = run_tool(win, "F6", "Control_L", "canonical SMILES", " Smile")
        rr.steady_picture(win.screen, win.view).save(os.path.join(own.artefacts, "%s_tools.png" % name))
        named = [ctrl_key(win, key, where) for key, where in zip(("z", "z", "y"), focus)]
        win.screen.picture(win.window).save(os.path.join(own.artefacts, "%s.png" % name))
        win.close()
    problems = []
    expected = [str(smile), str(murcko), str(murcko)]
    if named != expected:
        problems.append("Ctrl+Z, Ctrl+Z, Ctrl+Y name records %r, not %r (the Smile run, the Murcko run twice)"
                        % (named, expected))
    problem = set_problem(out, edit)
    if problem:
        problems.append("the set written: " + problem)
    if problems:
        fail("%s: %s" % (name, "; ".join(problems)))
    print("%s: the Smile run taken back, the Murcko run taken back and made again" % name, flush=True)


def run(args, home):
    failed = []
    for name, sheet, filtered, focus in CASES:
        try:
            case(args, os.path.join(home, name), name, sheet, filtered, focus)
        except SystemExit:  # its failure is printed; the other cases still run
            failed.append(name)
    if failed:
        fail("cases failed: %s" % ", ".join(failed))
    print("PASS", flush=True)
    return 0


if __name__ == "__main__":
    main(run, "veldra-undo-views-", parser())
