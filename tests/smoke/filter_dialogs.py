#!/usr/bin/python3
"""The filter editor and the background dialog, end to end.

With the built program, a fresh home whose stored settings bind "Filter on
properties" to F10 and "Background color" to F11 (group "shortcuts"), and a
writable copy of rdkit-data's bzr.sdf (as readme_run.py):
1. waits for the first frame and keeps the scene's picture;
2. F10 opens a second top-level window titled "Filters" beside the main
   window, which keeps drawing its molecules;
3. Escape leaves the editor open; the window manager's close
   (WM_DELETE_WINDOW) closes it as Cancel: the scene's picture is as before;
4. F11 opens "Color Chooser"; Escape closes it and the background pixels
   are unchanged;
5. closing the main window ends the program with code 0.
Must run inside an X server (xvfb-run with a screen of 1600x1000x24).
"""
import os

from PIL import Image
from Xlib import X

from readme_run import close_and_wait, colour_counts, fail, handled, steady_picture, wait_until
from smoke_support import (Program, changed_share, environment, first_frame, fresh_home, gone, main, titled,
                           wait_or_fail)

SETTINGS = """[shortcuts]
Filter%20on%20properties=F10
Background%20color=F11
"""


def run(args, home):
    _, copy, _ = fresh_home(home, SETTINGS)
    with Program(args, "filter_dialogs", [args.binary, copy], environment(home), home) as program:
        return checks(args, program, copy)


def checks(args, program, copy):
    screen, proc = program.screen, program.proc
    main_window, view = first_frame(program, copy, args.bound)
    before = steady_picture(screen, view)  # the fit's flight settled
    before.save(os.path.join(args.artefacts, "filter_dialogs_before.png"))

    # F10: the filter editor, a window of its own beside the main window.
    screen.press(main_window, "F10")
    editor = wait_or_fail("no window titled Filters after F10", titled(screen, "Filters"), 30)
    # Without a window manager the editor opens over the scene: put it below.
    editor.configure(x=0, y=640)
    screen.d.sync()
    counts = [0, 0, 0]

    def molecules():
        counts[:] = colour_counts(screen.picture(view))
        return counts[1] > 20 and counts[2] > 20
    shown_molecules = wait_until(molecules, 30)
    # Its part on the screen, for the artefacts.
    shown = editor.get_geometry()
    height = min(shown.height, screen.d.screen().height_in_pixels - 640)
    raw = editor.get_image(0, 0, shown.width, height, X.ZPixmap, 0xFFFFFFFF)
    Image.frombytes("RGB", (shown.width, height), raw.data, "raw", "BGRX").save(
        os.path.join(args.artefacts, "filter_dialogs_editor.png"))
    if not shown_molecules:
        fail("the scene shows no molecules while the editor is open (%d, %d, %d)" % tuple(counts))

    screen.press(editor, "Escape")
    handled(screen, main_window)
    if editor not in screen.windows():
        fail("Escape closed the filter editor")
    screen.close(editor)
    wait_or_fail("the filter editor still open after WM_DELETE_WINDOW", gone(screen, editor), 30)
    if proc.poll() is not None:
        fail("the program ended with the filter editor, code %d" % proc.returncode)
    handled(screen, main_window)
    after = steady_picture(screen, view)
    after.save(os.path.join(args.artefacts, "filter_dialogs_after.png"))
    share = changed_share(before, after)
    if share > 0.01:
        fail("the scene changed after the editor was cancelled (%.1f%% of the pixels)" % (100 * share))

    # F11: the background dialog; Escape leaves the background as it was.
    background = before.getpixel((2, 2))
    screen.press(main_window, "F11")
    chooser = wait_or_fail("no window titled Color Chooser after F11", titled(screen, "Color Chooser"), 30)
    screen.picture(chooser).save(os.path.join(args.artefacts, "filter_dialogs_chooser.png"))
    screen.press(chooser, "Escape")
    wait_or_fail("Escape did not close the Color Chooser", gone(screen, chooser), 30)
    handled(screen, main_window)
    now = steady_picture(screen, view).getpixel((2, 2))
    if now != background:
        fail("the background changed from %r to %r" % (background, now))

    close_and_wait(screen, proc, main_window)
    print("PASS", flush=True)
    return 0


if __name__ == "__main__":
    main(run, "veldra-filters-")
