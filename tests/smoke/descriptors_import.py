#!/usr/bin/python3
"""Descriptors and the property import, end to end.

With the built program, a fresh home whose stored settings bind
"Descriptors" to F8 and "Import from text file" to F7 (group "shortcuts"),
and a writable copy of rdkit-data's bzr.sdf (as readme_run.py):
1. waits for the first frame;
2. F8 opens "RDKit Descriptor Calculation"; Return takes its defaults (every
   family, output "bzr_desc.csv" beside the copy); the batch runs and its
   message box is answered with Return;
3. the file holds the header "index,Name,smile,..." and 163 lines, each with
   the header's field count;
4. F7 opens the import dialog ("Dialog"); the path of a small ";" file keyed
   on three records' names is typed and read with Return, and Ok is
   clicked: a note appears and the journal gains one "OBJ_PROP" record per
   matched record;
5. closing the main window ends the program with code 0 and leaves no core.
Must run inside an X server (xvfb-run with a screen of 1600x1000x24).
"""
import argparse
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time

from Xlib import X, XK
from Xlib.ext import xtest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from readme_run import RECORDS, SAMPLE, Screen, colour_counts, fail  # noqa: E402

SETTINGS = """[shortcuts]
Descriptors=F8
Import%20from%20text%20file=F7
"""
NAMES = ["Adinazolam", "Alprazolam", "Clobazam"]
JOURNAL_THREE_FIELDS = {b"OBJ_PROP", b"OBJ_PROPFULL", b"OBJ_UNDELETE", b"TAG_Current"}


def wait_for(what, test, bound):
    start = time.monotonic()
    while time.monotonic() - start < bound:
        found = test()
        if found:
            return found
        time.sleep(0.25)
    fail("%s within %.0f s" % (what, bound))


def type_text(screen, w, text):
    """Types the text into the window, with Shift where a character needs it."""
    screen.d.set_input_focus(w, X.RevertToParent, X.CurrentTime)
    screen.d.sync()
    time.sleep(0.2)
    shift = screen.d.keysym_to_keycode(XK.string_to_keysym("Shift_L"))
    names = {"/": "slash", ".": "period", "-": "minus", "_": "underscore", " ": "space"}
    for ch in text:
        sym = XK.string_to_keysym(names.get(ch, ch))
        code = screen.d.keysym_to_keycode(sym)
        shifted = screen.d.keycode_to_keysym(code, 0) != sym
        if shifted:
            xtest.fake_input(screen.d, X.KeyPress, shift)
        xtest.fake_input(screen.d, X.KeyPress, code)
        xtest.fake_input(screen.d, X.KeyRelease, code)
        if shifted:
            xtest.fake_input(screen.d, X.KeyRelease, shift)
        screen.d.sync()
    time.sleep(0.2)


def click(screen, w, x, y):
    screen.point(w, x, y)
    time.sleep(0.2)
    xtest.fake_input(screen.d, X.ButtonPress, 1)
    xtest.fake_input(screen.d, X.ButtonRelease, 1)
    screen.d.sync()


def prop_records(path, start, name):
    """(object, value) of the "OBJ_PROP" records of the property from byte start on."""
    with open(path, "rb") as f:
        f.seek(start)
        lines = f.read().split(b"\n")
    out, i = [], 0
    while i < len(lines) and lines[i]:
        keyword = lines[i]
        fields = lines[i + 1:i + (4 if keyword in JOURNAL_THREE_FIELDS else 3)]
        if keyword == b"OBJ_PROP" and len(fields) == 3 and fields[0] == name.encode():
            out.append((int(fields[1]), fields[2].decode()))
        i += 1 + len(fields)
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--binary", required=True)
    ap.add_argument("--artefacts", required=True)
    ap.add_argument("--bound", type=float, default=90)
    args = ap.parse_args()
    home = tempfile.mkdtemp(prefix="veldra-descriptors-")
    try:
        sys.exit(run(args, home))
    finally:
        shutil.rmtree(home, ignore_errors=True)


def run(args, home):
    samples = os.path.join(home, "veldra-samples")
    os.makedirs(samples)
    copy = os.path.join(samples, "bzr.sdf")
    shutil.copy(SAMPLE, copy)
    config = os.path.join(home, ".config")
    os.makedirs(os.path.join(config, "Quindrel"))
    with open(os.path.join(config, "Quindrel", "Veldra.conf"), "w") as f:
        f.write(SETTINGS)
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=config, LC_ALL="C.UTF-8", QT_QPA_PLATFORM="xcb")
    os.makedirs(args.artefacts, exist_ok=True)
    log = open(os.path.join(args.artefacts, "descriptors_import.log"), "wb")
    proc = subprocess.Popen([args.binary, copy], env=env, cwd=home, stdout=log, stderr=subprocess.STDOUT)
    try:
        return checks(args, proc, home, samples, copy)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        log.close()


def checks(args, proc, home, samples, copy):
    screen = Screen(proc.pid)
    state = {}

    def first_frame():
        if proc.poll() is not None:
            fail("the program ended before its first frame, code %d" % proc.returncode)
        screen.answer_dialogs()  # the grouping prompt takes its default
        for w in screen.windows():
            if copy in screen.title(w) and not screen.is_dialog(w):
                state["main"] = w
        if "main" not in state:
            return None
        view = screen.largest_child(state["main"])
        if not view:
            return None
        lit, blue, red = colour_counts(screen.picture(view))
        return view if blue > 20 and red > 20 else None

    wait_for("no molecules drawn", first_frame, args.bound)
    main_window = state["main"]
    journal = os.path.join(samples, "bzr", "log.log")

    def titled(title):
        return lambda: next((w for w in screen.windows() if screen.title(w) == title), None)

    def dialogs():
        return [w for w in screen.windows() if w != main_window and screen.title(w) != " "]

    # Descriptors with the dialog's defaults.
    screen.press(main_window, "F8")
    form = wait_for("no descriptor dialog after F8", titled("RDKit Descriptor Calculation"), 20)
    time.sleep(0.5)
    screen.picture(form).save(os.path.join(args.artefacts, "descriptors_dialog.png"))
    screen.press(form, "Return")
    output = os.path.join(samples, "bzr_desc.csv")
    # The batch ends with its message box (the progress dialog is titled " ").
    box = wait_for("no message after the batch",
                   lambda: next((w for w in dialogs() if w != form), None), 240)
    if not os.path.exists(output):
        fail("no %s after the message" % output)
    screen.press(box, "Return")
    wait_for("the message still open", lambda: box not in screen.windows() or None, 20)
    with open(output) as f:
        lines = f.read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    header = lines[0].split(",")
    if header[:3] != ["index", "Name", "smile"] or len(header) != 3 + 1236:
        fail("header %r..." % lines[0][:80])
    if len(lines) != 1 + RECORDS:
        fail("%d lines after the header, not %d" % (len(lines) - 1, RECORDS))
    short = [k for k, line in enumerate(lines) if len(line.split(",")) != len(header)]
    if short:
        fail("lines %r do not have the header's field count" % short[:5])
    print("descriptors: %d lines of %d fields" % (len(lines) - 1, len(header)), flush=True)

    # The import of a small file keyed on the records' names.
    keys = os.path.join(home, "keys.csv")
    with open(keys, "w") as f:
        f.write("name;e2escore\n")
        for k, name in enumerate(NAMES):
            f.write("%s;%d.5\n" % (name, k))
        f.write("nobody;9\n")
    start = os.path.getsize(journal)
    screen.press(main_window, "F7")
    dialog = wait_for("no import dialog after F7", titled("Dialog"), 20)
    time.sleep(0.5)
    type_text(screen, dialog, keys)
    screen.press(dialog, "Return")
    time.sleep(0.5)
    screen.picture(dialog).save(os.path.join(args.artefacts, "import_dialog.png"))
    if proc.poll() is not None:
        fail("the program ended in the import dialog, code %d" % proc.returncode)
    # Ok sits left of Cancel at the bottom right; the buttons take no focus.
    g = dialog.get_geometry()
    before = set(screen.windows())
    for x in (g.width - 130, g.width - 150, g.width - 110):
        click(screen, dialog, x, g.height - 22)
        time.sleep(1.0)
        if dialog not in screen.windows():
            break
    if dialog in screen.windows():
        fail("Ok did not close the import dialog")
    notes = [w for w in screen.windows() if w not in before and w != main_window]
    if not notes:
        fail("no note after the import")
    screen.picture(notes[0]).save(os.path.join(args.artefacts, "import_note.png"))
    time.sleep(3.0)  # the note closes itself after 2 s
    records = wait_for("no OBJ_PROP records of the import in the journal",
                       lambda: prop_records(journal, start, "e2escore") or None, 20)
    values = sorted(v for _, v in records)
    if values != ["%d.5" % k for k in range(len(NAMES))]:
        fail("the journal holds %r for the import" % records)
    print("import: %r" % records, flush=True)

    screen.close(main_window)
    try:
        code = proc.wait(timeout=30)
    except subprocess.TimeoutExpired:
        fail("the program did not end within 30 s of WM_DELETE_WINDOW")
    if code != 0:
        fail("exit code %d" % code)
    cores = glob.glob(os.path.join(home, "core*")) + glob.glob(os.path.join(samples, "core*"))
    if cores:
        fail("core files %r" % cores)
    print("PASS", flush=True)
    return 0


if __name__ == "__main__":
    main()
