#!/usr/bin/python3
"""The README's picture of the window, made by the real program.

With the built program, a fresh home and a writable copy of rdkit-data's
egfr.sdf: the program opens the copy, the grouping prompt takes its default
("Cluster", a field of every record), the window is resized to 1280 x 800,
"R" fits every group into the view, "$" hides the context help and, once two grabs a second apart agree and the scene shows molecules in
several groups, the whole window is kept as window.png in the artefacts
folder (and at --out when given). Then the window is closed, which must end
the program with code 0.
Must run inside an X server with a screen of at least 1280x800x24.
"""
import os
import shutil
import time

from readme_run import at_rest, fail
from smoke_support import (Program, environment, first_frame, fresh_home, main, molecules_shown, parser, tap,
                           wait_or_fail)

SAMPLE = "/usr/share/RDKit/Contrib/PBF/testData/egfr.sdf"
WIDTH, HEIGHT = 1280, 800


def run(args, home):
    _, copy, _ = fresh_home(home, sample=SAMPLE)
    with Program(args, "window_picture", [args.binary, copy], environment(home), home) as program:
        screen = program.screen
        window, view = first_frame(program, "egfr", args.bound)
        window.configure(x=0, y=0, width=WIDTH, height=HEIGHT)
        screen.d.sync()
        wait_or_fail("the window at %d x %d" % (WIDTH, HEIGHT),
                     lambda: window.get_geometry().width == WIDTH, args.bound)
        view = screen.largest_child(window)
        # "Zoom out": every group in the view; "$" hides the context help
        # that would cover a third of it.
        screen.press(window, "r")
        tap(screen, "dollar", "Shift_L")

        def steady():
            a = screen.picture(window)
            time.sleep(1.0)
            b = screen.picture(window)
            scene = screen.picture(view)
            return at_rest(a, b) and molecules_shown(scene) and b
        img = wait_or_fail("a steady picture of molecules in several groups", steady, args.bound)
        path = os.path.join(args.artefacts, "window.png")
        img.save(path)
        print("window picture: %s (%d x %d)" % (path, img.width, img.height), flush=True)
        if args.out:
            shutil.copy(path, args.out)
            print("copied to %s" % args.out, flush=True)

        screen.close(window)
        wait_or_fail("the program's end after the window closed", lambda: program.proc.poll() is not None,
                     args.bound)
        if program.proc.returncode != 0:
            fail("exit code %d (log %s)" % (program.proc.returncode, program.log_path))
    return 0


if __name__ == "__main__":
    ap = parser()
    ap.add_argument("--out", help="also write the picture here")
    main(run, "veldra-picture-", ap)
