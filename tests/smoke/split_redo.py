#!/usr/bin/python3
"""Ctrl+Z and Ctrl+Y after a group was split by similarity, a kill and a
resume, put every group where they put it live, end to end.

With the built program, fresh homes whose stored settings bind "SubGroup by
Similarity" to F7, "Undo" to Ctrl+Z, "Redo" to Ctrl+Y and the context help
to "$" (group "shortcuts", which replaces every key), and a writable copy of
rdkit-data's bzr.sdf grouped by "Cluster" (the grouping prompt's default:
one group of its 163 molecules):
1. window A: once the fingerprint file is whole, the pointer on a molecule
   of the group, F7 and Return at the threshold prompt (70 %) split the
   group into sub-groups of a new super group: a run between two "COMMAND"
   marks that creates a super group; Ctrl+Z writes one "UNDO" record, Ctrl+Y
   one "REDO"; the window closed (code 0), the layout file it writes for the
   grouping shown holds every group's place;
2. window B does the same up to the split and is killed with SIGKILL;
3. window C resumes B's session (the question answered with its default),
   gets Ctrl+Z and Ctrl+Y, one record each, and is closed: its layout file
   holds the same groups as A's, each at the same place (to 0.01 of a
   unit), the super group among them.
The pictures of A and C after Ctrl+Y are kept; they are not compared, since
a resumed session draws its groups in colours of its own.
Must run inside an X server (xvfb-run with a screen of 1600x1000x24).
"""
import glob
import os
import time
import urllib.parse

import readme_run as rr
from readme_run import fail
from similarity_redo import step
from smoke_support import main, parser, wait_or_fail
from tool_undo import records_from_header, session, start, wait_fingerprints
from two_windows import Windows

SETTINGS = """[shortcuts]
SubGroup%20by%20Similarity=F7
Undo=Ctrl+Z
Redo=Ctrl+Y
Show/Hide%20contextual%20help=$
"""


def layout_places(path):
    """Each group of a layout file, by its key line (the percent-encoded
    full name), with its place (x, y).  A record is its key line, a line
    beginning with x, y and z, "lastSlot columns size" and, when size is
    above 0, a slot table of size bytes and one more line (as
    similarity_redo.layout_groups reads it)."""
    data = open(path, "rb").read()
    places, i = {}, 0
    while i < len(data):
        end = data.index(b"\n", i)
        key = urllib.parse.unquote_to_bytes(data[i:end]).decode("utf-8")
        i = end + 1
        end = data.index(b"\n", i)
        x, y = (float(v) for v in data[i:end].split()[:2])
        i = end + 1
        end = data.index(b"\n", i)
        size = int(data[i:end].split()[2])
        i = end + 1 + (size + 1 if size > 0 else 0)
        places[key] = (x, y)
    return places


def split(win, journal):
    """The pointer on a molecule of the group (the status bar names it), F7
    and Return at the threshold prompt.  Returns the number of groups the
    run created, once its end mark is written."""
    before = len(records_from_header(journal))
    g = win.view.get_geometry()
    for fx, fy in ((0.5, 0.5), (0.45, 0.45), (0.55, 0.55), (0.4, 0.6), (0.6, 0.4)):
        if rr.hover(win.screen, win.window, win.view, int(g.width * fx), int(g.height * fy), afresh=True):
            break
    else:
        fail("%s: no molecule named under the pointer" % win.name)
    win.key("F7")
    prompt = wait_or_fail("no threshold prompt after F7 in %s" % win.name, lambda: next(
        (w for w in win.screen.windows() if win.screen.is_dialog(w)
         and win.screen.title(w) == "Please enter Threshold"), None), 60)
    win.screen.press(prompt, "Return")

    def ended():
        marks = [before + i for i, (k, f) in enumerate(records_from_header(journal)[before:])
                 if k == b"COMMAND" and f[1] == "similarity"]
        return marks if len(marks) == 2 else None
    begin, end = wait_or_fail("no whole similarity run in the journal of %s" % win.name, ended, 300)
    created = [f[0] for k, f in records_from_header(journal)[begin:end] if k == b"CLUSTER_CREATE"]
    if "SUPER" not in created:
        fail("%s: the split created no super group (%r)" % (win.name, created))
    rr.handled(win.screen, win.window)
    rr.steady_picture(win.screen, win.view)
    print("%s: the group split into a super group and %d groups" % (win.name, len(created) - 1), flush=True)
    return len(created)


def undo_redo(win, journal, artefacts):
    step(win, journal, ("z", "Control_L"), b"UNDO")
    step(win, journal, ("y", "Control_L"), b"REDO")
    rr.steady_picture(win.screen, win.view).save(os.path.join(artefacts, "redone_%s.png" % win.name))


def close_for_places(win, data_dir):
    """The window closed; the places of the layout file its close wrote."""
    since = time.time() - 1
    win.close()
    written = [p for p in glob.glob(os.path.join(data_dir, "*.layout")) if os.path.getmtime(p) >= since]
    if len(written) != 1:
        fail("%s wrote %d layout files at its close, not one" % (win.name, len(written)))
    return layout_places(written[0])


def run(args, home):
    homes = [os.path.join(home, name) for name in ("a", "b")]
    for h in homes:
        os.makedirs(h)

    # A: [split, Ctrl+Z, Ctrl+Y] live.
    samples, copy, own = session(args, homes[0], SETTINGS, "split_redo")
    journal = os.path.join(samples, "bzr", "log.log")
    with Windows(copy, own, homes[0]) as windows:
        a = start(windows, "A", copy, [], own)
        wait_fingerprints(a, samples)
        made = split(a, journal)
        undo_redo(a, journal, own.artefacts)
        live = close_for_places(a, os.path.join(samples, "bzr"))
    if len(live) < made:
        fail("A's layout file holds %d groups, fewer than the %d its split made" % (len(live), made))

    # B: the split, killed; C resumes it and gets Ctrl+Z and Ctrl+Y.
    samples, copy, own = session(args, homes[1], SETTINGS, "split_redo")
    journal = os.path.join(samples, "bzr", "log.log")
    with Windows(copy, own, homes[1]) as windows:
        b = start(windows, "B", copy, [], own)
        wait_fingerprints(b, samples)
        split(b, journal)
        b.kill()
        c = start(windows, "C", copy, [], own)
        rr.steady_picture(c.screen, c.view)
        undo_redo(c, journal, own.artefacts)
        resumed = close_for_places(c, os.path.join(samples, "bzr"))

    if set(resumed) != set(live):
        fail("C's groups are not A's: %r extra, %r missing"
             % (sorted(set(resumed) - set(live))[:5], sorted(set(live) - set(resumed))[:5]))
    moved = [(k, live[k], resumed[k]) for k in sorted(live)
             if max(abs(p - q) for p, q in zip(live[k], resumed[k])) > 0.01]
    if moved:
        fail("%d of %d groups of C stand elsewhere than A's; first %r: %r live, %r resumed"
             % (len(moved), len(live), *moved[0]))
    print("C: after the resume, Ctrl+Z and Ctrl+Y, its %d groups stand where A's do" % len(live), flush=True)
    print("PASS", flush=True)
    return 0


if __name__ == "__main__":
    main(run, "veldra-split-redo-", parser())
