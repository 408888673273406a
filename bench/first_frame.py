#!/usr/bin/python3
"""Time from start to the first frame that shows the molecules, with the real
program, against RDKit's own read of the same file.

Runs inside an X server (xvfb-run -a -s "-screen 0 1600x1200x24"):

  bench/first_frame.py --binary build/release/bin/veldra [--runs 3] FILE.sdf ...

Each run starts the program in a fresh home whose stored settings turn the
splash off (its 3 s wait is not the program's work), on a link to FILE in a
folder of its own (so every run opens a new data directory and journal),
answers the grouping prompt at once with its default, and stops the clock at
the first grab of the scene with molecules drawn (lit pixels, blue nitrogens
and red oxygens, as the README run checks).  The program's standard output
is kept beside the figures: its stopwatch lines say where the time went.
The baseline is RDKit's read of the same file in a fresh Python process
(/usr/bin/python3: unsanitised, hydrogens kept, strict, every molecule kept,
every property read), timed inside that process; --baseline names another
reader, whose whole process is timed.  Medians are printed with
the target, 1.5 x the read + 1 s.  --perf FILE records a profile of each
run up to its first frame (perf report -i FILE --no-children says where the
time went).
"""
import argparse
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "smoke"))
from readme_run import Screen, colour_counts  # noqa: E402

RDKIT_READ = r"""
import sys, time
from rdkit import Chem
t = time.monotonic()
kept = []
for m in Chem.SDMolSupplier(sys.argv[1], sanitize=False, removeHs=False, strictParsing=True):
    if m is None:
        continue
    for name in m.GetPropNames():
        m.GetProp(name)
    kept.append(m)
print("%.3f %d" % (time.monotonic() - t, len(kept)))
"""


def children_cpu():
    r = resource.getrusage(resource.RUSAGE_CHILDREN)
    return r.ru_utime + r.ru_stime


def rdkit_read(path, command=None):
    """Wall and CPU seconds of RDKit's read of the file."""
    cpu = children_cpu()
    if command:
        # Another reader of the same file (a C++ loop over RDKit's supplier,
        # say): its whole process, timed from outside.
        start = time.monotonic()
        subprocess.run([a.replace("{}", path) for a in command.split()], capture_output=True, check=True)
        return time.monotonic() - start, children_cpu() - cpu
    out = subprocess.run(["/usr/bin/python3", "-c", RDKIT_READ, path], capture_output=True, text=True, check=True)
    seconds, count = out.stdout.split()
    return float(seconds), children_cpu() - cpu


def process_cpu(pid):
    """CPU seconds the process has used so far (all its threads)."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def first_frame(binary, path, bound, log_path, perf=None):
    home = tempfile.mkdtemp(prefix="veldra-frame-")
    try:
        config = os.path.join(home, ".config")
        os.makedirs(os.path.join(config, "Quindrel"))
        with open(os.path.join(config, "Quindrel", "Veldra.conf"), "w") as f:
            f.write("[options]\nsplash=false\n")
        folder = os.path.join(home, "set")
        os.makedirs(folder)
        link = os.path.join(folder, os.path.basename(path))
        os.symlink(os.path.abspath(path), link)
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=config, LC_ALL="C.UTF-8", QT_QPA_PLATFORM="xcb")
        with open(log_path, "wb") as log:
            start = time.monotonic()
            proc = subprocess.Popen([binary, link], env=env, cwd=home, stdout=log, stderr=subprocess.STDOUT)
            # Where the time goes: a profile of the program up to its first frame.
            profiler = subprocess.Popen(["perf", "record", "--call-graph", "dwarf,16384", "-F", "100", "-p", str(proc.pid), "-o", perf],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL) if perf else None
            try:
                screen = Screen(proc.pid)
                while time.monotonic() - start < bound:
                    if proc.poll() is not None:
                        raise SystemExit("the program ended before its first frame, code %d" % proc.returncode)
                    screen.answer_dialogs()
                    for w in screen.windows():
                        if link in screen.title(w) and not screen.is_dialog(w):
                            view = screen.largest_child(w)
                            if not view:
                                continue
                            img = screen.picture(view)
                            lit, blue, red = colour_counts(img)
                            if lit > 0.05 * img.width * img.height and blue > 20 and red > 20:
                                return time.monotonic() - start, process_cpu(proc.pid)
                    time.sleep(0.05)
                raise SystemExit("no molecules drawn within %.0f s" % bound)
            finally:
                if profiler:
                    profiler.send_signal(2)
                    profiler.wait()
                proc.kill()
                proc.wait()
    finally:
        shutil.rmtree(home, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--binary", required=True)
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--bound", type=float, default=300)
    ap.add_argument("--logs", default=tempfile.gettempdir())
    ap.add_argument("--perf", help="also record a profile of each run with perf, into this file")
    ap.add_argument("--baseline", help="a command reading the file ({} is its path), timed whole, in place of "
                    "the Python read")
    ap.add_argument("files", nargs="+")
    args = ap.parse_args()
    binary = os.path.abspath(args.binary)  # the program runs in a home of its own
    for path in args.files:
        frames, reads, frame_cpus, read_cpus = [], [], [], []
        for run in range(args.runs):
            log = os.path.join(args.logs, "first_frame_%s_%d.log" % (os.path.basename(path), run))
            wall, cpu = first_frame(binary, path, args.bound, log, args.perf)
            frames.append(wall)
            frame_cpus.append(cpu)
            wall, cpu = rdkit_read(path, args.baseline)
            reads.append(wall)
            read_cpus.append(cpu)
            print("%s run %d: first frame %.2f s (CPU %.2f s), RDKit read %.2f s (CPU %.2f s) (log %s)"
                  % (path, run, frames[-1], frame_cpus[-1], reads[-1], read_cpus[-1], log), flush=True)
        frame, read = statistics.median(frames), statistics.median(reads)
        ratios = [f / r for f, r in zip(frames, reads)]
        cpu_ratios = [f / r for f, r in zip(frame_cpus, read_cpus)]
        print("%s: first frame median %.2f s; RDKit read median %.2f s; target 1.5 x read + 1 = %.2f s; "
              "ratio to read %.2f (median of pairs %.2f); CPU %.2f s against %.2f s, median ratio %.2f"
              % (path, frame, read, 1.5 * read + 1, frame / read, statistics.median(ratios),
                 statistics.median(frame_cpus), statistics.median(read_cpus), statistics.median(cpu_ratios)),
              flush=True)

if __name__ == "__main__":
    main()
