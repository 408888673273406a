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
hides it, F1 opens one again) while the scene keeps its molecules, opens the
preferences with Meta+! (one window "Preferences" however often the key is
pressed; Return takes OK and closes it with no other window), closes the
window with WM_DELETE_WINDOW and checks the exit code, the stored settings
(the copy first among the recent files), and that no core file and no
warning about a thread destroyed while running were left.  A dialog on the
way (the grouping prompt) is answered with Return, taking its default.

After the first frame it also drives the screen aids through the real input
path: Tab held shows the flat overview (dark frame, grey grid lines, the one
group's picture in a cell) and its release the scene again; the key "I"
with the pointer on a molecule shows the info panel at the top left, blue
(0, 128, 255) at 128/255 over what was there, with text on it; zoomed out
with the wheel, Alt and Control held while the pointer moves onto a molecule
raise its large picture into the central square of a third of the view's
width, and once the keys are released the centre comes back as before.
Then the spreadsheet scenario, in a fresh home whose stored settings bind
"SpreadSheet" to F9 in the "shortcuts" group: after the first frame F9 shows
the sheet at the bottom of the window (the picture's bottom strip turns from
scene into a light grid under a header row), closing the window exits 0, and
a second start in the same home shows the sheet again by its first frame
(the stored option makes it at start-up).
Once the fingerprint file is whole, the plug-in's commands are used from the
keyboard: "G" (sticks display mode) must change the drawn picture, and with
the pointer on a drawn molecule "J" (select 10 closest neighbours) must
select the molecule and its 10 nearest by RDKit's own Tanimoto, ties from
the highest index down.  The journal holds no selection records, so the
selection is deleted ("Del" deletes the selection in its order) and read
back from the journal's deletion records.
Then "%" (Group by Similarity) with Return at the threshold prompt (70)
must journal one " Similarity" label per object, equal to a Python RDKit
reading of the labelling rule (each object takes the label of the least
similar earlier object above the threshold, else its own index), then the
regrouping by it; the scene must change, and after a click on a molecule
"Shift+Right" (next group) must change it again.
Last, the plot window scenario, in a fresh home whose stored settings bind
"Graph window" to Ctrl+G: Ctrl+G opens a top-level "GraphWidget" window of
808 x 657 showing two pictures; a click on the scatter one asks for the axes,
Return takes the default rows, and the window shows a canvas whose axes are
drawn in the look's foreground colour; closing it leaves the scene drawing,
and closing the main window beside a second plot window exits 0 with no
thread or GL warning in the log.
"""
import argparse
import glob
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import urllib.parse

from PIL import Image, ImageChops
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

    def point(self, w, x, y):
        """Moves the pointer to pixel x, y of the window."""
        origin = self.root.translate_coords(w, 0, 0)
        xtest.fake_input(self.d, X.MotionNotify, x=origin.x + x, y=origin.y + y)
        self.d.sync()

    def answer_dialogs(self):
        """Return takes a dialog's default button; a dialog without one
        takes its default answer on Escape.  A busy machine may take seconds
        to take a dialog down: Escape comes only once the Return has had
        them, since sent behind it Escape would answer again (No, for the
        question whether to resume the session)."""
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
                if wait_until(lambda: w not in self.windows(), 15):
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


def wait_until(condition, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.2)
    return condition()


def handled(screen, w, bound=60):
    """Waits until the program has handled the input sent to it so far:
    it answers a window manager's ping from its event loop, after the
    events queued before it; two pings in turn, the second sent once the
    first is answered.  Fails when no answer comes within bound seconds."""
    d = display.Display()
    try:
        d.screen().root.change_attributes(event_mask=X.StructureNotifyMask)
        d.sync()
        protocols, ping = screen.atom("WM_PROTOCOLS"), screen.atom("_NET_WM_PING")
        for serial in (1, 2):
            w.send_event(protocol.event.ClientMessage(window=w, client_type=protocols,
                                                      data=(32, [ping, serial, w.id, 0, 0])))
            screen.d.flush()
            end = time.monotonic() + bound
            answered = False
            while not answered:
                while d.pending_events() and not answered:
                    e = d.next_event()
                    answered = (e.type == X.ClientMessage and e.client_type == protocols
                                and e.data[1][0] == ping and e.data[1][1] == serial)
                if not answered:
                    if time.monotonic() > end:
                        fail("the program answered no ping within %.0f s" % bound)
                    time.sleep(0.02)
    finally:
        d.close()


def status_field(screen, main_window, field=0):
    """The left part of one of the five fields of the status bar, side by
    side along the main window's bottom edge (narrower while a worker's
    progress bar is shown beside them)."""
    g = main_window.get_geometry()
    width = g.width // 5
    return screen.picture(main_window).crop((field * width + 6, g.height - 18, field * width + width * 3 // 5,
                                             g.height - 4))


def shows_text(img):
    """More than a few pixels far from the picture's most common colour."""
    data = list(img.getdata())
    common = max(set(data), key=data.count)
    return sum(1 for p in data if max(abs(a - b) for a, b in zip(p, common)) > 80) > 8


def hover(screen, main_window, view, x, y, bound=20, afresh=False):
    """The pointer to pixel (x, y) of the view; True once the status bar
    names something new there (a frame has picked the object under the
    pointer), False when nothing is named within bound seconds.  Afresh,
    the pointer first rests on the background at the view's bottom left
    corner until the name is gone, so that the same object counts again."""
    if afresh:
        screen.point(view, 5, view.get_geometry().height - 5)
        wait_until(lambda: not shows_text(status_field(screen, main_window)), 10)
    before = status_field(screen, main_window).tobytes()
    screen.point(view, x, y)

    def named():
        field = status_field(screen, main_window)
        return shows_text(field) and field.tobytes() != before
    return wait_until(named, bound)


def help_window_checks(screen, main_window):
    """F1 maps a second top-level window "Help" beside the drawn scene;
    Escape unmaps it; F1 again maps one "Help" window."""
    view = screen.largest_child(main_window)
    before = screen.picture(view)
    screen.press(main_window, "F1")
    if not wait_until(lambda: len(help_windows(screen)) == 1, 15):
        fail("F1 mapped no window titled Help (windows: %r)"
             % [screen.title(w) for w in screen.windows()])
    # Without a window manager the help window may lie over the scene: its
    # area is blanked in both pictures, so only the scene itself is compared.
    after = screen.picture(view)
    helper = help_windows(screen)[0]
    at = helper.translate_coords(view, 0, 0)
    g = helper.get_geometry()
    box = (-at.x, -at.y, -at.x + g.width, -at.y + g.height)
    for img in (before, after):
        img.paste(img.getpixel((2, 2)), box)
    _, blue_before, red_before = colour_counts(before)
    lit, blue, red = colour_counts(after)
    if blue < blue_before // 2 or red < red_before // 2 or blue_before == 0:
        fail("the scene lost its molecules with the help window open (blue %d, red %d; before %d, %d)"
             % (blue, red, blue_before, red_before))
    screen.press(help_windows(screen)[0], "Escape")
    if not wait_until(lambda: not help_windows(screen), 10):
        fail("Escape left the help window mapped")
    screen.press(main_window, "F1")
    if not wait_until(lambda: len(help_windows(screen)) == 1, 30):
        fail("F1 again mapped %d windows titled Help" % len(help_windows(screen)))
    handled(screen, main_window)
    if len(help_windows(screen)) != 1:
        fail("F1 again mapped %d windows titled Help" % len(help_windows(screen)))
    # Out of the way of the keys that follow.
    screen.press(help_windows(screen)[0], "Escape")
    if not wait_until(lambda: not help_windows(screen), 10):
        fail("Escape left the help window mapped")


def preferences_windows(screen):
    return [w for w in screen.windows() if screen.title(w) == "Preferences"]


def preferences_checks(screen, main_window, artefacts):
    """The Preferences key (Meta+!, sent as Super, Shift and 1) maps one
    window "Preferences" while the scene keeps its molecules; a second press
    maps no second one; Return (OK) unmaps it and maps nothing else; a third
    press maps one again."""
    keys = ["Super_L", "Shift_L", "1"]
    others = set(w.id for w in screen.windows())
    view = screen.largest_child(main_window)
    _, blue_before, red_before = colour_counts(screen.picture(view))
    chord(screen, main_window, keys)
    if not wait_until(lambda: len(preferences_windows(screen)) == 1, 15):
        fail("Meta+! mapped no window titled Preferences (windows: %r)"
             % [screen.title(w) for w in screen.windows()])
    dialog = preferences_windows(screen)[0]
    chord(screen, main_window, keys)
    handled(screen, main_window)
    if len(preferences_windows(screen)) != 1:
        fail("a second Meta+! mapped %d windows titled Preferences" % len(preferences_windows(screen)))
    # Without a window manager the dialog opens over the scene: put it below.
    below = main_window.translate_coords(screen.root, 0, 0)
    dialog.configure(x=0, y=-below.y + main_window.get_geometry().height + 10)
    screen.d.sync()
    counts = [0, 0]

    def molecules():
        _, counts[0], counts[1] = colour_counts(screen.picture(view))
        return counts[0] >= blue_before // 2 and counts[1] >= red_before // 2 and blue_before > 0
    shown = wait_until(molecules, 30)
    screen.picture(view).save(os.path.join(artefacts, "readme_run_preferences.png"))
    if not shown:
        fail("the scene lost its molecules with the preferences open (blue %d, red %d; before %d, %d)"
             % (counts[0], counts[1], blue_before, red_before))
    screen.press(dialog, "Return")
    if not wait_until(lambda: not preferences_windows(screen), 30):
        fail("Return (OK) left the Preferences window mapped")
    handled(screen, main_window)
    extra = [screen.title(w) for w in screen.windows() if w.id not in others]
    if extra:
        fail("windows mapped after OK in the preferences: %r" % extra)
    if not wait_until(molecules, 30):
        fail("the scene lost its molecules after the preferences closed (blue %d, red %d; before %d, %d)"
             % (counts[0], counts[1], blue_before, red_before))
    chord(screen, main_window, keys)
    if not wait_until(lambda: len(preferences_windows(screen)) == 1, 15):
        fail("a third Meta+! mapped %d windows titled Preferences" % len(preferences_windows(screen)))
    screen.press(preferences_windows(screen)[0], "Return")
    if not wait_until(lambda: not preferences_windows(screen), 10):
        fail("Return (OK) left the second Preferences window mapped")
    print("Meta+! opens one Preferences window, OK closes it", flush=True)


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


def fingerprints_done(path, records=None):
    """The fingerprint pass has written its file whole and then the file
    naming its source, its last step: the commands that wait for the pass
    (Murcko, k-means) take a key from then on."""
    return fingerprint_records(path) == (RECORDS if records is None else records) and \
        os.path.isfile(path + ".src")


JOURNAL_THREE_FIELDS = {b"OBJ_PROP", b"OBJ_PROPFULL", b"OBJ_UNDELETE", b"TAG_Current"}


def journal_deletions(path, start):
    """Objects of the "OBJ_DELETE" records written from byte start on."""
    with open(path, "rb") as f:
        f.seek(start)
        lines = f.read().split(b"\n")
    out, i = [], 0
    while i < len(lines) and lines[i]:
        keyword = lines[i]
        fields = lines[i + 1:i + (4 if keyword in JOURNAL_THREE_FIELDS else 3)]
        if keyword == b"OBJ_DELETE" and fields and fields[0].isdigit():
            out.append(int(fields[0]))
        i += 1 + len(fields)
    return out


def nearest_eleven(sd_path):
    """Per object, it and its 10 most similar objects by RDKit's Python
    bindings (fingerprints of the fingerprint file's parameters), highest
    similarity first, ties from the highest index down."""
    from rdkit import Chem, DataStructs
    mols = list(Chem.SDMolSupplier(sd_path, sanitize=False, removeHs=False))
    fps = [Chem.RDKFingerprint(m, 1, 4, 1024, 2, True, 0.0, 128, True, True) for m in mols]
    out = []
    for r in range(len(fps)):
        sims = DataStructs.BulkTanimotoSimilarity(fps[r], fps)
        order = sorted(range(len(fps)), key=lambda i: (-sims[i], -i))
        out.append(order[:11])
    return out


def at_rest(a, b):
    """The same picture, but for the minimap's camera point, which blinks
    every half second while the scene is at rest: a box of at most 2x2
    pixels."""
    box = ImageChops.difference(a.convert("RGB"), b.convert("RGB")).getbbox()
    return box is None or (box[2] - box[0] <= 2 and box[3] - box[1] <= 2)


def steady_picture(screen, view, seconds=60):
    """The scene once three pictures half a second apart are the same (a
    loaded machine may draw no frame for half a second in the middle of an
    animation); after seconds, the last one."""
    last, same = screen.picture(view), 0
    end = time.monotonic() + seconds
    while time.monotonic() < end and same < 2:
        time.sleep(0.5)
        img = screen.picture(view)
        same = same + 1 if at_rest(img, last) else 0
        last = img
    return last


def molecule_points(img, count=20):
    """Pixels of drawn nitrogen (blue) or oxygen (red) bonds, spread over
    the scene: at most one per 40-pixel square."""
    seen, out = set(), []
    w = img.width
    for i, (r, g, b) in enumerate(img.getdata()):
        blue = b > 150 and b > r + 60 and b > g + 40
        red = r > 150 and r > g + 60 and r > b + 60
        if not (blue or red):
            continue
        x, y = i % w, i // w
        if (x // 40, y // 40) in seen:
            continue
        seen.add((x // 40, y // 40))
        out.append((x, y))
    step = max(1, len(out) // count)
    return out[::step][:count]


def plugin_commands(args, screen, main_window, copy, data_dir, artefacts):
    """ "G" changes the picture; "J" over a molecule selects its 11 nearest."""
    view = screen.largest_child(main_window)
    wire = steady_picture(screen, view)
    wire.save(os.path.join(artefacts, "readme_run_wire.png"))
    screen.press(main_window, "g")
    # The scene at rest gives the same picture twice: what differs is drawn anew.
    changed = [0]

    def redrawn():
        changed[0] = sum(1 for a, b in zip(wire.getdata(), screen.picture(view).getdata())
                         if abs(a[0] - b[0]) + abs(a[1] - b[1]) + abs(a[2] - b[2]) > 60)
        return changed[0] >= 1000
    if not wait_until(redrawn, 60):
        screen.picture(view).save(os.path.join(artefacts, "readme_run_sticks.png"))
        fail("the sticks mode changed %d pixels of the wire picture" % changed[0])
    sticks = steady_picture(screen, view)
    sticks.save(os.path.join(artefacts, "readme_run_sticks.png"))
    print("sticks mode: %d pixels changed" % changed[0], flush=True)

    expected = nearest_eleven(copy)
    journal = os.path.join(data_dir, "log.log")
    for x, y in molecule_points(sticks):
        # J takes the molecule the last frame picked under the pointer.
        if not hover(screen, main_window, view, x, y):
            continue
        start = os.path.getsize(journal)
        screen.press(main_window, "j")
        screen.press(main_window, "Delete")
        deleted = []

        def eleven():
            deleted[:] = journal_deletions(journal, start)
            return len(deleted) >= 11
        if not wait_until(eleven, 60):
            fail("J then Del deleted %d objects, not 11: %r" % (len(deleted), deleted))
        # Once the program has handled both keys, nothing more comes.
        handled(screen, main_window)
        deleted = journal_deletions(journal, start)
        if len(deleted) != 11:
            fail("J then Del deleted %d objects, not 11: %r" % (len(deleted), deleted))
        if not any(expected[r] == deleted for r in deleted):
            fail("the selection %r is no object's 11 nearest (first object's: %r)"
                 % (deleted, expected[deleted[0]]))
        print("J selected %r" % deleted, flush=True)
        return
    fail("J over drawn molecules selected nothing")


def journal_records(path, start):
    """The records written from byte start on, as (keyword, decoded fields)."""
    with open(path, "rb") as f:
        f.seek(start)
        words = f.read().split()
    out, i = [], 0
    while i < len(words):
        keyword = words[i]
        count = 3 if keyword in JOURNAL_THREE_FIELDS else 2
        fields = [b"" if w == b"No_Info" else urllib.parse.unquote_to_bytes(w) for w in words[i + 1:i + 1 + count]]
        out.append((keyword, [f.decode("utf-8", "replace") for f in fields]))
        i += 1 + count
    return out


def similarity_labels(sd_path, threshold):
    """Per object the leader's index: the label of the least similar earlier
    object (lowest index on ties) whose Tanimoto similarity is above the
    threshold in single precision, else the object's own index."""
    from rdkit import Chem, DataStructs
    mols = list(Chem.SDMolSupplier(sd_path, sanitize=False, removeHs=False))
    fps = [Chem.RDKFingerprint(m, 1, 4, 1024, 2, True, 0.0, 128, True, True) for m in mols]
    t = struct.unpack("f", struct.pack("f", threshold / 100.0))[0]
    labels = [0]
    for i in range(1, len(fps)):
        sims = DataStructs.BulkTanimotoSimilarity(fps[i], fps[:i])
        passing = [(s, j) for j, s in enumerate(sims) if s > t]
        labels.append(labels[min(passing)[1]] if passing else i)
    return labels


def chord(screen, window, keys):
    """Presses the keys in order and releases them the other way round."""
    screen.d.set_input_focus(window, X.RevertToParent, X.CurrentTime)
    screen.d.sync()
    time.sleep(0.2)
    for key in keys:
        press(screen, key, True)
    for key in reversed(keys):
        press(screen, key, False)


def similarity_grouping(screen, main_window, copy, data_dir, artefacts):
    """ "%" and Return at the prompt: the journal's labels are the oracle's
    and the scene changes; a click on a molecule and "Shift+Right" change it
    again."""
    view = screen.largest_child(main_window)
    journal = os.path.join(data_dir, "log.log")
    before = steady_picture(screen, view)
    start = os.path.getsize(journal)
    chord(screen, main_window, ["Shift_L", "percent"])
    end, prompt = time.monotonic() + 30, None
    while time.monotonic() < end and prompt is None:
        time.sleep(0.25)
        prompt = next((w for w in screen.windows() if screen.is_dialog(w)
                       and screen.title(w) == "Please enter Threshold"), None)
    if prompt is None:
        fail('"%" showed no threshold prompt')
    screen.press(prompt, "Return")

    def regrouped():
        records = journal_records(journal, start)
        return any(k == b"RECLUSTER" and f and f[0] == " Similarity" for k, f in records)
    if wait_for(60, lambda: None if regrouped() else "no regrouping") is not None:
        fail('"%" wrote no "RECLUSTER" record for " Similarity"')
    records = journal_records(journal, start)
    recluster = next(i for i, (k, f) in enumerate(records) if k == b"RECLUSTER" and f[0] == " Similarity")
    labels = {}
    for keyword, fields in records[:recluster]:
        if keyword == b"OBJ_PROP" and fields[0] == " Similarity":
            if int(fields[1]) in labels:
                fail("two labels for object %s" % fields[1])
            labels[int(fields[1])] = int(fields[2])
    expected = similarity_labels(copy, 70)
    if labels != dict(enumerate(expected)):
        wrong = [i for i in range(len(expected)) if labels.get(i) != expected[i]]
        fail("%d of %d labels differ from the oracle's, first at %r: %r vs %r"
             % (len(wrong), len(expected), wrong[:1], labels.get(wrong[0]) if wrong else None,
                expected[wrong[0]] if wrong else None))
    print("%% labelled %d objects in %d groups as the oracle does" % (len(labels), len(set(expected))), flush=True)

    if not wait_until(lambda: differing(before, screen.picture(view), 30) >= 1000, 60):
        screen.picture(view).save(os.path.join(artefacts, "readme_run_similarity.png"))
        fail("the scene did not change after the similarity grouping")
    grouped = steady_picture(screen, view)
    grouped.save(os.path.join(artefacts, "readme_run_similarity.png"))
    # The leftmost molecule (the minimap at the top left draws coloured
    # boxes too): packed groups lie to its right.
    w, h = grouped.width, grouped.height
    points = sorted((x, y) for x, y in molecule_points(grouped, 200) if x > 0.25 * w or y > 0.3 * h)
    if not points:
        fail("no molecule to click after the similarity grouping")
    # The click takes the molecule the last frame picked under the pointer.
    if not any(hover(screen, main_window, view, *p) for p in points[:5]):
        fail("no molecule named in the status bar under the pointer after the similarity grouping")
    xtest.fake_input(screen.d, X.ButtonPress, 1)
    xtest.fake_input(screen.d, X.ButtonRelease, 1)
    screen.d.sync()
    # "E" frames the clicked group; then the pointer rests in a corner.
    screen.press(main_window, "e")
    screen.point(view, 5, h - 5)
    if not wait_until(lambda: differing(grouped, screen.picture(view), 30) >= 1000, 60):
        screen.picture(view).save(os.path.join(artefacts, "readme_run_clicked_group.png"))
        fail('"E" did not frame the clicked group')
    clicked = steady_picture(screen, view)
    clicked.save(os.path.join(artefacts, "readme_run_clicked_group.png"))
    chord(screen, main_window, ["Shift_L", "Right"])
    wait_until(lambda: differing(clicked, screen.picture(view), 30) >= 1000, 60)
    moved = steady_picture(screen, view)
    moved.save(os.path.join(artefacts, "readme_run_next_group.png"))
    # Framing the same group again would give the same picture.
    if differing(clicked, moved, 30) < 1000:
        fail("Shift+Right after a click on a molecule framed no other group")
    print("Shift+Right framed another group", flush=True)


# The context-help overlay's two boxes at full opacity; not molecule colours.
OVERLAY_LEFT = (0, 128, 255)
OVERLAY_RIGHT = (0, 255, 255)


def colour_counts(img):
    lit = blue = red = 0
    background = img.getpixel((2, 2))
    for r, g, b in img.getdata():
        if abs(r - background[0]) + abs(g - background[1]) + abs(b - background[2]) > 30:
            lit += 1
        if (r, g, b) == OVERLAY_LEFT or (r, g, b) == OVERLAY_RIGHT:
            continue
        if b > 150 and b > r + 60 and b > g + 40:
            blue += 1
        if r > 150 and r > g + 60 and r > b + 60:
            red += 1
    return lit, blue, red


def press(screen, key, down):
    code = screen.d.keysym_to_keycode(XK.string_to_keysym(key))
    xtest.fake_input(screen.d, X.KeyPress if down else X.KeyRelease, code)
    screen.d.sync()


def point(screen, view, x, y):
    """The pointer to (x, y) of the view."""
    at = view.translate_coords(screen.root, 0, 0)
    xtest.fake_input(screen.d, X.MotionNotify, x=x - at.x, y=y - at.y)
    screen.d.sync()


def differing(a, b, tolerance=0):
    return sum(1 for p, q in zip(a.getdata(), b.getdata())
               if max(abs(p[0] - q[0]), abs(p[1] - q[1]), abs(p[2] - q[2])) > tolerance)


def wait_for(bound, probe):
    """probe() until it gives None (success) or the bound passes; its last message."""
    end = time.monotonic() + bound
    while True:
        message = probe()
        if message is None or time.monotonic() > end:
            return message
        time.sleep(0.2)


def is_grey(p):
    return all(abs(c - 128) <= 4 for c in p)


def grey_runs(pixels):
    runs, inside = 0, False
    for p in pixels:
        grey = is_grey(p)
        runs += grey and not inside
        inside = grey
    return runs


def molecule_point(img):
    """A nitrogen's pixel (blue) nearest the middle of the picture."""
    best = None
    for y in range(img.height):
        for x in range(img.width):
            r, g, b = img.getpixel((x, y))
            if b > 150 and b > r + 60 and b > g + 40:
                d = (x - img.width / 2) ** 2 + (y - img.height / 2) ** 2
                if best is None or d < best[0]:
                    best = (d, x, y)
    return best and best[1:]


def overview_shown(img):
    """None when the picture is the flat overview of one group."""
    w, h = img.width, img.height
    inner = img.crop((12, 12, w - 12, h - 12))
    dark = sum(1 for p in inner.getdata() if max(p) < 20)
    if dark < 0.5 * inner.width * inner.height:
        return "no dark frame (%d dark pixels of %d)" % (dark, inner.width * inner.height)
    columns = math.ceil(math.sqrt(w / h))
    across = grey_runs(img.getpixel((x, 30)) for x in range(w))
    down = grey_runs(img.getpixel((w - 30, y)) for y in range(h))
    if across != columns + 1 or down != 2:
        return "grid lines: %d vertical, %d horizontal, not %d and 2" % (across, down, columns + 1)
    cell = img.crop((14, 14, 10 + (w - 20) // columns - 4, h - 14))
    lit = sum(1 for p in cell.getdata() if max(p) > 40 and not is_grey(p))
    if lit < 200:
        return "no group picture in the first cell (%d lit pixels)" % lit
    return None


def screen_aids(screen, window, view, artefacts):
    """Overview, info panel and hover zoom through the program's own input."""
    screen.d.set_input_focus(window, X.RevertToParent, X.CurrentTime)
    screen.d.sync()
    scene = steady_picture(screen, view)

    press(screen, "Tab", True)
    message = wait_for(30, lambda: overview_shown(screen.picture(view)))
    if message:
        screen.picture(view).save(os.path.join(artefacts, "overview.png"))
    press(screen, "Tab", False)
    if message:
        fail("Tab held: " + message)
    message = wait_for(30, lambda: None if differing(screen.picture(view), scene) < 0.02 * scene.width * scene.height
                       else "the scene did not come back after Tab")
    if message:
        fail(message)

    target = molecule_point(scene)
    if not target:
        fail("no molecule to point at")
    # The panel shows the object the last frame picked under the pointer.
    if not hover(screen, window, view, *target):
        fail("no object named in the status bar with the pointer on a molecule")
    under = steady_picture(screen, view)
    press(screen, "i", True)
    press(screen, "i", False)
    alpha = 128 / 255.0
    blend = lambda p: tuple(round(c * alpha + q * (1 - alpha)) for c, q in zip((0, 128, 255), p))

    def panel():
        img = screen.picture(view)
        # Left of the text, between its first line's top and the panel's bottom.
        side = [(3, y) for y in range(14, 40)]
        good = sum(1 for xy in side if max(abs(a - b) for a, b in zip(img.getpixel(xy), blend(under.getpixel(xy)))) <= 4)
        if good < 0.9 * len(side):
            return "no blue panel at the top left (%d of %d pixels blended)" % (good, len(side))
        text = sum(1 for y in range(14, 60) for x in range(10, min(250, img.width))
                   if max(abs(a - b) for a, b in zip(img.getpixel((x, y)), blend(under.getpixel((x, y))))) > 80)
        return None if text > 30 else "no text on the info panel (%d pixels)" % text
    message = wait_for(30, panel)
    if message:
        screen.picture(view).save(os.path.join(artefacts, "info_panel.png"))
        fail("key I: " + message)
    press(screen, "i", True)
    press(screen, "i", False)

    # Zoomed out past the detail distance, the pointer on the background.
    w, h = scene.width, scene.height
    point(screen, view, 5, h - 5)
    for _ in range(10):
        xtest.fake_input(screen.d, X.ButtonPress, 5)
        xtest.fake_input(screen.d, X.ButtonRelease, 5)
        screen.d.sync()
        time.sleep(0.1)
    handled(screen, window)
    img = steady_picture(screen, view)  # the zoom settled
    centre = (w // 2 - w // 6, h // 2 - w // 6, w // 2 + w // 6, h // 2 + w // 6)
    before = img.crop(centre)
    target = molecule_point(img)
    if not target:
        fail("no molecule to point at once zoomed out")
    press(screen, "Control_L", True)
    press(screen, "Alt_L", True)
    time.sleep(0.2)
    for k in range(1, 6):
        point(screen, view, 5 + (target[0] - 5) * k // 5, h - 5 + (target[1] - h + 5) * k // 5)
        time.sleep(0.05)
    size = before.width * before.height
    message = wait_for(30, lambda: None if differing(screen.picture(view).crop(centre), before, 8) > 0.1 * size
                       else "no large picture in the middle")
    if message:
        screen.picture(view).save(os.path.join(artefacts, "hover_zoom.png"))
    press(screen, "Alt_L", False)
    press(screen, "Control_L", False)
    if message:
        fail("Alt and Control held over a molecule: " + message)
    # A loaded machine may take a while to draw the frames that shrink it back.
    changed = [0]

    def restored():
        changed[0] = differing(screen.picture(view).crop(centre), before, 8)
        return None if changed[0] <= 0.01 * size else "not restored"
    if wait_for(30, restored):
        screen.picture(view).save(os.path.join(artefacts, "hover_zoom_after.png"))
        fail("the middle is not as before 30 s after Alt and Control were released (%d pixels differ)" % changed[0])
    print("screen aids: overview, info panel and hover zoom shown", flush=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--binary", required=True)
    ap.add_argument("--artefacts", required=True)
    ap.add_argument("--bound", type=float, default=300)
    args = ap.parse_args()

    # Each scenario in a fresh home of its own; the first failure ends the run.
    code = 0
    for prefix, scenario in (("veldra-smoke-", run), ("veldra-sheet-", spreadsheet_scenario),
                             ("veldra-help-", help_and_tree_scenario),
                             ("veldra-plot-window-", plot_window_scenario)):
        home = tempfile.mkdtemp(prefix=prefix)
        try:
            code = scenario(args, home)
        finally:
            shutil.rmtree(home, ignore_errors=True)
        if code != 0:
            break
    sys.exit(code)


def fresh_home(home, settings=None, sample=SAMPLE):
    """A writable copy of the sample in ~/veldra-samples and, when given, the
    stored settings; returns the samples folder, the copy and the settings
    folder."""
    samples = os.path.join(home, "veldra-samples")
    os.makedirs(samples)
    copy = os.path.join(samples, os.path.basename(sample))
    shutil.copy(sample, copy)
    config = os.path.join(home, ".config")
    if settings is not None:
        os.makedirs(os.path.join(config, "Quindrel"))
        with open(os.path.join(config, "Quindrel", "Veldra.conf"), "w") as f:
            f.write(settings)
    return samples, copy, config


def stop_all(started, log):
    """Kills what of the started processes still runs and closes the log."""
    for proc in started:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    log.close()


def run(args, home):
    samples, copy, config = fresh_home(home)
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
    hide_context_help(screen, main_window)
    screen_aids(screen, main_window, screen.largest_child(main_window), args.artefacts)

    data_dir = os.path.join(samples, "bzr")
    with open(os.path.join(data_dir, "log.log"), "rb") as journal:
        if journal.readline().rstrip(b"\r\n") != b"1":
            fail("the journal does not start with the line 1")
    fingerprints = os.path.join(data_dir, "FingerPrints.Rfp")
    while not fingerprints_done(fingerprints) and time.monotonic() - start < args.bound:
        time.sleep(0.25)
    if not fingerprints_done(fingerprints):
        fail("fingerprint file with %d records, not %d, or without its source file"
             % (fingerprint_records(fingerprints), RECORDS))
    help_window_checks(screen, main_window)
    preferences_checks(screen, main_window, args.artefacts)
    plugin_commands(args, screen, main_window, copy, data_dir, args.artefacts)
    similarity_grouping(screen, main_window, copy, data_dir, args.artefacts)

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


def view_box(screen, main_window):
    """The scene's GL viewport in the main window's coordinates."""
    view = screen.largest_child(main_window)
    g = view.get_geometry()
    at = view.translate_coords(main_window, 0, 0)
    return -at.x, -at.y, g.width, g.height


def white_rows(img, box, top, bottom):
    """Per row from top to bottom, the share of pure white pixels across the
    box's columns (table cells are white; the scene never is, edge to edge)."""
    x, _, w, _ = box
    xs = range(x + 10, x + w - 10, 3)
    out = []
    for y in range(max(top, 0), min(bottom, img.height)):
        out.append(sum(1 for px in xs if min(img.getpixel((px, y))[:3]) >= 253) / len(xs))
    return out


def grid_under_header(rows):
    """White rows (cells) with, above the first of them, a row that is not
    white at all (the header)."""
    first = next((i for i, r in enumerate(rows) if r > 0.6), None)
    return first is not None and first > 0 and min(rows[:first]) < 0.1 and sum(rows[first:]) / len(rows[first:]) > 0.5


def start_and_wait(args, screen_holder, home, copy, config, log, start):
    """Starts the program on the copy and waits for its first frame with
    molecules; returns the process, the screen and the main window."""
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=config, LC_ALL="C.UTF-8", QT_QPA_PLATFORM="xcb")
    proc = subprocess.Popen([args.binary, copy], env=env, cwd=home, stdout=log, stderr=subprocess.STDOUT)
    screen = Screen(proc.pid)
    screen_holder.append(proc)
    while time.monotonic() - start < args.bound:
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
                        return proc, screen, w
        time.sleep(0.25)
    fail("no molecules drawn within %.0f s" % args.bound)


def close_and_wait(screen, proc, w):
    screen.close(w)
    try:
        code = proc.wait(timeout=30)
    except subprocess.TimeoutExpired:
        proc.kill()
        fail("the program did not end within 30 s of WM_DELETE_WINDOW")
    if code != 0:
        fail("exit code %d" % code)


def spreadsheet_scenario(args, home):
    # The colour look: its table cells are white, which the checks look for.
    _, copy, config = fresh_home(home, "[options]\nblackandwhite=false\n\n[shortcuts]\nSpreadSheet=F9\n")
    log = open(os.path.join(args.artefacts, "spreadsheet_run.log"), "wb")
    started = []
    try:
        proc, screen, main_window = start_and_wait(args, started, home, copy, config, log, time.monotonic())
        # The strip at the bottom of the scene, as it is before F9.
        box = view_box(screen, main_window)
        strip = (box[1] + box[3] - 70, box[1] + box[3] - 4)
        before = white_rows(screen.picture(main_window), box, *strip)
        if grid_under_header(before) or max(before) > 0.6:
            fail("the scene's bottom strip looks like a table before F9")
        screen.press(main_window, "F9")
        deadline = time.monotonic() + 60
        while True:
            time.sleep(0.5)
            picture = screen.picture(main_window)
            after = white_rows(picture, box, *strip)
            if grid_under_header(after) or time.monotonic() > deadline:
                break
        picture.save(os.path.join(args.artefacts, "spreadsheet_run.png"))
        if not grid_under_header(after):
            fail("F9 showed no grid under a header row at the bottom: %r" % [round(r, 2) for r in after])
        print("F9 shows the sheet at the bottom", flush=True)
        close_and_wait(screen, proc, main_window)

        # The stored option shows the sheet again from the start.
        proc, screen, main_window = start_and_wait(args, started, home, copy, config, log, time.monotonic())
        picture = screen.picture(main_window)
        picture.save(os.path.join(args.artefacts, "spreadsheet_restart.png"))
        box = view_box(screen, main_window)
        below = white_rows(picture, box, box[1] + box[3] + 2, box[1] + box[3] + 90)
        if not grid_under_header(below):
            fail("the second start's first frame shows no sheet below the scene: %r" % [round(r, 2) for r in below])
        print("the second start shows the sheet", flush=True)
        close_and_wait(screen, proc, main_window)
    finally:
        stop_all(started, log)
    print("PASS spreadsheet", flush=True)
    return 0


def overlay_counts(screen, main_window):
    """Pixels of the overlay's blue and cyan boxes in the scene's top right
    corner (300 x 300), and the picture."""
    picture = screen.picture(main_window)
    x, y, w, h = view_box(screen, main_window)
    left = right = 0
    for py in range(max(y, 0), min(y + 300, y + h, picture.height)):
        for px in range(max(x + w - 300, x), min(x + w, picture.width)):
            p = picture.getpixel((px, py))[:3]
            if max(abs(a - b) for a, b in zip(p, OVERLAY_LEFT)) <= 3:
                left += 1
            elif max(abs(a - b) for a, b in zip(p, OVERLAY_RIGHT)) <= 3:
                right += 1
    return left, right, picture


def wait_overlay(screen, main_window, shown, seconds=30):
    deadline = time.monotonic() + seconds
    while True:
        left, right, picture = overlay_counts(screen, main_window)
        now = left > 200 and right > 200
        if now == shown and (shown or (left < 5 and right < 5)):
            return picture
        if time.monotonic() > deadline:
            fail("the context help is %s after the key: blue %d, cyan %d pixels"
                 % ("not shown" if shown else "still shown", left, right))
        time.sleep(0.3)


def hide_context_help(screen, main_window):
    """The context help is on in a fresh home; checks that look at or point
    into the scene switch it off first with "$"."""
    chord(screen, main_window, ["Shift_L", "dollar"])
    wait_overlay(screen, main_window, False)


def stored_shortcuts(config):
    conf = os.path.join(config, "Quindrel", "Veldra.conf")
    text = open(conf, encoding="utf-8", errors="replace").read() if os.path.exists(conf) else ""
    if "[shortcuts]" not in text:
        return None
    return text.split("[shortcuts]", 1)[1].split("\n[", 1)[0]


def text_bands(picture, left, view):
    """Bands of dark text from the scene's top down, between the left edge
    the scene had and the left edge of the view it has now: under the tree's
    header "Title", a row with the group's name ("No_Info") makes two."""
    x0, y0 = left, view[1]
    bands, inside = 0, False
    for py in range(y0, min(y0 + 150, picture.height)):
        dark = sum(1 for px in range(x0 + 5, view[0] - 5) if max(picture.getpixel((px, py))[:3]) <= 90)
        if dark and not inside:
            bands += 1
        inside = dark > 0
    return bands


def help_and_tree_scenario(args, home):
    """Context help on by default: its boxes in the scene's top right corner,
    "$" hides and shows them; F8 opens the key editor and Escape leaves the
    stored keys alone.  Then, with stored keys binding "Tree view" to Ctrl+T,
    Ctrl+T opens the group tree at the left of the window."""
    _, copy, config = fresh_home(home)
    log = open(os.path.join(args.artefacts, "help_run.log"), "wb")
    started = []
    try:
        proc, screen, main_window = start_and_wait(args, started, home, copy, config, log, time.monotonic())
        picture = wait_overlay(screen, main_window, True)
        picture.save(os.path.join(args.artefacts, "help_run.png"))
        chord(screen, main_window, ["Shift_L", "dollar"])
        picture = wait_overlay(screen, main_window, False)
        picture.save(os.path.join(args.artefacts, "help_hidden.png"))
        chord(screen, main_window, ["Shift_L", "dollar"])
        wait_overlay(screen, main_window, True)
        print("\"$\" hides and shows the context help", flush=True)

        before = stored_shortcuts(config)
        screen.press(main_window, "F8")
        editor = None
        deadline = time.monotonic() + 30
        while editor is None and time.monotonic() < deadline:
            time.sleep(0.3)
            editor = next((w for w in screen.windows() if screen.is_dialog(w) and screen.title(w) == "Dialog"), None)
        if editor is None:
            fail("F8 opened no dialog titled \"Dialog\"")
        screen.press(editor, "Escape")
        deadline = time.monotonic() + 30
        while editor in screen.windows() and time.monotonic() < deadline:
            time.sleep(0.3)
        if editor in screen.windows():
            fail("Escape did not close the key editor")
        close_and_wait(screen, proc, main_window)
        if stored_shortcuts(config) != before:
            fail("the stored shortcuts changed after Escape: %r" % stored_shortcuts(config))
        print("F8 opens the key editor; Escape keeps the stored keys", flush=True)

        # A fresh home whose stored keys bind the tree view to Ctrl+T.
        shutil.rmtree(config, ignore_errors=True)
        os.makedirs(os.path.join(config, "Quindrel"))
        with open(os.path.join(config, "Quindrel", "Veldra.conf"), "w") as f:
            f.write("[options]\nblackandwhite=false\n\n[shortcuts]\nTree%20view=Ctrl+T\n"
                    "Show/Hide%20contextual%20help=$\nKey%20bindings=F8\n")
        proc, screen, main_window = start_and_wait(args, started, home, copy, config, log, time.monotonic())
        box = view_box(screen, main_window)
        chord(screen, main_window, ["Control_L", "t"])
        # The dock pushes the scene to the right first; its header and rows
        # come with a later paint, which a busy machine may hold back.
        seen = {}

        def named_row():
            seen["after"] = after = view_box(screen, main_window)
            seen["picture"] = screen.picture(main_window)
            seen["bands"] = text_bands(seen["picture"], box[0], after) if after[0] > box[0] + 50 else 0
            return seen["bands"] >= 2
        wait_until(named_row, 120)
        seen["picture"].save(os.path.join(args.artefacts, "tree_run.png"))
        if seen["after"][0] <= box[0] + 50:
            fail("Ctrl+T left the scene where it was: %r then %r" % (box, seen["after"]))
        if seen["bands"] < 2:
            fail("no named row under the tree's header at the left of the window (%d text bands)" % seen["bands"])
        print("Ctrl+T opens the group tree at the left", flush=True)
        close_and_wait(screen, proc, main_window)
    finally:
        stop_all(started, log)
    print("PASS help and tree", flush=True)
    return 0


# Fresh settings hold the black-and-white look, whose dark style sheet draws
# text, scales and frames in this colour.
LOOK_FOREGROUND = (0xd6, 0xd6, 0xd6)


def plot_windows(screen):
    return [w for w in screen.windows() if screen.title(w) == "GraphWidget" and not screen.is_dialog(w)]


def lit_box(img, box, background, tolerance=40):
    """Bounding box of the pixels in box that differ from the background; None when none."""
    x0, y0, x1, y1 = box
    xs, ys = [], []
    for y in range(max(0, y0), min(img.height, y1)):
        for x in range(max(0, x0), min(img.width, x1)):
            p = img.getpixel((x, y))
            if max(abs(p[k] - background[k]) for k in range(3)) > tolerance:
                xs.append(x)
                ys.append(y)
    if len(xs) < 30:
        return None
    return min(xs), min(ys), max(xs), max(ys)


def longest_run(img, colour, vertical, tolerance=24):
    """The longest straight run of pixels of about the colour: (length, fixed, start)."""
    px = img.load()
    outer, inner = (img.width, img.height) if vertical else (img.height, img.width)
    best = (0, 0, 0)
    for a in range(outer):
        start = None
        for b in range(inner + 1):
            p = px[(a, b) if vertical else (b, a)] if b < inner else None
            on = p is not None and all(abs(p[k] - colour[k]) <= tolerance for k in range(3))
            if on and start is None:
                start = b
            elif not on and start is not None:
                best = max(best, (b - start, a, start))
                start = None
    return best


def open_plot_window(screen, main_window):
    """Ctrl+G; the new plot window."""
    before = set(w.id for w in plot_windows(screen))
    chord(screen, main_window, ["Control_L", "g"])
    found = []
    wait_until(lambda: found.extend(w for w in plot_windows(screen) if w.id not in before) or bool(found), 30)
    if not found:
        fail("Ctrl+G mapped no window titled GraphWidget (windows: %r)" % [screen.title(w) for w in screen.windows()])
    return found[0]


def plot_window_scenario(args, home):
    """Ctrl+G (bound in the stored shortcuts) opens the plot window beside the
    scene: its two pictures, the scatter one clicked, the axis question taken
    with Return, a canvas with axes; closing it leaves the scene drawing;
    with a second one open, closing the main window ends the program."""
    _, copy, config = fresh_home(home, "[shortcuts]\nGraph%20window=Ctrl+G\n")
    log_path = os.path.join(args.artefacts, "plot_window_run.log")
    log = open(log_path, "wb")
    started = []
    try:
        proc, screen, main_window = start_and_wait(args, started, home, copy, config, log, time.monotonic())
        plot = open_plot_window(screen, main_window)
        g = plot.get_geometry()
        if (g.width, g.height) != (808, 657):
            fail("the plot window is %d x %d, not 808 x 657" % (g.width, g.height))
        # The two pictures, side by side in the middle band, once drawn.
        band = (g.height // 4, 3 * g.height // 4)
        boxes = [None, None]

        def two_pictures():
            picture = screen.picture(plot)
            background = picture.getpixel((4, g.height // 2))
            boxes[0] = lit_box(picture, (0, band[0], g.width // 2, band[1]), background)
            boxes[1] = lit_box(picture, (g.width // 2, band[0], g.width, band[1]), background)
            return boxes[0] and boxes[1]
        wait_until(two_pictures, 30)
        screen.picture(plot).save(os.path.join(args.artefacts, "plot_window_pictures.png"))
        left, right = boxes
        if not left or not right:
            fail("the plot window does not show two pictures (left %r, right %r)" % (left, right))
        print("plot window pictures at %r and %r" % (left, right), flush=True)

        screen.point(plot, (right[0] + right[2]) // 2, (right[1] + right[3]) // 2)
        xtest.fake_input(screen.d, X.ButtonPress, 1)
        xtest.fake_input(screen.d, X.ButtonRelease, 1)
        screen.d.sync()
        question = []
        wait_until(lambda: question.extend(w for w in screen.windows() if screen.is_dialog(w)) or bool(question), 30)
        if not question:
            fail("the scatter picture asked no axis question")
        print("the scatter picture asked %r" % screen.title(question[0]), flush=True)
        screen.press(question[0], "Return")
        if not wait_until(lambda: question[0] not in screen.windows(), 30):
            fail("Return did not take the axis question's default rows")

        # A canvas with its bottom and left axes in the look's colour.
        def axes():
            img = screen.picture(plot)
            across = longest_run(img, LOOK_FOREGROUND, False)
            down = longest_run(img, LOOK_FOREGROUND, True)
            if across[0] < 200 or down[0] < 200:
                return "no axes in %r (longest runs: %r across, %r down)" % (LOOK_FOREGROUND, across, down)
            return None
        message = wait_for(30, axes)
        canvas = screen.picture(plot)
        canvas.save(os.path.join(args.artefacts, "plot_window_canvas.png"))
        if message:
            fail(message)
        print("the plot window shows a canvas with axes", flush=True)

        screen.close(plot)
        if not wait_until(lambda: not plot_windows(screen), 30):
            fail("the plot window stayed open after WM_DELETE_WINDOW")
        view = screen.largest_child(main_window)
        counts = [0, 0, 0]

        def drawing():
            counts[:] = colour_counts(screen.picture(view))
            return counts[1] >= 20 and counts[2] >= 20
        wait_until(drawing, 30)
        _, blue, red = counts
        if blue < 20 or red < 20:
            fail("the scene lost its molecules after the plot window closed (blue %d, red %d)" % (blue, red))
        print("closing the plot window leaves the scene drawing", flush=True)

        open_plot_window(screen, main_window)
        screen.close(main_window)
        try:
            code = proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            fail("the program did not end within 30 s of closing the main window beside a plot window")
        if code != 0:
            fail("exit code %d with a plot window open" % code)
    finally:
        stop_all(started, log)
    output = open(log_path, "rb").read().decode("utf-8", "replace")
    warnings = [line for line in output.splitlines()
                if "Destroyed while thread" in line or "QThread" in line or "QOpenGL" in line
                or "QGLContext" in line or "makeCurrent" in line or "GL error" in line]
    if warnings:
        fail("thread or GL warnings in the log: %r" % warnings[:5])
    print("PASS plot window", flush=True)
    return 0


if __name__ == "__main__":
    main()
