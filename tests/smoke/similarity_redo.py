#!/usr/bin/python3
"""Ctrl+Y after Ctrl+Z gives back what "Group by Similarity" made, end to end.

With the built program, a fresh home and a writable copy of rdkit-data's
bzr.sdf (as readme_run.py):
1. once the fingerprint file holds its 163 records, "%" and Return at the
   threshold prompt group the set by similarity; the journal's records of
   the run (from its "COMMAND BEGIN" mark to its "COMMAND END") give what
   it made: each object's " Similarity" and " SimScore" values, the objects
   of groups of one moved into the group "-1" (their " Similarity" becomes
   "-1");
2. Ctrl+Z takes the run back (one "UNDO" record), Ctrl+Y makes it again
   (one "REDO" record) and Ctrl+S saves;
3. Python RDKit reads the saved file: every record's " Similarity" and
   " SimScore" are the run's;
4. the window closed (code 0), the layout file it writes for the grouping
   shown names exactly the run's groups, and the group "-1" holds exactly
   the run's objects of "-1".
Must run inside an X server (xvfb-run with a screen of 1600x1000x24).
"""
import base64
import glob
import os
import struct
import time
import urllib.parse
import zlib

import readme_run as rr
from readme_run import RECORDS, chord, fail, journal_records
from smoke_support import main, parser, wait_or_fail
from two_windows import Windows, read

SIMILARITY, SCORE = " Similarity", " SimScore"


def run_result(journal, start):
    """The run's records from byte start on, once its end mark is written:
    per object its " Similarity" and " SimScore" values as the run left
    them; None before."""
    records = journal_records(journal, start)
    marks = [i for i, (k, f) in enumerate(records) if k == b"COMMAND" and f[1] == "similarity"]
    if len(marks) < 2:
        return None
    made, regrouped = {}, False
    for keyword, fields in records[marks[0]:marks[1]]:
        if keyword == b"OBJ_PROP" and fields[0] in (SIMILARITY, SCORE):
            made.setdefault(int(fields[1]), {})[fields[0]] = fields[2]
        elif keyword == b"RECLUSTER" and fields[0] == SIMILARITY:
            regrouped = True
        elif keyword == b"OBJ_MOVE" and regrouped:
            # A move writes the group's own name as the grouping value.
            made[int(fields[1])][SIMILARITY] = fields[0].rsplit("\\", 1)[-1]
    return made


def saved_values(path):
    """Per record of the saved file, its " Similarity" and " SimScore" as
    Python RDKit reads them (None for a missing one)."""
    from rdkit import Chem
    out = []
    for mol in Chem.SDMolSupplier(path, sanitize=False, removeHs=False):
        if mol is None:
            fail("RDKit could not read a record of the saved file")
        out.append({p: mol.GetProp(p) if mol.HasProp(p) else None for p in (SIMILARITY, SCORE)})
    return out


def layout_groups(path):
    """The groups of a layout file: name -> the object numbers its slot
    table holds (None for a group of fewer than three, which has none).  A
    record is its key line (the full name, percent-encoded), a line of
    numbers, "lastSlot columns size" and, when size is above 0, the slot
    table's Base64 text of size - 1 bytes with its line end and one more
    line: the table compressed as Qt's qCompress does (a 4-byte length, then
    zlib), 16-bit little-endian object numbers plus 1, 0 for a free slot."""
    data = open(path, "rb").read()
    groups, i = {}, 0
    while i < len(data):
        end = data.index(b"\n", i)
        name = urllib.parse.unquote_to_bytes(data[i:end]).decode("utf-8").rsplit("\\", 1)[-1]
        i = data.index(b"\n", end + 1) + 1
        end = data.index(b"\n", i)
        size = int(data[i:end].split()[2])
        i = end + 1
        members = None
        if size > 0:
            raw = zlib.decompress(base64.b64decode(data[i:i + size - 1])[4:])
            members = sorted(v - 1 for v in struct.unpack("<%dH" % (len(raw) // 2), raw) if v)
            i += size + 1
        groups[name] = members
    return groups


def step(win, journal, keys, keyword):
    """The keys pressed over the scene at rest; waits for the one record
    they write.  Group flights still under way end first and write their
    landings before it."""
    win.hover(0.02, 0.98)
    rr.steady_picture(win.screen, win.view)
    start = len(read(journal))
    win.key(*keys)
    what = "+".join(reversed(keys))
    wait_or_fail("no %s record after %s" % (keyword.decode(), what),
                 lambda: any(k == keyword for k, _ in journal_records(journal, start)), 120)
    rr.handled(win.screen, win.window)
    written = [k for k, _ in journal_records(journal, start)]
    if written.count(keyword) != 1 or any(k != keyword for k in written[written.index(keyword):]) \
            or any(k != b"CLUSTER_MOVE" for k in written[:written.index(keyword)]):
        fail("%s wrote %r, not one %s record" % (what, written, keyword.decode()))


def run(args, home):
    samples, copy, _ = rr.fresh_home(home)
    data_dir = os.path.join(samples, "bzr")
    journal = os.path.join(data_dir, "log.log")
    with Windows(copy, args, home) as windows:
        win = windows.start("similarity_redo", [])
        win.wait_for_frame(copy, args.bound)
        wait_or_fail("no fingerprint file of %d records" % RECORDS,
                     lambda: rr.fingerprints_done(os.path.join(data_dir, "FingerPrints.Rfp")), args.bound)

        start = len(read(journal))
        chord(win.screen, win.window, ["Shift_L", "percent"])
        prompt = wait_or_fail('no threshold prompt after "%"', lambda: next(
            (w for w in win.screen.windows() if win.screen.is_dialog(w)
             and win.screen.title(w) == "Please enter Threshold"), None), 60)
        win.screen.press(prompt, "Return")
        made = wait_or_fail("no whole similarity run in the journal", lambda: run_result(journal, start), 300)
        rr.handled(win.screen, win.window)
        if sorted(made) != list(range(RECORDS)):
            fail("the run labelled %d objects, not %d" % (len(made), RECORDS))
        singles = sorted(obj for obj, v in made.items() if v[SIMILARITY] == "-1")
        if not singles:
            fail('the run put no object into the group "-1"')
        print('the run: %d objects, %d groups, %d objects in "-1"'
              % (len(made), len({v[SIMILARITY] for v in made.values()}), len(singles)), flush=True)

        step(win, journal, ("z", "Control_L"), b"UNDO")
        step(win, journal, ("y", "Control_L"), b"REDO")
        win.key("s", "Control_L")
        wait_or_fail("no journal started afresh by Ctrl+S", lambda: b"\nGROUPS\n" in read(journal), 120)
        rr.handled(win.screen, win.window)
        rr.steady_picture(win.screen, win.view).save(os.path.join(args.artefacts, "similarity_redo.png"))
        layouts = set(glob.glob(os.path.join(data_dir, "*.layout")))
        win.close()

    saved = saved_values(copy)
    if len(saved) != RECORDS:
        fail("the saved file holds %d records, not %d" % (len(saved), RECORDS))
    wrong = [obj for obj, v in enumerate(saved) if v != made[obj]]
    if wrong:
        fail("%d records read back other than the run made them, %d of them in \"-1\"; first %d: %r vs %r"
             % (len(wrong), len(set(wrong) & set(singles)), wrong[0], saved[wrong[0]], made[wrong[0]]))
    fresh = [p for p in glob.glob(os.path.join(data_dir, "*.layout")) if p not in layouts]
    if len(fresh) != 1:
        fail("%d layout files written at the close, not one" % len(fresh))
    groups = layout_groups(fresh[0])
    names = {v[SIMILARITY] for v in made.values()}
    if set(groups) != names:
        fail("the groups after Ctrl+Y are not the run's: %d extra %r, %d missing %r"
             % (len(set(groups) - names), sorted(set(groups) - names)[:5], len(names - set(groups)),
                sorted(names - set(groups))[:5]))
    if groups["-1"] != singles:
        fail('the group "-1" holds %r, not the run\'s %r' % (groups["-1"], singles))
    print('Ctrl+Z, Ctrl+Y, Ctrl+S: the saved values and the %d groups are the run\'s, "-1" with its %d objects'
          % (len(groups), len(singles)), flush=True)
    print("PASS", flush=True)
    return 0


if __name__ == "__main__":
    main(run, "veldra-similarity-redo-", parser())
