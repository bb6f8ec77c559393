#!/usr/bin/env python3
"""Draws the flag pictures of the language window as small PNG files.

Each flag is a function from a point of a 3:2 field (x in 0..3, y in 0..2,
y downwards) to a colour; pixels are averaged over 4x4 samples and get a
thin grey outline so that white flags stay visible on white lists.
Writes <name>.png (24x16) and <name>@2x.png (48x32) into the given folder
(default: resources/flags beside this script's parent). Standard library only.
"""
import math
import os
import struct
import sys
import zlib

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
RED = (206, 17, 38)
BLUE = (0, 56, 168)
NAVY = (1, 33, 105)
GREEN = (0, 122, 61)
YELLOW = (252, 209, 22)
GOLD = (255, 206, 0)


def hstripes(*colours):
    n = len(colours)
    return lambda x, y: colours[min(int(y / 2 * n), n - 1)]


def vstripes(*colours):
    n = len(colours)
    return lambda x, y: colours[min(int(x / 3 * n), n - 1)]


def in_circle(x, y, cx, cy, r):
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def star(cx, cy, r, rotation=-math.pi / 2, points=5, inner=0.382):
    pts = []
    for i in range(points * 2):
        radius = r if i % 2 == 0 else r * inner
        a = rotation + i * math.pi / points
        pts.append((cx + radius * math.cos(a), cy + radius * math.sin(a)))
    return pts


def in_polygon(x, y, pts):
    inside = False
    j = len(pts) - 1
    for i in range(len(pts)):
        xi, yi = pts[i]
        xj, yj = pts[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def near_segment(x, y, ax, ay, bx, by, w):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= (w / 2) ** 2


def nordic(field, cross, inner=None):
    def f(x, y):
        if inner and (abs(x - 1.1) <= 0.14 or abs(y - 1) <= 0.14):
            return inner
        if abs(x - 1.1) <= 0.3 or abs(y - 1) <= 0.3:
            return cross
        return field
    return f


def flag_english(x, y):
    # Union flag: diagonals, then the broad cross.
    if abs(x - 1.5) <= 0.2 or abs(y - 1) <= 0.2:
        return RED
    if abs(x - 1.5) <= 0.33 or abs(y - 1) <= 0.33:
        return WHITE
    d1 = abs(y - x * 2 / 3) / math.hypot(1, 2 / 3)
    d2 = abs(y - (2 - x * 2 / 3)) / math.hypot(1, 2 / 3)
    if min(d1, d2) <= 0.08:
        return RED
    if min(d1, d2) <= 0.22:
        return WHITE
    return NAVY


def flag_us(x, y):
    if x < 1.3 and y < 14 / 13:
        if (int(x * 4.6) + int(y * 4.6)) % 2 == 0 and (x * 4.6) % 1 > 0.35 and (y * 4.6) % 1 > 0.35:
            return WHITE
        return NAVY
    return RED if int(y * 13 / 2) % 2 == 0 else WHITE


def flag_tr(x, y):
    if in_polygon(x, y, star(1.62, 1, 0.28, rotation=math.pi)):
        return WHITE
    if in_circle(x, y, 1.0, 1, 0.5) and not in_circle(x, y, 1.13, 1, 0.4):
        return WHITE
    return (227, 10, 23)


def flag_al(x, y):
    # A black double-headed eagle, reduced to wings, body and two heads.
    body = [(1.5, 0.45), (1.72, 0.75), (1.62, 1.35), (1.5, 1.65), (1.38, 1.35), (1.28, 0.75)]
    wing_l = [(1.35, 0.8), (0.7, 0.35), (0.8, 0.75), (0.68, 0.9), (0.85, 1.15), (1.35, 1.2)]
    wing_r = [(3 - px, py) for px, py in wing_l]
    heads = in_circle(x, y, 1.3, 0.45, 0.13) or in_circle(x, y, 1.7, 0.45, 0.13)
    if heads or any(in_polygon(x, y, p) for p in (body, wing_l, wing_r)):
        return BLACK
    return (228, 30, 32)


def flag_sa(x, y):
    green = (0, 108, 53)
    # A line of writing above a sword.
    if 0.55 <= y <= 1.0 and 0.6 <= x <= 2.4 and (int(x * 6) % 2 == 0 or abs(y - 0.95) < 0.05):
        return WHITE
    if near_segment(x, y, 0.8, 1.35, 2.2, 1.35, 0.08) or near_segment(x, y, 2.2, 1.25, 2.2, 1.45, 0.08):
        return WHITE
    return green


def flag_cn(x, y):
    if in_polygon(x, y, star(0.5, 0.5, 0.3)):
        return GOLD
    for cx, cy in ((1.0, 0.2), (1.2, 0.4), (1.2, 0.7), (1.0, 0.9)):
        if in_polygon(x, y, star(cx, cy, 0.1)):
            return GOLD
    return (238, 28, 37)


def flag_tw(x, y):
    if x < 1.5 and y < 1:
        if in_circle(x, y, 0.75, 0.5, 0.2):
            return WHITE
        if in_circle(x, y, 0.75, 0.5, 0.25):
            return NAVY
        if in_polygon(x, y, star(0.75, 0.5, 0.42, points=12, inner=0.6)):
            return WHITE
        return NAVY
    return (254, 0, 0)


def flag_cz(x, y):
    if x <= 1.5 * (1 - abs(y - 1)):
        return (17, 69, 126)
    return WHITE if y < 1 else (215, 20, 26)


def flag_gr(x, y):
    blue = (13, 94, 175)
    if x < 10 / 9 and y < 10 / 9:
        return WHITE if abs(x - 5 / 9) <= 1 / 9 or abs(y - 5 / 9) <= 1 / 9 else blue
    return blue if int(y * 9 / 2) % 2 == 0 else WHITE


def flag_il(x, y):
    blue = (0, 56, 184)
    if 0.2 <= y <= 0.5 or 1.5 <= y <= 1.8:
        return blue
    up = [(1.5, 0.55), (1.9, 1.2), (1.1, 1.2)]
    down = [(1.5, 1.45), (1.9, 0.8), (1.1, 0.8)]
    outer = in_polygon(x, y, up) or in_polygon(x, y, down)
    shrink = lambda pts: [(1.5 + (px - 1.5) * 0.72, 1.0 + (py - 1.0) * 0.72) for px, py in pts]
    inner = in_polygon(x, y, shrink(up)) or in_polygon(x, y, shrink(down))
    return blue if outer and not inner else WHITE


def flag_jp(x, y):
    return (188, 0, 45) if in_circle(x, y, 1.5, 1, 0.6) else WHITE


def flag_kr(x, y):
    red, blue = (205, 46, 58), (0, 71, 160)
    if in_circle(x, y, 1.5, 1, 0.5):
        # The two commas of the circle: red above, blue below, interlocking.
        if in_circle(x, y, 1.25, 1, 0.25):
            return red
        if in_circle(x, y, 1.75, 1, 0.25):
            return blue
        return red if y < 1 else blue
    for cx, cy, sign in ((0.55, 0.4, 1), (2.45, 1.6, 1), (2.45, 0.4, -1), (0.55, 1.6, -1)):
        u = ((x - cx) + sign * (y - cy)) / math.sqrt(2)
        v = (-sign * (x - cx) + (y - cy)) / math.sqrt(2)
        if abs(u) <= 0.22 and abs(v) <= 0.32 and int((v + 0.32) / 0.64 * 5) % 2 == 0:
            return BLACK
    return WHITE


def flag_ir(x, y):
    if in_circle(x, y, 1.5, 1, 0.28) and not in_circle(x, y, 1.5, 1.02, 0.18) or (abs(x - 1.5) < 0.04 and abs(y - 1) < 0.28):
        return (218, 0, 0)
    return hstripes((35, 159, 64), WHITE, (218, 0, 0))(x, y)


def flag_br(x, y):
    if in_circle(x, y, 1.5, 1, 0.5):
        if abs(y - (0.95 + (x - 1.5) * 0.25)) <= 0.06:
            return WHITE
        return (0, 39, 118)
    if abs(x - 1.5) / 1.3 + abs(y - 1) / 0.8 <= 1:
        return (254, 223, 0)
    return (0, 151, 57)


def flag_pt(x, y):
    if in_circle(x, y, 1.2, 1, 0.42):
        if in_circle(x, y, 1.2, 1, 0.26):
            return WHITE if abs(x - 1.2) < 0.2 and abs(y - 1) < 0.22 and y > 0.82 else RED
        return GOLD
    return (0, 102, 0) if x < 1.2 else RED


def shield_stripes(field, shield):
    def f(x, y):
        c = shield(x, y)
        return c if c else field(x, y)
    return f


def si_shield(x, y):
    if 0.55 <= x <= 1.05 and 0.3 <= y <= 1.05 and abs(x - 0.8) <= 0.25 * min(1, (1.2 - y) / 0.4):
        if y > 0.55 and y > 0.95 - (0.25 - abs(x - 0.8)) * 1.6:
            return WHITE
        return BLUE
    return None


def sk_shield(x, y):
    if 0.55 <= x <= 1.25 and 0.35 <= y <= 1.55 and abs(x - 0.9) <= 0.35 * min(1, (1.65 - y) / 0.45):
        if abs(x - 0.9) <= 0.05 and y < 1.25 or (abs(y - 0.7) <= 0.05 or abs(y - 0.95) <= 0.05) and abs(x - 0.9) < 0.2:
            return WHITE
        if in_circle(x, y, 0.9, 1.6, 0.3):
            return BLUE
        return (238, 28, 37)
    return None


def flag_es(x, y):
    red = (170, 21, 27)
    if 0.5 <= y < 1.5:
        if 0.55 <= x <= 0.95 and 0.7 <= y <= 1.3:
            return red if y < 1.0 or x < 0.75 else (200, 140, 40)
        return (241, 191, 0)
    return red


def flag_ab(x, y):
    green = (0, 128, 0)
    if x < 1.2 and y < 1.1:
        if in_circle(x, y, 0.6, 0.7, 0.16) or (abs(x - 0.6) < 0.13 and 0.45 < y < 0.7):
            return WHITE
        for i in range(7):
            a = math.pi + i * math.pi / 6
            if in_polygon(x, y, star(0.6 + 0.4 * math.cos(a), 0.65 + 0.4 * math.sin(a) * 1.0, 0.07)):
                return WHITE
        return (204, 0, 0)
    return green if int(y * 7 / 2) % 2 == 0 else WHITE


def flag_ca(x, y):
    return (218, 18, 26) if int(y * 9 / 2) % 2 == 1 else (252, 221, 9)


def flag_in(x, y):
    if in_circle(x, y, 1.5, 1, 0.28) and not in_circle(x, y, 1.5, 1, 0.22):
        return (6, 3, 141)
    if in_circle(x, y, 1.5, 1, 0.24):
        a = math.atan2(y - 1, x - 1.5)
        if in_circle(x, y, 1.5, 1, 0.06) or (a * 12 / math.pi) % 1 < 0.25:
            return (6, 3, 141)
    return hstripes((255, 153, 51), WHITE, (19, 136, 8))(x, y)


def flag_vi(x, y):
    return (255, 255, 0) if in_polygon(x, y, star(1.5, 1.03, 0.6)) else (218, 37, 29)


def flag_xx(x, y):
    # No flag known: a globe on a pale field.
    if in_circle(x, y, 1.5, 1, 0.8):
        dx, dy = x - 1.5, y - 1
        ring = abs(math.hypot(dx, dy) - 0.8) < 0.07
        meridian = abs(dx) < 0.05 or abs(abs(dx) - 0.45 * math.sqrt(max(0, 1 - (dy / 0.8) ** 2))) < 0.05
        parallel = abs(dy) < 0.05 or abs(abs(dy) - 0.4) < 0.05
        return (70, 110, 170) if ring or meridian or parallel else (190, 215, 240)
    return (236, 236, 236)


FLAGS = {
    "english": flag_english,
    "us": flag_us,
    "de": hstripes(BLACK, (221, 0, 0), GOLD),
    "fr": vstripes((0, 35, 149), WHITE, (237, 41, 57)),
    "tr": flag_tr,
    "al": flag_al,
    "sa": flag_sa,
    "bg": hstripes(WHITE, (0, 150, 110), (214, 38, 18)),
    "cn": flag_cn,
    "tw": flag_tw,
    "cz": flag_cz,
    "nl": hstripes((174, 28, 40), WHITE, (33, 70, 139)),
    "fi": nordic(WHITE, (0, 47, 108)),
    "gr": flag_gr,
    "il": flag_il,
    "hu": hstripes((205, 42, 62), WHITE, (67, 111, 77)),
    "it": vstripes((0, 146, 70), WHITE, (206, 43, 55)),
    "jp": flag_jp,
    "kr": flag_kr,
    "ir": flag_ir,
    "pl": hstripes(WHITE, (220, 20, 60)),
    "br": flag_br,
    "pt": flag_pt,
    "ro": vstripes((0, 43, 127), (252, 209, 22), (206, 17, 38)),
    "ru": hstripes(WHITE, (0, 57, 166), (213, 43, 30)),
    "si": shield_stripes(hstripes(WHITE, (0, 91, 187), (237, 28, 36)), si_shield),
    "es": flag_es,
    "se": nordic((0, 106, 167), (254, 204, 0)),
    "ua": hstripes((0, 87, 183), (255, 215, 0)),
    "vi": flag_vi,
    "sk": shield_stripes(hstripes(WHITE, (11, 78, 162), (238, 28, 37)), sk_shield),
    "ab": flag_ab,
    "no": nordic((186, 12, 47), WHITE, (0, 32, 91)),
    "ca": flag_ca,
    "in": flag_in,
    "xx": flag_xx,
}


def render(draw, width, height, samples=4):
    outline = (128, 128, 128)
    rows = []
    for py in range(height):
        row = bytearray()
        for px in range(width):
            acc = [0, 0, 0]
            for sy in range(samples):
                for sx in range(samples):
                    x = (px + (sx + 0.5) / samples) * 3 / width
                    y = (py + (sy + 0.5) / samples) * 2 / height
                    c = draw(x, y)
                    for i in range(3):
                        acc[i] += c[i]
            colour = [round(v / samples / samples) for v in acc]
            if px in (0, width - 1) or py in (0, height - 1):
                colour = [round(c * 0.55 + o * 0.45) for c, o in zip(colour, outline)]
            row += bytes(colour)
        rows.append(bytes(row))
    return rows


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + r for r in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources", "flags")
    os.makedirs(out, exist_ok=True)
    for name, draw in FLAGS.items():
        for suffix, (w, h) in (("", (24, 16)), ("@2x", (48, 32))):
            with open(os.path.join(out, f"{name}{suffix}.png"), "wb") as f:
                f.write(png(w, h, render(draw, w, h)))


if __name__ == "__main__":
    main()
