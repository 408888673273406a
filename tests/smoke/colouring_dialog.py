#!/usr/bin/python3
"""The colouring dialog and the bump-mapped 3D columns, end to end.

With the built program, a fresh home whose stored settings bind "Display
colored properties" to F12 (group "shortcuts"), and a writable copy of
rdkit-data's bzr.sdf (as readme_run.py):
1. waits for the first frame and keeps the scene's picture;
2. F12 opens a modal window titled "Dialog", about 1017 pixels wide (its
   layout makes it taller than the form's 340), while the main window
   stays;
3. Escape closes it and the scene's picture is as before: nothing coloured;
4. F12 again; with the keyboard alone, slot 0 ("Property 4:") gets the
   numeric property ACTIVITY and its "3D" button, and Return accepts: the
   picture differs under the molecules (the columns), and the output has
   no "Unable to compile" or "Unable to link" line (Mesa built the program);
5. closing the main window ends the program with code 0.
Must run inside an X server (xvfb-run with a screen of 1600x1000x24).
"""
import os
import time

from Xlib import X

from readme_run import close_and_wait, fail, handled, steady_picture, wait_until
from smoke_support import (Program, changed_share, environment, first_frame, focus, fresh_home, gone, main, tap,
                           wait_or_fail)

SETTINGS = """[shortcuts]
Display%20colored%20properties=F12
"""


def keys(screen, window, *names):
    """Keys typed into the window that has the focus; "Shift+X" holds Shift."""
    focus(screen, window)
    for name in names:
        if name.startswith("Shift+"):
            tap(screen, name[6:], "Shift_L")
        else:
            tap(screen, name)
        time.sleep(0.15)


def run(args, home):
    _, copy, _ = fresh_home(home, SETTINGS)
    with Program(args, "colouring_dialog", [args.binary, copy], environment(home), home) as program:
        main_window, _ = first_frame(program, copy, args.bound)
        checks(args, program.proc, program.screen, main_window)
        for line in program.output().splitlines():
            if line.startswith("Unable to compile") or line.startswith("Unable to link"):
                fail("the shader did not build: %s" % line)
        close_and_wait(program.screen, program.proc, main_window)
    print("PASS", flush=True)
    return 0


def checks(args, proc, screen, main_window):
    view = screen.largest_child(main_window)
    before = steady_picture(screen, view)  # the fit's flight settled
    before.save(os.path.join(args.artefacts, "colouring_before.png"))

    def dialog():
        if proc.poll() is not None:
            fail("the program ended, code %d" % proc.returncode)
        return next((w for w in screen.windows() if screen.title(w) == "Dialog"), None)

    # F12: the dialog, modal, beside the main window.
    screen.press(main_window, "F12")
    box = wait_or_fail("no window titled Dialog after F12", dialog, 30)
    sized = wait_until(lambda: 0.85 * 1017 <= box.get_geometry().width <= 1.2 * 1017
                       and box.get_geometry().height >= 340, 30)
    g = box.get_geometry()
    screen.picture(box).save(os.path.join(args.artefacts, "colouring_dialog.png"))
    if not sized:
        fail("the dialog is %d x %d, not about 1017 wide and at least 340 high" % (g.width, g.height))
    state = box.get_full_property(screen.atom("_NET_WM_STATE"), X.AnyPropertyType)
    if not state or screen.atom("_NET_WM_STATE_MODAL") not in state.value:
        fail("the dialog is not modal")
    if main_window not in screen.windows():
        fail("the main window went with the dialog open")
    print("F12 opens a modal dialog of %d x %d" % (g.width, g.height), flush=True)

    # Escape: closed, nothing coloured.
    screen.press(box, "Escape")
    wait_or_fail("Escape did not close the dialog", gone(screen, box), 30)
    handled(screen, main_window)
    after = steady_picture(screen, view)
    share = changed_share(before, after)
    if share > 0.01:
        after.save(os.path.join(args.artefacts, "colouring_after_escape.png"))
        fail("the scene changed after Escape (%.1f%% of the pixels)" % (100 * share))

    # F12 again.  The focus starts on "Property 1:"; four steps back is
    # "No 3D", whose group Right, Right walks to slot 0's "3D"; two steps
    # back from there is slot 0's combo, where "a" picks ACTIVITY.
    screen.press(main_window, "F12")
    box = wait_or_fail("no window titled Dialog after the second F12", dialog, 30)
    keys(screen, box, *(["Shift+Tab"] * 4), "Right", "Right", "Shift+Tab", "Shift+Tab", "a")
    handled(screen, box)
    screen.picture(box).save(os.path.join(args.artefacts, "colouring_dialog_set.png"))
    keys(screen, box, "Return")
    wait_or_fail("Return did not close the dialog", gone(screen, box), 30)

    def columns():
        img = screen.picture(view)
        return img if changed_share(before, img) > 0.02 else None
    wait_or_fail("no columns under the molecules after OK", columns, 60)
    coloured = steady_picture(screen, view)  # the lift's animation, if any
    coloured.save(os.path.join(args.artefacts, "colouring_columns.png"))
    print("the 3D slot changed %.1f%% of the scene" % (100 * changed_share(before, coloured)), flush=True)


if __name__ == "__main__":
    main(run, "veldra-colouring-")
