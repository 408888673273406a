#!/usr/bin/python3
"""Every button of the program's own message boxes shows its whole text, and
a damaged settings file never stops the program, end to end.

The program runs in the dark look (a fresh home) at the default font, with
VELDRA_DIALOG_REPORT naming a file where each message box notes, once it is
painted, every button's text, width and size hint: a button narrower than
its hint cuts its text ("Discar", "Cance").  With a writable copy of
rdkit-data's bzr.sdf:
1. window A opens the copy and deletes the object under the pointer; Ctrl+Q
   asks the close question ("Before closing": Save, Save as, Discard,
   Cancel), cancelled;
2. window B opens the same copy while A holds it, without a journal; its
   Ctrl+S asks the save question ("Save File"), answered No; after Ctrl+A
   and Del over a molecule (every molecule deleted) Ctrl+O asks the open
   question ("Save before open?"), answered No, the open-files dialog is
   cancelled, and B is killed;
3. A is killed; window C asks the resume question ("Session File"), takes
   its default (Yes) and closes with code 0;
4. in a fresh home whose settings file holds a point list claiming 2^31
   points (Qt's own reader dies on it), the program starts, says once that
   stored preferences could not be read, and closes with code 0; then
   "-clearpref" ends with code 0 and the file holds no preferences.
Each question's picture is kept in the artefacts folder.  Must run inside an
X server (xvfb-run with a screen of 1600x1000x24).
"""
import os
import subprocess
import time

from readme_run import fail, wait_until
from smoke_support import Program, environment, first_frame, fresh_home, main, molecules_shown, parser, wait_or_fail
from two_windows import Window, delete_under_pointer, read

SETTINGS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "options", "settings",
                        "point_count.conf")


def reported(report):
    """Every button the message boxes reported: (title, text, width, hint)."""
    out = []
    for line in read(report).decode("utf-8", "replace").splitlines():
        fields = line.split("\t")
        if len(fields) == 5:
            out.append((fields[0], fields[1], int(fields[2]), int(fields[3])))
    return out


def buttons(report, title):
    """The buttons of the message boxes titled so: (text, width, hint)."""
    return [b[1:] for b in reported(report) if b[0] == title]


def question(win, title, report, artefacts, picture, answer):
    """Waits for the dialog titled so and its report, keeps its picture,
    checks that every button is as wide as its text asks, then answers it
    with the key."""
    screen = win.screen
    dialog = wait_or_fail("the question %r of %s" % (title, win.name),
                          lambda: next((w for w in screen.windows() if screen.is_dialog(w)
                                        and screen.title(w) == title), None), 120)
    shown = wait_or_fail("the buttons of %r reported" % title, lambda: buttons(report, title), 60)
    time.sleep(0.5)  # its first paint is on the screen
    screen.picture(dialog).save(os.path.join(artefacts, picture))
    print("%s: %s" % (title, ", ".join("%s %d/%d" % b for b in shown)), flush=True)
    cut = [b for b in shown if b[1] < b[2]]
    if cut:
        fail("%r cuts the text of %s (width/needed: %s); picture %s"
             % (title, ", ".join(repr(b[0]) for b in cut), ", ".join("%d/%d" % (b[1], b[2]) for b in cut), picture))
    screen.press(dialog, answer)
    wait_or_fail("the question %r answered" % title, lambda: dialog not in screen.windows() or None, 60)


def delete_everything(win):
    """Del over a selected molecule deletes the selection (every molecule
    after Ctrl+A): tried at points of the scene until no molecule is drawn,
    since only a change makes the open question ask."""
    for fx, fy in ((0.5, 0.5), (0.45, 0.45), (0.55, 0.5), (0.5, 0.55), (0.4, 0.5), (0.6, 0.6), (0.35, 0.4)):
        win.hover(fx, fy)
        win.key("Delete")
        if wait_until(lambda: not molecules_shown(win.screen.picture(win.view), 0), 3):
            print("%s: every molecule deleted from (%.2f, %.2f)" % (win.name, fx, fy), flush=True)
            return
    fail("no molecule of %s deleted" % win.name)


def questions(args, home, artefacts, report):
    samples, copy, _ = fresh_home(home)
    journal = os.path.join(samples, "bzr", "log.log")
    started = []
    try:
        a = Window("A", [copy], args, home)
        started.append(a)
        a.wait_for_frame(copy, args.bound)
        delete_under_pointer(a, journal, read(journal))
        a.key("q", "Control_L")
        question(a, "Before closing", report, artefacts, "close_question.png", "Escape")

        # B has no journal: its edits are unsaved, and Open offers to save them.
        b = Window("B", [copy], args, home)
        started.append(b)
        b.wait_for_frame(copy, args.bound)
        b.key("s", "Control_L")
        question(b, "Save File", report, artefacts, "save_question.png", "Escape")
        b.key("a", "Control_L")
        delete_everything(b)
        b.key("o", "Control_L")
        question(b, "Save before open?", report, artefacts, "open_question.png", "Escape")
        files = wait_or_fail("the open-files dialog", lambda: next(
            (w for w in b.screen.windows() if b.screen.is_dialog(w)), None), 60)
        b.screen.press(files, "Escape")
        wait_or_fail("the open-files dialog cancelled", lambda: files not in b.screen.windows() or None, 60)
        b.kill()

        a.kill()
        c = Window("C", [copy], args, home)
        started.append(c)
        question(c, "Session File", report, artefacts, "resume_question.png", "Return")
        c.window, c.view = first_frame(c, copy, args.bound, label="C")
        c.close()
    finally:
        for w in started:
            w.kill()


def stored(home):
    path = os.path.join(home, ".config", "Quindrel", "Veldra.conf")
    return read(path).decode("latin-1")


def damaged_settings(args, home, artefacts, report):
    config = os.path.join(home, ".config", "Quindrel")
    os.makedirs(config)
    with open(SETTINGS, "rb") as src, open(os.path.join(config, "Veldra.conf"), "wb") as dst:
        dst.write(src.read())
    title = [None]
    before = len(reported(report))
    with Program(args, "damaged_settings", [args.binary], environment(home), home) as program:
        screen = program.screen

        def told():
            if program.proc.poll() is not None:
                fail("the program ended on the damaged settings, code %d (log %s)"
                     % (program.proc.returncode, program.log_path))
            for w in screen.windows():
                if screen.is_dialog(w):
                    title[0] = screen.title(w)
                    return w
            return None
        message = wait_or_fail("the message on the damaged settings", told, args.bound)
        wait_or_fail("the message's button reported", lambda: len(reported(report)) > before, 60)
        time.sleep(0.5)  # its first paint is on the screen
        screen.picture(message).save(os.path.join(artefacts, "damaged_settings.png"))
        screen.press(message, "Return")
        window = wait_or_fail("the main window after the message", lambda: next(
            (w for w in screen.windows() if not screen.is_dialog(w) and w.get_geometry().width > 400), None),
            args.bound)
        screen.close(window)
        code = program.proc.wait(timeout=args.bound)
        if code != 0:
            fail("the program ended with code %d after a damaged settings file" % code)
    told_once = reported(report)[before:]
    if len(told_once) != 1:
        fail("the damaged settings were told in %d message boxes, not one: %r" % (len(told_once), told_once))
    if not os.path.exists(os.path.join(config, "Veldra.conf.damaged")):
        fail("the damaged settings file was not kept beside the repaired one")
    if "proxy.example" not in stored(home) or "F9" not in stored(home):
        fail("the settings around the damaged value were lost:\n" + stored(home))
    print("damaged settings: told once (%r), closed with code 0" % title[0], flush=True)

    with open(SETTINGS, "rb") as src, open(os.path.join(config, "Veldra.conf"), "wb") as dst:
        dst.write(src.read())
    with Program(args, "damaged_clearpref", [args.binary, "-clearpref"], environment(home), home) as program:
        screen = program.screen

        def reset():
            if program.proc.poll() is not None:
                fail("-clearpref ended before its message, code %d" % program.proc.returncode)
            # The splash comes first: the reset preferences show it.
            return next((w for w in screen.windows() if screen.is_dialog(w)), None)
        message = wait_or_fail("the message of -clearpref", reset, args.bound)
        screen.press(message, "Return")
        try:
            code = program.proc.wait(timeout=args.bound)
        except subprocess.TimeoutExpired:
            fail("-clearpref did not end after its message")
        if code != 0:
            fail("-clearpref ended with code %d on a damaged settings file" % code)
    if "[options]" in stored(home) and "opt=" in stored(home).split("[options]", 1)[1].split("\n[", 1)[0]:
        fail("-clearpref left preferences in the file:\n" + stored(home))
    if "recentFileList" in stored(home):
        fail("-clearpref left the recent files")
    print("-clearpref on damaged settings: code 0, preferences removed", flush=True)


def run(args, home):
    artefacts = os.path.join(args.artefacts, "dialog_buttons")
    os.makedirs(artefacts, exist_ok=True)
    report = os.path.join(artefacts, "buttons.txt")
    if os.path.exists(report):
        os.remove(report)
    # Every program started from here reports its message boxes' buttons.
    os.environ["VELDRA_DIALOG_REPORT"] = report
    args.artefacts = artefacts
    questions(args, home, artefacts, report)
    second = os.path.join(home, "second")
    os.makedirs(second)
    damaged_settings(args, second, artefacts, report)
    cut = [b for b in reported(report) if b[2] < b[3]]
    if cut:
        fail("message boxes cut their buttons' texts: %r" % cut)
    print("PASS", flush=True)
    return 0


if __name__ == "__main__":
    main(run, "veldra-dialog-buttons-", parser())
