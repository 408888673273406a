#!/usr/bin/python3
"""A window left open keeps its memory flat, end to end.

The built program on a copy of rdkit-data's egfr.sdf (365 records), with a
fresh home and the start-up values (continuous refresh on), inside the X
server it was started under (xvfb-run).  After the first frame it is left
idle for 60 s, then the mouse moves over the scene for 30 s; the resident
memory may grow by less than 5 MB in each phase (the highest sample of the
phase's last 5 s against the highest of its first 5 s).  The window is then closed
and the exit code checked.  Built on readme_run.py's helpers.
"""
import argparse
import math
import os
import shutil
import subprocess
import sys
import tempfile
import time

from Xlib import X
from Xlib.ext import xtest

from readme_run import Screen, colour_counts, fail

SAMPLE = "/usr/share/RDKit/Contrib/PBF/testData/egfr.sdf"
ALLOWED_MB = 5.0


def resident_mb(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    fail("no resident size for process %d" % pid)


def first_frame(screen, proc, copy, bound, start):
    """The main window once its scene shows molecules, else a failure."""
    while time.monotonic() - start < bound:
        if proc.poll() is not None:
            fail("the program ended before its first frame, code %d" % proc.returncode)
        screen.answer_dialogs()
        for w in screen.windows():
            if copy in screen.title(w) and not screen.is_dialog(w):
                view = screen.largest_child(w)
                if view:
                    img = screen.picture(view)
                    lit, blue, red = colour_counts(img)
                    if lit > 0.05 * img.width * img.height and blue > 20 and red > 20:
                        return w, view
        time.sleep(0.25)
    fail("no molecules drawn within %.0f s" % bound)


def phase(name, proc, seconds, step):
    """The growth of resident memory over `seconds` of step(): the highest
    sample of its last 5 s against the highest of its first 5 s.  Samples
    every half second; the highest of each end, because the allocator hands
    the top of the heap back and takes it again within a frame."""
    samples = []
    start = time.monotonic()
    last = start - 1
    while True:
        now = time.monotonic()
        if proc.poll() is not None:
            fail("the program ended during the %s phase, code %d" % (name, proc.returncode))
        if now - last >= 0.5:
            last = now
            samples.append((now - start, resident_mb(proc.pid)))
        if now - start >= seconds:
            break
        step()
    first = max(mb for t, mb in samples if t <= 5)
    final = max(mb for t, mb in samples if t >= seconds - 5)
    print("%s phase: resident %.1f MB -> %.1f MB (%+.1f MB in %.0f s; lowest %.1f, highest %.1f)"
          % (name, first, final, final - first, seconds, min(mb for t, mb in samples),
             max(mb for t, mb in samples)), flush=True)
    return final - first


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--binary", required=True)
    ap.add_argument("--artefacts", required=True)
    ap.add_argument("--bound", type=float, default=90)
    ap.add_argument("--idle", type=float, default=60)
    ap.add_argument("--moving", type=float, default=30)
    args = ap.parse_args()
    home = tempfile.mkdtemp(prefix="veldra-idle-")
    try:
        sys.exit(run(args, home))
    finally:
        shutil.rmtree(home, ignore_errors=True)


def run(args, home):
    samples = os.path.join(home, "veldra-samples")
    os.makedirs(samples)
    copy = os.path.join(samples, "egfr.sdf")
    shutil.copy(SAMPLE, copy)
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"), LC_ALL="C.UTF-8",
               QT_QPA_PLATFORM="xcb")
    os.makedirs(args.artefacts, exist_ok=True)
    log = open(os.path.join(args.artefacts, "idle_memory.log"), "wb")
    start = time.monotonic()
    proc = subprocess.Popen([args.binary, copy], env=env, cwd=home, stdout=log, stderr=subprocess.STDOUT)
    try:
        return checks(args, proc, copy, start)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        log.close()


def checks(args, proc, copy, start):
    screen = Screen(proc.pid)
    window, view = first_frame(screen, proc, copy, args.bound, start)
    print("time to first frame: %.1f s" % (time.monotonic() - start), flush=True)

    idle = phase("idle", proc, args.idle, lambda: time.sleep(0.1))

    # The mouse runs over the scene on a Lissajous path, a step every 20 ms.
    g = view.get_geometry()
    origin = view.translate_coords(screen.root, 0, 0)
    step = [0]

    def move():
        step[0] += 1
        k = step[0]
        x = -origin.x + int(g.width * (0.5 + 0.4 * math.cos(k * 0.05)))
        y = -origin.y + int(g.height * (0.5 + 0.4 * math.sin(k * 0.07)))
        xtest.fake_input(screen.d, X.MotionNotify, x=x, y=y)
        screen.d.sync()
        time.sleep(0.02)

    moving = phase("mouse", proc, args.moving, move)

    screen.close(window)
    try:
        code = proc.wait(timeout=30)
    except subprocess.TimeoutExpired:
        fail("the program did not end within 30 s of WM_DELETE_WINDOW")
    if code != 0:
        fail("exit code %d" % code)
    for name, growth in (("idle", idle), ("mouse", moving)):
        if growth >= ALLOWED_MB:
            fail("resident memory grew by %.1f MB in the %s phase (allowed: under %.0f MB)"
                 % (growth, name, ALLOWED_MB))
    print("PASS", flush=True)
    return 0


if __name__ == "__main__":
    main()
