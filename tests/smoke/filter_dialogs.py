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
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

from PIL import Image
from Xlib import X

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from readme_run import SAMPLE, Screen, colour_counts, fail  # noqa: E402

SETTINGS = """[shortcuts]
Filter%20on%20properties=F10
Background%20color=F11
"""


def wait_for(what, test, bound):
    start = time.monotonic()
    while time.monotonic() - start < bound:
        found = test()
        if found:
            return found
        time.sleep(0.25)
    fail("%s within %.0f s" % (what, bound))


def differing(a, b):
    """Share of the pixels that differ by more than a little."""
    if a.size != b.size:
        return 1.0
    diff = 0
    for p, q in zip(a.getdata(), b.getdata()):
        if abs(p[0] - q[0]) + abs(p[1] - q[1]) + abs(p[2] - q[2]) > 30:
            diff += 1
    return diff / float(a.width * a.height)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--binary", required=True)
    ap.add_argument("--artefacts", required=True)
    ap.add_argument("--bound", type=float, default=90)
    args = ap.parse_args()
    home = tempfile.mkdtemp(prefix="veldra-filters-")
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
    log = open(os.path.join(args.artefacts, "filter_dialogs.log"), "wb")
    proc = subprocess.Popen([args.binary, copy], env=env, cwd=home, stdout=log, stderr=subprocess.STDOUT)
    try:
        return checks(args, proc, copy)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        log.close()


def checks(args, proc, copy):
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
        img = screen.picture(view)
        lit, blue, red = colour_counts(img)
        if lit > 0.05 * img.width * img.height and blue > 20 and red > 20:
            state["view"] = view
            return img
        return None

    before = wait_for("no molecules drawn", first_frame, args.bound)
    time.sleep(1.0)  # the fit's flight settles
    before = screen.picture(state["view"])
    before.save(os.path.join(args.artefacts, "filter_dialogs_before.png"))
    main_window, view = state["main"], state["view"]

    def titled(title):
        return lambda: next((w for w in screen.windows() if screen.title(w) == title), None)

    # F10: the filter editor, a window of its own beside the main window.
    screen.press(main_window, "F10")
    editor = wait_for("no window titled Filters after F10", titled("Filters"), 20)
    # Without a window manager the editor opens over the scene: put it below.
    editor.configure(x=0, y=640)
    screen.d.sync()
    time.sleep(1.0)
    # Its part on the screen, for the artefacts.
    shown = editor.get_geometry()
    height = min(shown.height, screen.d.screen().height_in_pixels - 640)
    raw = editor.get_image(0, 0, shown.width, height, X.ZPixmap, 0xFFFFFFFF)
    Image.frombytes("RGB", (shown.width, height), raw.data, "raw", "BGRX").save(
        os.path.join(args.artefacts, "filter_dialogs_editor.png"))
    lit, blue, red = colour_counts(screen.picture(view))
    if not (blue > 20 and red > 20):
        fail("the scene shows no molecules while the editor is open (%d, %d, %d)" % (lit, blue, red))

    screen.press(editor, "Escape")
    time.sleep(1.0)
    if editor not in screen.windows():
        fail("Escape closed the filter editor")
    screen.close(editor)
    wait_for("the filter editor still open after WM_DELETE_WINDOW",
             lambda: editor not in screen.windows() or None, 20)
    if proc.poll() is not None:
        fail("the program ended with the filter editor, code %d" % proc.returncode)
    time.sleep(1.0)
    after = screen.picture(view)
    after.save(os.path.join(args.artefacts, "filter_dialogs_after.png"))
    share = differing(before, after)
    if share > 0.01:
        fail("the scene changed after the editor was cancelled (%.1f%% of the pixels)" % (100 * share))

    # F11: the background dialog; Escape leaves the background as it was.
    background = before.getpixel((2, 2))
    screen.press(main_window, "F11")
    chooser = wait_for("no window titled Color Chooser after F11", titled("Color Chooser"), 20)
    time.sleep(0.5)
    screen.picture(chooser).save(os.path.join(args.artefacts, "filter_dialogs_chooser.png"))
    screen.press(chooser, "Escape")
    wait_for("Escape did not close the Color Chooser", lambda: chooser not in screen.windows() or None, 20)
    time.sleep(1.0)
    now = screen.picture(view).getpixel((2, 2))
    if now != background:
        fail("the background changed from %r to %r" % (background, now))

    screen.close(main_window)
    try:
        code = proc.wait(timeout=30)
    except subprocess.TimeoutExpired:
        fail("the program did not end within 30 s of WM_DELETE_WINDOW")
    if code != 0:
        fail("exit code %d" % code)
    print("PASS", flush=True)
    return 0


if __name__ == "__main__":
    main()
