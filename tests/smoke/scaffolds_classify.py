#!/usr/bin/python3
"""The scaffold commands and the fingerprint k-means, end to end.

With the built program, a fresh home whose stored settings bind "Murcko" to
F6, "MCS" to F7, "Classification (Kmean)" to F8, "HideScaffold" to F9 and
the context help to "$" (group "shortcuts"), and a writable copy of
rdkit-data's bzr.sdf (as readme_run.py):
1. waits for the first frame, hides the context help (its rows follow the
   keys) and waits for the fingerprint file's 163 records
   (the scaffold commands wait for the worker, k-means needs its file);
2. F6 ("Murcko"): the journal gets one " Murcko" value per object, equal to
   Python RDKit's Murcko scaffold SMILES, 31 distinct ones, and then the
   regrouping by " Murcko"; the picture shows the highlights: "HideScaffold"
   (F9) takes their glow away and F9 again brings the picture back (the
   colour look, which a fresh home starts in, draws the glow white; the
   black-and-white look's red is checked in Scaffolds_gltest);
3. F7 ("MCS"): the program lives on, writes no " Murcko" value, the
   picture changes (the scaffolds and highlights are replaced) and shows
   highlights again;
4. F8 ("Classification (Kmean)") and Return at the "Kmean" prompt: one
   " Kmean" value per object in the journal, then the regrouping by it; the
   layout file of the grouping it left names exactly the 31 scaffolds;
5. closing the main window ends the program with code 0 and leaves no core;
   the layout file it writes for " Kmean" names at most 17 groups
   (163 / 10 + 1), each a journalled value.
Must run inside an X server (xvfb-run with a screen of 1600x1000x24).
"""
import glob
import os
import sys
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from readme_run import (RECORDS, at_rest, close_and_wait, fail, fingerprints_done, handled, hide_context_help,  # noqa: E402
                        journal_records, steady_picture, wait_until)
from smoke_support import Program, environment, first_frame, fresh_home, main, no_cores, titled, wait_or_fail  # noqa: E402

SETTINGS = """[shortcuts]
Murcko=F6
MCS=F7
Classification%20%28Kmean%29=F8
HideScaffold=F9
Show/Hide%20contextual%20help=$
"""


def murcko_oracle(sd_path):
    """Per record the Murcko scaffold SMILES as the unit tests' oracle
    computes it from the perceived molecule."""
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "pluginsrc", "Pg_RDKit"))
    import scaffold_oracle
    return [scaffold_oracle.murcko(m) for m in scaffold_oracle.records(sd_path)]


def layout_names(path):
    """The group names of a layout file: per record its key line (the full
    name, percent encoded: the separator "\\" and the name of a top-level
    group), a line of numbers, "lastSlot columns size" and, when size is
    above 0, size bytes of slot order followed by an empty line."""
    data = open(path, "rb").read()
    names, i = [], 0
    while i < len(data):
        end = data.index(b"\n", i)
        key = urllib.parse.unquote_to_bytes(data[i:end]).decode("utf-8", "replace")
        names.append(key[1:] if key.startswith("\\") else key)
        i = data.index(b"\n", end + 1) + 1
        end = data.index(b"\n", i)
        size = int(data[i:end].split()[2])
        i = end + 1
        if size > 0:
            i += size + 1
    return names


def new_layout(data_dir, before):
    """The layout file that appeared since before (a set of paths)."""
    fresh = [p for p in glob.glob(os.path.join(data_dir, "*.layout")) if p not in before]
    return fresh[0] if len(fresh) == 1 else None


def values_then_regrouping(journal, start, prop):
    """The objects' values of prop journalled from start on, once the
    regrouping by prop follows them; None before."""
    records = journal_records(journal, start)
    at = next((i for i, (k, f) in enumerate(records) if k == b"RECLUSTER" and f and f[0] == prop), None)
    if at is None:
        return None
    values = {}
    for keyword, fields in records[:at]:
        if keyword == b"OBJ_PROP" and fields[0] == prop:
            values[int(fields[1])] = fields[2]
    return values


def settled(screen, proc, view, bound=300):
    """The picture once no progress dialog (title " ") has been mapped for
    a second, and two pictures half a second apart are the same."""
    end = time.monotonic() + bound
    quiet = 0
    while time.monotonic() < end and quiet < 2:
        time.sleep(0.5)
        if proc.poll() is not None:
            fail("the program ended, code %d" % proc.returncode)
        busy = any(screen.title(w) == " " for w in screen.windows())
        quiet = 0 if busy else quiet + 1
    if quiet < 2:
        fail("a progress dialog still shown after %d s" % bound)
    return steady_picture(screen, view)


def highlight_pixels(screen, main_window, view, shown):
    """The highlights' glow in the shown picture: "HideScaffold" (F9) hides
    them, and the pixels that were glow white and are not any more are
    counted (and those the other way round).  F9 again shows them; keys
    wait for a running command, so when that picture is not the shown one
    the command was still at work, and the count starts again from it."""
    for _ in range(5):
        screen.press(main_window, "F9")
        handled(screen, main_window)
        wait_until(lambda: not at_rest(screen.picture(view), shown), 30)
        hidden = steady_picture(screen, view)
        screen.press(main_window, "F9")
        handled(screen, main_window)
        wait_until(lambda: sum(1 for p, q in zip(shown.getdata(), screen.picture(view).getdata()) if p != q) <= 50, 30)
        again = steady_picture(screen, view)
        if sum(1 for p, q in zip(shown.getdata(), again.getdata()) if p != q) <= 50:
            glow = sum(1 for p, q in zip(shown.getdata(), hidden.getdata()) if min(p) >= 250 and min(q) < 245)
            other = sum(1 for p, q in zip(shown.getdata(), hidden.getdata()) if min(q) >= 250 and min(p) < 245)
            return glow, other
        shown = again
    fail("the picture does not come back after hiding and showing the highlights")


def run(args, home):
    samples, copy, _ = fresh_home(home, SETTINGS)
    with Program(args, "scaffolds_classify", [args.binary, copy], environment(home), home) as program:
        return checks(args, program, home, samples, copy)


def checks(args, program, home, samples, copy):
    screen, proc = program.screen, program.proc

    def alive():
        if proc.poll() is not None:
            fail("the program ended, code %d (log %s)" % (proc.returncode, program.log_path))

    main_window, view = first_frame(program, copy, args.bound, share=0)
    hide_context_help(screen, main_window)  # its rows follow the keys pressed
    data_dir = os.path.join(samples, "bzr")
    journal = os.path.join(data_dir, "log.log")
    wait_or_fail("no fingerprint file of %d records" % RECORDS,
                 lambda: fingerprints_done(os.path.join(data_dir, "FingerPrints.Rfp")), args.bound)
    steady_picture(screen, view).save(os.path.join(args.artefacts, "scaffolds_before.png"))

    # "Murcko" by its stored key.
    start = os.path.getsize(journal)
    screen.press(main_window, "F6")
    values = wait_or_fail('no regrouping by " Murcko" after F6',
                          lambda: values_then_regrouping(journal, start, " Murcko"), 300)
    alive()
    expected = murcko_oracle(copy)
    if values != dict(enumerate(expected)):
        wrong = [i for i in range(len(expected)) if values.get(i) != expected[i]]
        fail('%d " Murcko" values of %d differ from RDKit\'s, first at %r: %r vs %r'
             % (len(wrong), len(values), wrong[:1], values.get(wrong[0]) if wrong else None,
                expected[wrong[0]] if wrong else None))
    scaffolds = set(expected)
    if len(scaffolds) != 31:
        fail("%d distinct scaffolds, not 31" % len(scaffolds))
    murcko = settled(screen, proc, view)
    murcko.save(os.path.join(args.artefacts, "scaffolds_murcko.png"))
    glow, other = highlight_pixels(screen, main_window, view, murcko)
    if glow < 500 or other > glow // 10:
        fail("no highlights after Murcko: %d glow pixels hidden by HideScaffold, %d the other way"
             % (glow, other))
    print("Murcko: %d objects, %d scaffolds; %d pixels of highlight glow" % (len(values), len(scaffolds), glow),
          flush=True)

    # "MCS": the scaffolds and highlights replaced, nothing written.
    start = os.path.getsize(journal)
    screen.press(main_window, "F7")
    handled(screen, main_window)
    wait_until(lambda: not at_rest(screen.picture(view), murcko), 300)
    mcs = settled(screen, proc, view)
    if at_rest(mcs, murcko):
        fail("the picture did not change after F7")
    mcs.save(os.path.join(args.artefacts, "scaffolds_mcs.png"))
    alive()
    written = [f for k, f in journal_records(journal, start) if k == b"OBJ_PROP" and f[0] == " Murcko"]
    if written:
        fail('MCS wrote %d " Murcko" values' % len(written))
    glow, other = highlight_pixels(screen, main_window, view, mcs)
    if glow < 500 or other > glow // 10:
        fail("no highlights after MCS: %d glow pixels hidden by HideScaffold, %d the other way" % (glow, other))
    print("MCS: the picture changed; %d pixels of highlight glow" % glow, flush=True)

    # "Classification (Kmean)" and Return at its prompt: the default 17.
    # Each regrouping first writes the layout file of the grouping it
    # leaves: this one the Murcko grouping's, the window's close the k-means
    # one's.
    layouts = set(glob.glob(os.path.join(data_dir, "*.layout")))
    start = os.path.getsize(journal)
    screen.press(main_window, "F8")
    prompt = wait_or_fail("no prompt titled Kmean after F8", lambda: alive() or titled(screen, "Kmean")(), 60)
    screen.press(prompt, "Return")
    values = wait_or_fail('no regrouping by " Kmean"', lambda: values_then_regrouping(journal, start, " Kmean"), 300)
    alive()
    if sorted(values) != list(range(RECORDS)):
        fail('" Kmean" journalled for %d objects, not %d' % (len(values), RECORDS))
    if not all(v.isdigit() and int(v) < 17 for v in values.values()):
        fail('" Kmean" values outside 0 .. 16: %r' % sorted(set(values.values())))
    layout = wait_or_fail('no layout file for " Murcko"', lambda: new_layout(data_dir, layouts), 60)
    names = layout_names(layout)
    if sorted(names) != sorted(scaffolds):
        fail("the Murcko groups are %r, not the 31 scaffolds %r" % (sorted(names), sorted(scaffolds)))
    print("Murcko: %d groups named by their scaffolds" % len(names), flush=True)
    layouts.add(layout)
    steady_picture(screen, view).save(os.path.join(args.artefacts, "scaffolds_kmean.png"))

    close_and_wait(screen, proc, main_window)
    no_cores(home, samples)
    layout = new_layout(data_dir, layouts)
    if not layout:
        fail('no layout file for " Kmean" after the close')
    names = layout_names(layout)
    if len(names) > 17 or set(names) != set(values.values()):
        fail("the k-means groups are %r for the values %r" % (sorted(names), sorted(set(values.values()))))
    print("Kmean: %d objects in %d groups" % (len(values), len(names)), flush=True)
    print("PASS", flush=True)
    return 0


if __name__ == "__main__":
    main(run, "veldra-scaffolds-")
