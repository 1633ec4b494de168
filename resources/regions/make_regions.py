#!/usr/bin/env python3
"""Draws the outlines of the About box (about.rgn, 384 x 250, a rounded
rectangle) and the splash window (splash.rgn, inside (2, 2) to (198, 198),
a disc) as region data: a 32-byte header (32, type 1,
rectangle count, bytes of rectangles, bounding rectangle) and the
rectangles, 16 bytes each, little-endian, right and bottom exclusive.
Rows with the same spans are joined into one band.  Run from this folder."""
import math
import struct


def bands(height, spans_of_row, top=0):
    rects = []
    start, spans = 0, spans_of_row(0)
    for y in range(1, height + 1):
        row = spans_of_row(y) if y < height else None
        if row != spans:
            rects += [(l, top + start, r, top + y) for l, r in spans]
            start, spans = y, row
    return rects


def write(name, rects):
    left = min(r[0] for r in rects)
    top = min(r[1] for r in rects)
    right = max(r[2] for r in rects)
    bottom = max(r[3] for r in rects)
    data = struct.pack('<8i', 32, 1, len(rects), 16 * len(rects), left, top, right, bottom)
    data += b''.join(struct.pack('<4i', *r) for r in rects)
    with open(name, 'wb') as f:
        f.write(data)
    print(name, len(rects), 'rectangles', (left, top, right, bottom))


def rounded_rect(width, height, radius):
    def spans(y):
        dy = max(radius - y - 0.5, y + 0.5 - (height - radius), 0)
        inset = radius - math.sqrt(max(radius * radius - dy * dy, 0)) if dy else 0
        inset = int(round(inset))
        return [(inset, width - inset)]
    return spans


def disc(size, hole, offset):
    centre = size / 2

    def spans(y):
        dy = abs(y + 0.5 - centre)
        half = math.sqrt(max(centre * centre - dy * dy, 0))
        l, r = int(round(centre - half)), int(round(centre + half))
        if dy < hole:
            h = math.sqrt(hole * hole - dy * dy)
            hl, hr = int(round(centre - h)), int(round(centre + h))
            if hl < hr:
                return [(offset + l, offset + hl), (offset + hr, offset + r)]
        return [(offset + l, offset + r)] if l < r else []
    return spans


write('about.rgn', bands(250, rounded_rect(384, 250, 14)))
write('splash.rgn', [r for r in bands(196, disc(196, 0, 2), top=2) if r[0] < r[2]])
