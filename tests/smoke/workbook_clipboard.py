#!/usr/bin/python3
"""Workbooks and the clipboard through the real program, end to end, in the
X server it was started under (xvfb-run), on the helpers of readme_run.py.

1. A workbook written by openpyxl ("SMILE" and "MW", five rows, one SMILES
   RDKit refuses) opened in place of the sample: the grouping prompt is
   answered with Return, the scene shows molecules (lit, blue nitrogen and
   red oxygen pixels), the journal is there, the window closes with code 0.
2. On a copy of bzr.sdf: Ctrl+C ("Copy Object image") with the pointer on a
   molecule puts a PNG of the picture size (128) on the X clipboard, read
   back here as "image/png"; then a MOL block of di-iodobenzene offered on
   the clipboard as "MDLCT" (and "chemical/x-mdl-molfile") is pasted with
   Ctrl+V: a 164th object, drawn in the group's new cell.  The program is
   then killed (SIGKILL) and started again with "-out": the session resumed
   (the question answered with its default) and the window closed, the
   file written holds 164 records, the last one di-iodobenzene, and the
   journal compacted at the close makes object 163 again and records its
   group.  No core file is left.
"""
import io
import os
import re
import threading
import time

from openpyxl import Workbook
from PIL import Image
from Xlib import X, Xatom, display
from Xlib.protocol import event as xevent

import readme_run as rr
from smoke_support import Program, environment, first_frame, fresh_home, main, no_cores, tap

ROWS = [("OCCNC(=O)c1ccncc1", 166.18), ("CC(=O)Nc1ccc(O)cc1", 151.16), ("C1CC", 0.0),
        ("O=C(O)c1cccnc1", 123.11), ("NCCO", 61.08)]

DIIODOBENZENE = """
     RDKit          2D

  8  8  0  0  0  0  0  0  0  0999 V2000
    1.5000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.7500   -1.2990    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -0.7500   -1.2990    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.5000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -0.7500    1.2990    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.7500    1.2990    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    3.0000    0.0000    0.0000 I   0  0  0  0  0  0  0  0  0  0  0  0
   -3.0000    0.0000    0.0000 I   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  2  0
  2  3  1  0
  3  4  2  0
  4  5  1  0
  5  6  2  0
  6  1  1  0
  1  7  1  0
  4  8  1  0
M  END
"""


def clipboard_read(target, timeout=10):
    """The CLIPBOARD selection converted to the target, or None."""
    d = display.Display()
    try:
        w = d.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
        prop = d.intern_atom("VELDRA_SMOKE")
        w.convert_selection(d.intern_atom("CLIPBOARD"), d.intern_atom(target), prop, X.CurrentTime)
        d.flush()
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            while d.pending_events():
                e = d.next_event()
                if e.type == X.SelectionNotify:
                    if e.property == X.NONE:
                        return None
                    value = w.get_full_property(prop, X.AnyPropertyType, sizehint=1 << 22)
                    return bytes(value.value) if value else None
            time.sleep(0.05)
        return None
    finally:
        d.close()


class ClipboardOwner(threading.Thread):
    """Owns CLIPBOARD and answers the program's requests with the data given
    per target name, as a molecule editor would."""

    def __init__(self, data):
        super().__init__(daemon=True)
        self.d = display.Display()
        self.w = self.d.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
        self.data = {self.d.intern_atom(k): v for k, v in data.items()}
        self.targets = self.d.intern_atom("TARGETS")
        self.served = []
        self.stop = False
        self.w.set_selection_owner(self.d.intern_atom("CLIPBOARD"), X.CurrentTime)
        self.d.flush()

    def run(self):
        while not self.stop:
            while self.d.pending_events():
                e = self.d.next_event()
                if e.type != X.SelectionRequest:
                    continue
                prop = e.property if e.property != X.NONE else e.target
                if e.target == self.targets:
                    e.requestor.change_property(prop, Xatom.ATOM, 32, [self.targets] + list(self.data))
                elif e.target in self.data:
                    e.requestor.change_property(prop, e.target, 8, self.data[e.target])
                    self.served.append(self.d.get_atom_name(e.target))
                else:
                    prop = X.NONE
                reply = xevent.SelectionNotify(time=e.time, requestor=e.requestor, selection=e.selection,
                                               target=e.target, property=prop)
                e.requestor.send_event(reply)
                self.d.flush()
            time.sleep(0.02)


def mdlct(text):
    """Each line after a byte holding its length (the first line, the empty
    title, has length 0)."""
    lines = text[1:].split("\n") if text.startswith("\n") else text.split("\n")
    lines = [""] + lines if text.startswith("\n") else lines
    if lines and lines[-1] == "":
        lines.pop()
    return b"".join(bytes([len(line.encode())]) + line.encode() for line in lines)


def workbook_run(args, home):
    folder = os.path.join(home, "data")
    os.makedirs(folder)
    path = os.path.join(folder, "five.xlsx")
    book = Workbook()
    sheet = book.active
    sheet.append(["SMILE", "MW"])
    for smiles, mw in ROWS:
        sheet.append([smiles, mw])
    book.save(path)
    with Program(args, "workbook_run", [args.binary, path], environment(home), home) as program:
        screen = program.screen
        # Five molecules light few pixels.
        window, view = first_frame(program, path, args.bound, share=0.01)
        screen.picture(window).save(os.path.join(args.artefacts, "workbook_run.png"))
        if not screen.answered:
            rr.fail("no grouping prompt was shown")
        if not os.path.isfile(os.path.join(folder, "five", "log.log")):
            rr.fail("no journal beside the workbook")
        rr.close_and_wait(screen, program.proc, window)
    if "error with smile C1CC" not in program.output():
        rr.fail("the refused SMILES was not reported")
    no_cores(home, folder)
    print("workbook opened, molecules shown, journal written", flush=True)


def new_drawing(before, after):
    """Pixels that changed below the group's title row (the title's count
    changes too): the pasted molecule in its new cell."""
    top = before.height // 6
    w = before.width
    changed = 0
    for i, (p, q) in enumerate(zip(before.getdata(), after.getdata())):
        # Black is a tool tip not painted yet, not a drawing.
        if i // w > top and max(q[:3]) > 40 and max(abs(a - b) for a, b in zip(p, q)) > 40:
            changed += 1
    return changed


def clipboard_run(args, home):
    samples, copy, _ = fresh_home(home)
    owner = None
    with Program(args, "clipboard_run", [args.binary, copy], environment(home), home) as program:
        try:
            screen = program.screen
            window, view = first_frame(program, copy, args.bound, share=0.01)
            rr.hide_context_help(screen, window)
            scene = rr.steady_picture(screen, view)
            scene.save(os.path.join(args.artefacts, "clipboard_before.png"))
            target = rr.molecule_point(scene)
            if not target:
                rr.fail("no molecule to point at")
            screen.d.set_input_focus(window, X.RevertToParent, X.CurrentTime)
            screen.d.sync()
            # Ctrl+C takes the object the last frame picked under the pointer.
            if not rr.hover(screen, window, view, *target):
                rr.fail("no object named in the status bar with the pointer on a molecule")

            tap(screen, "c", "Control_L")
            png = None
            end = time.monotonic() + 60
            while png is None and time.monotonic() < end:
                time.sleep(0.3)
                png = clipboard_read("image/png")
            if png is None:
                rr.fail("Ctrl+C put no PNG on the clipboard")
            picture = Image.open(io.BytesIO(png))
            picture.save(os.path.join(args.artefacts, "clipboard_picture.png"))
            if picture.format != "PNG" or picture.size != (128, 128):
                rr.fail("the clipboard picture is %s %r, not a PNG of 128 x 128" % (picture.format, picture.size))
            print("Ctrl+C: a PNG of 128 x 128 on the clipboard", flush=True)

            owner = ClipboardOwner({"MDLCT": mdlct(DIIODOBENZENE),
                                    "chemical/x-mdl-molfile": DIIODOBENZENE.encode()})
            owner.start()
            screen.d.set_input_focus(window, X.RevertToParent, X.CurrentTime)
            screen.d.sync()
            if not rr.hover(screen, window, view, *target, afresh=True):
                rr.fail("no object named in the status bar with the pointer back on the molecule")
            if screen.title(window).endswith("*"):
                rr.fail("the title %r shows a change before the paste" % screen.title(window))
            tap(screen, "v", "Control_L")
            # The title's mark says the paste was taken in (the journal has it
            # by then); the picture says it is drawn.
            def pasted():
                if not screen.title(window).endswith("*"):
                    return "the title %r shows no change" % screen.title(window)
                drawn = new_drawing(scene, screen.picture(view))
                return None if drawn > 30 else "nothing new drawn (%d pixels)" % drawn
            message = rr.wait_for(60, pasted)
            screen.picture(view).save(os.path.join(args.artefacts, "clipboard_paste.png"))
            if message:
                rr.fail("Ctrl+V: %s (clipboard served %r)" % (message, owner.served))
            print("Ctrl+V: the pasted molecule is shown", flush=True)
        finally:
            if owner:
                owner.stop = True
    # Leaving the block killed the program: the journal is as it wrote it.
    final = os.path.join(samples, "resumed.sdf")
    with Program(args, "clipboard_resumed", [args.binary, copy, "-out", final], environment(home), home) as program:
        window, _ = first_frame(program, copy, args.bound, share=0.01)
        if "Session File" not in program.screen.answered:
            rr.fail("no resume question after the kill (dialogs: %r)" % program.screen.answered)
        rr.close_and_wait(program.screen, program.proc, window)
    written = open(final, "rb").read().decode("utf-8", "replace").split("$$$$\n")
    written = [r for r in written if r.strip()]
    if len(written) != rr.RECORDS + 1 or len(re.findall(r" I +0 ", written[-1])) != 2:
        rr.fail("the resumed set has %d records, the last %r" % (len(written), written[-1][:200] if written else ""))
    journal = open(os.path.join(samples, "bzr", "log.log"), "rb").read().decode("utf-8", "replace")
    # Compacted at the close: object 163 made again, its group kept as its
    # grouping value.
    if not re.search(r"OBJ_NEW\n163\n", journal) or \
            not re.search(r"(OBJ_MOVE\n[^\n]*\n163\n)|(OBJ_PROP\n[^\n]*\n163\n)", journal):
        open(os.path.join(args.artefacts, "clipboard_journal.log"), "w").write(journal)
        rr.fail("the journal does not make object 163 again with its group")
    no_cores(home, samples)
    print("killed and resumed: the 164th object and its group are back", flush=True)


if __name__ == "__main__":
    main([workbook_run, clipboard_run], "veldra-smoke-")
