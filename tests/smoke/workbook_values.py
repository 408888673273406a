#!/usr/bin/python3
"""Workbook values that SD text cannot hold, through the real program, in
the X server it was started under (xvfb-run), on the helpers of
readme_run.py.

A workbook written by openpyxl (tests/support/xlsx_make.py) holds six bzr.sdf
molecules as SMILES and the columns "IC50>10", "Name", "Note" and "Zeta"
(written in that order).  Its "Note" cells hold "a\\n\\nb" (an empty line),
"x\\n$$$$\\ny" (a line RDKit takes for a record's end) and "c\\n" (a line feed
at the end); row 6's SMILES is one RDKit refuses and row 7 has none.

The program is started on it with "-out".  The message at the opening names
rows 6 and 7 as rows, kept with their values and not drawn (the log holds
its text).  Save as (F6 in the stored settings) writes an SD file, and the
window's close writes the "-out" file: after each the user is told, in a
message titled "Save File", which fields of which records the file does not
hold as they are.  Both files, read back with RDKit's Python bindings, have
six records, every "Name" and "Zeta" whole, the notes without their empty
lines, with a blank before "$$$$" and without the final line feed, and no
field named "IC50" or "IC50>10".
"""
import json
import os
import subprocess

import readme_run as rr
from descriptors_import import type_text
from readme_run import fail
from smoke_support import (Program, environment, first_frame, focus, fresh_home, in_fresh_home, no_cores, parser, tap,
                           titled, wait_or_fail)

HERE = os.path.dirname(os.path.abspath(__file__))
SETTINGS = "[shortcuts]\nSave%20as=F6\n"
NOTES = ["a\n\nb", "x\n$$$$\ny", "c\n", "plain", "plain too", "last"]
# What RDKit reads back of each note from the files written.
NOTES_BACK = ["a\nb", "x\n $$$$\ny", "c", "plain", "plain too", "last"]


def bzr_smiles(count):
    """The SMILES of bzr.sdf's first molecules, by RDKit."""
    code = ("import sys\nfrom rdkit import Chem\n"
            "s = Chem.SDMolSupplier(sys.argv[1])\n"
            "print('\\n'.join(Chem.MolToSmiles(s[k]) for k in range(int(sys.argv[2]))))\n")
    out = subprocess.run(["/usr/bin/python3", "-c", code, rr.SAMPLE, str(count)], capture_output=True, text=True,
                         check=True).stdout
    return out.split()


def make_workbook(path):
    smiles = bzr_smiles(6)
    smiles[4] = "C1CC"  # RDKit refuses it
    smiles[5] = None  # no cell
    rows = [["SMILE", "IC50>10", "Name", "Note", "Zeta"]]
    for k in range(6):
        rows.append([smiles[k], "yes" if k == 5 else None, "bzr %d" % k, NOTES[k], "z%d" % k])
    subprocess.run(["/usr/bin/python3", os.path.join(HERE, "..", "support", "xlsx_make.py"), path,
                    json.dumps({"rows": rows})], check=True)


def read_back(path):
    out = subprocess.run(["/usr/bin/python3", os.path.join(HERE, "..", "pluginsrc", "Pg_RDKit", "sd_oracle.py"),
                          path], capture_output=True, text=True, check=True).stdout
    doc = json.loads(out)
    return doc["length"], [dict(r["props"]) for r in doc["records"]]


def check_file(path, what):
    if not os.path.exists(path):
        fail("%s: %s was not written" % (what, path))
    length, records = read_back(path)
    found = "%s: RDKit counts %d records and reads %d: %r" % (what, length, len(records), records)
    print(found, flush=True)
    if length != 6 or len(records) != 6:
        fail(found)
    for k, fields in enumerate(records):
        expected = {"Name": "bzr %d" % k, "Note": NOTES_BACK[k], "Zeta": "z%d" % k}
        got = {name: fields.get(name) for name in expected}
        if got != expected:
            fail("%s: record %d holds %r, not %r" % (what, k + 1, got, expected))
        stray = [name for name in fields if name.startswith("IC50")]
        if stray:
            fail("%s: record %d has the field %r" % (what, k + 1, stray))


def told_of_fields(program, path, what):
    """The save's message names the three notes and the column with ">"."""
    text = program.output()
    start = text.rfind("%s is saved, but an SD file cannot hold" % path)
    if start < 0:
        fail("%s: the log holds no message naming the fields not written as they are" % what)
    told = text[start:start + 2000]
    for line in ['record 1, field "Note": written without its empty lines',
                 'record 2, field "Note": written with a blank before each line beginning with "$$$$"',
                 'record 3, field "Note": written without its empty lines',
                 'record 6, field "IC50>10": left out: its name holds ">"']:
        if line not in told:
            fail("%s: the message lacks %r:\n%s" % (what, line, told))


def save_message(screen, bound=120):
    return wait_or_fail("no message titled \"Save File\"", titled(screen, "Save File"), bound)


def run(args, home):
    samples, _, _ = fresh_home(home, SETTINGS)
    book = os.path.join(samples, "notes.xlsx")
    make_workbook(book)
    saved = os.path.join(samples, "saved.sdf")
    out = os.path.join(samples, "out.sdf")
    with Program(args, "workbook_values", [args.binary, book, "-out", out], environment(home), home) as program:
        screen = program.screen
        # The four small molecules show few red oxygens.
        window, _ = first_frame(program, book, args.bound, share=0.01, oxygens=False)
        rows = "Workbook rows 6, 7 have no molecule (no SMILES, or one that cannot be read). They are kept with " \
               "their values (a save writes them as records without atoms), but not drawn."
        if rows not in program.output():
            fail("the opening's message about rows 6 and 7 is not in the log")
        print("opening: rows 6 and 7 named as rows, kept and not drawn", flush=True)

        focus(screen, window)
        tap(screen, "F6")
        dialog = wait_or_fail("no save dialog after F6", titled(screen, "Save File"), 60)
        type_text(screen, dialog, saved)
        screen.press(dialog, "Return")
        wait_or_fail("the save dialog still open", lambda: dialog not in screen.windows() or None, 60)
        box = save_message(screen)
        screen.press(box, "Return")
        wait_or_fail("the message still open", lambda: box not in screen.windows() or None, 30)
        check_file(saved, "Save as")
        told_of_fields(program, saved, "Save as")

        # The "-out" file is written as the window closes: told there too.
        screen.close(window)
        box = save_message(screen)
        screen.press(box, "Return")
        try:
            code = program.proc.wait(timeout=60)
        except subprocess.TimeoutExpired:
            fail("the program did not end once the message was answered")
        if code != 0:
            fail("exit code %d" % code)
        check_file(out, "-out")
        told_of_fields(program, out, "-out")
    no_cores(home, samples)


def main():
    args = parser().parse_args()
    os.makedirs(args.artefacts, exist_ok=True)
    in_fresh_home("veldra-smoke-", run, args)
    print("PASS", flush=True)


if __name__ == "__main__":
    main()
