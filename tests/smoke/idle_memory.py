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
import math
import time

from Xlib import X
from Xlib.ext import xtest

from readme_run import close_and_wait, fail
from smoke_support import Program, environment, first_frame, fresh_home, main, parser

SAMPLE = "/usr/share/RDKit/Contrib/PBF/testData/egfr.sdf"
ALLOWED_MB = 5.0


def resident_mb(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    fail("no resident size for process %d" % pid)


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


def run(args, home):
    _, copy, _ = fresh_home(home, sample=SAMPLE)
    start = time.monotonic()
    with Program(args, "idle_memory", [args.binary, copy], environment(home), home) as program:
        return checks(args, program, copy, start)


def checks(args, program, copy, start):
    screen, proc = program.screen, program.proc
    window, view = first_frame(program, copy, args.bound, start)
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

    close_and_wait(screen, proc, window)
    for name, growth in (("idle", idle), ("mouse", moving)):
        if growth >= ALLOWED_MB:
            fail("resident memory grew by %.1f MB in the %s phase (allowed: under %.0f MB)"
                 % (growth, name, ALLOWED_MB))
    print("PASS", flush=True)
    return 0


if __name__ == "__main__":
    options = parser()
    options.add_argument("--idle", type=float, default=60)
    options.add_argument("--moving", type=float, default=30)
    main(run, "veldra-idle-", options)
