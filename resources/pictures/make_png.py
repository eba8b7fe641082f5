#!/usr/bin/env python3
"""Draws the module's PNG pictures (python3 standard library only).

Usage: python3 make_png.py [output folder]   (default: the folder of this script)

Shapes are sampled 4 x 4 per pixel for smooth edges and composited "over" into
straight-alpha RGBA. Nine-grid pictures keep their borders and corners inside the
margins and a flat centre, so stretching them leaves no seams.
"""
import math
import os
import struct
import sys
import zlib

SS = 4  # samples per pixel along each axis


def hex_rgb(c):
    c = c.lstrip("#")
    return tuple(int(c[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(w * h)]

    def blend(self, x, y, rgb, a):
        if a <= 0.0:
            return
        p = self.px[y * self.w + x]
        out_a = a + p[3] * (1.0 - a)
        for i in range(3):
            p[i] = (rgb[i] * a + p[i] * p[3] * (1.0 - a)) / out_a
        p[3] = out_a

    def fill(self, inside, colour, alpha=1.0, box=None):
        """Cover every pixel by the fraction of its samples for which inside(x, y) holds."""
        rgb = hex_rgb(colour)
        x0, y0, x1, y1 = box if box else (0, 0, self.w, self.h)
        x0, y0 = max(0, int(math.floor(x0))), max(0, int(math.floor(y0)))
        x1, y1 = min(self.w, int(math.ceil(x1))), min(self.h, int(math.ceil(y1)))
        step = 1.0 / SS
        for y in range(y0, y1):
            for x in range(x0, x1):
                hits = 0
                for j in range(SS):
                    sy = y + (j + 0.5) * step
                    for i in range(SS):
                        if inside(x + (i + 0.5) * step, sy):
                            hits += 1
                if hits:
                    self.blend(x, y, rgb, alpha * hits / (SS * SS))

    def shade(self, alpha_at, colour):
        """Per-pixel alpha from a function of the pixel centre (soft shadows, gradients)."""
        rgb = hex_rgb(colour)
        for y in range(self.h):
            for x in range(self.w):
                self.blend(x, y, rgb, alpha_at(x + 0.5, y + 0.5))

    def png(self):
        raw = bytearray()
        for y in range(self.h):
            raw.append(0)
            for x in range(self.w):
                p = self.px[y * self.w + x]
                raw.extend(int(round(max(0.0, min(1.0, v)) * 255)) for v in p)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


# ------------------------------------------------------------------ shapes

def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def rrect_sdf(x0, y0, x1, y1, r):
    cx, cy = (x0 + x1) / 2.0, (y0 + y1) / 2.0
    hx, hy = (x1 - x0) / 2.0 - r, (y1 - y0) / 2.0 - r

    def sdf(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - r
    return sdf


def rrect(x0, y0, x1, y1, r):
    sdf = rrect_sdf(x0, y0, x1, y1, r)
    return lambda x, y: sdf(x, y) <= 0.0


def segment(ax, ay, bx, by, half):
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy

    def inside(x, y):
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / ll))
        return (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= half * half
    return inside


def polyline(points, half):
    segs = [segment(*points[i], *points[i + 1], half) for i in range(len(points) - 1)]
    return lambda x, y: any(s(x, y) for s in segs)


def polygon(points):
    def inside(x, y):
        c = False
        n = len(points)
        for i in range(n):
            x1, y1 = points[i]
            x2, y2 = points[(i + 1) % n]
            if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
                c = not c
        return c
    return inside


def handset(cx, cy, size):
    """Telephone receiver on a 24-unit grid: ear pad top left, mouth pad bottom right."""
    s = 24.0 / size
    ox, oy = cx - size / 2.0, cy - size / 2.0
    ear = rrect(4.5, 2, 12, 7.5, 1.8)
    mouth = rrect(16.5, 12, 22, 19.5, 1.8)

    def inside(x, y):
        u = (x - ox) * s + 1.25
        v = (y - oy) * s - 1.25
        dx, dy = u - 19.0, v - 5.0
        if dx <= 0.0 and dy >= 0.0 and 9.5 * 9.5 <= dx * dx + dy * dy <= 13.0 * 13.0:
            return True
        return ear(u, v) or mouth(u, v)
    return inside


# ------------------------------------------------------------------ pictures

def call_button(w, cx, cy, r, fill):
    c = Canvas(w, w)
    c.fill(circle(cx, cy, r), fill)
    c.fill(handset(cx, cy, r * 1.25), "#FFFFFF")
    return c


def hub_call():
    # row call button with a small menu arrow at the right
    c = call_button(32, 13.5, 16, 12.5, "#2FA84F")
    c.fill(polygon([(26.5, 14.5), (31.5, 14.5), (29, 17.5)]), "#535759")
    return c


def hub_call_noarrow():
    return call_button(32, 16, 16, 15, "#2FA84F")


def call_disabled_error():
    c = call_button(32, 16, 16, 14.5, "#B4B6B8")
    c.fill(circle(25, 7, 6.5), "#FFFFFF")
    c.fill(circle(25, 7, 5.2), "#D93B3B")
    c.fill(rrect(24.2, 3.6, 25.8, 8.2, 0.8), "#FFFFFF")
    c.fill(circle(25, 10.0, 0.95), "#FFFFFF")
    return c


def row_background(fill, rule):
    # nine-grid right 36, bottom 36: flat body, separator on the last row
    c = Canvas(72, 56)
    c.fill(lambda x, y: True, fill)
    c.fill(lambda x, y: y >= 55.0, rule)
    return c


def push_button(w, h, r, face, edge, bottom_shade=True):
    c = Canvas(w, h)
    c.fill(rrect(0, 0, w, h, r), edge)
    c.fill(rrect(1, 1, w - 1, h - 1, r - 1), face)
    if bottom_shade:
        inner = rrect_sdf(1, 1, w - 1, h - 1, r - 1)
        # a faint darkening towards the bottom edge, kept inside the border rows
        c.shade(lambda x, y: 0.06 if inner(x, y) < 0 and y > h - 3 else 0.0, "#000000")
    return c


def scroll_arrow(up):
    c = Canvas(14, 14)
    c.fill(rrect(0, 0, 14, 14, 2), "#F2F2F2")
    pts = [(4, 8.5), (7, 5.5), (10, 8.5)] if up else [(4, 5.5), (7, 8.5), (10, 5.5)]
    c.fill(polyline(pts, 0.7), "#6B6E70")
    return c


def popup_frame(card, edge, shadow, shadow_alpha):
    # nine-grid 25: soft shadow and rounded card corners live in the margins
    c = Canvas(64, 64)
    x0, y0, x1, y1, r = 12, 13, 52, 52, 4
    dist = rrect_sdf(x0, y0 + 2, x1, y1 + 2, r)  # shadow falls slightly downwards
    spread = 10.0

    def shadow_at(x, y):
        d = dist(x, y)
        if d <= 0.0:
            return shadow_alpha
        if d >= spread:
            return 0.0
        t = 1.0 - d / spread
        return shadow_alpha * t * t
    c.shade(shadow_at, shadow)
    c.fill(rrect(x0, y0, x1, y1, r), edge)
    c.fill(rrect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, r - 1), card)
    return c


PICTURES = {
    "Hub_bttn_call.png": hub_call,
    "Hub_bttn_call_noarrow.png": hub_call_noarrow,
    "win_call_disabled_error-32px.png": call_disabled_error,
    "RichView_RowNormalBackground.png": lambda: row_background("#FFFFFF", "#ECEDEE"),
    "RichView_RowSelectedBackground.png": lambda: row_background("#E3EAF0", "#D3DCE4"),
    "CallHistory_PushButton.png": lambda: push_button(64, 24, 3, "#F5F5F6", "#C8CACC"),
    "CallHistory_UpArrow.png": lambda: scroll_arrow(True),
    "CallHistory_DownArrow.png": lambda: scroll_arrow(False),
    "common_pushbutton.png": lambda: push_button(24, 24, 4, "#FFFFFF", "#C8CACC", False),
    "Popup_frame_default.png": lambda: popup_frame("#FFFFFF", "#D6D8DA", "#000000", 0.16),
    "popup_frame_dark.png": lambda: popup_frame("#2B2D2F", "#4A4D50", "#000000", 0.45),
}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    os.makedirs(out, exist_ok=True)
    for name, draw in PICTURES.items():
        with open(os.path.join(out, name), "wb") as fh:
            fh.write(draw().png())
    print("%d png written to %s" % (len(PICTURES), out))


if __name__ == "__main__":
    main()
