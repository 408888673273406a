#!/usr/bin/env python3
"""Draws the scene's texture pictures under 0Data/ (run from the repository root).

Every picture is computed here from simple shapes and seeded value noise, so
the results are the same on every run.  Only the standard library is used.
"""
import math
import os
import random
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "0Data")


def write_png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a) in 0..1; y = 0 is the top row."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(max(0, min(255, int(round(c * 255)))) for c in pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb") as f:
        f.write(png)


class Noise:
    """Tileable value noise on a period of `cells` lattice cells."""

    def __init__(self, seed, cells):
        rnd = random.Random(seed)
        self.cells = cells
        self.values = [[rnd.random() for _ in range(cells)] for _ in range(cells)]

    def at(self, u, v):
        n = self.cells
        x, y = u * n, v * n
        x0, y0 = int(math.floor(x)), int(math.floor(y))
        fx, fy = x - x0, y - y0
        fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
        g = self.values
        a = g[y0 % n][x0 % n] * (1 - fx) + g[y0 % n][(x0 + 1) % n] * fx
        b = g[(y0 + 1) % n][x0 % n] * (1 - fx) + g[(y0 + 1) % n][(x0 + 1) % n] * fx
        return a * (1 - fy) + b * fy


def fractal(seed, octaves, base):
    layers = [Noise(seed + k, base << k) for k in range(octaves)]

    def f(u, v):
        total, weight, amp = 0.0, 0.0, 1.0
        for layer in layers:
            total += layer.at(u, v) * amp
            weight += amp
            amp *= 0.5
        return total / weight

    return f


def smoothstep(e0, e1, x):
    t = max(0.0, min(1.0, (x - e0) / (e1 - e0)))
    return t * t * (3 - 2 * t)


def tile(x, y, size, radius, rim_from, rim_to):
    """Distance to a square tile's rounded edge (2 pixels in) and how far into its rim a pixel is."""
    half = size / 2
    d = rounded_rect_distance(x + 0.5, y + 0.5, half, half, half - 2, half - 2, radius)
    return d, smoothstep(rim_from, rim_to, d)


def rounded_rect_distance(px, py, cx, cy, hw, hh, r):
    """Signed distance to a rounded rectangle (negative inside)."""
    qx, qy = abs(px - cx) - (hw - r), abs(py - cy) - (hh - r)
    outside = math.hypot(max(qx, 0), max(qy, 0))
    return outside + min(max(qx, qy), 0) - r


def cloud():
    n = fractal(11, 4, 4)
    write_png("CloudTexture.png", 128, 128,
              lambda x, y: (1, 1, 1, smoothstep(0.35, 0.75, n(x / 128, y / 128))))


def mask():
    def px(x, y):
        d = math.hypot(x - 63.5, y - 63.5) / 64
        a = 1 - smoothstep(0.45, 1.0, d)
        return (a, a, a, a)

    write_png("MaskTexture.png", 128, 128, px)


def gradient():
    # The trails sample one row of it: the ribbon's profile across its width,
    # bright in the middle and fading to its edges, the same on every row.
    def px(x, y):
        a = math.sin(math.pi * (x + 0.5) / 64) ** 1.5
        return (a, a, a, a)

    write_png("gradient.png", 64, 64, px)


def buttons():
    def px(x, y):
        d, rim = tile(x, y, 128, 14, -7, -3)
        if d > 0:
            return (0, 0, 0, 0)
        g = 0.92 * (1 - rim) + (0.75 + 0.2 * (1 - y / 127)) * rim
        return (g, g, g, (0.35 + 0.65 * rim) * smoothstep(0.5, -0.5, d))

    write_png("buttons2a.png", 128, 128, px)


def lock():
    def px(x, y):
        u, v = x + 0.5, y + 0.5
        body = rounded_rect_distance(u, v, 32, 40, 18, 14, 3) <= 0
        ring = abs(math.hypot(u - 32, v - 24) - 11) <= 3.5 and v <= 28
        hole = math.hypot(u - 32, v - 38) <= 3 or (abs(u - 32) <= 1.2 and 38 <= v <= 46)
        if body and not hole:
            return (0.85, 0.65, 0.15, 1)
        if ring:
            return (0.6, 0.6, 0.65, 1)
        return (0, 0, 0, 0)

    write_png("Lock.png", 64, 64, px)


def undefined():
    def px(x, y):
        stripe = ((x + y) // 6) % 2 == 0
        g = 0.55 if stripe else 0.35
        return (g, g, g, 0.8)

    write_png("Undefined.png", 64, 64, px)


def pad(path, colour):
    arrows = [(0, -1), (0, 1), (-1, 0), (1, 0)]

    def px(x, y):
        u, v = (x + 0.5 - 64) / 64, (y + 0.5 - 64) / 64
        r = math.hypot(u, v)
        if r > 0.98:
            return (0, 0, 0, 0)
        base = 0.25 + 0.15 * (1 - r)
        c = [base, base, base]
        for ax, ay in arrows:
            # A triangle pointing outward on each axis.
            along = u * ax + v * ay
            across = abs(u * ay - v * ax)
            if 0.45 <= along <= 0.85 and across <= (0.85 - along) * 0.9:
                c = list(colour)
        if r < 0.18:
            c = [0.8, 0.8, 0.8]
        edge = smoothstep(0.98, 0.9, r)
        return (c[0], c[1], c[2], 0.85 * edge)

    write_png(path, 128, 128, px)


def frame():
    # A rounded ring: straight edges where the frame drawing samples its edge
    # strips (the 0.68 to 0.72 band), arcs inside the corner thirds.
    def px(x, y):
        d = rounded_rect_distance(x + 0.5, y + 0.5, 128, 128, 120, 120, 60)
        inner = d + 40
        if d > 0.5 or inner < -0.5:
            return (0, 0, 0, 0)
        a = smoothstep(0.5, -0.5, d) * smoothstep(-0.5, 0.5, inner)
        t = -d / 40  # 0 outside, 1 inside
        g = 0.75 + 0.25 * math.sin(math.pi * t)
        return (g, g, g, a)

    write_png("cadre3.png", 256, 256, px)


def nebula():
    n = fractal(5, 5, 3)
    m = fractal(23, 4, 2)

    def px(x, y):
        u, v = x / 256, y / 256
        a = n(u, v)
        b = m(u, v)
        glow = smoothstep(0.45, 0.85, a)
        return (0.04 + 0.45 * glow * b, 0.03 + 0.15 * glow, 0.10 + 0.55 * glow * (1 - b), 1)

    write_png("bigsBW/nebula.png", 256, 256, px)


def box_cluster():
    n = fractal(41, 3, 4)

    def px(x, y):
        g = 0.82 + 0.12 * n(x / 128, y / 128) - 0.06 * (y / 127)
        return (g, g, g, 0.9)

    write_png("bigsBW/boxcluster.png", 128, 128, px)


def box_mol():
    def px(x, y):
        d, rim = tile(x, y, 64, 6, -3, -1)
        if d > 0.5:
            return (0, 0, 0, 0)
        g = 0.95 * (1 - rim) + 0.6 * rim
        return (g, g, g, smoothstep(0.5, -0.5, d))

    write_png("bigsBW/boxmol.png", 64, 64, px)


def box_handle():
    def px(x, y):
        u, v = x + 0.5, y + 0.5
        d = rounded_rect_distance(u, v, 32, 32, 30, 30, 8)
        if d > 0.5:
            return (0, 0, 0, 0)
        g = 0.7
        # A grip of three by three dots.
        for gx in (20, 32, 44):
            for gy in (20, 32, 44):
                if math.hypot(u - gx, v - gy) <= 3.5:
                    g = 0.3
        return (g, g, g, smoothstep(0.5, -0.5, d))

    write_png("bigsBW/boxhandle.png", 64, 64, px)


def main():
    cloud()
    mask()
    gradient()
    buttons()
    lock()
    undefined()
    pad("bigs/pad-buttons.png", (0.2, 0.75, 1.0))
    pad("bigsBW/pad-buttonsBW.png", (0.85, 0.85, 0.85))
    frame()
    nebula()
    box_cluster()
    box_mol()
    box_handle()


if __name__ == "__main__":
    main()
