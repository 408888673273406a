#!/usr/bin/python3
"""A journal damaged in its middle, end to end.

With the built program, a fresh home and a writable copy of rdkit-data's
bzr.sdf (as readme_run.py):
1. window A opens the copy; with the pointer on molecules it protects one
   (P), deletes one (Del), deletes one and takes that back (Ctrl+Z), pastes
   di-iodobenzene from the clipboard (Ctrl+V), protects and deletes a few
   more, and is killed with SIGKILL;
2. 256 NUL bytes are written over the middle of its journal, as a power
   loss leaves in place of what was written;
3. window B resumes the session (the question and the message after it
   answered with their defaults) and, closed, writes the set to its "-out"
   file.  The resume says once that part of the journal could not be read
   and what was skipped, and the written set, read back with RDKit, is the
   session less exactly the edits whose records the NULs hit: every whole
   record after the damage counts.
Must run inside an X server (xvfb-run with a screen of 1600x1000x24).
"""
import argparse
import os

import readme_run as rr
from readme_run import JOURNAL_THREE_FIELDS, RECORDS, fail
from smoke_support import fresh_home, main, parser, wait_or_fail
from two_windows import Windows, read
from workbook_clipboard import DIIODOBENZENE, ClipboardOwner, mdlct

RUN = 256
ROUNDS = 7
TOLD = "Part of the session journal could not be read"


def key_on_molecule(win, journal, key, modifier, keyword, last=False, skip=0):
    """The key with the pointer on a drawn molecule the status bar names
    (from the skip-th on, or from the last ones drawn with last: not those
    protected), until the journal gains a record of the keyword; the records
    it gained."""
    before = read(journal)
    points = rr.molecule_points(rr.steady_picture(win.screen, win.view))
    for x, y in reversed(points) if last else points[skip:] + points[:skip]:
        if not rr.hover(win.screen, win.window, win.view, x, y, afresh=True):
            continue
        win.key(key, modifier)
        if rr.wait_until(lambda: keyword in read(journal)[len(before):], 30):
            rr.handled(win.screen, win.window)
            return read(journal)[len(before):]
    fail("%s on a molecule wrote no %s to the journal of %s" % (key, keyword.decode(), win.name))


def records(data):
    """(start, end, keyword, fields) of each record after the header: every
    word on a line, as the writers write them."""
    lines = data.split(b"\n")
    at = 0
    starts = []
    for line in lines:
        starts.append(at)
        at += len(line) + 1
    i = 2 + int(lines[0])  # the count, the files, the grouping property
    out = []
    while i < len(lines) and lines[i]:
        keyword = lines[i]
        count = 3 if keyword in JOURNAL_THREE_FIELDS else 2
        fields = lines[i + 1:i + 1 + count]
        end = starts[i + 1 + count] if i + 1 + count < len(starts) else len(data)
        out.append((starts[i], end, keyword, fields))
        i += 1 + count
    return out


def expected_session(data, at):
    """What the session is with the records that [at, at + RUN) hits left
    out: the deleted objects, the protected ones, whether the pasted molecule
    is there, and the records hit."""
    deleted, protected, pasted, hit = set(), set(), False, []
    previous = None
    for start, end, keyword, fields in records(data):
        if start < at + RUN and at < end:
            hit.append(keyword.decode())
            previous = None
            continue
        if keyword == b"OBJ_DELETE":
            deleted.add(int(fields[0]))
        elif keyword == b"PROTECT":
            # The protect flag toggles, and the "PROTECT" value follows.
            protected ^= {int(fields[0])}
        elif keyword == b"OBJ_PROP" and fields[0] == b"PROTECT":
            protected.add(int(fields[1]))
        elif keyword == b"OBJ_DELPROP" and fields[0] == b"PROTECT":
            protected.discard(int(fields[1]))
        elif keyword == b"OBJ_NEW":
            pasted = True
        elif keyword == b"UNDO" and previous and previous[0] == b"OBJ_DELETE":
            # The undo right after a deletion takes it back, when that
            # deletion's record is there.
            deleted.discard(int(previous[1][0]))
        previous = (keyword, fields)
    return deleted, protected, pasted, hit


def run(args, home):
    samples, copy, _ = fresh_home(home)
    final = os.path.join(samples, "resumed.sdf")
    journal = os.path.join(samples, "bzr", "log.log")
    own = argparse.Namespace(**vars(args))
    own.artefacts = os.path.join(args.artefacts, "damaged_journal")
    os.makedirs(own.artefacts, exist_ok=True)
    owner = None
    with Windows(copy, own, home) as windows:
        try:
            a = windows.start("A", [])
            a.wait_for_frame(copy, args.bound)
            rr.hide_context_help(a.screen, a.window)
            key_on_molecule(a, journal, "p", None, b"PROTECT")
            key_on_molecule(a, journal, "Delete", None, b"OBJ_DELETE", last=True)
            key_on_molecule(a, journal, "Delete", None, b"OBJ_DELETE", last=True)
            before_undo = read(journal)
            a.key("z", "Control_L")
            wait_or_fail("no undo reached the journal of A", lambda: read(journal)[len(before_undo):].startswith(b"UNDO\n"),
                         30)
            rr.handled(a.screen, a.window)
            owner = ClipboardOwner({"MDLCT": mdlct(DIIODOBENZENE), "chemical/x-mdl-molfile": DIIODOBENZENE.encode()})
            owner.start()
            key_on_molecule(a, journal, "v", "Control_L", b"OBJ_NEW")
            key_on_molecule(a, journal, "Delete", None, b"OBJ_DELETE", last=True)
            # More of the same, so that the middle of the journal has records
            # after it.
            for k in range(1, ROUNDS):
                key_on_molecule(a, journal, "p", None, b"PROTECT", skip=k)
                key_on_molecule(a, journal, "Delete", None, b"OBJ_DELETE", last=True)
            print("edits made: %d journal bytes" % len(read(journal)), flush=True)
            a.kill()
        finally:
            if owner:
                owner.stop = True

        data = read(journal)
        with open(os.path.join(own.artefacts, "journal_before.log"), "wb") as f:
            f.write(data)
        at = len(data) // 2
        deleted, protected, pasted, hit = expected_session(data, at)
        print("journal of %d bytes, %d records; the NULs at %d hit %r" % (len(data), len(records(data)), at, hit),
              flush=True)
        if not hit or not any(start >= at + RUN for start, _, _, _ in records(data)):
            fail("the middle of the journal holds no record with another after it")
        with open(journal, "r+b") as f:
            f.seek(at)
            f.write(b"\0" * RUN)

        b = windows.start("B", ["-out", final])
        b.wait_for_frame(copy, args.bound)
        rr.handled(b.screen, b.window)
        b.screen.answer_dialogs()
        b.close()
        told = [line for line in b.output().split("\n") if TOLD in line or "Records skipped" in line]
        print("told: %r; B's dialogs: %r" % (told, b.screen.answered), flush=True)
        if len([line for line in told if TOLD in line]) != 1:
            fail("the resume did not tell once that part of the journal could not be read")
        if b.screen.answered[:1] != ["Session File"] or len(b.screen.answered) != 2:
            fail("not one message after the resume question (dialogs %r)" % b.screen.answered)

        from rdkit import Chem
        written = [m for m in Chem.SDMolSupplier(final, sanitize=False, removeHs=False)]
        source = [m for m in Chem.SDMolSupplier(copy, sanitize=False, removeHs=False)]
        expected = [source[i].GetProp("_Name") for i in range(RECORDS) if i not in deleted]
        got = [m.GetProp("_Name") for m in written if m is not None]
        iodines = [m for m in written if m is not None and sum(1 for x in m.GetAtoms() if x.GetSymbol() == "I") == 2]
        print("written: %d records (%d pasted), expected %d of the file%s; deleted %r, protected %r"
              % (len(got), len(iodines), len(expected), " and the pasted one" if pasted else "", sorted(deleted),
                 sorted(protected)), flush=True)
        if got[:len(expected)] != expected or len(got) != len(expected) + (1 if pasted else 0):
            fail("the resumed set is not the session less the records hit: %d records, not %d"
                 % (len(got), len(expected) + (1 if pasted else 0)))
        if len(iodines) != (1 if pasted else 0):
            fail("%d pasted molecules written, not %d" % (len(iodines), 1 if pasted else 0))
        names = {m.GetProp("_Name") for m in written if m is not None and m.HasProp("PROTECT")}
        wanted = {source[i].GetProp("_Name") for i in protected if i not in deleted}
        if names != wanted:
            fail("protected %r, not %r" % (sorted(names), sorted(wanted)))
        print("PASS", flush=True)
        return 0


if __name__ == "__main__":
    main(run, "veldra-damaged-journal-", parser())
