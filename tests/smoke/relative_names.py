#!/usr/bin/python3
"""Files named with a relative path, from the folder the program starts in.

The built program runs under Xvfb with a fresh home (settings, caches and
data kept outside it), started in a scratch folder whose name is not ASCII,
which holds data/x.sdf, a copy of rdkit-data's bzr.sdf.  Three runs, each in
a scratch folder of its own:

- "veldra data/x.sdf": the window is titled with the file's absolute path,
  molecules are drawn, the data folder data/x/ with its journal is made beside
  the file, and the home folder stays empty;
- "veldra -out out/y.sdf -nolog data/x.sdf": after the window is closed,
  out/y.sdf in the starting folder holds the set's molecules (RDKit reads the
  same names as in x.sdf), and no journal was written;
- "./scripts/run.sh data/x.sdf" with the real run script (its install and
  build steps stubbed, its program a link to the built one): the set opens
  as in the first run.

Builds on readme_run.py's helpers (Screen, colour_counts, fail).
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

from readme_run import SAMPLE, Screen, colour_counts, fail

SCRATCH = "d\u00e9part"  # a starting folder whose name is not ASCII


def molecule_names(path):
    """The molecule names of an SD file, as RDKit's own reader gives them."""
    from rdkit import Chem
    names = []
    for mol in Chem.SDMolSupplier(path, sanitize=False):
        names.append(mol.GetProp("_Name") if mol is not None else None)
    return names


def files_under(folder):
    out = []
    for base, _, files in os.walk(folder):
        out.extend(os.path.join(base, f) for f in files)
    return sorted(out)


def scratch_folder(top, label):
    start = os.path.join(top, label, SCRATCH)
    os.makedirs(os.path.join(start, "data"))
    shutil.copy(SAMPLE, os.path.join(start, "data", "x.sdf"))
    return start


def open_and_close(args, label, command, start, env, title_path):
    """Starts the command in start, waits until a window titled with
    title_path shows molecules, keeps its picture, closes it and returns the
    exit code."""
    log_path = os.path.join(args.artefacts, "relative_names_%s.log" % label)
    log = open(log_path, "wb")
    begin = time.monotonic()
    proc = subprocess.Popen(command, env=env, cwd=start, stdout=log, stderr=subprocess.STDOUT)
    try:
        screen = Screen(proc.pid)
        main_window, drawn, img = None, False, None
        while time.monotonic() - begin < args.bound:
            if proc.poll() is not None:
                fail("%s: the program ended before its first frame, code %d (log %s)"
                     % (label, proc.returncode, log_path))
            screen.answer_dialogs()
            for w in screen.windows():
                if title_path in screen.title(w) and not screen.is_dialog(w):
                    main_window = w
            if main_window:
                view = screen.largest_child(main_window)
                if view:
                    img = screen.picture(view)
                    lit, blue, red = colour_counts(img)
                    if lit > 0.05 * img.width * img.height and blue > 20 and red > 20:
                        drawn = True
                        break
            time.sleep(0.25)
        if main_window is None:
            titles = [screen.title(w) for w in screen.windows()]
            fail("%s: no window titled with %s within %.0f s (windows: %r; log %s)"
                 % (label, title_path, args.bound, titles, log_path))
        screen.picture(main_window).save(os.path.join(args.artefacts, "relative_names_%s.png" % label))
        if not drawn:
            fail("%s: no molecules drawn within %.0f s (lit, blue, red pixels: %s)"
                 % (label, args.bound, colour_counts(img) if img else None))
        print("%s: molecules drawn after %.1f s" % (label, time.monotonic() - begin), flush=True)
        screen.close(main_window)
        try:
            code = proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            fail("%s: the program did not end within 30 s of WM_DELETE_WINDOW" % label)
        return code
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        log.close()


def check_run(args, top, label, command, setup=None, checks=None):
    start = scratch_folder(top, label)
    if setup:
        setup(start)
    home = os.path.join(top, label, "home")
    os.makedirs(home)
    outside = os.path.join(top, label, "outside")
    os.makedirs(outside)
    env = dict(os.environ, HOME=home, LC_ALL="C.UTF-8", QT_QPA_PLATFORM="xcb",
               XDG_CONFIG_HOME=os.path.join(outside, "config"),
               XDG_CACHE_HOME=os.path.join(outside, "cache"),
               XDG_DATA_HOME=os.path.join(outside, "share"))
    data = os.path.join(start, "data", "x.sdf")
    code = open_and_close(args, label, command, start, env, data)
    if code != 0:
        fail("%s: exit code %d" % (label, code))
    written = files_under(home)
    if written:
        fail("%s: files written in the home folder: %r" % (label, written))
    if checks:
        checks(start)
    print("%s: PASS" % label, flush=True)


def journal_beside_the_file(start):
    journal = os.path.join(start, "data", "x", "log.log")
    if not os.path.isfile(journal):
        fail("no journal %s beside data/x.sdf (made: %r)" % (journal, files_under(start)))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--binary", required=True)
    ap.add_argument("--run-script", required=True, help="scripts/run.sh of the source tree")
    ap.add_argument("--artefacts", required=True)
    ap.add_argument("--bound", type=float, default=90)
    args = ap.parse_args()
    os.makedirs(args.artefacts, exist_ok=True)
    binary = os.path.abspath(args.binary)

    top = tempfile.mkdtemp(prefix="veldra-relative-")
    try:
        check_run(args, top, "open", [binary, "data/x.sdf"], checks=journal_beside_the_file)

        def out_folder(start):
            os.makedirs(os.path.join(start, "out"))

        def out_written(start):
            out = os.path.join(start, "out", "y.sdf")
            if not os.path.isfile(out):
                fail("-out: no %s (made: %r)" % (out, files_under(start)))
            names = molecule_names(out)
            if names != molecule_names(SAMPLE):
                fail("-out: %s holds %d molecules, not those of x.sdf" % (out, len(names)))
            if os.path.exists(os.path.join(start, "data", "x", "log.log")):
                fail("-out: a journal was written despite -nolog")

        check_run(args, top, "out", [binary, "-out", "out/y.sdf", "-nolog", "data/x.sdf"],
                  setup=out_folder, checks=out_written)

        # The README's command, run from the folder that holds the data: the
        # real script, with install and build stubbed and its program linked
        # to the built one.
        def script_tree(start):
            scripts = os.path.join(start, "scripts")
            os.makedirs(scripts)
            shutil.copy(args.run_script, os.path.join(scripts, "run.sh"))
            for stub in ("deps.sh", "build.sh"):
                path = os.path.join(scripts, stub)
                with open(path, "w") as f:
                    f.write("#!/bin/sh\nexit 0\n")
                os.chmod(path, 0o755)
            bin_dir = os.path.join(start, "build", "release", "bin")
            os.makedirs(bin_dir)
            os.symlink(binary, os.path.join(bin_dir, "veldra"))

        check_run(args, top, "run_sh", ["./scripts/run.sh", "data/x.sdf"],
                  setup=script_tree, checks=journal_beside_the_file)
    finally:
        shutil.rmtree(top, ignore_errors=True)
    print("PASS", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
