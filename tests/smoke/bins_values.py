#!/usr/bin/python3
"""A bin width never rewrites a value, end to end.

With the built program, a fresh home, a writable copy of rdkit-data's
bzr.sdf (as readme_run.py) and one of cdk2.sdf ("Cluster" 1 to 32):
1. window A starts on bzr.sdf; "3" is typed into "Bins:" (a click on the
   box, Return after it);
2. File > Open (Ctrl+O) names the cdk2.sdf copy in the file dialog, the
   grouping prompt takes its default ("Cluster"); the width typed for bzr.sdf
   does not apply: the journal holds no moved object and no bin width, and
   Ctrl+S writes 47 records whose "Cluster" values, read with Python RDKit,
   are the file's;
3. "3" typed into "Bins:" with cdk2.sdf open merges its groups (the journal
   holds the width and the regrouping, and no value); Ctrl+S again writes
   the file's 47 values; A's scene and its "Bins:" box are kept and A is
   killed with SIGKILL;
4. window B resumes the session (the question answered with its default):
   its scene comes to show the merged groups A showed, its box shows "3",
   and closed, it writes its "-out" file: 47 records, the file's values.
Must run inside an X server (xvfb-run with a screen of 1600x1000x24).
"""
import argparse
import json
import os
import shutil
import subprocess
import time

from Xlib import X
from Xlib.ext import xtest

import readme_run as rr
from readme_run import fail
from smoke_support import changed_share, focus, fresh_home, main, parser, tap, wait_or_fail
from two_windows import Windows, read, records

CDK2 = "/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf"


def cluster_values(path, field="Cluster"):
    """The value of field (None where a record lacks it or cannot be read)
    of each record, as Python RDKit reads the file."""
    code = ("import sys, json\nfrom rdkit import Chem\n"
            "print(json.dumps([m.GetProp(sys.argv[2]) if m is not None and m.HasProp(sys.argv[2]) else None"
            " for m in Chem.SDMolSupplier(sys.argv[1], sanitize=False)]))")
    out = subprocess.run(["/usr/bin/python3", "-c", code, path, field], capture_output=True, text=True,
                         timeout=120)
    if out.returncode != 0:
        fail("RDKit could not read %s: %s" % (path, out.stderr[-500:]))
    return json.loads(out.stdout)


def same_values(path, expected, what):
    got = cluster_values(path)
    changed = [(k, e, g) for k, (e, g) in enumerate(zip(expected, got)) if e != g]
    print("%s: %d records, %d of %d \"Cluster\" values rewritten" % (what, len(got), len(changed), len(expected)),
          flush=True)
    if len(got) != len(expected) or changed:
        fail("%s: %d records, %d values not the file's (record: file -> written) %r"
             % (what, len(got), len(changed), changed[:10]))


def bins_box(screen, window):
    """The "Bins:" box in the window's picture: the only field of the
    toolbars 50 pixels wide (46 inside its frame), found as a run of one
    colour on three rows in a row under a frame; its inside as (left, top,
    right, bottom)."""
    img = screen.picture(window)
    for y in range(10, min(img.height, 160)):
        for x0, x1, colour in runs(img, y):
            if not 44 <= x1 - x0 + 1 <= 48:
                continue
            if all(img.getpixel(((x0 + x1) // 2, y - k)) == colour for k in range(1, 5)):
                continue  # no frame above: a gap between words
            if all((x0, x1, colour) in runs(img, y + k) for k in (1, 2)):
                bottom = y
                while bottom + 1 < img.height and (x0, x1, colour) in runs(img, bottom + 1):
                    bottom += 1
                # The text rows break the run: the inside goes on below it.
                return x0, y, x1, max(bottom, y + 16)
    return None


def runs(img, y):
    """Runs of one colour, at least 10 pixels long, of row y."""
    out, start, row = [], 0, [img.getpixel((x, y)) for x in range(img.width)]
    for x in range(1, len(row) + 1):
        if x == len(row) or row[x] != row[start]:
            if x - start >= 10:
                out.append((start, x - 1, row[start]))
            start = x
    return out


def click(screen, window, x, y):
    screen.point(window, x, y)
    time.sleep(0.2)
    xtest.fake_input(screen.d, X.ButtonPress, 1)
    xtest.fake_input(screen.d, X.ButtonRelease, 1)
    screen.d.sync()
    time.sleep(0.3)


KEYS = {"/": ("slash", None), ".": ("period", None), "-": ("minus", None), "_": ("minus", "Shift_L"),
        " ": ("space", None)}


def type_text(screen, text):
    for c in text:
        if c in KEYS:
            key, held = KEYS[c]
        elif c.isupper():
            key, held = c.lower(), "Shift_L"
        else:
            key, held = c, None
        tap(screen, key, held)


def type_bins(win, text):
    """A click on "Bins:", its text replaced by text, Return; once the
    program has handled the keys."""
    shown = win.screen.picture(win.window)
    shown.save(os.path.join(os.path.dirname(win.log_path), "%s_before_bins_%s.png" % (win.name, text)))
    box = wait_or_fail("no \"Bins:\" box found in the toolbar of %s" % win.name,
                       lambda: bins_box(win.screen, win.window), 30)
    print("\"Bins:\" box of %s at %r" % (win.name, box), flush=True)
    click(win.screen, win.window, (box[0] + box[2]) // 2, (box[1] + box[3]) // 2)
    tap(win.screen, "a", "Control_L")
    type_text(win.screen, text)
    tap(win.screen, "Return")
    rr.handled(win.screen, win.window)
    win.screen.picture(win.window).save(os.path.join(os.path.dirname(win.log_path),
                                                     "%s_after_bins_%s.png" % (win.name, text)))
    return box


def open_file(win, path, bound):
    """File > Open with Ctrl+O: the path typed into the file dialog, Return;
    the dialogs after it (the grouping prompt) take their defaults."""
    win.key("o", "Control_L")
    dialog = wait_or_fail("no file dialog in %s" % win.name,
                          lambda: next((w for w in win.screen.windows()
                                        if win.screen.is_dialog(w) and "Open" in win.screen.title(w)), None), 60)
    focus(win.screen, dialog)
    type_text(win.screen, path)
    tap(win.screen, "Return")
    wait_or_fail("the file dialog of %s stays open" % win.name, lambda: dialog not in win.screen.windows(), 60)
    win.wait_for_frame(os.path.basename(path), bound)


def save(win, journal):
    """Ctrl+S, once the journal has started afresh with the groups."""
    before = read(journal)
    win.key("s", "Control_L")
    wait_or_fail("no save by %s (a journal started afresh)" % win.name,
                 lambda: read(journal) != before and b"\nGROUPS\n" in read(journal), 60)
    rr.handled(win.screen, win.window)


def settle(win):
    """The pointer off the groups and the context help hidden; the scene at rest."""
    win.hover(0.01, 0.99)
    rr.hide_context_help(win.screen, win.window)
    return rr.steady_picture(win.screen, win.view)


def run(args, home):
    samples, bzr, _ = fresh_home(home)
    cdk2 = os.path.join(samples, "cdk2.sdf")
    shutil.copy(CDK2, cdk2)
    os.chmod(cdk2, 0o644)
    original = cluster_values(cdk2)
    if len(original) != 47:
        fail("cdk2.sdf has %d records, not 47" % len(original))
    journal = os.path.join(samples, "cdk2", "log.log")
    final = os.path.join(samples, "resumed.sdf")
    own = argparse.Namespace(**vars(args))
    own.artefacts = os.path.join(args.artefacts, "bins_values")
    os.makedirs(own.artefacts, exist_ok=True)
    with Windows(bzr, own, home) as windows, Windows(cdk2, own, home) as resumed_windows:
        a = windows.start("A", [])
        a.wait_for_frame(bzr, args.bound)
        type_bins(a, "3")

        open_file(a, cdk2, args.bound)
        opened = read(journal)
        save(a, journal)
        same_values(cdk2, original, "saved after File > Open")
        if b"OBJ_MOVE" in opened or b"BINS" in opened:
            fail("the width typed for bzr.sdf applied to cdk2.sdf: %r" % opened[:400])

        before = read(journal)
        box = type_bins(a, "3")
        wait_or_fail(lambda: "no bin width in the journal of A: %r" % read(journal)[len(before):][:300],
                     lambda: b"\nBINS\n" in b"\n" + read(journal)[len(before):], 30)
        typed = read(journal)[len(before):]
        if b"OBJ_MOVE" in typed or b"OBJ_PROP" in typed:
            fail("the bins wrote values: %r" % typed[:400])
        save(a, journal)
        same_values(cdk2, original, "saved with bins 3")
        left = settle(a)
        left.save(os.path.join(own.artefacts, "left.png"))
        left_box = a.screen.picture(a.window).crop(box)
        a.kill()

        b = resumed_windows.start("B", ["-out", final])
        b.wait_for_frame(cdk2, args.bound)
        settle(b)
        share = [1.0]

        def as_left():
            after = b.screen.picture(b.view)
            after.save(os.path.join(own.artefacts, "resumed.png"))
            share[0] = changed_share(left, after)
            return share[0] <= args.tolerance
        resumed = rr.wait_until(as_left, args.bound)
        print("resumed picture differs in %.4f of its pixels" % share[0], flush=True)
        if not resumed:
            fail("the resumed scene is not the one left (%.4f of the pixels differ)" % share[0])
        if changed_share(left_box, b.screen.picture(b.window).crop(box)) > 0:
            fail("the resumed \"Bins:\" box does not show what A's showed")
        b.close()
        if records(final) != 47:
            fail("the resumed window wrote %d records, not 47" % records(final))
        same_values(final, original, "written by the resumed window")
        print("dialogs answered: %r" % (windows.answered() + resumed_windows.answered()), flush=True)
        print("PASS", flush=True)
        return 0


if __name__ == "__main__":
    ap = parser()
    ap.add_argument("--tolerance", type=float, default=0.01)
    main(run, "veldra-bins-", ap)
