#!/usr/bin/python3
"""A session killed at any instant of a Save resumes to the set it had.

With the built program and a fresh home, on a file of RDKit's 2D depictions
of rdkit-data's first_5K.smi (4,993 records, made here with RDKit), for each
kill instant:
1. window A opens a fresh copy of the file and deletes the object under the
   pointer (Del); the journal names it;
2. Ctrl+S saves, and A is killed with SIGKILL at the instant: a delay after
   the key, or the moment the saved file is seen in place of the old one;
3. window B opens the copy, resumes (the question answered with its
   default) and, closed, writes the set to its "-out" file: read back with
   RDKit it holds the file's records less the deleted one, in order, every
   time (4,992 records), whatever the file and the journal were at the kill;
   a window that shows no molecules counts as a set lost.
The records resumed per instant are printed.  Must run inside an X server
(xvfb-run with a screen of 1600x1000x24).
"""
import argparse
import os
import re
import shutil
import time

from rdkit import Chem, RDLogger
from rdkit.Chem import AllChem

from readme_run import fail
from save_kill import delete_under_pointer
from smoke_support import focus, fresh_home, main, parser, tap
from two_windows import Windows, read

NCI = "/usr/share/RDKit/Data/NCI/first_5K.smi"
# Delays after Ctrl+S in seconds; None: the moment the file is replaced.
INSTANTS = [None, 0.2, 0.8, None, 1.6, 3.0, None]


def depictions(path):
    """The sample's SMILES that RDKit reads, with 2D coordinates and their
    number as name, as an SD file; their names in order."""
    RDLogger.DisableLog("rdApp.*")
    names = []
    writer = Chem.SDWriter(path)
    with open(NCI) as f:
        for line in f:
            parts = line.split()
            mol = Chem.MolFromSmiles(parts[0]) if parts else None
            if mol is None:
                continue
            AllChem.Compute2DCoords(mol)
            mol.SetProp("_Name", parts[1])
            writer.write(mol)
            names.append(parts[1])
    writer.close()
    return names


def record_names(path):
    """The names of the records RDKit reads from an SD file, in order; None
    for a record it cannot read."""
    return [m.GetProp("_Name") if m is not None else None
            for m in Chem.SDMolSupplier(path, sanitize=False, removeHs=False)]


def kill_during_save(win, copy, delay):
    """Ctrl+S, then SIGKILL after the delay, or (delay None) as soon as the
    saved file has taken the old one's place."""
    inode = os.stat(copy).st_ino
    focus(win.screen, win.window)
    tap(win.screen, "s", "Control_L")
    start = time.monotonic()
    if delay is None:
        while time.monotonic() - start < 60:
            try:
                if os.stat(copy).st_ino != inode:
                    break
            except OSError:
                pass
        else:
            fail("the saved file never took the old one's place")
    else:
        time.sleep(delay)  # the instant of the kill, not a wait for a result
    win.proc.kill()
    win.proc.wait()
    return time.monotonic() - start


def run(args, home):
    made = os.path.join(home, "nci5k.sdf")
    names = depictions(made)
    samples, _, _ = fresh_home(home, sample=made)
    own = argparse.Namespace(**vars(args))
    own.artefacts = os.path.join(args.artefacts, "save_kill_instants")
    os.makedirs(own.artefacts, exist_ok=True)
    results = []
    for k, delay in enumerate(INSTANTS):
        folder = os.path.join(samples, "run%d" % k)
        os.makedirs(folder)
        copy = os.path.join(folder, "nci5k.sdf")
        shutil.copy(made, copy)
        journal = os.path.join(folder, "nci5k", "log.log")
        final = os.path.join(folder, "resumed.sdf")
        with Windows(copy, own, home) as windows:
            a = windows.start("A%d" % k, [])
            a.wait_for_frame(copy, args.bound)
            delete_under_pointer(a, journal, read(journal))
            found = re.search(rb"OBJ_DELETE\n(\d+)\n", read(journal))
            if not found:
                fail("no deletion in the journal")
            deleted = int(found.group(1))
            expected = names[:deleted] + names[deleted + 1:]
            took = kill_during_save(a, copy, delay)
            on_disk = record_names(copy)

            b = windows.start("B%d" % k, ["-out", final])
            try:
                b.wait_for_frame(copy, args.bound)
                b.close()
                got = record_names(final)
            except SystemExit:
                # Told already; the other instants are still tried.
                got = []
        instant = "replaced" if delay is None else "%.2f s" % delay
        results.append((instant, took, len(on_disk), len(got), got == expected))
        print("kill %s after Ctrl+S (at %.3f s): file held %d records, resumed set %d records, %s"
              % (instant, took, len(on_disk), len(got), "as live" if got == expected else "NOT as live"),
              flush=True)
    bad = [r for r in results if not r[4]]
    if bad:
        fail("resumed sets unlike the live one (%d expected) at: %s"
             % (len(names) - 1, ", ".join("%s (%d records)" % (r[0], r[3]) for r in bad)))
    print("PASS", flush=True)
    return 0


if __name__ == "__main__":
    main(run, "veldra-save-kill-instants-", parser())
