#!/usr/bin/python3
"""A set with appended files resumes whole, end to end.

With the built program, a fresh home whose stored settings bind "Add files"
to F4 (group "shortcuts", with "Rename" on F2 and the context help on "$"), a writable copy of rdkit-data's bzr.sdf (163
records, every second one with a "SourceFile" field of its own, "own-0",
"own-2", ...) and a file of the first 5 records of cdk2.sdf beside it,
twice, each time in a folder of its own:
1. window A opens the copy; F4 opens "Open Molecule Files", the path of the
   5-record file is typed and taken with Return, the grouping prompt takes
   its default: the window's title names the appended file;
2. F2 over a drawn molecule of bzr.sdf renames it (its " Title", the
   record's name line); the journal gets the edit;
3. A closes with WM_DELETE_WINDOW, asked nothing, code 0; or A is killed
   with SIGKILL;
4. window B opens the copy of bzr.sdf, window C the appended file, each
   resuming the session (the question answered with its default) and
   writing the set to its "-out" file at close.  Read with Python RDKit,
   each file holds the 168 records, bzr.sdf's 163 and then cdk2.sdf's five,
   in order and with their structures, the new name on the renamed
   molecule alone, and the "SourceFile" of the live set: a record's own
   value, else the path of its file;
5. after the kill, the first byte of the set's journal (its file count) is
   overwritten with a NUL: window D opens the appended file, window E the
   copy of bzr.sdf, each with "-out".  Neither is asked to resume: each is
   told that the journal cannot be resumed and writes its own file's
   records alone, unchanged; the journal and bzr.sdf's link to it stay
   byte for byte.
Must run inside an X server (xvfb-run with a screen of 1600x1000x24).
"""
import argparse
import os
import time

from Xlib.error import XError

import readme_run as rr
from descriptors_import import type_text
from readme_run import RECORDS, fail, journal_records
from smoke_support import (fresh_home, gone, hide_context_help_if_shown, main, molecules_shown, titled,
                           wait_or_fail)
from two_windows import Window, Windows

# A stored "shortcuts" group replaces every key: the others used here too.
SETTINGS = """[shortcuts]
Add%20files=F4
Rename=F2
Show\\Hide%20contextual%20help=$
"""
CDK2 = "/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf"
ADDED = 5
NEW_NAME = "renamed-in-A"


def rdkit_records(path):
    """(name, structure, "SourceFile") of each record, read by RDKit as it
    reads SD files."""
    from rdkit import Chem, RDLogger
    RDLogger.DisableLog("rdApp.*")
    out = []
    for mol in Chem.SDMolSupplier(path, sanitize=False, removeHs=False):
        if mol is None:
            out.append((None, None, None))
            continue
        name = mol.GetProp("_Name") if mol.HasProp("_Name") else ""
        source = mol.GetProp("SourceFile") if mol.HasProp("SourceFile") else None
        try:
            Chem.SanitizeMol(mol)
            structure = Chem.MolToSmiles(mol, isomericSmiles=False)
        except Exception:  # noqa: BLE001 (RDKit's own errors)
            structure = "?%d atoms" % mol.GetNumAtoms()
        out.append((name, structure, source))
    return out


def with_own_sources(source, target):
    """The records of source, every second one (from the first) with a
    "SourceFile" field of its own."""
    with open(source, "rb") as f:
        records = f.read().split(b"$$$$\n")[:-1]
    with open(target, "wb") as f:
        for k, r in enumerate(records):
            own = b"> <SourceFile>\nown-%d\n\n" % k if k % 2 == 0 else b""
            f.write(r + own + b"$$$$\n")


def first_records(source, target, count):
    with open(source, "rb") as f:
        records = f.read().split(b"$$$$\n")[:count]
    with open(target, "wb") as f:
        f.write(b"".join(r + b"$$$$\n" for r in records))


def append_file(win, added, bound):
    """F4, the path typed into the open dialog, then the grouping prompt's
    default: the window comes to name the appended file."""
    win.key("F4")
    dialog = wait_or_fail("no open dialog after F4", titled(win.screen, "Open Molecule Files"), 60)
    type_text(win.screen, dialog, added)
    win.screen.press(dialog, "Return")
    wait_or_fail("the open dialog still shown", gone(win.screen, dialog), 60)

    def appended():
        win.screen.answer_dialogs()
        if added not in win.screen.title(win.window):
            return None
        try:
            return molecules_shown(win.screen.picture(win.view)) or None
        except XError:  # the view is not shown (yet, or any more)
            return None
    wait_or_fail("no molecules drawn in %s with its title naming %s" % (win.name, added), appended, bound)
    time.sleep(1.0)  # the fit's flight ends


def rename_a_first_file_molecule(win, journal):
    """F2 over drawn molecules until a molecule of the first file (an object
    below 163) has the new name in the journal; returns the numbers of the
    objects renamed."""
    start = os.path.getsize(journal)
    renamed = []
    # A busy machine may show the scene at rest before every picture is drawn.
    deadline = time.monotonic() + 300
    points = []
    while not points and time.monotonic() < deadline:
        img = rr.steady_picture(win.screen, win.view)
        points = rr.molecule_points(img, 40)
    img.save(os.path.join(os.path.dirname(win.log_path), "%s_scene.png" % win.name))
    for x, y in points:
        if not rr.hover(win.screen, win.window, win.view, x, y, afresh=True):
            continue
        from_byte = os.path.getsize(journal)
        win.key("F2")
        dialog = wait_or_fail("no name prompt after F2", titled(win.screen, "New name?"), 30)
        rr.chord(win.screen, dialog, ["Control_L", "a"])
        type_text(win.screen, dialog, NEW_NAME)
        win.screen.press(dialog, "Return")
        rr.handled(win.screen, win.window)

        def renamed_now():
            return [int(fields[1]) for keyword, fields in journal_records(journal, from_byte)
                    if keyword == b"OBJ_PROP" and len(fields) == 3 and fields[2] == NEW_NAME] or None
        objects = wait_or_fail("no rename in the journal of %s" % win.name, renamed_now, 30)
        renamed.append(objects[0])
        if objects[0] < RECORDS:
            print("renamed objects %r (journal from byte %d)" % (renamed, start), flush=True)
            return renamed
        print("object %d is of the appended file: another try" % objects[0], flush=True)
    fail("no molecule of bzr.sdf renamed in %s" % win.name)


def check_written(path, expected, renamed, who):
    """expected: (name, structure, "SourceFile") of each record as the live
    set has it."""
    got = rdkit_records(path)
    if len(got) != len(expected):
        fail("%s: %s has %d records, not %d" % (who, path, len(got), len(expected)))
    for k, ((name, structure, source), (want_name, want_structure, want_source)) in enumerate(zip(got, expected)):
        if structure != want_structure:
            fail("%s: record %d holds %s, not %s" % (who, k, structure, want_structure))
        want = NEW_NAME if k in renamed else want_name
        if name != want:
            fail("%s: record %d is named %r, not %r" % (who, k, name, want))
        if source != want_source:
            fail("%s: record %d has the SourceFile %r, not %r" % (who, k, source, want_source))
    print("%s: %d records, the new name on records %r alone, %d own SourceFile values"
          % (who, len(got), renamed, sum(1 for r in got if r[2] and r[2].startswith("own-"))), flush=True)


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def unreadable_header(args, home, folder, copy, added, journal):
    """The journal's file count overwritten with a NUL: opened from either
    file, it is resumed onto neither, told, and kept with the link."""
    link = os.path.join(folder, "bzr", "log.link")
    data = bytearray(read_bytes(journal))
    data[0] = 0
    with open(journal, "wb") as f:
        f.write(data)
    link_bytes = read_bytes(link)
    for opener, name in ((added, "D"), (copy, "E")):
        out = os.path.join(folder, "out_%s.sdf" % name)
        w = Window("kill_%s" % name, [opener, "-out", out], args, home)
        try:
            w.wait_for_frame(opener, args.bound)
            w.close()
        finally:
            w.kill()
        who = "%s on the damaged journal, from %s" % (name, os.path.basename(opener))
        # The file alone, as it is: read with its own "SourceFile" fields.
        check_written(out, rdkit_records(opener), [], who)
        if "Session File" in w.screen.answered:
            fail("%s: asked to resume (%r)" % (who, w.screen.answered))
        told = "The session journal %s cannot be resumed" % journal
        if told not in w.output():
            fail("%s: not told %r (log %s)" % (who, told, w.log_path))
        if read_bytes(journal) != bytes(data) or not os.path.exists(link) or read_bytes(link) != link_bytes:
            fail("%s: the journal or the link changed" % who)


def round_trip(args, home, samples, ending):
    folder = os.path.join(samples, ending)
    os.makedirs(folder)
    copy = os.path.join(folder, "bzr.sdf")
    added = os.path.join(folder, "added.sdf")
    with_own_sources(rr.SAMPLE, copy)
    first_records(CDK2, added, ADDED)
    # Live, a record of the first file keeps its own "SourceFile"; every
    # other names its file.
    expected = [(n, s, own or copy) for n, s, own in rdkit_records(copy)]
    expected += [(n, s, added) for n, s, _ in rdkit_records(added)]
    if len(expected) != RECORDS + ADDED:
        fail("the sources give %d records" % len(expected))
    journal = os.path.join(folder, "added", "log.log")
    with Windows(copy, args, home) as windows:
        a = windows.start("%s_A" % ending, [])
        a.wait_for_frame(copy, args.bound)
        hide_context_help_if_shown(a.screen, a.window)
        append_file(a, added, args.bound)
        if not os.path.exists(journal):
            fail("no journal beside the appended file")
        header = open(journal, "rb").read().split(b"\n")[:3]
        print("journal header: %r" % header, flush=True)
        renamed = rename_a_first_file_molecule(a, journal)
        if ending == "kill":
            a.kill()
        else:
            a.close()
            if "Before closing" in a.screen.answered:
                fail("A's close asked to save")
        for opener, name in ((copy, "B"), (added, "C")):
            out = os.path.join(folder, "out_%s.sdf" % name)
            w = Window("%s_%s" % (ending, name), [opener, "-out", out], args, home)
            windows.started.append(w)
            # Either file's name: the set it writes tells what it resumed.
            w.wait_for_frame(folder + os.sep, args.bound)
            title = w.screen.title(w.window)
            w.close()
            who = "%s after A's %s, from %s" % (name, ending, os.path.basename(opener))
            check_written(out, expected, renamed, who)
            if added not in title or "Session File" not in w.screen.answered:
                fail("%s: the window titled %r, asked %r" % (who, title, w.screen.answered))
    if ending == "kill":
        unreadable_header(args, home, folder, copy, added, journal)
    return 0


def run(args, home):
    samples, _, _ = fresh_home(home, SETTINGS)
    # A folder of its own: the windows' logs are named as two_windows.py's.
    own = argparse.Namespace(**vars(args))
    own.artefacts = os.path.join(args.artefacts, "append_resume")
    os.makedirs(own.artefacts, exist_ok=True)
    for ending in ("close", "kill"):
        round_trip(own, home, samples, ending)
    print("PASS", flush=True)
    return 0


if __name__ == "__main__":
    main(run, "veldra-append-resume-")
