#!/usr/bin/python3
"""The group plot end to end, through the program's own keys.

As readme_run.py: the built program under Xvfb with a fresh home on a copy of
rdkit-data's bzr.sdf (its 163 molecules in one group), the grouping prompt
answered with Return.  The fresh settings hold only the "shortcuts" group,
which replaces every binding: "Graph per groups  (no undo)" is F9 and "Zoom
out" is R.  Then:
1. F9 opens the axis question (a dialog) and Return takes its defaults;
2. once the panel has flown in, R frames the scene with it, and the picture
   comes to hold the panel's axes: a run of the green Y axis up its left
   edge and of the red X axis along its bottom edge, meeting at its
   lower-left corner, where the picture before F9 had no such axes.  The
   axes are smoothed lines like every line of the scene: their pixels are
   (0, 255, 0) and (255, 0, 0) blended with the panel beneath by their
   coverage, so a pixel counts when its axis channel exceeds the two others
   by 100 or more;
3. F9 again closes the plot: with the camera unchanged, the axes go and
   their pixels come to show the grey background picture;
4. closing the window ends the program with code 0.
"""
import os
import time

from readme_run import close_and_wait, fail, handled, steady_picture, wait_until
from smoke_support import Program, environment, first_frame, fresh_home, main

RUN = 15  # pixels an axis runs at least


def axis_colour(p, rgb):
    """The axis colour as a smoothed line leaves it over the panel: its own
    channel well above the two others, whatever the panel's colour."""
    k = rgb.index(255)
    return p[k] - max(p[j] for j in range(3) if j != k) >= 100


def runs(img, rgb, vertical):
    """Straight runs of at least RUN pixels of the colour: (fixed, start, end)."""
    w, h = img.width, img.height
    px = img.load()
    out = []
    outer, inner = (w, h) if vertical else (h, w)
    for a in range(outer):
        start = None
        for b in range(inner + 1):
            on = b < inner and axis_colour(px[(a, b) if vertical else (b, a)], rgb)
            if on and start is None:
                start = b
            elif not on and start is not None:
                if b - start >= RUN:
                    out.append((a, start, b - 1))
                start = None
    return out


def axes(img):
    """The panel's corner: a green run up and a red run along, meeting at
    the lower left (image y grows downwards); None when there is none."""
    greens = runs(img, (0, 255, 0), True)
    reds = runs(img, (255, 0, 0), False)
    for gx, gy0, gy1 in greens:
        for ry, rx0, rx1 in reds:
            # The Y axis starts a fortieth of the X axis above it.
            near = 6 + (rx1 - rx0) // 10
            if abs(rx0 - gx) <= 6 and 0 <= ry - gy1 <= near:
                return (gx, gy0, gy1), (ry, rx0, rx1)
    return None


def axis_pixels(corner):
    (gx, gy0, gy1), (ry, rx0, rx1) = corner
    return [(gx, y) for y in range(gy0, gy1 + 1)] + [(x, ry) for x in range(rx0, rx1 + 1)]


def dialog_of(screen, bound):
    end = time.monotonic() + bound
    while time.monotonic() < end:
        for w in screen.windows():
            if screen.is_dialog(w):
                return w
        time.sleep(0.2)
    return None


def run(args, home):
    # Keys as QSettings writes them: other characters percent-encoded.
    _, copy, _ = fresh_home(home, "[shortcuts]\nGraph%20per%20groups%20%20%28no%20undo%29=F9\nZoom%20out=R\n")
    with Program(args, "group_plot", [args.binary, copy], environment(home), home) as program:
        return checks(args, program, copy)


def checks(args, program, copy):
    screen, proc = program.screen, program.proc
    window, view = first_frame(program, copy, args.bound)
    if len(screen.answered) > 1:
        fail("dialogs on the way: %r" % screen.answered)
    screen.press(window, "r")
    handled(screen, window)
    before = steady_picture(screen, view)
    before.save(os.path.join(args.artefacts, "group_plot_before.png"))
    if axes(before):
        fail("panel axes before F9")

    screen.press(window, "F9")
    question = dialog_of(screen, 30)
    if question is None:
        fail("F9 opened no dialog")
    print("F9 opened %r" % screen.title(question), flush=True)

    screen.press(question, "Return")
    if not wait_until(lambda: question not in screen.windows(), 30):
        fail("Return did not take the axis question's defaults")
    # R frames the panel once its flight has ended: pressed again while the
    # picture still changes.
    shown = None
    end = time.monotonic() + 90
    while time.monotonic() < end:
        screen.press(window, "r")
        handled(screen, window)
        shown = steady_picture(screen, view)
        if axes(shown):
            break
    shown.save(os.path.join(args.artefacts, "group_plot_shown.png"))
    corner = axes(shown)
    if corner is None:
        fail("no panel axes after R (green %d, red %d vertical/horizontal runs)"
             % (len(runs(shown, (0, 255, 0), True)), len(runs(shown, (255, 0, 0), False))))
    print("panel axes: Y %r, X %r" % corner, flush=True)

    screen.press(window, "F9")
    handled(screen, window)
    left = []

    def background():
        # The scene's background picture is grey: the axes' pixels are grey again.
        closed = screen.picture(view)
        left[:] = [xy for xy in axis_pixels(corner) if max(closed.getpixel(xy)) - min(closed.getpixel(xy)) > 12]
        return not axes(closed) and len(left) <= len(axis_pixels(corner)) // 10
    gone = wait_until(background, 60)
    closed = steady_picture(screen, view)
    closed.save(os.path.join(args.artefacts, "group_plot_closed.png"))
    if axes(closed):
        fail("the panel's axes are still there after F9 closed the plot")
    if not gone or not background():
        fail("%d of the axes' %d pixels are not background after the close" % (len(left), len(axis_pixels(corner))))
    if any(screen.is_dialog(w) for w in screen.windows()):
        fail("a dialog after the close")

    close_and_wait(screen, proc, window)
    print("PASS", flush=True)
    return 0


if __name__ == "__main__":
    main(run, "veldra-plot-")
