#!/usr/bin/python3
"""The README's run, end to end, as a new user sees it.

Does what scripts/run.sh does with no file named, with the built program:
a fresh home and settings folder, a writable copy of rdkit-data's bzr.sdf in
~/veldra-samples, the program started on it.  Then, inside the X server it
was started under (xvfb-run with a screen of at least 1600x1000x24):
waits for the first frame (the title names the copy, the scene no longer one
flat colour), keeps the window's picture as a PNG, checks that molecules are
drawn (nitrogen blue and oxygen red among many lit pixels), that the journal
and the fingerprint file are there, opens the help window with F1 (Escape
hides it, F1 opens one again) while the scene keeps its molecules, closes the
window with WM_DELETE_WINDOW and checks the exit code, the stored settings
(the copy first among the recent files), and that no core file and no
warning about a thread destroyed while running were left.  A dialog on the
way (the grouping prompt) is answered with Return, taking its default.
"""
import argparse
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time

from PIL import Image
from Xlib import X, XK, display, protocol
from Xlib.error import XError
from Xlib.ext import xtest

SAMPLE = "/usr/share/RDKit/Projects/DbCLI/testData/bzr.sdf"
RECORDS = 163



def fail(message):
    print("FAIL: " + message, flush=True)
    sys.exit(1)


class Screen:
    def __init__(self, pid):
        self.d = display.Display()
        self.root = self.d.screen().root
        self.pid = pid
        self.atom = lambda name: self.d.intern_atom(name)
        self.answered = []

    def windows(self):
        """The program's mapped top-level windows."""
        out = []
        for w in self.root.query_tree().children:
            try:
                if w.get_attributes().map_state != X.IsViewable:
                    continue
                prop = w.get_full_property(self.atom("_NET_WM_PID"), X.AnyPropertyType)
                if prop and prop.value[0] == self.pid:
                    out.append(w)
            except Exception:  # a window gone meanwhile
                continue
        return out

    def title(self, w):
        try:
            prop = w.get_full_property(self.atom("_NET_WM_NAME"), self.atom("UTF8_STRING"))
            if prop:
                return prop.value.decode("utf-8", "replace")
            return w.get_wm_name() or ""
        except Exception:
            return ""

    def is_dialog(self, w):
        try:
            prop = w.get_full_property(self.atom("_NET_WM_WINDOW_TYPE"), X.AnyPropertyType)
        except Exception:
            return False
        return bool(prop) and self.atom("_NET_WM_WINDOW_TYPE_DIALOG") in prop.value

    def press(self, w, key):
        self.d.set_input_focus(w, X.RevertToParent, X.CurrentTime)
        self.d.sync()
        time.sleep(0.2)
        code = self.d.keysym_to_keycode(XK.string_to_keysym(key))
        xtest.fake_input(self.d, X.KeyPress, code)
        xtest.fake_input(self.d, X.KeyRelease, code)
        self.d.sync()

    def answer_dialogs(self):
        """Return takes a dialog's default button; a dialog without one
        takes its default answer on Escape."""
        for w in self.windows():
            # The reading's progress dialog (title " ") goes by itself; a key
            # there would stop the reading.
            if not self.is_dialog(w) or self.title(w) == " ":
                continue
            self.answered.append(self.title(w))
            print("answering dialog %r" % self.title(w), flush=True)
            for key in ("Return", "Escape"):
                try:
                    self.press(w, key)
                except XError:  # the dialog went between the listing and the key
                    break
                time.sleep(0.5)
                if w not in self.windows():
                    break

    def picture(self, w):
        g = w.get_geometry()
        raw = w.get_image(0, 0, g.width, g.height, X.ZPixmap, 0xFFFFFFFF)
        return Image.frombytes("RGB", (g.width, g.height), raw.data, "raw", "BGRX")

    def largest_child(self, w):
        """The biggest mapped descendant window: the scene's GL viewport."""
        best, best_area = None, 0
        stack = list(w.query_tree().children)
        while stack:
            c = stack.pop()
            try:
                if c.get_attributes().map_state != X.IsViewable:
                    continue
                g = c.get_geometry()
                stack.extend(c.query_tree().children)
            except Exception:
                continue
            if g.width * g.height > best_area:
                best, best_area = c, g.width * g.height
        return best

    def close(self, w):
        event = protocol.event.ClientMessage(
            window=w, client_type=self.atom("WM_PROTOCOLS"),
            data=(32, [self.atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
        w.send_event(event)
        self.d.flush()


def help_windows(screen):
    return [w for w in screen.windows() if screen.title(w) == "Help"]


def wait_for(condition, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.2)
    return condition()


def help_window_checks(screen, main_window):
    """F1 maps a second top-level window "Help" beside the drawn scene;
    Escape unmaps it; F1 again maps one "Help" window."""
    screen.press(main_window, "F1")
    if not wait_for(lambda: len(help_windows(screen)) == 1, 15):
        fail("F1 mapped no window titled Help (windows: %r)"
             % [screen.title(w) for w in screen.windows()])
    view = screen.largest_child(main_window)
    lit, blue, red = colour_counts(screen.picture(view))
    if blue <= 20 or red <= 20:
        fail("the scene lost its molecules with the help window open")
    screen.press(help_windows(screen)[0], "Escape")
    if not wait_for(lambda: not help_windows(screen), 10):
        fail("Escape left the help window mapped")
    screen.press(main_window, "F1")
    if not wait_for(lambda: len(help_windows(screen)) == 1, 15):
        fail("F1 again mapped %d windows titled Help" % len(help_windows(screen)))
    time.sleep(0.5)
    if len(help_windows(screen)) != 1:
        fail("F1 again mapped %d windows titled Help" % len(help_windows(screen)))


def recent_files(text):
    """The stored recent files, as QSettings writes a list in its ini file."""
    for line in text.splitlines():
        if line.startswith("recentFileList="):
            return [p.strip().strip('"') for p in line.split("=", 1)[1].split(",")]
    return []


def fingerprint_records(path):
    """Records of the fingerprint file: "<index> <length>" then the pickle."""
    try:
        data = open(path, "rb").read()
    except OSError:
        return -1
    count, i = 0, 0
    while i < len(data):
        j = data.find(b" ", i)
        if j < 0 or not data[i:j].isdigit():
            return -1
        k = j + 1
        while k < len(data) and data[k:k + 1].isdigit():
            k += 1
        length = int(data[j + 1:k])
        i = k + length
        if i > len(data):
            return -1
        count += 1
    return count


def colour_counts(img):
    lit = blue = red = 0
    background = img.getpixel((2, 2))
    for r, g, b in img.getdata():
        if abs(r - background[0]) + abs(g - background[1]) + abs(b - background[2]) > 30:
            lit += 1
        if b > 150 and b > r + 60 and b > g + 40:
            blue += 1
        if r > 150 and r > g + 60 and r > b + 60:
            red += 1
    return lit, blue, red


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--binary", required=True)
    ap.add_argument("--artefacts", required=True)
    ap.add_argument("--bound", type=float, default=90)
    args = ap.parse_args()

    home = tempfile.mkdtemp(prefix="veldra-smoke-")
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
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=config, LC_ALL="C.UTF-8", QT_QPA_PLATFORM="xcb")
    os.makedirs(args.artefacts, exist_ok=True)
    log_path = os.path.join(args.artefacts, "readme_run.log")
    log = open(log_path, "wb")

    start = time.monotonic()
    proc = subprocess.Popen([args.binary, copy], env=env, cwd=home, stdout=log, stderr=subprocess.STDOUT)
    try:
        return checks(args, proc, log, log_path, home, samples, copy, config, start)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()


def checks(args, proc, log, log_path, home, samples, copy, config, start):
    screen = Screen(proc.pid)
    main_window, first_frame = None, None
    while time.monotonic() - start < args.bound:
        if proc.poll() is not None:
            fail("the program ended before its first frame, code %d" % proc.returncode)
        screen.answer_dialogs()
        for w in screen.windows():
            if copy in screen.title(w) and not screen.is_dialog(w):
                main_window = w
        if main_window:
            view = screen.largest_child(main_window)
            if view:
                img = screen.picture(view)
                if len(set(img.getdata())) > 1:
                    lit, blue, red = colour_counts(img)
                    if lit > 0.05 * img.width * img.height and blue > 20 and red > 20:
                        first_frame = time.monotonic() - start
                        break
        time.sleep(0.25)
    if main_window is None:
        fail("no window titled with %s within %.0f s" % (copy, args.bound))
    picture = screen.picture(main_window)
    picture.save(os.path.join(args.artefacts, "readme_run.png"))
    if first_frame is None:
        view = screen.largest_child(main_window)
        img = screen.picture(view) if view else picture
        img.save(os.path.join(args.artefacts, "readme_run_scene.png"))
        fail("no molecules drawn within %.0f s (lit, blue, red pixels: %s, of %d)"
             % (args.bound, colour_counts(img), img.width * img.height))
    print("time to first frame: %.1f s" % first_frame, flush=True)

    data_dir = os.path.join(samples, "bzr")
    with open(os.path.join(data_dir, "log.log"), "rb") as journal:
        if journal.readline().rstrip(b"\r\n") != b"1":
            fail("the journal does not start with the line 1")
    fingerprints = os.path.join(data_dir, "FingerPrints.Rfp")
    while fingerprint_records(fingerprints) != RECORDS and time.monotonic() - start < args.bound:
        time.sleep(0.25)
    if fingerprint_records(fingerprints) != RECORDS:
        fail("fingerprint file with %d records, not %d" % (fingerprint_records(fingerprints), RECORDS))

    help_window_checks(screen, main_window)

    screen.close(main_window)
    try:
        code = proc.wait(timeout=30)
    except subprocess.TimeoutExpired:
        proc.kill()
        fail("the program did not end within 30 s of WM_DELETE_WINDOW")
    log.close()
    output = open(log_path, "rb").read().decode("utf-8", "replace")
    if code != 0:
        fail("exit code %d" % code)
    unexpected = [t for t in screen.answered if t != screen.answered[0]] if screen.answered else []
    if len(screen.answered) > 1 or unexpected:
        fail("dialogs on the way: %r" % screen.answered)
    if "Destroyed while thread" in output:
        fail("a thread was destroyed while running")
    conf = os.path.join(config, "Quindrel", "Veldra.conf")
    text = open(conf, encoding="utf-8", errors="replace").read() if os.path.exists(conf) else ""
    section = text.split("[options]", 1)[1] if "[options]" in text else ""
    for key in ("opt=", "sopt=", "splash=", "blackandwhite="):
        if "\n" + key not in "\n" + section:
            fail("options/%s not stored" % key[:-1])
    recent = recent_files(text)
    if not recent or recent[0] != copy:
        fail("recentFileList does not start with the copy: %r" % recent)
    cores = glob.glob(os.path.join(home, "core*")) + glob.glob(os.path.join(samples, "core*"))
    if cores:
        fail("core files left: %r" % cores)
    print("PASS", flush=True)
    return 0


if __name__ == "__main__":
    main()
