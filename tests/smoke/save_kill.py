#!/usr/bin/python3
"""A session killed after a Save resumes as it was, end to end.

With the built program, a fresh home and a writable copy of rdkit-data's
bzr.sdf (as readme_run.py):
1. window A opens the copy and deletes the object under the pointer (Del);
2. Ctrl+S saves: the file holds 162 records, and the journal starts afresh
   with the groups as they are ("GROUPS") and nothing of before the save;
3. A deletes a second object; the journal names it by its place in the saved
   file.  A third deletion is taken back with Ctrl+Z.  With the pointer off
   the groups and the context help hidden,
   A's picture of the scene is kept and A is killed with SIGKILL;
4. window B resumes the session (the question answered with its default):
   its scene comes to show the molecules in their group with the two holes
   where A left them (its picture becomes A's last one), and closed, it writes
   the set to its "-out" file: the saved file less the record the journal's
   deletion names, 161 records.
Must run inside an X server (xvfb-run with a screen of 1600x1000x24).
"""
import argparse
import os
import re

import readme_run as rr
from readme_run import RECORDS, fail
from smoke_support import changed_share, fresh_home, main, parser, wait_or_fail
from two_windows import Windows, read, records


def names(path):
    """The name line of each record of an SD file."""
    text = read(path).decode("utf-8", "replace")
    return [r.lstrip("\n").split("\n")[0] for r in text.split("$$$$\n") if r.strip()]


def delete_under_pointer(win, journal, before):
    """Del with the pointer on a drawn molecule that the status bar names
    (a frame has picked it), once the journal holds its deletion and the
    program has handled the key: exactly one."""
    for x, y in rr.molecule_points(rr.steady_picture(win.screen, win.view)):
        if not rr.hover(win.screen, win.window, win.view, x, y):
            continue
        win.key("Delete")
        wait_or_fail("no deletion reached the journal of %s" % win.name,
                     lambda: b"OBJ_DELETE" in read(journal)[len(before):], 60)
        rr.handled(win.screen, win.window)
        count = read(journal)[len(before):].count(b"OBJ_DELETE")
        if count != 1:
            fail("Del deleted %d objects in %s, not one" % (count, win.name))
        return
    fail("no molecule of %s named under the pointer" % win.name)


def settle(win):
    """The pointer off the groups and the context help ("$") hidden: what
    they show follows the pointer, not the session; then the scene at rest."""
    win.hover(0.01, 0.99)
    rr.hide_context_help(win.screen, win.window)
    return rr.steady_picture(win.screen, win.view)


def run(args, home):
    samples, copy, _ = fresh_home(home)
    final = os.path.join(samples, "resumed.sdf")
    journal = os.path.join(samples, "bzr", "log.log")
    # A folder of its own: the windows' logs are named as two_windows.py's,
    # which CTest may run at the same time.
    own = argparse.Namespace(**vars(args))
    own.artefacts = os.path.join(args.artefacts, "save_kill")
    os.makedirs(own.artefacts, exist_ok=True)
    with Windows(copy, own, home) as windows:
        a = windows.start("A", [])
        a.wait_for_frame(copy, args.bound)
        delete_under_pointer(a, journal, read(journal))

        a.key("s", "Control_L")
        wait_or_fail("no file of %d records saved" % (RECORDS - 1), lambda: records(copy) == RECORDS - 1, 30)
        wait_or_fail("no journal started afresh with the groups",
                     lambda: b"\nGROUPS\n" in read(journal) and b"OBJ_DELETE" not in read(journal), 30)
        saved = names(copy)
        after_save = read(journal)

        delete_under_pointer(a, journal, after_save)
        tail = read(journal)[len(after_save):].decode("latin-1")
        found = re.search(r"OBJ_DELETE\n(\d+)\n", tail)
        if not found:
            fail("no deletion after the save in the journal: %r" % tail[:200])
        number = int(found.group(1))
        if not 0 <= number < len(saved):
            fail("the deletion names record %d of a file of %d" % (number, len(saved)))
        # A third deletion taken back with Ctrl+Z: the object is in its cell
        # again when the session resumes.
        undo_from = read(journal)
        delete_under_pointer(a, journal, undo_from)
        a.key("z", "Control_L")
        wait_or_fail("no undo reached the journal of A", lambda: b"\nUNDO\n" in read(journal)[len(undo_from):], 30)
        rr.handled(a.screen, a.window)
        # The frame that hides the help comes after the undo's.
        before = settle(a)
        before.save(os.path.join(own.artefacts, "before.png"))
        a.kill()

        b = windows.start("B", ["-out", final])
        b.wait_for_frame(copy, args.bound)
        settle(b)
        share = [1.0]

        def as_left():
            after = b.screen.picture(b.view)
            after.save(os.path.join(own.artefacts, "resumed.png"))
            share[0] = changed_share(before, after)
            return share[0] <= args.tolerance
        resumed = rr.wait_until(as_left, args.bound)
        print("resumed picture differs in %.4f of its pixels" % share[0], flush=True)
        if not resumed:
            fail("the resumed scene is not the one left (%.4f of the pixels differ)" % share[0])
        b.close()
        expected = saved[:number] + saved[number + 1:]
        got = names(final)
        if got != expected:
            lost = sorted(set(expected) - set(got))
            extra = sorted(set(got) - set(expected))
            fail("the resumed set has %d records, not %d (missing %r, extra %r)"
                 % (len(got), len(expected), lost[:5], extra[:5]))
        print("dialogs answered: %r" % windows.answered(), flush=True)
        print("PASS", flush=True)
        return 0


if __name__ == "__main__":
    ap = parser()
    ap.add_argument("--tolerance", type=float, default=0.002)
    main(run, "veldra-save-kill-", ap)
