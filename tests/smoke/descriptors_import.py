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
import os
import time

from Xlib import X, XK
from Xlib.ext import xtest

from readme_run import RECORDS, close_and_wait, fail, handled, journal_records, wait_until
from smoke_support import (Program, environment, first_frame, focus, fresh_home, gone, main, no_cores, tap,
                           titled, wait_or_fail)

SETTINGS = """[shortcuts]
Descriptors=F8
Import%20from%20text%20file=F7
"""
NAMES = ["Adinazolam", "Alprazolam", "Clobazam"]


def type_text(screen, w, text):
    """Types the text into the window, with Shift where a character needs it."""
    focus(screen, w)
    names = {"/": "slash", ".": "period", "-": "minus", "_": "underscore", " ": "space"}
    for ch in text:
        name = names.get(ch, ch)
        sym = XK.string_to_keysym(name)
        shifted = screen.d.keycode_to_keysym(screen.d.keysym_to_keycode(sym), 0) != sym
        tap(screen, name, "Shift_L" if shifted else None)
    time.sleep(0.2)


def click(screen, w, x, y):
    screen.point(w, x, y)
    time.sleep(0.2)
    xtest.fake_input(screen.d, X.ButtonPress, 1)
    xtest.fake_input(screen.d, X.ButtonRelease, 1)
    screen.d.sync()


def prop_records(path, start, name):
    """(object, value) of the "OBJ_PROP" records of the property from byte start on."""
    return [(int(fields[1]), fields[2]) for keyword, fields in journal_records(path, start)
            if keyword == b"OBJ_PROP" and len(fields) == 3 and fields[0] == name]


def run(args, home):
    samples, copy, _ = fresh_home(home, SETTINGS)
    with Program(args, "descriptors_import", [args.binary, copy], environment(home), home) as program:
        return checks(args, program, home, samples, copy)


def checks(args, program, home, samples, copy):
    screen, proc = program.screen, program.proc
    main_window, _ = first_frame(program, copy, args.bound, share=0)
    journal = os.path.join(samples, "bzr", "log.log")

    def dialogs():
        return [w for w in screen.windows() if w != main_window and screen.title(w) != " "]

    # Descriptors with the dialog's defaults.
    screen.press(main_window, "F8")
    form = wait_or_fail("no descriptor dialog after F8", titled(screen, "RDKit Descriptor Calculation"), 30)
    screen.picture(form).save(os.path.join(args.artefacts, "descriptors_dialog.png"))
    screen.press(form, "Return")
    output = os.path.join(samples, "bzr_desc.csv")
    # The batch ends with its message box (the progress dialog is titled " ").
    box = wait_or_fail("no message after the batch",
                       lambda: next((w for w in dialogs() if w != form), None), 600)
    if not os.path.exists(output):
        fail("no %s after the message" % output)
    screen.press(box, "Return")
    wait_or_fail("the message still open", gone(screen, box), 30)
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
    dialog = wait_or_fail("no import dialog after F7", titled(screen, "Dialog"), 30)
    type_text(screen, dialog, keys)
    screen.press(dialog, "Return")
    handled(screen, dialog)
    screen.picture(dialog).save(os.path.join(args.artefacts, "import_dialog.png"))
    if proc.poll() is not None:
        fail("the program ended in the import dialog, code %d" % proc.returncode)
    # Ok sits left of Cancel at the bottom right; the buttons take no focus.
    g = dialog.get_geometry()
    before = set(screen.windows())
    for x in (g.width - 130, g.width - 150, g.width - 110):
        click(screen, dialog, x, g.height - 22)
        handled(screen, main_window)
        if wait_until(lambda: dialog not in screen.windows(), 10):
            break
    if dialog in screen.windows():
        fail("Ok did not close the import dialog")
    notes = wait_or_fail("no note after the import",
                         lambda: [w for w in screen.windows() if w not in before and w != main_window], 30)
    screen.picture(notes[0]).save(os.path.join(args.artefacts, "import_note.png"))
    # The note closes itself after 2 s.
    wait_or_fail("the note still shown", gone(screen, notes[0]), 60)
    records = wait_or_fail("no OBJ_PROP records of the import in the journal",
                           lambda: prop_records(journal, start, "e2escore") or None, 20)
    values = sorted(v for _, v in records)
    if values != ["%d.5" % k for k in range(len(NAMES))]:
        fail("the journal holds %r for the import" % records)
    print("import: %r" % records, flush=True)

    close_and_wait(screen, proc, main_window)
    no_cores(home, samples)
    print("PASS", flush=True)
    return 0


if __name__ == "__main__":
    main(run, "veldra-descriptors-")
