#!/usr/bin/python3
"""Draws the clock's icons and About picture.

Run with Debian's python3 (needs python3-pil):
    /usr/bin/python3 resources/generate.py
Everything is written next to this script, so the build only uses the
checked-in outputs and never runs Python.
"""

import math
import os
import struct

from PIL import Image, ImageDraw, ImageFilter

HERE = os.path.dirname(os.path.abspath(__file__))

# Classic 16-colour Windows palette, in the usual order, so the 4bpp
# icons look right on any display down to plain VGA.
PALETTE = [
    (0, 0, 0),        # 0 black
    (128, 0, 0),      # 1 dark red
    (0, 128, 0),      # 2 dark green
    (128, 128, 0),    # 3 dark yellow
    (0, 0, 128),      # 4 dark blue
    (128, 0, 128),    # 5 dark magenta
    (0, 128, 128),    # 6 dark cyan
    (192, 192, 192),  # 7 light grey
    (128, 128, 128),  # 8 dark grey
    (255, 0, 0),      # 9 red
    (0, 255, 0),      # 10 green
    (255, 255, 0),    # 11 yellow
    (0, 0, 255),      # 12 blue
    (255, 0, 255),    # 13 magenta
    (0, 255, 255),    # 14 cyan
    (255, 255, 255),  # 15 white
]
BLACK, DGREY, LGREY, RED, WHITE = 0, 8, 7, 9, 15
TRANSPARENT = None  # a pixel left out by the AND mask

# Letters used by the hand-drawn pixel maps below.
KEY = {'.': TRANSPARENT, 'K': BLACK, 'g': DGREY, 'l': LGREY,
       'R': RED, 'W': WHITE}


def out(name):
    return os.path.join(HERE, name)


# --- Icon images: a square list of rows of palette indices (or None) ------

def from_map(rows):
    assert all(len(r) == len(rows) for r in rows), rows
    return [[KEY[c] for c in r] for r in rows]


def to_rgba(pixels):
    size = len(pixels)
    im = Image.new('RGBA', (size, size))
    im.putdata([(0, 0, 0, 0) if p is None else PALETTE[p] + (255,)
                for row in pixels for p in row])
    return im


def dib_4bpp(pixels):
    """One icon frame: BITMAPINFOHEADER, palette, XOR bitmap, AND mask."""
    size = len(pixels)
    xor_stride = (size * 4 + 31) // 32 * 4
    and_stride = (size + 31) // 32 * 4
    xor = bytearray()
    mask = bytearray()
    for row in reversed(pixels):  # DIBs are stored bottom-up
        line = bytearray(xor_stride)
        bits = bytearray(and_stride)
        for x, p in enumerate(row):
            # Transparent pixels are black in the XOR bitmap so that
            # AND-then-XOR leaves the screen untouched.
            index = 0 if p is None else p
            line[x // 2] |= index << (4 if x % 2 == 0 else 0)
            if p is None:
                bits[x // 8] |= 0x80 >> (x % 8)
        xor += line
        mask += bits
    header = struct.pack('<IiiHHIIiiII',
                         40, size, size * 2,   # height covers XOR + AND
                         1, 4, 0,              # planes, bpp, BI_RGB
                         len(xor) + len(mask), 0, 0, 0, 0)
    palette = b''.join(struct.pack('<BBBB', b, g, r, 0)
                       for (r, g, b) in PALETTE)
    return header + palette + bytes(xor) + bytes(mask)


def write_ico(path, frames):
    """Writes a classic ICO with 16-colour DIB frames (no PNG frames, so old
    resource compilers and old Windows versions can read it)."""
    images = [dib_4bpp(f) for f in frames]
    data = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for f, img in zip(frames, images):
        size = len(f)
        data += struct.pack('<BBBBHHII', size % 256, size % 256, 16, 0,
                            1, 4, len(img), offset)
        offset += len(img)
    data += b''.join(images)
    with open(path, 'wb') as fh:
        fh.write(data)


# --- Clock face -------------------------------------------------------------

def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)
    t = max(0.0, min(1.0, t))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def hand_end(cx, cy, length, clock_pos):
    """clock_pos counts in minutes: 0 is 12 o'clock, 15 is 3 o'clock."""
    a = clock_pos / 60.0 * 2 * math.pi
    return cx + length * math.sin(a), cy - length * math.cos(a)


def clock_face(size):
    """Renders the dial by supersampling. Rim and marks snap to solid black;
    only the diagonal hour and minute hands get grey edges, which keeps
    them smooth without blurring the marks."""
    c = size // 2 - 1             # odd-sized dial: hands start on a pixel
    outer = c + 0.5
    inner = outer - max(2.0, size * 0.09)
    mark_r = inner - 1.5          # where the small marks sit
    # 10:08:30, so the hands stay clear of each other and the second hand
    # is a crisp vertical line.
    hour = hand_end(c, c, inner * 0.55, (10 + 8 / 60.0) * 5)
    minute = hand_end(c, c, inner * 0.78, 8)
    second = hand_end(c, c, inner * 0.92, 30)
    tail = hand_end(c, c, inner * 0.25, 0)
    hw = size * 0.045             # half widths of the hands
    # Small marks are 2x2 blocks, snapped to whole pixels so all eight look
    # alike; the 12/3/6/9 marks are 3 px wide bars.
    blocks = set()
    for k in range(12):
        if k % 3:
            mx, my = hand_end(c, c, mark_r, k * 5)
            bx, by = int(round(mx - 0.5)), int(round(my - 0.5))
            blocks.update((bx + i, by + j) for i in (0, 1) for j in (0, 1))
    bar_len = inner * 0.3
    ss = 8
    pixels = []
    for y in range(size):
        row = []
        for x in range(size):
            inside = solid = hand = red = 0
            for sy in range(ss):
                for sx in range(ss):
                    qx = x - 0.5 + (sx + 0.5) / ss
                    qy = y - 0.5 + (sy + 0.5) / ss
                    dx, dy = qx - c, qy - c
                    r = math.hypot(dx, dy)
                    if r > outer:
                        continue
                    inside += 1
                    if r >= inner:
                        solid += 1
                    elif ((abs(dx) < 1.5 or abs(dy) < 1.5)
                          and r > inner - bar_len):
                        solid += 1
                    if (abs(dx) < 0.5 and
                            segment_distance(qx, qy, tail[0], tail[1],
                                             second[0], second[1]) < 0.5):
                        red += 1
                    elif (segment_distance(qx, qy, c, c, *hour) < hw * 1.35
                          or segment_distance(qx, qy, c, c, *minute)
                          < hw * 1.1):
                        hand += 1
            if inside < ss * ss / 2:
                row.append(TRANSPARENT)
            elif red >= inside / 2:
                row.append(RED)
            elif solid >= inside / 2 or (x, y) in blocks:
                row.append(BLACK)
            else:
                level = 1 - hand / float(inside)
                row.append(BLACK if level < 0.45 else DGREY if level < 0.7
                           else LGREY if level < 0.9 else WHITE)
        pixels.append(row)
    return pixels


# At 16 px the supersampled dial blurs into grey, so this one is drawn by
# hand: 15 px dial centred on a pixel, thin hands, the eight small marks
# in dark grey so they don't crowd the hands.
CLOCK_16 = from_map([
    '.....KKKKK......',
    '...KKKKKKKKK....',
    '..KKKWWKWWKKK...',
    '.KKKWgWKWgWKKK..',
    '.KKWWWWWWWKWKK..',
    'KKWgKKWWWKWgWKK.',
    'KKWWWKKWKWWWWKK.',
    'KKKKWWWKWWWKKKK.',
    'KKWWWWWRWWWWWKK.',
    'KKWgWWWRWWWgWKK.',
    '.KKWWWWRWWWWKK..',
    '.KKKWgWRWgWKKK..',
    '..KKKWWKWWKKK...',
    '...KKKKKKKKK....',
    '.....KKKKK......',
    '................',
])


# --- Grid icon --------------------------------------------------------------

RED_CELLS = {(0, 0), (1, 2), (2, 1)}


def grid(size):
    # (square, pitch, shadow offset) picked per size so the squares stay
    # whole pixels and the gaps never vanish.
    square, pitch, shadow = {64: (16, 20, 4), 32: (8, 10, 2), 28: (6, 8, 2),
                             16: (4, 5, 1), 14: (3, 4, 1)}[size]
    span = 2 * pitch + square + shadow
    start = (size - span) // 2 + (size - span) % 2
    px = [[TRANSPARENT] * size for _ in range(size)]

    def fill(x0, y0, n, colour):
        for y in range(y0, y0 + n):
            for x in range(x0, x0 + n):
                px[y][x] = colour

    cells = [(r, c) for r in range(3) for c in range(3)]
    for r, c in cells:
        fill(start + c * pitch + shadow, start + r * pitch + shadow,
             square, BLACK)
    for r, c in cells:
        fill(start + c * pitch, start + r * pitch, square,
             RED if (r, c) in RED_CELLS else WHITE)
    return px


# --- About picture ----------------------------------------------------------

def lerp(a, b, t):
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def vgradient(draw, box, top, bottom):
    x0, y0, x1, y1 = box
    for y in range(y0, y1):
        draw.line([(x0, y), (x1 - 1, y)],
                  fill=lerp(top, bottom, (y - y0) / max(1, y1 - y0 - 1)))


def about_picture(scale=1):
    """The picture at 60x70 times scale: the same drawing, scaled down from
    the one large rendering, so the 2x picture for high-density screens is
    this one with twice the pixels."""
    # Drawn 4x larger and scaled down, which gives smooth edges for free.
    S = 4
    W, H = 60 * S, 70 * S
    im = Image.new('RGB', (W, H))
    d = ImageDraw.Draw(im)
    vgradient(d, (0, 0, W, H), (200, 220, 248), (250, 250, 255))
    # Soft glow behind the globe, so it floats like a "connected" badge.
    glow = Image.new('L', (W, H))
    ImageDraw.Draw(glow).ellipse([10 * S, -3 * S, 50 * S, 37 * S], fill=170)
    glow = glow.filter(ImageFilter.GaussianBlur(4 * S))
    im.paste((255, 255, 255), (0, 0), glow)

    # Wooden desk along the bottom; the grain gives the flat picture some
    # texture.
    desk_top = 60 * S
    vgradient(d, (0, desk_top, W, H), (196, 142, 88), (140, 92, 50))
    for i in range(14):
        y0 = desk_top + 3 + i * (H - desk_top) / 14.0
        pts = [(x, y0 + 2.5 * math.sin(x / (9.0 + i % 4) + i * 1.7))
               for x in range(0, W + 8, 8)]
        d.line(pts, fill=(125 + 9 * (i % 3), 82, 44), width=1 + i % 2)
    d.line([(0, desk_top), (W, desk_top)], fill=(225, 180, 130), width=2)

    # Globe: shaded ocean sphere, a few continents, meridians and parallels.
    gx, gy, gr = 30 * S, 17 * S, 14 * S
    sphere = Image.new('RGB', (W, H))
    sd = ImageDraw.Draw(sphere)
    for i in range(gr, 0, -1):
        t = i / float(gr)
        hx, hy = gx - (1 - t) * gr * 0.35, gy - (1 - t) * gr * 0.35
        sd.ellipse([hx - i, hy - i, hx + i, hy + i],
                   fill=lerp((150, 205, 255), (10, 55, 150), t ** 1.5))
    land = Image.new('L', (W, H))
    ld = ImageDraw.Draw(land)
    for poly in (
        [(-9, -10), (-3, -12), (1, -8), (-2, -4), (-5, 1), (-7, -3),
         (-11, -5)],
        [(-4, 2), (0, 3), (1, 8), (-2, 12), (-4, 7)],
        [(3, -11), (10, -9), (12, -4), (8, -2), (5, -5), (3, -7)],
        [(5, 0), (10, 1), (11, 6), (7, 8), (5, 4)],
    ):
        ld.polygon([(gx + x * S, gy + y * S) for x, y in poly], fill=255)
    land = land.filter(ImageFilter.GaussianBlur(S * 0.6)).point(
        lambda v: 255 if v > 100 else 0)
    green = Image.new('RGB', (W, H))
    gd = ImageDraw.Draw(green)
    for i in range(gr, 0, -1):
        t = i / float(gr)
        hx, hy = gx - (1 - t) * gr * 0.35, gy - (1 - t) * gr * 0.35
        gd.ellipse([hx - i, hy - i, hx + i, hy + i],
                   fill=lerp((150, 225, 110), (25, 110, 35), t ** 1.5))
    sphere.paste(green, (0, 0), land)
    grid_lines = ImageDraw.Draw(sphere)
    line = (235, 245, 255)
    for k in (0.35, 0.75):
        grid_lines.ellipse([gx - gr * k, gy - gr, gx + gr * k, gy + gr],
                           outline=line, width=S // 2)
    grid_lines.line([(gx, gy - gr), (gx, gy + gr)], fill=line, width=S // 2)
    for lat in (-0.5, 0.0, 0.5):
        y = gy + lat * gr
        half = gr * math.sqrt(1 - lat * lat)
        grid_lines.line([(gx - half, y), (gx + half, y)], fill=line,
                        width=S // 2)
    disc = Image.new('L', (W, H))
    ImageDraw.Draw(disc).ellipse([gx - gr, gy - gr, gx + gr, gy + gr],
                                 fill=255)
    im.paste(sphere, (0, 0), disc)
    d.ellipse([gx - gr, gy - gr, gx + gr, gy + gr], outline=(20, 50, 110),
              width=S // 2)
    # Desk shadow under the devices.
    shadow = Image.new('L', (W, H))
    ImageDraw.Draw(shadow).ellipse([2 * S, 61 * S, 59 * S, 68 * S], fill=140)
    shadow = shadow.filter(ImageFilter.GaussianBlur(2 * S))
    im.paste((70, 45, 25), (0, 0), shadow)

    # Laptop: lid with a lit screen, then the keyboard deck in perspective.
    lx0, lx1, ly0, ly1 = 4 * S, 42 * S, 36 * S, 58 * S
    d.rounded_rectangle([lx0, ly0, lx1, ly1], radius=S, fill=(60, 64, 72))
    vgradient(d, (lx0 + 2 * S, ly0 + 2 * S, lx1 - 2 * S, ly1 - S),
              (40, 110, 200), (150, 210, 245))
    # Desktop icons and a couple of windows, so it reads as a live screen.
    icons = [(255, 220, 90), (120, 220, 120), (240, 120, 100)]
    for i, col in enumerate(icons):
        d.rectangle([lx0 + 3 * S, (41 + 4 * i) * S, lx0 + 5 * S,
                     (43 + 4 * i) * S], fill=col, outline=(255, 255, 255))
    d.rectangle([10 * S, 40 * S, 23 * S, 50 * S], fill=(245, 245, 250),
                outline=(30, 60, 120))
    d.rectangle([10 * S, 40 * S, 23 * S, 41 * S + 2], fill=(30, 70, 160))
    for i, yy in enumerate(range(43, 50, 2)):
        d.line([(12 * S, yy * S), ((21 - 3 * (i % 2)) * S, yy * S)],
               fill=(120, 130, 150), width=2)
    d.rectangle([25 * S, 44 * S, 38 * S, 54 * S], fill=(255, 250, 225),
                outline=(140, 100, 40))
    d.ellipse([28 * S, 46 * S, 35 * S, 53 * S], fill=(255, 255, 255),
              outline=(40, 40, 40), width=2)
    d.line([(31.5 * S, 49.5 * S), (31.5 * S, 47 * S)], fill=(0, 0, 0),
           width=2)
    d.line([(31.5 * S, 49.5 * S), (33.5 * S, 49.5 * S)], fill=(0, 0, 0),
           width=2)
    d.rectangle([lx0 + 2 * S, ly1 - 3 * S, lx1 - 2 * S, ly1 - S],
                fill=(50, 60, 90))
    deck = [(lx0 - S, ly1), (lx1 + S, ly1), (lx1 + 4 * S, 65 * S),
            (lx0 - 4 * S, 65 * S)]
    d.polygon(deck, fill=(170, 175, 185))
    vgradient(d, (0, 64 * S, W, 66 * S), (120, 124, 135), (90, 92, 100))
    d.polygon(deck, outline=(90, 95, 105))
    for r in range(4):
        t0, t1 = r / 5.0, (r + 0.8) / 5.0
        y0 = ly1 + S + t0 * 5.5 * S
        y1 = ly1 + S + t1 * 5.5 * S
        xl0 = lx0 + S - (t0 * 4 * S)
        xr0 = lx1 - S + (t0 * 4 * S)
        keys = 11
        for k in range(keys):
            a = xl0 + (xr0 - xl0) * k / keys
            b = xl0 + (xr0 - xl0) * (k + 0.8) / keys
            d.rectangle([a, y0, b, y1], fill=(70, 74, 84))
    d.rounded_rectangle([19 * S, 63 * S, 27 * S, 64.5 * S], radius=2,
                        fill=(140, 145, 155))

    # Mobile phone standing to the right of the laptop.
    px0, py0, px1, py1 = 45 * S, 40 * S, 56 * S, 64 * S
    d.rounded_rectangle([px0 + S, py0 + S, px1 + S, py1 + S], radius=2 * S,
                        fill=(150, 155, 170))
    d.rounded_rectangle([px0, py0, px1, py1], radius=2 * S, fill=(35, 35, 45))
    vgradient(d, (px0 + S + 2, py0 + 3 * S, px1 - S - 2, py1 - 3 * S),
              (255, 190, 90), (200, 60, 120))
    colours = [(255, 255, 255), (80, 200, 255), (120, 230, 120),
               (255, 240, 120), (255, 140, 140), (200, 160, 255)]
    for i in range(6):
        cx = px0 + 2.5 * S + (i % 2) * 3.5 * S
        cy = py0 + 5 * S + (i // 2) * 4 * S
        d.rounded_rectangle([cx, cy, cx + 2.5 * S, cy + 2.5 * S], radius=2,
                            fill=colours[i])
    d.ellipse([px0 + 4.5 * S, py1 - 2.5 * S, px0 + 6.5 * S, py1 - 0.5 * S],
              outline=(120, 120, 130), width=2)
    d.line([(px0 + 4 * S, py0 + 1.5 * S), (px0 + 7 * S, py0 + 1.5 * S)],
           fill=(100, 100, 110), width=2)

    return im.resize((60 * scale, 70 * scale), Image.LANCZOS)


# Full quality with 4:4:4 chroma: the picture is tiny, and the thin
# coloured lines on the globe and screen smear at lower settings.
ABOUT_QUALITY = 100


def main():
    # The 64 and 28 px frames are the 200 % renderings of 32 and 14 px.
    clock = [clock_face(64), clock_face(32), CLOCK_16]
    write_ico(out('clockface.ico'), clock)
    for f in clock:
        to_rgba(f).save(out('clockface-%d.png' % len(f)), optimize=True)

    grids = [grid(64), grid(32), grid(28), grid(16), grid(14)]
    write_ico(out('grid.ico'), grids)
    for f in grids:
        to_rgba(f).save(out('grid-%d.png' % len(f)), optimize=True)

    about_picture().save(out('about.jpg'), 'JPEG', quality=ABOUT_QUALITY,
                         subsampling=0, progressive=True, optimize=True)
    about_picture(2).save(out('about@2x.jpg'), 'JPEG', quality=ABOUT_QUALITY,
                          subsampling=0, progressive=True, optimize=True)


if __name__ == '__main__':
    main()
