#!/usr/bin/env python3
"""Draws the demo's two part atlases (content/characters/): the pages and their atlas texts.

story_a_0: the storybook girl's parts in their own colours (head, hair, dress, arm, leg).
cloak_x_0: a cloak, a pointed hat and mittened sleeves in grey levels, recoloured by the character's part colour
(white takes the light colour, black the back colour).

Shapes are signed distance fields, sampled 3 x 3 per pixel; each shape gets a dark outline. Every shape, outline
included, must stay inside its region (a drawing that reaches past the edge shows cut flat on the character):
the script stops with the region's name when one does not.
Run it from the repository root; it rewrites the four files.
"""
import math
import struct
import zlib

SAMPLES = 3


def png(path, width, height, rgba):
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw.extend(bytes(max(0, min(255, int(round(c * 255)))) for c in rgba[y * width + x]))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        out.write(chunk(b"IEND", b""))


# ---- distance fields (negative inside) ----
def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ellipse(cx, cy, rx, ry):
    return lambda x, y: (math.hypot((x - cx) / rx, (y - cy) / ry) - 1) * min(rx, ry)


def box(x0, y0, x1, y1, radius=0.0):
    cx, cy, hx, hy = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2 - radius, (y1 - y0) / 2 - radius

    def d(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - radius

    return d


def polygon(points):
    def d(x, y):
        best = float("inf")
        inside = False
        n = len(points)
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            ex, ey = bx - ax, by - ay
            t = max(0.0, min(1.0, ((x - ax) * ex + (y - ay) * ey) / (ex * ex + ey * ey)))
            best = min(best, math.hypot(x - ax - ex * t, y - ay - ey * t))
            if (ay > y) != (by > y) and x < ax + (y - ay) * ex / (by - ay):
                inside = not inside
        return -best if inside else best

    return d


def union(*fields):
    return lambda x, y: min(f(x, y) for f in fields)


def minus(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def within(a, b):
    return lambda x, y: max(a(x, y), b(x, y))


class Region:
    def __init__(self, name, width, height):
        self.name, self.width, self.height = name, width, height
        self.pixels = [(0.0, 0.0, 0.0, 0.0)] * (width * height)

    def spill(self, field, grow, band=8):
        """The first sample point around the region that the shape would ink, or None when it stays inside."""
        offsets = [(i + 0.5) / SAMPLES for i in range(SAMPLES)]
        for py in range(-band, self.height + band):
            for px in range(-band, self.width + band):
                if 0 <= px < self.width and 0 <= py < self.height:
                    continue
                if field(px + 0.5, py + 0.5) > grow + 1.5:
                    continue
                for oy in offsets:
                    for ox in offsets:
                        if field(px + ox, py + oy) < grow:
                            return px + ox, py + oy
        return None

    def paint(self, field, colour, alpha=1.0, grow=0.0):
        outside = self.spill(field, grow)
        if outside:
            raise SystemExit(f"region {self.name} ({self.width} x {self.height}): a shape reaches past its edge "
                             f"at ({outside[0]:.2f}, {outside[1]:.2f})")
        r, g, b = colour
        offsets = [(i + 0.5) / SAMPLES for i in range(SAMPLES)]
        for py in range(self.height):
            for px in range(self.width):
                if field(px + 0.5, py + 0.5) > grow + 1.5:
                    continue
                hits = sum(1 for oy in offsets for ox in offsets if field(px + ox, py + oy) < grow)
                if not hits:
                    continue
                a = alpha * hits / (SAMPLES * SAMPLES)
                dr, dg, db, da = self.pixels[py * self.width + px]
                out = a + da * (1 - a)
                mix = lambda s, d: (s * a + d * da * (1 - a)) / out
                self.pixels[py * self.width + px] = (mix(r, dr), mix(g, dg), mix(b, db), out)

    def shape(self, field, colour, outline, width=2.5):
        self.paint(field, outline, grow=width)
        self.paint(field, colour)


def grey(level):
    return (level, level, level)


INK = (0.24, 0.15, 0.14)
SKIN = (0.98, 0.84, 0.71)
CHEEK = (0.94, 0.55, 0.55)
HAIR = (0.47, 0.27, 0.15)
HAIR_LIGHT = (0.62, 0.39, 0.22)
ROSE = (0.84, 0.33, 0.43)
ROSE_DARK = (0.66, 0.22, 0.32)
CREAM = (0.99, 0.94, 0.82)
GOLD = (0.93, 0.72, 0.26)
STOCKING = (0.30, 0.26, 0.40)
SHOE = (0.42, 0.24, 0.14)


def head():
    r = Region("head", 110, 110)
    r.shape(circle(55, 58, 46), SKIN, INK)
    for x in (39, 71):
        r.paint(ellipse(x, 62, 5, 6.5), INK)
        r.paint(circle(x + 1.8, 59.5, 1.8), (1, 1, 1))
        r.paint(ellipse(x - 8 if x < 55 else x + 8, 76, 8, 5), CHEEK, alpha=0.55)
    r.paint(circle(55, 70, 2.2), (0.88, 0.62, 0.52))
    smile = within(minus(circle(55, 72, 12), circle(55, 72, 9.5)), box(40, 76, 70, 90))
    r.paint(smile, INK)
    return r


def girl_hair():
    r = Region("hair", 130, 130)
    fringe = lambda x, y: (58 + 5 * math.sin(x / 7.0)) - y  # negative below the fringe line
    face = within(circle(65, 78, 45), fringe)
    cap = within(minus(circle(65, 72, 53), face), box(0, 0, 130, 84))
    locks = union(ellipse(17, 96, 13, 28), ellipse(113, 96, 13, 28))
    bun = circle(65, 21, 16.5)
    r.shape(union(cap, bun), HAIR, INK)
    r.shape(locks, HAIR, INK)
    r.paint(within(ellipse(48, 40, 22, 9), cap), HAIR_LIGHT, alpha=0.7)
    r.paint(ellipse(60, 15, 6, 4), HAIR_LIGHT, alpha=0.7)
    bow = union(polygon([(65, 34), (46, 26), (46, 44)]), polygon([(65, 34), (84, 26), (84, 44)]))
    r.shape(bow, ROSE, INK, 2)
    r.shape(circle(65, 34, 5), ROSE_DARK, INK, 1.5)
    return r


def dress():
    r = Region("body", 140, 180)
    outline = polygon([(42, 6), (98, 6), (114, 24), (104, 92), (134, 170), (6, 170), (36, 92), (26, 24)])
    r.shape(outline, ROSE, INK)
    r.paint(within(box(0, 120, 140, 180), outline), ROSE_DARK, alpha=0.25)
    for x, y in ((34, 128), (62, 140), (92, 126), (108, 150), (24, 154), (76, 160), (50, 112), (88, 108)):
        r.paint(within(circle(x, y, 4), outline), CREAM, alpha=0.9)
    r.paint(within(box(0, 156, 140, 170), outline), CREAM)
    r.shape(within(box(30, 86, 110, 100), outline), GOLD, INK, 1.5)
    r.shape(ellipse(70, 12, 20, 9), CREAM, INK, 1.5)
    for y in (36, 56, 74):
        r.shape(circle(70, y, 3.5), CREAM, INK, 1.2)
    return r


def arm():
    r = Region("arm", 34, 110)
    r.shape(box(10, 20, 24, 94, 7), SKIN, INK)
    r.shape(circle(17, 97, 9.5), SKIN, INK)
    r.shape(ellipse(17, 22, 13, 17), ROSE, INK)
    r.paint(box(3, 34, 31, 38), CREAM)
    return r


def leg():
    r = Region("leg", 34, 120)
    r.shape(box(9, 3, 25, 104, 6), STOCKING, INK)
    r.shape(ellipse(17, 108, 12.5, 8.5), SHOE, INK)
    r.paint(ellipse(13, 105, 5, 2.5), (0.62, 0.40, 0.26), alpha=0.8)
    return r


def cloak():
    r = Region("body", 140, 180)
    outline = polygon([(40, 4), (100, 4), (122, 30), (134, 172), (6, 172), (18, 30)])
    r.shape(outline, grey(0.86), grey(0.12))
    for x in (40, 70, 100):
        fold = within(ellipse(x, 120, 5, 52), outline)
        r.paint(fold, grey(0.62), alpha=0.8)
    r.paint(within(box(0, 156, 140, 172), outline), grey(1.0))
    r.shape(ellipse(70, 14, 30, 11), grey(1.0), grey(0.12), 1.5)
    r.shape(circle(70, 26, 6), grey(0.98), grey(0.12), 1.5)
    r.shape(within(box(26, 84, 114, 96), outline), grey(0.45), grey(0.12), 1.5)
    return r


def mitten_arm():
    r = Region("arm", 34, 110)
    r.shape(box(9, 8, 25, 92, 7), grey(0.8), grey(0.12))
    r.paint(box(6, 80, 28, 90), grey(1.0))
    r.shape(circle(17, 97, 10), grey(0.95), grey(0.12))
    r.shape(ellipse(17, 19, 13, 15), grey(0.86), grey(0.12))
    return r


def hat():
    r = Region("hair", 130, 130)
    cone = polygon([(24, 48), (106, 48), (90, 22), (70, 6), (52, 14), (38, 28)])
    r.shape(cone, grey(0.84), grey(0.12))
    r.paint(within(polygon([(60, 48), (88, 48), (84, 26), (72, 12)]), cone), grey(0.64), alpha=0.7)
    r.shape(box(12, 42, 118, 58, 8), grey(1.0), grey(0.12))
    r.shape(circle(70, 11, 8), grey(1.0), grey(0.12), 2)
    r.shape(ellipse(100, 34, 5, 14), grey(0.55), grey(0.12), 1.5)
    return r


def atlas(name, size, placed):
    width, height = size
    page = [(0.0, 0.0, 0.0, 0.0)] * (width * height)
    text = f"\n{name}.png\nsize: {width},{height}\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
    for region, (x, y) in placed:
        for py in range(region.height):
            row = region.pixels[py * region.width:(py + 1) * region.width]
            page[(y + py) * width + x:(y + py) * width + x + region.width] = row
        text += (f"{region.name}\n  rotate: false\n  xy: {x}, {y}\n  size: {region.width}, {region.height}\n"
                 f"  orig: {region.width}, {region.height}\n  offset: 0, 0\n  index: -1\n")
    png(f"content/characters/{name}.png", width, height, page)
    with open(f"content/characters/{name}.atlas.txt", "w") as out:
        out.write(text)


atlas("story_a_0", (512, 256),
      [(dress(), (0, 0)), (girl_hair(), (142, 0)), (head(), (274, 0)), (arm(), (386, 0)), (leg(), (422, 0))])
atlas("cloak_x_0", (512, 256), [(cloak(), (0, 0)), (hat(), (142, 0)), (mitten_arm(), (274, 0))])
