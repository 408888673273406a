#!/usr/bin/python3
"""Draws the program's icons, start pictures, particle sprites, shader
textures and style-sheet pictures under 0Data/ (the scene's textures come from
make_scene_pictures.py).  Needs Debian's python3-pil and fonts-liberation2.

Every picture is built here from simple shapes, so the results are the same
on every run.  The generated files are committed; the build does not run this.

Three looks share one set of glyphs:
  colour  - the colour icon set (bigs/ and the older small pictures),
  dark    - the dark set (bigsBW/): light strokes on a transparent ground,
  lit     - the checked ("_on") pictures: brighter strokes with a warm glow.
"""
import math
import os
import random
import struct

from PIL import Image, ImageDraw, ImageFilter, ImageFont

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "0Data")
SUPER = 4  # supersampling factor for antialiased edges

FONT_FILES = [
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
]

COLOUR = {
    "ink": (38, 50, 72, 255), "fill": (66, 133, 222, 255), "fill2": (244, 166, 48, 255),
    "accent": (56, 168, 78, 255), "bad": (214, 48, 48, 255), "paper": (250, 250, 250, 255),
    "soft": (196, 218, 246, 255), "red": (222, 60, 60, 255), "blue": (66, 133, 222, 255),
    "green": (70, 180, 90, 255), "yellow": (246, 200, 60, 255),
}
DARK = {
    "ink": (232, 232, 232, 255), "fill": (184, 184, 184, 255), "fill2": (206, 206, 206, 255),
    "accent": (245, 245, 245, 255), "bad": (240, 240, 240, 255), "paper": (210, 210, 210, 80),
    "soft": (170, 170, 170, 140), "red": (225, 225, 225, 255), "blue": (190, 190, 190, 255),
    "green": (160, 160, 160, 255), "yellow": (210, 210, 210, 255),
}
LIT = {
    "ink": (255, 255, 255, 255), "fill": (255, 214, 120, 255), "fill2": (255, 236, 180, 255),
    "accent": (255, 250, 220, 255), "bad": (255, 255, 255, 255), "paper": (255, 226, 160, 110),
    "soft": (255, 200, 110, 150), "red": (255, 170, 90, 255), "blue": (255, 214, 120, 255),
    "green": (255, 236, 150, 255), "yellow": (255, 245, 190, 255),
}
GLOW = (255, 176, 40)

_fonts = {}


def font(px):
    if px not in _fonts:
        for path in FONT_FILES:
            if os.path.exists(path):
                _fonts[px] = ImageFont.truetype(path, px)
                break
        else:
            raise SystemExit("no bold sans font: install fonts-liberation2")
    return _fonts[px]


class Pen:
    """Draws in a unit square (0..1, y down) on a supersampled canvas."""

    def __init__(self, width, height, palette):
        self.w, self.h = width * SUPER, height * SUPER
        self.k = min(self.w, self.h)
        self.img = Image.new("RGBA", (self.w, self.h), (0, 0, 0, 0))
        self.d = ImageDraw.Draw(self.img)
        self.p = palette

    def c(self, role):
        if role is None:
            return None
        return self.p[role] if isinstance(role, str) else role

    def xy(self, x, y):
        return (x * self.k, y * self.k)

    def px(self, w):
        return max(1, int(round(w * self.k)))

    def line(self, pts, w=0.08, role="ink", caps=True):
        pts = [self.xy(*q) for q in pts]
        wp = self.px(w)
        self.d.line(pts, fill=self.c(role), width=wp, joint="curve")
        if caps:
            r = wp / 2
            for x, y in (pts[0], pts[-1]):
                self.d.ellipse((x - r, y - r, x + r, y + r), fill=self.c(role))

    def poly(self, pts, fill="fill", outline="ink", w=0.06):
        q = [self.xy(*p) for p in pts]
        if fill:
            self.d.polygon(q, fill=self.c(fill))
        if outline:
            self.line(list(pts) + [pts[0]], w, outline)

    def circle(self, cx, cy, r, fill="fill", outline="ink", w=0.06):
        x, y = self.xy(cx, cy)
        rr = r * self.k
        box = (x - rr, y - rr, x + rr, y + rr)
        if fill:
            self.d.ellipse(box, fill=self.c(fill))
        if outline:
            self.d.ellipse(box, outline=self.c(outline), width=self.px(w))

    def rect(self, x0, y0, x1, y1, fill="fill", outline="ink", w=0.06, r=0.0):
        box = (*self.xy(x0, y0), *self.xy(x1, y1))
        self.d.rounded_rectangle(box, radius=r * self.k, fill=self.c(fill),
                                 outline=self.c(outline), width=self.px(w) if outline else 0)

    def arc(self, cx, cy, r, a0, a1, w=0.08, role="ink"):
        x, y = self.xy(cx, cy)
        rr = r * self.k
        self.d.arc((x - rr, y - rr, x + rr, y + rr), a0, a1, fill=self.c(role), width=self.px(w))

    def arrow(self, x0, y0, x1, y1, w=0.08, role="ink", head=0.2):
        ang = math.atan2(y1 - y0, x1 - x0)
        bx, by = x1 - head * 0.8 * math.cos(ang), y1 - head * 0.8 * math.sin(ang)
        self.line([(x0, y0), (bx, by)], w, role)
        left = (x1 - head * math.cos(ang - 0.5), y1 - head * math.sin(ang - 0.5))
        right = (x1 - head * math.cos(ang + 0.5), y1 - head * math.sin(ang + 0.5))
        self.poly([(x1, y1), left, right], role, None)

    def text(self, s, cx, cy, size, role="ink"):
        self.d.text(self.xy(cx, cy), s, fill=self.c(role), font=font(self.px(size)), anchor="mm")

    def slash(self):
        """The 'hidden' mark across a glyph."""
        self.line([(0.16, 0.84), (0.84, 0.16)], 0.13, (0, 0, 0, 0) if self.p is COLOUR else "soft")
        self.line([(0.16, 0.84), (0.84, 0.16)], 0.08, "bad")

    def result(self, width, height):
        small = self.img.convert("RGBa").resize((width, height), Image.LANCZOS)
        return small.convert("RGBA")


def save(img, path):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    if path.endswith(".xpm"):
        write_xpm(img, full)
    elif path.endswith(".bmp"):
        write_bmp(img, full)
    else:
        img.save(full, "PNG", optimize=True)


def write_xpm(img, full):
    """XPM keeps one bit of alpha: edges are cut at half coverage."""
    rgba = img.convert("RGBA")
    q = rgba.convert("RGB").quantize(colors=48, method=Image.MEDIANCUT)
    pal = q.getpalette()
    codes = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789#$"
    used = sorted(set(q.getdata()))
    code = {idx: codes[i] for i, idx in enumerate(used)}
    name = os.path.splitext(os.path.basename(full))[0].replace("-", "_")
    w, h = img.size
    lines = ['/* XPM */', 'static const char *%s[] = {' % name,
             '"%d %d %d 1",' % (w, h, len(used) + 1), '"  c None",']
    for idx in used:
        r, g, b = pal[idx * 3:idx * 3 + 3]
        lines.append('"%s c #%02X%02X%02X",' % (code[idx], r, g, b))
    alpha = rgba.getchannel("A").load()
    data = q.load()
    for y in range(h):
        row = "".join(code[data[x, y]] if alpha[x, y] >= 128 else " " for x in range(w))
        lines.append('"%s"%s' % (row, "," if y < h - 1 else ""))
    lines.append("};")
    with open(full, "w") as f:
        f.write("\n".join(lines) + "\n")


def write_bmp(img, full):
    """32-bit BMP with an alpha mask (version 4 header, bit fields)."""
    img = img.convert("RGBA")
    w, h = img.size
    pixels = bytearray()
    src = img.load()
    for y in range(h - 1, -1, -1):
        for x in range(w):
            r, g, b, a = src[x, y]
            pixels += bytes((b, g, r, a))
    header = struct.pack("<IiiHHIIiiII", 108, w, h, 1, 32, 3, len(pixels), 2835, 2835, 0, 0)
    header += struct.pack("<IIII", 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
    header += b"BGRs" + bytes(36) + struct.pack("<III", 0, 0, 0)
    offset = 14 + len(header)
    with open(full, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset))
        f.write(header)
        f.write(pixels)


def corner_clip(img):
    """Clears the corners so every icon sits on a transparent ground."""
    w, h = img.size
    mask = Image.new("L", (w * SUPER, h * SUPER), 0)
    ImageDraw.Draw(mask).rounded_rectangle((0, 0, w * SUPER - 1, h * SUPER - 1), radius=w * SUPER * 0.22, fill=255)
    mask = mask.resize((w, h), Image.LANCZOS)
    a = img.getchannel("A")
    img.putalpha(Image.composite(a, Image.new("L", (w, h), 0), mask))
    return img


def glow(img):
    """A warm halo behind the glyph: the 'lit' look of checked pictures."""
    w = img.size[0]
    halo_a = img.getchannel("A").filter(ImageFilter.MaxFilter(3)).filter(ImageFilter.GaussianBlur(w / 14))
    halo_a = halo_a.point(lambda v: min(255, int(v * 1.8)))
    halo = Image.new("RGBA", img.size, GLOW + (0,))
    halo.putalpha(halo_a)
    return Image.alpha_composite(halo, img)


def icon(path, glyph, size, look, lit=False, pressed=False):
    palette = {"colour": COLOUR, "dark": DARK, "lit": LIT}[look]
    p = Pen(size, size, palette)
    if pressed:
        p.rect(0.04, 0.04, 0.96, 0.96, (255, 255, 255, 70), (255, 255, 255, 150), 0.04, 0.18)
    glyph(p)
    img = p.result(size, size)
    if lit:
        img = glow(img)
    save(corner_clip(img), path)


# ---------------------------------------------------------------- glyphs

def hexagon(p, cx, cy, r, w=0.07, role="ink", inner=True, rot=0.0):
    pts = [(cx + r * math.cos(math.radians(60 * i + 30 + rot)), cy + r * math.sin(math.radians(60 * i + 30 + rot)))
           for i in range(6)]
    p.line(pts + [pts[0]], w, role)
    if inner:
        for i in (0, 2, 4):
            a, b = pts[i], pts[i + 1]
            k = 0.72
            p.line([(cx + (a[0] - cx) * k, cy + (a[1] - cy) * k), (cx + (b[0] - cx) * k, cy + (b[1] - cy) * k)],
                   w * 0.7, role)
    return pts


def g_lines(p):
    hexagon(p, 0.5, 0.5, 0.34, 0.035)


def g_sticks(p):
    hexagon(p, 0.5, 0.5, 0.32, 0.11, "ink", inner=False)
    hexagon(p, 0.5, 0.5, 0.32, 0.05, "fill", inner=False)


def g_spheres(p):
    for cx, cy, r, role in ((0.34, 0.6, 0.22, "fill"), (0.66, 0.6, 0.22, "red"), (0.5, 0.34, 0.22, "fill2")):
        p.circle(cx, cy, r, role, "ink", 0.04)
        p.circle(cx - 0.07, cy - 0.07, 0.06, (255, 255, 255, 160), None)


def g_hydrogens(p):
    c = (0.42, 0.58)
    for hx, hy in ((0.78, 0.3), (0.78, 0.82)):
        p.line([c, (hx, hy)], 0.07)
    p.circle(*c, 0.2, "fill", "ink", 0.05)
    for hx, hy in ((0.78, 0.3), (0.78, 0.82)):
        p.circle(hx, hy, 0.13, "paper", "ink", 0.04)
        p.text("H", hx, hy + 0.01, 0.16)


def g_text(p):
    p.line([(0.12, 0.8), (0.42, 0.62)], 0.07)
    p.line([(0.12, 0.8), (0.3, 0.92)], 0.07)
    p.text("N", 0.62, 0.42, 0.5)


def g_rs(p):
    p.text("R", 0.32, 0.42, 0.42)
    p.text("S", 0.7, 0.62, 0.42, "fill")
    p.line([(0.5, 0.84), (0.56, 0.16)], 0.05)


def g_search_mol(p):
    hexagon(p, 0.4, 0.4, 0.26, 0.06)
    p.circle(0.58, 0.58, 0.16, None, "fill", 0.07)
    p.line([(0.7, 0.7), (0.88, 0.88)], 0.1, "fill")


def g_overlay(p):
    hexagon(p, 0.4, 0.44, 0.26, 0.06, "ink", inner=False)
    hexagon(p, 0.6, 0.56, 0.26, 0.06, "fill", inner=False)


def g_scaffold(p, hidden=False):
    a = hexagon(p, 0.36, 0.5, 0.2, 0.07, "fill", inner=False)
    b = hexagon(p, 0.36 + 0.2 * math.sqrt(3), 0.5, 0.2, 0.07, "fill", inner=False)
    p.line([a[3], (0.06, 0.5)], 0.05, "soft")
    p.line([b[5], (0.92, 0.16)], 0.05, "soft")
    if hidden:
        p.slash()


def g_mcs(p):
    hexagon(p, 0.36, 0.5, 0.24, 0.06, "ink", inner=False)
    hexagon(p, 0.36 + 0.24 * math.sqrt(3), 0.5, 0.24, 0.06, "ink", inner=False)
    shared = 0.36 + 0.12 * math.sqrt(3)
    p.line([(shared, 0.38), (shared, 0.62)], 0.12, "fill2")


def g_keycap(label):
    def draw(p):
        p.rect(0.06, 0.18, 0.94, 0.84, "paper", "ink", 0.05, 0.12)
        p.rect(0.12, 0.22, 0.88, 0.7, (232, 236, 242, 255), None, 0, 0.1)
        p.text(label, 0.5, 0.46, 0.3 if len(label) > 3 else 0.36)
    return draw


def g_mouse(button=None, drag=False, wheel=False):
    def draw(p):
        x0, x1, y0, y1 = (0.08, 0.62, 0.12, 0.9) if drag else (0.2, 0.8, 0.08, 0.92)
        mid = (x0 + x1) / 2
        p.rect(x0, y0, x1, y1, "paper", "ink", 0.045, 0.26)
        split = y0 + (y1 - y0) * 0.42
        if button == "L":
            p.d.pieslice((*p.xy(x0, y0), *p.xy(x1, y0 + (y1 - y0) * 0.84)), 180, 270, fill=p.c("fill"))
            p.rect(x0 + 0.02, y0 + 0.12, mid, split, "fill", None, 0, 0)
        if button == "R":
            p.d.pieslice((*p.xy(x0, y0), *p.xy(x1, y0 + (y1 - y0) * 0.84)), 270, 360, fill=p.c("fill"))
            p.rect(mid, y0 + 0.12, x1 - 0.02, split, "fill", None, 0, 0)
        p.line([(x0, split), (x1, split)], 0.04)
        p.line([(mid, y0), (mid, split)], 0.04)
        p.rect(mid - 0.05, y0 + 0.1, mid + 0.05, y0 + 0.28, "fill2" if button in ("M", "W") else "paper", "ink", 0.03, 0.05)
        if wheel:
            p.arrow(0.9, 0.42, 0.9, 0.1, 0.05, "fill2", 0.12)
            p.arrow(0.9, 0.5, 0.9, 0.82, 0.05, "fill2", 0.12)
        if drag:
            cx, cy = 0.8, 0.7
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                p.arrow(cx, cy, cx + dx * 0.17, cy + dy * 0.17, 0.045, "accent", 0.1)
    return draw


def g_flip(vertical_axis):
    def draw(p):
        if vertical_axis:
            p.poly([(0.44, 0.2), (0.44, 0.8), (0.1, 0.8)], "fill", "ink", 0.04)
            p.poly([(0.56, 0.2), (0.56, 0.8), (0.9, 0.8)], "paper", "ink", 0.04)
            for y in (0.08, 0.3, 0.52, 0.74):
                p.line([(0.5, y), (0.5, y + 0.12)], 0.04, "fill2", caps=False)
        else:
            p.poly([(0.2, 0.44), (0.8, 0.44), (0.8, 0.1)], "fill", "ink", 0.04)
            p.poly([(0.2, 0.56), (0.8, 0.56), (0.8, 0.9)], "paper", "ink", 0.04)
            for x in (0.08, 0.3, 0.52, 0.74):
                p.line([(x, 0.5), (x + 0.12, 0.5)], 0.04, "fill2", caps=False)
    return draw


def g_grid(p):
    for t in (0.15, 0.38, 0.62, 0.85):
        p.line([(t, 0.12), (t, 0.88)], 0.05)
        p.line([(0.12, t), (0.88, t)], 0.05)


def g_layout_restore(p):
    for x, y in ((0.12, 0.12), (0.42, 0.12), (0.12, 0.42)):
        p.rect(x, y, x + 0.24, y + 0.24, "fill", "ink", 0.035, 0.04)
    p.arc(0.64, 0.64, 0.22, 200, 100, 0.08, "fill2")
    p.poly([(0.3, 0.56), (0.5, 0.6), (0.38, 0.76)], "fill2", None)


def g_new_column(p):
    p.rect(0.14, 0.12, 0.6, 0.88, "paper", "ink", 0.05, 0.04)
    for y in (0.32, 0.52, 0.72):
        p.line([(0.14, y), (0.6, y)], 0.04)
    p.rect(0.14, 0.12, 0.6, 0.32, "fill", "ink", 0.05, 0.04)
    p.line([(0.78, 0.5), (0.78, 0.86)], 0.1, "accent")
    p.line([(0.6, 0.68), (0.96, 0.68)], 0.1, "accent")


def g_checklist(p):
    for i, y in enumerate((0.22, 0.5, 0.78)):
        p.rect(0.1, y - 0.1, 0.3, y + 0.1, "paper", "ink", 0.04, 0.03)
        if i != 1:
            p.line([(0.13, y), (0.19, y + 0.06), (0.28, y - 0.07)], 0.05, "accent")
        p.line([(0.42, y), (0.88, y)], 0.07, "fill" if i != 1 else "soft")


def g_fx(p):
    p.text("f", 0.36, 0.46, 0.62, "ink")
    p.text("x", 0.7, 0.56, 0.46, "fill")


def g_folder(p):
    p.poly([(0.08, 0.22), (0.36, 0.22), (0.44, 0.3), (0.86, 0.3), (0.86, 0.82), (0.08, 0.82)], "fill2", "ink", 0.05)
    p.poly([(0.2, 0.44), (0.96, 0.44), (0.86, 0.82), (0.08, 0.82)], "yellow", "ink", 0.05)


def g_floppy(p, dots=False):
    p.poly([(0.12, 0.12), (0.76, 0.12), (0.88, 0.24), (0.88, 0.88), (0.12, 0.88)], "fill", "ink", 0.05)
    p.rect(0.26, 0.12, 0.68, 0.38, "paper", "ink", 0.04)
    p.rect(0.24, 0.54, 0.76, 0.88, "paper", "ink", 0.04)
    if dots:
        for x, y in ((0.38, 0.66), (0.62, 0.66), (0.5, 0.78)):
            p.circle(x, y, 0.06, "fill2", None)


def g_arrow(direction):
    def draw(p):
        pts = [(0.12, 0.5), (0.5, 0.14), (0.5, 0.34), (0.88, 0.34), (0.88, 0.66), (0.5, 0.66), (0.5, 0.86)]
        if direction == "right":
            pts = [(1 - x, y) for x, y in pts]
        p.poly(pts, "fill", "ink", 0.05)
    return draw


def g_cube(p):
    f = [(0.18, 0.34), (0.62, 0.34), (0.62, 0.86), (0.18, 0.86)]
    top = [(0.18, 0.34), (0.4, 0.14), (0.84, 0.14), (0.62, 0.34)]
    side = [(0.62, 0.34), (0.84, 0.14), (0.84, 0.64), (0.62, 0.86)]
    p.poly(f, "fill", "ink", 0.05)
    p.poly(top, "soft", "ink", 0.05)
    p.poly(side, "fill2", "ink", 0.05)


def g_funnel(p, hidden=False):
    p.poly([(0.1, 0.14), (0.9, 0.14), (0.58, 0.52), (0.58, 0.86), (0.42, 0.76), (0.42, 0.52)], "fill", "ink", 0.05)
    if hidden:
        p.slash()


def g_house(p):
    p.poly([(0.5, 0.1), (0.92, 0.48), (0.08, 0.48)], "red", "ink", 0.05)
    p.rect(0.2, 0.46, 0.8, 0.88, "paper", "ink", 0.05)
    p.rect(0.42, 0.62, 0.58, 0.88, "fill", "ink", 0.04)


def g_group_selected(p):
    p.rect(0.44, 0.36, 0.92, 0.88, "paper", "ink", 0.05, 0.08)
    for x, y in ((0.58, 0.52), (0.78, 0.52), (0.58, 0.72), (0.78, 0.72)):
        p.circle(x, y, 0.06, "fill", None)
    for x, y in ((0.14, 0.16), (0.3, 0.26), (0.14, 0.36)):
        p.circle(x, y, 0.07, "fill2", "ink", 0.03)
    p.arrow(0.26, 0.4, 0.44, 0.56, 0.06, "accent", 0.14)


def g_new_group(p, nested=False):
    p.rect(0.08, 0.18, 0.72, 0.86, "paper", "ink", 0.05, 0.08)
    if nested:
        p.rect(0.16, 0.28, 0.4, 0.52, "fill", "ink", 0.035, 0.04)
        p.rect(0.36, 0.56, 0.62, 0.78, "fill2", "ink", 0.035, 0.04)
    else:
        for x in (0.2, 0.44):
            for y in (0.32, 0.58):
                p.rect(x, y, x + 0.16, y + 0.16, "fill", None, 0, 0.02)
    p.line([(0.78, 0.08), (0.78, 0.4)], 0.1, "accent")
    p.line([(0.62, 0.24), (0.94, 0.24)], 0.1, "accent")


def g_clock(p):
    p.circle(0.5, 0.5, 0.4, "paper", "ink", 0.06)
    for i in range(12):
        a = math.radians(i * 30)
        p.line([(0.5 + 0.31 * math.cos(a), 0.5 + 0.31 * math.sin(a)), (0.5 + 0.35 * math.cos(a), 0.5 + 0.35 * math.sin(a))], 0.03)
    p.line([(0.5, 0.5), (0.5, 0.22)], 0.06)
    p.line([(0.5, 0.5), (0.7, 0.6)], 0.06, "fill")


def g_compass(p):
    p.circle(0.5, 0.5, 0.4, "paper", "ink", 0.06)
    p.poly([(0.5, 0.14), (0.6, 0.5), (0.4, 0.5)], "red", None)
    p.poly([(0.5, 0.86), (0.6, 0.5), (0.4, 0.5)], "fill", None)
    p.circle(0.5, 0.5, 0.05, "ink", None)


def g_minimap(p):
    p.rect(0.08, 0.16, 0.92, 0.84, "paper", "ink", 0.05, 0.06)
    for x, y in ((0.2, 0.28), (0.5, 0.3), (0.26, 0.58), (0.62, 0.6)):
        p.rect(x, y, x + 0.16, y + 0.14, "soft", None)
    p.rect(0.42, 0.4, 0.78, 0.72, None, "fill2", 0.06)


def g_bars(p, hidden=False):
    p.line([(0.12, 0.1), (0.12, 0.88), (0.9, 0.88)], 0.05)
    for x, h, role in ((0.22, 0.4, "fill"), (0.44, 0.64, "fill2"), (0.66, 0.3, "accent")):
        p.rect(x, 0.84 - h, x + 0.16, 0.84, role, "ink", 0.03)
    if hidden:
        p.slash()


def g_info(p):
    p.circle(0.5, 0.5, 0.4, "fill", "ink", 0.05)
    p.circle(0.5, 0.3, 0.06, "paper", None)
    p.rect(0.44, 0.42, 0.56, 0.76, "paper", None, 0, 0.03)


def g_linechart(p):
    p.line([(0.12, 0.1), (0.12, 0.88), (0.9, 0.88)], 0.05)
    p.line([(0.18, 0.72), (0.36, 0.46), (0.54, 0.6), (0.84, 0.2)], 0.07, "fill")
    p.line([(0.18, 0.8), (0.4, 0.7), (0.62, 0.76), (0.84, 0.5)], 0.06, "fill2")


def g_scatter(p):
    p.line([(0.12, 0.1), (0.12, 0.88), (0.9, 0.88)], 0.05)
    for x, y, role in ((0.28, 0.7, "fill"), (0.4, 0.56, "fill2"), (0.52, 0.62, "fill"), (0.6, 0.4, "accent"),
                       (0.74, 0.3, "fill2"), (0.8, 0.5, "fill")):
        p.circle(x, y, 0.065, role, "ink", 0.025)


def g_pad(p):
    p.circle(0.5, 0.5, 0.42, "soft", "ink", 0.04)
    for dx, dy in ((0, -1), (0, 1), (-1, 0), (1, 0)):
        cx, cy = 0.5 + dx * 0.26, 0.5 + dy * 0.26
        tip = (cx + dx * 0.1, cy + dy * 0.1)
        side = (-dy * 0.1, dx * 0.1)
        p.poly([tip, (cx - dx * 0.06 + side[0], cy - dy * 0.06 + side[1]),
                (cx - dx * 0.06 - side[0], cy - dy * 0.06 - side[1])], "fill", None)
    p.circle(0.5, 0.5, 0.08, "ink", None)


def g_swatches(p, hidden=False):
    for x, y, role in ((0.12, 0.14, "red"), (0.52, 0.14, "blue"), (0.12, 0.54, "yellow"), (0.52, 0.54, "green")):
        p.rect(x, y, x + 0.34, y + 0.32, role, "ink", 0.04, 0.05)
    if hidden:
        p.slash()


def g_reorganize(p):
    for x, y, role in ((0.1, 0.12, "fill"), (0.58, 0.58, "fill2")):
        p.rect(x, y, x + 0.32, y + 0.3, role, "ink", 0.04, 0.04)
    p.arc(0.5, 0.5, 0.34, 300, 30, 0.07, "accent")
    p.arc(0.5, 0.5, 0.34, 120, 210, 0.07, "accent")
    p.poly([(0.84, 0.56), (0.74, 0.44), (0.94, 0.42)], "accent", None)
    p.poly([(0.16, 0.44), (0.26, 0.56), (0.06, 0.58)], "accent", None)


def lasso(p):
    pts = [(0.5 + 0.36 * math.cos(math.radians(a)), 0.42 + 0.26 * math.sin(math.radians(a))) for a in range(0, 360, 30)]
    for i in range(0, len(pts), 2):
        p.line([pts[i], pts[(i + 1) % len(pts)]], 0.06, "fill")
    p.line([(0.3, 0.64), (0.26, 0.8), (0.36, 0.9)], 0.06)


def g_select(mark=None):
    def draw(p):
        lasso(p)
        if mark == "add":
            p.line([(0.78, 0.58), (0.78, 0.96)], 0.1, "accent")
            p.line([(0.59, 0.77), (0.97, 0.77)], 0.1, "accent")
        elif mark == "clear":
            p.line([(0.62, 0.62), (0.88, 0.88)], 0.1, "bad")
            p.line([(0.88, 0.62), (0.62, 0.88)], 0.1, "bad")
    return draw


def g_slider(p):
    p.line([(0.1, 0.5), (0.9, 0.5)], 0.08, "soft")
    p.line([(0.1, 0.5), (0.56, 0.5)], 0.08, "fill")
    p.rect(0.5, 0.28, 0.66, 0.72, "paper", "ink", 0.05, 0.05)


def g_spot(p):
    p.circle(0.5, 0.5, 0.4, "soft", None)
    p.circle(0.5, 0.5, 0.26, "fill2", "ink", 0.04)
    p.circle(0.5, 0.5, 0.1, "paper", None)
    for a in range(0, 360, 45):
        r = math.radians(a)
        p.line([(0.5 + 0.34 * math.cos(r), 0.5 + 0.34 * math.sin(r)), (0.5 + 0.46 * math.cos(r), 0.5 + 0.46 * math.sin(r))], 0.04)


def g_table(p):
    p.rect(0.08, 0.14, 0.92, 0.86, "paper", "ink", 0.05, 0.04)
    p.rect(0.08, 0.14, 0.92, 0.32, "fill", "ink", 0.05, 0.04)
    for y in (0.5, 0.68):
        p.line([(0.08, y), (0.92, y)], 0.035)
    for x in (0.36, 0.64):
        p.line([(x, 0.14), (x, 0.86)], 0.035)


def g_tree(p):
    p.line([(0.24, 0.22), (0.24, 0.78), (0.54, 0.78)], 0.05)
    p.line([(0.24, 0.5), (0.54, 0.5)], 0.05)
    p.rect(0.1, 0.1, 0.38, 0.32, "fill", "ink", 0.04, 0.04)
    p.rect(0.52, 0.4, 0.86, 0.6, "fill2", "ink", 0.04, 0.04)
    p.rect(0.52, 0.68, 0.86, 0.88, "accent", "ink", 0.04, 0.04)


def g_magnifier(mark):
    def draw(p):
        p.circle(0.42, 0.42, 0.28, "paper", "ink", 0.07)
        p.line([(0.62, 0.62), (0.88, 0.88)], 0.12)
        p.line([(0.28, 0.42), (0.56, 0.42)], 0.07, "fill")
        if mark == "+":
            p.line([(0.42, 0.28), (0.42, 0.56)], 0.07, "fill")
    return draw


def g_fit_all(p):
    for sx, sy in ((-1, -1), (1, -1), (-1, 1), (1, 1)):
        p.arrow(0.5 + sx * 0.1, 0.5 + sy * 0.1, 0.5 + sx * 0.38, 0.5 + sy * 0.38, 0.07, "fill", 0.18)
    p.rect(0.38, 0.38, 0.62, 0.62, "paper", "ink", 0.04, 0.03)


def g_globe(p, search=False):
    p.circle(0.46, 0.46, 0.36, "blue", "ink", 0.05)
    p.d.ellipse((*p.xy(0.3, 0.1), *p.xy(0.62, 0.82)), outline=p.c("paper"), width=p.px(0.03))
    p.line([(0.1, 0.46), (0.82, 0.46)], 0.03, "paper")
    p.poly([(0.22, 0.3), (0.4, 0.22), (0.44, 0.4), (0.3, 0.5)], "green", None)
    p.poly([(0.5, 0.56), (0.66, 0.5), (0.7, 0.7), (0.54, 0.76)], "green", None)
    if search:
        p.circle(0.72, 0.72, 0.14, None, "fill2", 0.06)
        p.line([(0.82, 0.82), (0.94, 0.94)], 0.08, "fill2")


def g_help(p):
    p.circle(0.5, 0.5, 0.4, "fill", "ink", 0.05)
    p.text("?", 0.5, 0.52, 0.56, "paper")


def g_clear(p):
    p.rect(0.14, 0.14, 0.86, 0.86, "paper", "ink", 0.05, 0.14)
    p.line([(0.32, 0.32), (0.68, 0.68)], 0.1, "bad")
    p.line([(0.68, 0.32), (0.32, 0.68)], 0.1, "bad")


def g_reset(p):
    p.arc(0.5, 0.52, 0.3, 300, 200, 0.1, "fill")
    p.poly([(0.12, 0.36), (0.34, 0.28), (0.3, 0.54)], "fill", None)


def g_window(kind):
    def draw(p):
        if kind == "close":
            p.line([(0.3, 0.3), (0.7, 0.7)], 0.09)
            p.line([(0.7, 0.3), (0.3, 0.7)], 0.09)
        elif kind == "minimize":
            p.line([(0.28, 0.68), (0.72, 0.68)], 0.09)
        else:
            p.rect(0.34, 0.22, 0.78, 0.62, None, "ink", 0.07, 0.04)
            p.rect(0.22, 0.4, 0.62, 0.78, None, "ink", 0.07, 0.04)
    return draw


def g_curve(kind):
    def draw(p):
        p.line([(0.14, 0.12), (0.14, 0.86), (0.88, 0.86)], 0.05)
        pts = [(0.22, 0.7), (0.38, 0.42), (0.54, 0.56), (0.7, 0.28), (0.82, 0.36)]
        if kind == "line":
            p.line(pts, 0.06, "fill")
        else:
            for x, y in pts:
                p.circle(x, y, 0.06, "fill2", "ink", 0.025)
    return draw


# ---------------------------------------------------------------- icon table

# (colour path or None, dark path or None, glyph, dark path has an "_on" partner)
SIRELMAIN = [
    ("bigs/view_fullscreen3.png", "bigsBW/zoomoutBW.png", g_fit_all, False),
    ("bigs/selection.png", "bigsBW/Select.png", g_select(), False),
    ("bigs/selection_add.png", "bigsBW/SelectAppendBW.png", g_select("add"), False),
    ("bigs/selection_clear.png", "bigsBW/SelectClearBW.png", g_select("clear"), False),
    (None, "bigsBW/globalsearchBW.png", lambda p: g_globe(p, True), True),
    ("bigs/Ico_GroupSelected2.png", "bigsBW/GroupSelectedBW.png", g_group_selected, False),
    ("bigs/info.png", "bigsBW/informationBW.png", g_info, True),
    ("bigs/prop_colorize.png", "bigsBW/colorBW.png", g_swatches, True),
    ("bigs/Ico_Newcluster.png", "bigsBW/Newcluster.png", g_new_group, False),
    ("bigs/Ico_Newsupercluster.png", "bigsBW/NewSCluster.png", lambda p: g_new_group(p, True), False),
    ("bigs/reorganize.png", "bigsBW/reorderBW.png", g_reorganize, False),
    ("bigs/spreadsheets.png", "bigsBW/spreadsheetsBW.png", g_table, True),
    (None, "bigsBW/padBW.png", g_pad, False),
    ("bigs/compass.png", None, g_compass, False),
    (None, "bigsBW/minimapBW.png", g_minimap, True),
    ("bigs/spot.png", "bigsBW/focusBW.png", g_spot, True),
    ("bigs/Filter2.png", "bigsBW/filterBW.png", g_funnel, True),
    ("bigs/Ico_PropSelect2.png", "bigsBW/propertyselectorBW.png", g_checklist, False),
    ("bigs/plot.png", "bigsBW/scatterplotBW.png", g_scatter, True),
    ("bigs/prop_colorize_no.png", "bigsBW/colorhideBW.png", lambda p: g_swatches(p, True), True),
    ("bigs/Filter2_no.png", "bigsBW/filterhideBW.png", lambda p: g_funnel(p, True), True),
    ("bigs/graph.png", "bigsBW/graphBW.png", g_bars, True),
    ("bigs/graph_no.png", "bigsBW/graphhideBW.png", lambda p: g_bars(p, True), True),
    ("bigs/House.png", "bigsBW/homeBW.png", g_house, False),
    ("bigs/3dicon.png", "bigsBW/3dBW.png", g_cube, False),
    ("bigs/tree.png", "bigsBW/treeviewBW.png", g_tree, True),
    ("bigs/clock.png", "bigsBW/clockBW.png", g_clock, True),
    ("bigs/view_Zoom.png", "bigsBW/zoominBW.png", g_magnifier("+"), False),
    ("bigs/slider.png", "bigsBW/sliderBW.png", g_slider, True),
    (None, "bigsBW/flipVBW.png", g_flip(True), False),
    (None, "bigsBW/flipHBW.png", g_flip(False), False),
    ("bigs/lineplot_col.png", "bigsBW/line-chart-iconBW.png", g_linechart, False),
    (None, "bigsBW/arrowleft.png", g_arrow("left"), False),
    (None, "bigsBW/arrowright.png", g_arrow("right"), False),
]

# Colour pictures with a checked partner in the colour set itself.
COLOUR_ON = ["bigs/prop_colorize_no.png", "bigs/Filter2_no.png"]

SMALL = [  # older small colour pictures, 32 x 32
    ("Ico_open.xpm", g_folder), ("Ico_save.xpm", g_floppy), ("save_select.png", lambda p: g_floppy(p, True)),
    ("earth.png", g_globe), ("Ico_LayoutRev.xpm", g_layout_restore), ("Ico_Grid.xpm", g_grid),
    ("help.png", g_help), ("Editing-Flip-Vertical-icon.png", g_flip(True)),
    ("Editing-Flip-Horizontal-icon.png", g_flip(False)), ("Ico_Newcluster2.png", g_new_column),
    ("Ico_fx.xpm", g_fx), ("Ico_PropSelect.png", g_checklist), ("arrow_left.png", g_arrow("left")),
    ("arrow_right.png", g_arrow("right")), ("clear.png", g_clear), ("reset.png", g_reset),
]

HELP_PICTURES = [  # the context help's input pictures, 64 x 64
    ("mouseL-big.png", g_mouse("L")), ("mouseM-big.png", g_mouse("M")), ("mouseR-big.png", g_mouse("R")),
    ("mouseL-big-drag.png", g_mouse("L", True)), ("mouseM-big-drag.png", g_mouse("M", True)),
    ("mouseR-big-drag.png", g_mouse("R", True)), ("mouseW-big.png", g_mouse("W", wheel=True)),
    ("Shift.png", g_keycap("Shift")), ("Alt.png", g_keycap("Alt")), ("Ctrl.png", g_keycap("Ctrl")),
]

PLUGIN = [  # (colour path, colour size, dark path, glyph, dark "_on" partner)
    ("bigs/molecule-search3.png", 48, "bigsBW/molsearchBW.png", g_search_mol, False),
    ("bigs/overlay2.png", 48, "bigsBW/overlayBW.png", g_overlay, False),
    ("Ico_Lines.xpm", 32, "bigsBW/linesBW.png", g_lines, False),
    ("Ico_Sticks.xpm", 32, "bigsBW/StickBW.png", g_sticks, False),
    ("Ico_CPK.xpm", 32, "bigsBW/CPKBW.png", g_spheres, False),
    ("bigs/Ico_Hon.png", 48, "bigsBW/hydrogensBW.png", g_hydrogens, True),
    ("Actions-draw-text-icon.png", 32, "bigsBW/Actions-draw-text-iconBW.png", g_text, True),
    ("bigs/Ico_RS.png", 48, "bigsBW/RSBW.png", g_rs, True),
    ("bigs/murko.png", 48, None, g_scaffold, False),
    ("bigs/mcss.png", 48, None, g_mcs, False),
    ("bigs/murkohide.png", 48, None, lambda p: g_scaffold(p, True), False),
]

BIG = 48


def on_name(path):
    stem, ext = os.path.splitext(path)
    return stem + "_on" + ext


def icons():
    for colour, dark, glyph, has_on in SIRELMAIN:
        if colour:
            icon(colour, glyph, BIG, "colour")
            if colour in COLOUR_ON:
                icon(on_name(colour), glyph, BIG, "colour", lit=True)
        if dark:
            icon(dark, glyph, BIG, "dark")
            if has_on:
                icon(on_name(dark), glyph, BIG, "lit", lit=True)
    for path, glyph in SMALL:
        icon(path, glyph, 32, "colour")
    for path, glyph in HELP_PICTURES:
        icon(path, glyph, 64, "colour")
    for colour, size, dark, glyph, has_on in PLUGIN:
        icon("Pg_Mol/" + colour, glyph, size, "colour")
        if dark:
            icon("Pg_Mol/" + dark, glyph, BIG, "dark")
            if has_on:
                icon("Pg_Mol/" + on_name(dark), glyph, BIG, "lit", lit=True)
    # The scaffold switch of the dark set lives beside the colour one.
    icon("Pg_Mol/bigs/murkohide_BW.png", lambda p: g_scaffold(p, True), BIG, "dark")
    # The menu bar's corner buttons: plain, double size, double size pressed.
    for kind in ("undock", "minimize", "close"):
        icon("bigsBW/window_%s.png" % kind, g_window(kind), 32, "dark")
        icon("bigsBW/window_%s_2x.png" % kind, g_window(kind), 64, "dark")
        icon("bigsBW/window_%s_2x_pressed.png" % kind, g_window(kind), 64, "lit", pressed=True)
    # The plot window's curve-type buttons, plain and pressed.
    for kind in ("line", "scatter"):
        icon("plot/icons2/curve-%s.png" % kind, g_curve(kind), 64, "colour")
        icon("plot/icons2/curve-%s-on.png" % kind, g_curve(kind), 64, "colour", lit=True, pressed=True)


# ---------------------------------------------------------------- textures and sprites

def field(size, fn, mode="RGBA"):
    """Builds a picture from fn(u, v) -> 0..1 values (a tuple, or one grey), u and v at pixel centres."""
    def byte(c):
        return max(0, min(255, int(round(c * 255))))

    values = [fn((x + 0.5) / size, (y + 0.5) / size) for y in range(size) for x in range(size)]
    img = Image.new(mode, (size, size))
    img.putdata([byte(c) for c in values] if mode == "L" else [tuple(byte(c) for c in t) for t in values])
    return img


def smooth(e0, e1, x):
    t = max(0.0, min(1.0, (x - e0) / (e1 - e0)))
    return t * t * (3 - 2 * t)


def sprites():
    def radial(fn):
        return lambda u, v: fn(math.hypot(u - 0.5, v - 0.5) * 2, math.atan2(v - 0.5, u - 0.5))

    def glow_fn(r, a):
        core = 1 - smooth(0.0, 0.95, r)
        return (1, 1, 1, core ** 1.4)

    def ring_fn(r, a):
        band = 1 - smooth(0.0, 0.14, abs(r - 0.72))
        return (1, 1, 1, band)

    def bubble_fn(r, a):
        rim = 1 - smooth(0.0, 0.12, abs(r - 0.8))
        inner = 0.25 * (1 - smooth(0.6, 0.8, r))
        spot = 1 - smooth(0.0, 0.18, math.hypot(r * math.cos(a) + 0.32, r * math.sin(a) + 0.32))
        return (0.85, 0.95, 1, max(rim, inner, spot))

    def star_fn(points, sharp):
        def fn(r, a):
            arms = abs(math.cos(a * points / 2)) ** sharp
            body = 1 - smooth(0.0, 0.25 + 0.7 * arms, r)
            core = 1 - smooth(0.0, 0.3, r)
            return (1, 1, 0.92, max(body, core))
        return fn

    def spark_fn(r, a):
        streak = max(abs(math.cos(a)) ** 40, abs(math.sin(a)) ** 40)
        core = 1 - smooth(0.05, 0.35, r)
        return (1, 0.9, 0.6, max(core, streak * (1 - smooth(0.2, 1.0, r))))

    def disc_fn(r, a):
        return (1, 1, 1, 1 - smooth(0.55, 0.85, r))

    noise = random.Random(7)
    blobs = [(noise.uniform(0.3, 0.7), noise.uniform(0.3, 0.7), noise.uniform(0.12, 0.24)) for _ in range(9)]

    def cloud_fn(u, v):
        d = sum(math.exp(-((u - x) ** 2 + (v - y) ** 2) / (2 * s * s)) for x, y, s in blobs)
        edge = 1 - smooth(0.7, 0.98, math.hypot(u - 0.5, v - 0.5) * 2)
        return (1, 1, 1, min(1.0, d * 0.6) * edge)

    size = 64
    save(field(size, radial(glow_fn)), "light.bmp")
    save(field(size, radial(lambda r, a: (1, 0.96, 0.85, (1 - smooth(0.0, 1.0, r)) ** 1.1))), "light.png")
    save(field(size, cloud_fn), "cloud.bmp")
    save(field(size, radial(star_fn(4, 6))), "star.bmp")
    save(field(size, radial(spark_fn)), "spark.bmp")
    save(field(size, radial(disc_fn)), "particle.bmp")
    save(field(size, radial(star_fn(4, 12))), "star1t.bmp")
    save(field(size, radial(star_fn(6, 8))), "star2t.bmp")
    save(field(size, radial(ring_fn)), "circle.bmp")
    save(field(size, radial(bubble_fn)), "bubble.bmp")


def textures():
    save(Image.new("RGBA", (32, 32), (255, 255, 255, 255)), "blank.png")

    # Tangent-space normal map of rounded studs on a 4 x 4 tile grid.
    n = 128
    cell = n / 4

    def height(x, y):
        u, v = (x % cell) / cell - 0.5, (y % cell) / cell - 0.5
        r = math.hypot(u, v) / 0.4
        return math.sqrt(max(0.0, 1 - r * r)) * 0.5 if r < 1 else 0.0

    strength = 6.0
    data = []
    for y in range(n):
        for x in range(n):
            dx = (height(x + 1, y) - height(x - 1, y)) / 2 * strength
            dy = (height(x, y + 1) - height(x, y - 1)) / 2 * strength
            nx, ny, nz = -dx, -dy, 1.0
            k = 1 / math.sqrt(nx * nx + ny * ny + nz * nz)
            data.append(tuple(int(round((c * k * 0.5 + 0.5) * 255)) for c in (nx, ny, nz)))
    img = Image.new("RGB", (n, n))
    img.putdata(data)
    save(img, "col_small_normal.png")

    # The scene background, tinted by the look's background colour.
    save(field(256, lambda u, v: 1 - 0.16 * smooth(0.3, 1.1, math.hypot(u - 0.5, v - 0.5) * 2), "L"), "Background.png")

    # The bond glow: bright along the middle, fading across.
    save(field(64, lambda u, v: (1, 1, 1, math.exp(-((v - 0.5) / 0.2) ** 2))), "Pg_Mol/bigsBW/lineGlow4old.png")


# ---------------------------------------------------------------- start pictures

def molecule_art(p, cx, cy, r, roles):
    ring, bond, atom_o, atom_n = roles
    a = hexagon(p, cx, cy, r, 0.012, bond, inner=True)
    b = hexagon(p, cx + r * math.sqrt(3), cy, r, 0.012, bond, inner=False)
    tail = (a[3][0] - r * 0.9, a[3][1] - r * 0.5)
    p.line([a[3], tail], 0.012, bond)
    p.circle(*tail, r * 0.22, atom_o, None)
    p.circle(*b[0], r * 0.2, atom_n, None)
    p.circle(*b[5], r * 0.16, ring, None)


def splash_round():
    size = 320
    p = Pen(size, size, COLOUR)
    p.circle(0.5, 0.5, 0.495, (236, 243, 251, 255), (92, 132, 188, 255), 0.018)
    p.circle(0.5, 0.5, 0.43, None, (200, 216, 236, 255), 0.006)
    molecule_art(p, 0.36, 0.34, 0.11, ((70, 160, 90, 255), (52, 72, 110, 255), (214, 60, 60, 255), (60, 100, 220, 255)))
    p.text("Veldra", 0.5, 0.62, 0.12, (38, 58, 96, 255))
    save(p.result(size, size), "Pg_Mol/splash3_round.png")


def start_picture(path, palette, roles, title):
    w, h = 480, 270
    p = Pen(w, h, palette)
    p.k = p.h  # unit square on the height; x runs to w / h
    molecule_art(p, 0.36, 0.42, 0.17, roles)
    p.text("Veldra", 1.28, 0.46, 0.22, title)
    p.line([(0.9, 0.64), (1.66, 0.64)], 0.012, roles[0])
    save(p.result(w, h), path)


# ---------------------------------------------------------------- style-sheet pictures

QSS = {
    "on": (90, 160, 230, 255), "ink": (200, 200, 200, 255), "off": (110, 110, 110, 255),
}


def qss_pictures():
    def pic(name, draw, disabled=False):
        pal = dict(DARK)
        pal["ink"] = QSS["off"] if disabled else QSS["ink"]
        pal["fill"] = QSS["off"] if disabled else QSS["on"]
        p = Pen(32, 32, pal)
        draw(p)
        save(corner_clip(p.result(32, 32)), "qss_icons/rc/" + name)

    def box(mark):
        def draw(p):
            p.rect(0.14, 0.14, 0.86, 0.86, (40, 40, 40, 255), "ink", 0.07, 0.12)
            if mark == "check":
                p.line([(0.28, 0.5), (0.44, 0.66), (0.72, 0.34)], 0.11, "fill")
            elif mark == "dash":
                p.line([(0.3, 0.5), (0.7, 0.5)], 0.11, "fill")
        return draw

    def radio(on):
        def draw(p):
            p.circle(0.5, 0.5, 0.36, (40, 40, 40, 255), "ink", 0.07)
            if on:
                p.circle(0.5, 0.5, 0.18, "fill", None)
        return draw

    def tri(direction, scale=1.0):
        base = [(0.2, 0.36), (0.8, 0.36), (0.5, 0.68)]  # pointing down

        def draw(p):
            pts = [(0.5 + (x - 0.5) * scale, 0.5 + (y - 0.5) * scale) for x, y in base]
            if direction == "up":
                pts = [(x, 1 - y) for x, y in pts]
            elif direction == "right":
                pts = [(y, x) for x, y in pts]
            elif direction == "left":
                pts = [(1 - y, x) for x, y in pts]
            p.poly(pts, "ink", None)
        return draw

    for state, disabled in (("", False), ("-disabled", True)):
        pic("check-on%s.png" % state, box("check"), disabled)
        pic("check-off%s.png" % state, box(None), disabled)
        pic("check-mixed%s.png" % state, box("dash"), disabled)
        pic("radio-on%s.png" % state, radio(True), disabled)
        pic("radio-off%s.png" % state, radio(False), disabled)
        for d in ("up", "down", "left", "right"):
            pic("arrow-%s%s.png" % (d, state), tri(d), disabled)
    pic("branch-open.png", tri("down", 0.8))
    pic("branch-closed.png", tri("right", 0.8))
    pic("dock-close.png", lambda p: (p.line([(0.3, 0.3), (0.7, 0.7)], 0.09), p.line([(0.7, 0.3), (0.3, 0.7)], 0.09)))
    pic("dock-float.png", g_window("undock"))

    def dots(vertical):
        def draw(p):
            for i in range(4):
                t = 0.2 + i * 0.2
                for s in (0.4, 0.6):
                    p.circle(s if vertical else t, t if vertical else s, 0.045, "ink", None)
        return draw

    pic("toolbar-grip.png", dots(True))
    pic("toolbar-grip-h.png", dots(False))
    pic("toolbar-sep.png", lambda p: p.line([(0.5, 0.14), (0.5, 0.86)], 0.06))
    pic("toolbar-sep-h.png", lambda p: p.line([(0.14, 0.5), (0.86, 0.5)], 0.06))

    def grip(p):
        for i in range(3):
            for j in range(i + 1):
                p.circle(0.78 - j * 0.2, 0.38 + i * 0.2, 0.05, "ink", None)
    pic("size-grip.png", grip)


def main():
    icons()
    sprites()
    textures()
    splash_round()
    start_picture("splash2.png", COLOUR,
                  ((70, 160, 90, 255), (52, 72, 110, 255), (214, 60, 60, 255), (60, 100, 220, 255)), (38, 58, 96, 255))
    start_picture("bigsBW/splashBW.PNG", DARK,
                  ((200, 200, 200, 255), (220, 220, 220, 255), (240, 240, 240, 255), (170, 170, 170, 255)),
                  (230, 230, 230, 255))
    qss_pictures()


if __name__ == "__main__":
    main()
