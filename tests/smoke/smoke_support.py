"""What the end-to-end scripts share beyond readme_run.py's helpers: their
options, a fresh home with a copy of the sample and stored settings, the
program started with its output kept in the artefacts folder (and killed if
a check fails), waits that fail with a message, and picture comparison."""
import argparse
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time

from Xlib import X, XK
from Xlib.ext import xtest

from readme_run import Screen, colour_counts, fail
from readme_run import fresh_home  # noqa: F401  (the scripts take it from here)


def parser():
    ap = argparse.ArgumentParser()
    ap.add_argument("--binary", required=True)
    ap.add_argument("--artefacts", required=True)
    ap.add_argument("--bound", type=float, default=300)
    return ap


def in_fresh_home(prefix, run, args):
    """run(args, home) with a new empty folder as home, removed afterwards."""
    home = tempfile.mkdtemp(prefix=prefix)
    try:
        return run(args, home)
    finally:
        shutil.rmtree(home, ignore_errors=True)


def main(run, prefix, ap=None):
    """Parses the options and exits with run(args, home)'s code; given a
    list, runs each scenario in a home of its own and then says PASS."""
    args = (ap or parser()).parse_args()
    os.makedirs(args.artefacts, exist_ok=True)
    if callable(run):
        sys.exit(in_fresh_home(prefix, run, args))
    for scenario in run:
        in_fresh_home(prefix, scenario, args)
    print("PASS", flush=True)


def environment(home, **more):
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"), LC_ALL="C.UTF-8",
               QT_QPA_PLATFORM="xcb")
    env.update(more)
    return env


class Program:
    """One process of the program, its output in <artefacts>/<name>.log; as a
    context, leaving it kills the process if it still runs."""

    def __init__(self, args, name, command, env, cwd):
        self.log_path = os.path.join(args.artefacts, name + ".log")
        self.log = open(self.log_path, "wb")
        self.proc = subprocess.Popen(command, env=env, cwd=cwd, stdout=self.log, stderr=subprocess.STDOUT)
        self.screen = Screen(self.proc.pid)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.kill()
        return False

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.log.close()

    def output(self):
        if not self.log.closed:
            self.log.flush()
        with open(self.log_path, "rb") as f:
            return f.read().decode("utf-8", "replace")


def wait_or_fail(what, test, bound, start=None):
    """test() until it gives something, which is returned; fails with
    "<what> within <bound> s" once bound seconds from start have passed
    (what may be a function giving the text then)."""
    start = time.monotonic() if start is None else start
    while time.monotonic() - start < bound:
        found = test()
        if found:
            return found
        time.sleep(0.25)
    fail("%s within %.0f s" % (what() if callable(what) else what, bound))


def molecules_shown(img, share=0.05, oxygens=True):
    """Lit pixels over share of the picture, blue nitrogens and (unless the
    molecules have few) red oxygens."""
    lit, blue, red = colour_counts(img)
    return lit > share * img.width * img.height and blue > 20 and (red > 20 or not oxygens)


def first_frame(program, title, bound, start=None, share=0.05, label=None, oxygens=True):
    """Answers the dialogs on the way (Return: their default) until a main
    window titled with title shows molecules; returns it and its scene."""
    screen, proc = program.screen, program.proc
    who = label + ": " if label else ""

    def shown():
        if proc.poll() is not None:
            fail("%sthe program ended before its first frame, code %d (log %s)"
                 % (who, proc.returncode, program.log_path))
        screen.answer_dialogs()
        for w in screen.windows():
            if title in screen.title(w) and not screen.is_dialog(w):
                view = screen.largest_child(w)
                if view and molecules_shown(screen.picture(view), share, oxygens):
                    return w, view
        return None
    return wait_or_fail(lambda: "%sno molecules drawn in a window titled with %s (windows: %r)"
                        % (who, title, [screen.title(w) for w in screen.windows()]), shown, bound, start)


def changed_share(a, b):
    """Share of the pixels that differ by more than a little."""
    if a.size != b.size:
        return 1.0
    diff = sum(1 for p, q in zip(a.getdata(), b.getdata())
               if abs(p[0] - q[0]) + abs(p[1] - q[1]) + abs(p[2] - q[2]) > 30)
    return diff / float(a.width * a.height)


def no_cores(*folders):
    cores = [c for f in folders for c in glob.glob(os.path.join(f, "core*"))]
    if cores:
        fail("core files left: %r" % cores)


def titled(screen, title):
    """A test for wait_or_fail: the program's window of that title."""
    return lambda: next((w for w in screen.windows() if screen.title(w) == title), None)


def gone(screen, w):
    """A test for wait_or_fail: the window is no longer shown."""
    return lambda: w not in screen.windows() or None


def focus(screen, w):
    screen.d.set_input_focus(w, X.RevertToParent, X.CurrentTime)
    screen.d.sync()
    time.sleep(0.2)


def tap(screen, key, held=None):
    """The key pressed and released through the X server's own input, with
    the held key (a modifier such as "Shift_L") down around it."""
    d = screen.d
    codes = [d.keysym_to_keycode(XK.string_to_keysym(k)) for k in ([held] if held else []) + [key]]
    for code in codes:
        xtest.fake_input(d, X.KeyPress, code)
    for code in reversed(codes):
        xtest.fake_input(d, X.KeyRelease, code)
    d.sync()


def hide_context_help_if_shown(screen, window):
    """Hides the context help with "$" when it is shown: a window that ran
    before in the same home may have stored it hidden."""
    from readme_run import hide_context_help, overlay_counts
    left, right, _ = overlay_counts(screen, window)
    if left > 200 and right > 200:
        hide_context_help(screen, window)
