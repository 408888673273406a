#!/usr/bin/python3
"""Hide Selected over several groups is one undo step, end to end.

With the built program, a fresh home whose stored settings bind "Select 10
closest neighbors" to J, "Hide Selected" to F7, "Export to Text" to F8,
"Export selected to Text" to F10, "Undo" to Ctrl+Z, "Redo" to Ctrl+Y and
the context help to "$", and a writable copy of rdkit-data's egfr.sdf (365
records, grouped by their "Cluster" values, the grouping prompt's default:
many small groups):
1. window B: J over a drawn molecule selects it and its 10 nearest (F10
   writes them to "export.csv" beside the file), F7 hides every group that
   holds one of them (at least two groups, each a "CLUSTER_HIDE" record, the
   records marked as one step); F8 writes "export.csv" with one line per
   object shown;
2. one Ctrl+Z writes one "UNDO" record and gives every group back: F8's
   export lists all 365 objects again, and F10's the objects J selected;
   one Ctrl+Y hides the same objects again;
3. B is killed with SIGKILL; window C resumes its session (the question
   answered with its default): the same objects are hidden, and one Ctrl+Z
   gives every group back again.
The scene's pictures before F7, with the groups hidden, after Ctrl+Z and
after the resume are kept.
Must run inside an X server (xvfb-run with a screen of 1600x1000x24).
"""
import argparse
import os

import readme_run as rr
from readme_run import fail
from smoke_support import focus, fresh_home, main, parser, tap, wait_or_fail
from tool_undo import records_from_header, settle, start
from two_windows import Windows

SAMPLE = "/usr/share/RDKit/Contrib/PBF/testData/egfr.sdf"
RECORDS = 365
SETTINGS = """[shortcuts]
Select%2010%20closest%20neighbors=J
Hide%20Selected=F7
Export%20to%20Text=F8
Export%20selected%20to%20Text=F10
Undo=Ctrl+Z
Redo=Ctrl+Y
Show/Hide%20contextual%20help=$
"""


def exported(win, samples, key):
    """The key writes export.csv anew; the lines it lists after its header,
    one per object, sorted."""
    path = os.path.join(samples, "export.csv")
    if os.path.exists(path):
        os.remove(path)
    win.key(key)
    wait_or_fail("no export.csv written by %s in %s" % (key, win.name), lambda: os.path.exists(path) or None, 60)
    rr.handled(win.screen, win.window)
    with open(path, "rb") as f:
        return sorted(f.read().splitlines()[1:])


def shown_objects(win, samples):
    """F8 exports the objects shown: their number."""
    return len(exported(win, samples, "F8"))


def records_since(journal, at, keyword):
    return [f for k, f in records_from_header(journal)[at:] if k == keyword]


def hide_neighbours(win, journal, samples):
    """J over the drawn molecules until F7 hides two groups or more; the
    names of the groups hidden, the journal's record count before F7, the
    objects J selected (as F10 exports them) and the scene at rest between
    J and F7.  A molecule whose neighbours all sit in one group is taken
    back with Ctrl+Z and the next one is tried."""
    for x, y in rr.molecule_points(settle(win)):
        if not rr.hover(win.screen, win.window, win.view, x, y, afresh=True):
            continue
        win.key("j")
        rr.handled(win.screen, win.window)
        picture = settle(win)
        selected = exported(win, samples, "F10")
        at = len(records_from_header(journal))
        win.key("F7")
        rr.handled(win.screen, win.window)
        hidden = [f[0] for f in records_since(journal, at, b"CLUSTER_HIDE") if f[1] == "YES"]
        if len(hidden) >= 2:
            return hidden, at, selected, picture
        if hidden:
            undo(win, journal)
    fail("J then F7 over the drawn molecules never hid two groups")


def undo(win, journal, key="z", keyword=b"UNDO"):
    """Ctrl+Z (or Ctrl+Y) over the scene; exactly one record of its kind."""
    at = len(records_from_header(journal))
    win.hover(0.02, 0.98)
    focus(win.screen, win.window)
    tap(win.screen, key, "Control_L")
    wait_or_fail("no %s record in %s" % (keyword.decode(), win.name),
                 lambda: records_since(journal, at, keyword) or None, 60)
    rr.handled(win.screen, win.window)
    found = records_since(journal, at, keyword)
    if len(found) != 1:
        fail("Ctrl+%s wrote %d %s records in %s, not one" % (key.upper(), len(found), keyword.decode(), win.name))


def undo_shows_all(win, journal, samples, artefacts, when):
    """One Ctrl+Z after Hide Selected: every object shown again."""
    undo(win, journal)
    settle(win).save(os.path.join(artefacts, "undone_%s.png" % win.name))
    shown = shown_objects(win, samples)
    print("%s: %sone Ctrl+Z: %d of %d objects shown" % (win.name, when, shown, RECORDS), flush=True)
    if shown != RECORDS:
        fail("%s: %sone Ctrl+Z after Hide Selected left %d of %d objects hidden"
             % (win.name, when, RECORDS - shown, RECORDS))


def run(args, home):
    samples, copy, _ = fresh_home(home, SETTINGS, SAMPLE)
    own = argparse.Namespace(**vars(args))
    own.artefacts = os.path.join(args.artefacts, "hide_undo")
    os.makedirs(own.artefacts, exist_ok=True)
    journal = os.path.join(samples, "egfr", "log.log")
    fingerprints = os.path.join(samples, "egfr", "FingerPrints.Rfp")
    with Windows(copy, own, home) as windows:
        b = start(windows, "B", copy, [], own)
        wait_or_fail("no fingerprint file of %d records" % RECORDS,
                     lambda: rr.fingerprints_done(fingerprints, RECORDS), 300)
        if shown_objects(b, samples) != RECORDS:
            fail("the export of the new set does not list all %d objects" % RECORDS)
        hidden, at, selected, before = hide_neighbours(b, journal, samples)
        before.save(os.path.join(own.artefacts, "before_hide_B.png"))
        marks = [f[0] for f in records_since(journal, at, b"STEP")]
        after_hide = shown_objects(b, samples)
        settle(b).save(os.path.join(own.artefacts, "hidden_B.png"))
        print("B: J then F7 hid %d groups (%s), %d of %d objects shown, step marks %r"
              % (len(hidden), ", ".join(hidden), after_hide, RECORDS, marks), flush=True)
        if after_hide >= RECORDS:
            fail("F7 hid no object")
        undo_shows_all(b, journal, samples, own.artefacts, "")
        if exported(b, samples, "F10") != selected:
            fail("one Ctrl+Z after Hide Selected did not select J's objects again")
        undo(b, journal, "y", b"REDO")
        rr.handled(b.screen, b.window)
        if shown_objects(b, samples) != after_hide:
            fail("Ctrl+Y did not hide the groups again")
        b.kill()

        c = start(windows, "C", copy, [], own)
        settle(c).save(os.path.join(own.artefacts, "resumed_C.png"))
        if shown_objects(c, samples) != after_hide:
            fail("the resumed session does not hide what B hid")
        undo_shows_all(c, journal, samples, own.artefacts, "resumed, ")
        c.close()
    # A resume makes one step of the records between the marks.
    if marks != ["BEGIN", "END"]:
        fail("Hide Selected's records are not marked as one step: %r" % marks)
    print("PASS", flush=True)
    return 0


if __name__ == "__main__":
    main(run, "veldra-hide-undo-", parser())
