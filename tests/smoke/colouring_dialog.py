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
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

from PIL import Image
from Xlib import X, XK
from Xlib.ext import xtest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from readme_run import SAMPLE, close_and_wait, fail, start_and_wait  # noqa: E402

SETTINGS = """[shortcuts]
Display%20colored%20properties=F12
"""


def wait_for(what, test, bound):
    start = time.monotonic()
    while time.monotonic() - start < bound:
        found = test()
        if found:
            return found
        time.sleep(0.25)
    fail("%s within %.0f s" % (what, bound))


def changed_share(a, b):
    """Share of the pixels that differ by more than a little."""
    if a.size != b.size:
        return 1.0
    diff = sum(1 for p, q in zip(a.getdata(), b.getdata())
               if abs(p[0] - q[0]) + abs(p[1] - q[1]) + abs(p[2] - q[2]) > 30)
    return diff / float(a.width * a.height)


def keys(screen, window, *names):
    """Keys typed into the window that has the focus; "Shift+X" holds Shift."""
    screen.d.set_input_focus(window, X.RevertToParent, X.CurrentTime)
    screen.d.sync()
    time.sleep(0.2)
    shift = screen.d.keysym_to_keycode(XK.string_to_keysym("Shift_L"))
    for name in names:
        held = name.startswith("Shift+")
        code = screen.d.keysym_to_keycode(XK.string_to_keysym(name[6:] if held else name))
        if held:
            xtest.fake_input(screen.d, X.KeyPress, shift)
        xtest.fake_input(screen.d, X.KeyPress, code)
        xtest.fake_input(screen.d, X.KeyRelease, code)
        if held:
            xtest.fake_input(screen.d, X.KeyRelease, shift)
        screen.d.sync()
        time.sleep(0.15)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--binary", required=True)
    ap.add_argument("--artefacts", required=True)
    ap.add_argument("--bound", type=float, default=90)
    args = ap.parse_args()
    home = tempfile.mkdtemp(prefix="veldra-colouring-")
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
    os.makedirs(args.artefacts, exist_ok=True)
    log_path = os.path.join(args.artefacts, "colouring_dialog.log")
    log = open(log_path, "wb")
    started = []
    try:
        proc, screen, main_window = start_and_wait(args, started, home, copy, config, log, time.monotonic())
        checks(args, proc, screen, main_window)
        log.flush()
        output = open(log_path, "rb").read().decode("utf-8", "replace")
        for line in output.splitlines():
            if line.startswith("Unable to compile") or line.startswith("Unable to link"):
                fail("the shader did not build: %s" % line)
        close_and_wait(screen, proc, main_window)
    finally:
        for proc in started:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
        log.close()
    print("PASS", flush=True)
    return 0


def checks(args, proc, screen, main_window):
    view = screen.largest_child(main_window)
    time.sleep(1.0)  # the fit's flight settles
    before = screen.picture(view)
    before.save(os.path.join(args.artefacts, "colouring_before.png"))

    def dialog():
        if proc.poll() is not None:
            fail("the program ended, code %d" % proc.returncode)
        return next((w for w in screen.windows() if screen.title(w) == "Dialog"), None)

    # F12: the dialog, modal, beside the main window.
    screen.press(main_window, "F12")
    box = wait_for("no window titled Dialog after F12", dialog, 20)
    time.sleep(0.5)
    g = box.get_geometry()
    screen.picture(box).save(os.path.join(args.artefacts, "colouring_dialog.png"))
    if not (0.85 * 1017 <= g.width <= 1.2 * 1017) or g.height < 340:
        fail("the dialog is %d x %d, not about 1017 wide and at least 340 high" % (g.width, g.height))
    state = box.get_full_property(screen.atom("_NET_WM_STATE"), X.AnyPropertyType)
    if not state or screen.atom("_NET_WM_STATE_MODAL") not in state.value:
        fail("the dialog is not modal")
    if main_window not in screen.windows():
        fail("the main window went with the dialog open")
    print("F12 opens a modal dialog of %d x %d" % (g.width, g.height), flush=True)

    # Escape: closed, nothing coloured.
    screen.press(box, "Escape")
    wait_for("Escape did not close the dialog", lambda: box not in screen.windows() or None, 20)
    time.sleep(1.0)
    after = screen.picture(view)
    share = changed_share(before, after)
    if share > 0.01:
        after.save(os.path.join(args.artefacts, "colouring_after_escape.png"))
        fail("the scene changed after Escape (%.1f%% of the pixels)" % (100 * share))

    # F12 again.  The focus starts on "Property 1:"; four steps back is
    # "No 3D", whose group Right, Right walks to slot 0's "3D"; two steps
    # back from there is slot 0's combo, where "a" picks ACTIVITY.
    screen.press(main_window, "F12")
    box = wait_for("no window titled Dialog after the second F12", dialog, 20)
    time.sleep(0.5)
    keys(screen, box, *(["Shift+Tab"] * 4), "Right", "Right", "Shift+Tab", "Shift+Tab", "a")
    time.sleep(0.3)
    screen.picture(box).save(os.path.join(args.artefacts, "colouring_dialog_set.png"))
    keys(screen, box, "Return")
    wait_for("Return did not close the dialog", lambda: box not in screen.windows() or None, 20)

    def columns():
        img = screen.picture(view)
        return img if changed_share(before, img) > 0.02 else None
    coloured = wait_for("no columns under the molecules after OK", columns, 20)
    time.sleep(1.0)  # the lift's animation, if any
    coloured = screen.picture(view)
    coloured.save(os.path.join(args.artefacts, "colouring_columns.png"))
    print("the 3D slot changed %.1f%% of the scene" % (100 * changed_share(before, coloured)), flush=True)


if __name__ == "__main__":
    main()
