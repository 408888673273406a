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

Builds on readme_run.py's and smoke_support.py's helpers.
"""
import os
import shutil
import sys
import time

from readme_run import SAMPLE, close_and_wait, fail
from smoke_support import Program, environment, first_frame, in_fresh_home, parser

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
    title_path shows molecules, keeps its picture, closes it and checks the
    exit code."""
    begin = time.monotonic()
    with Program(args, "relative_names_%s" % label, command, env, start) as program:
        main_window, _ = first_frame(program, title_path, args.bound, label=label)
        program.screen.picture(main_window).save(os.path.join(args.artefacts, "relative_names_%s.png" % label))
        print("%s: molecules drawn after %.1f s" % (label, time.monotonic() - begin), flush=True)
        close_and_wait(program.screen, program.proc, main_window)


def check_run(args, top, label, command, setup=None, checks=None):
    start = scratch_folder(top, label)
    if setup:
        setup(start)
    home = os.path.join(top, label, "home")
    os.makedirs(home)
    outside = os.path.join(top, label, "outside")
    os.makedirs(outside)
    env = environment(home, XDG_CONFIG_HOME=os.path.join(outside, "config"),
                      XDG_CACHE_HOME=os.path.join(outside, "cache"),
                      XDG_DATA_HOME=os.path.join(outside, "share"))
    open_and_close(args, label, command, start, env, os.path.join(start, "data", "x.sdf"))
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


def runs(args, top):
    binary = os.path.abspath(args.binary)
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
    print("PASS", flush=True)
    return 0


def main():
    options = parser()
    options.add_argument("--run-script", required=True, help="scripts/run.sh of the source tree")
    args = options.parse_args()
    os.makedirs(args.artefacts, exist_ok=True)
    return in_fresh_home("veldra-relative-", runs, args)


if __name__ == "__main__":
    sys.exit(main())
