#!/usr/bin/python3
"""Draws every picture of the QuibGame demo into out/ next to this script.

Question pictures are 433 x 201 (the game stretches them into a box of that size),
rating pictures at most 170 x 140 (shown unstretched), plus IQPic_00.gif for a
negative IQ. Everything is drawn from plain shapes, so the output is reproducible
on any machine with python3-pil; the DejaVu font is used when present, otherwise
Pillow's built-in font.

Run:  /usr/bin/python3 demo/pictures/make_pictures.py
"""
import math
import os
import random

from PIL import Image, ImageDraw, ImageFont

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "out")
QW, QH = 433, 201          # question pictures
RW, RH = 170, 140          # rating pictures

INK = (45, 35, 45)
WHITE = (255, 255, 255)
PAPER = (250, 246, 228)
SKIN = (255, 214, 170)
QUIB_SHIRT = (70, 140, 215)
RED = (215, 55, 50)
GREEN = (70, 160, 75)
DKGREEN = (40, 110, 55)
YELLOW = (250, 210, 60)
ORANGE = (240, 150, 50)
BROWN = (140, 95, 60)
GREY = (160, 160, 165)
LTGREY = (215, 215, 220)
BLUE = (90, 150, 230)
SKY = (170, 215, 250)
BOTTLE = (95, 160, 90)

_FONT_DIRS = ["/usr/share/fonts/truetype/dejavu"]
_font_cache = {}


def font(size, bold=True):
    """DejaVu Sans if installed, else Pillow's own font (small, but never fails)."""
    key = (size, bold)
    if key not in _font_cache:
        name = "DejaVuSans-Bold.ttf" if bold else "DejaVuSans.ttf"
        f = None
        for d in _FONT_DIRS:
            try:
                f = ImageFont.truetype(os.path.join(d, name), size)
                break
            except OSError:
                pass
        _font_cache[key] = f or ImageFont.load_default()
    return _font_cache[key]


# ---------------------------------------------------------------- primitives

def ell(d, cx, cy, rx, ry, fill, w=3, outline=INK):
    d.ellipse([cx - rx, cy - ry, cx + rx, cy + ry], fill=fill, outline=outline, width=w)


def box(d, x0, y0, x1, y1, fill, w=3, r=0, outline=INK):
    if r:
        d.rounded_rectangle([x0, y0, x1, y1], r, fill=fill, outline=outline, width=w)
    else:
        d.rectangle([x0, y0, x1, y1], fill=fill, outline=outline, width=w)


def line(d, pts, w=3, fill=INK):
    d.line(pts, fill=fill, width=w, joint="curve")


def text(d, xy, s, size, fill=INK, bold=True, anchor="mm"):
    d.text(xy, s, font=font(size, bold), fill=fill, anchor=anchor)


def label(d, cx, cy, s, size, fill=WHITE, ink=INK, pad=5):
    """Text on a little sign with a border."""
    f = font(size)
    x0, y0, x1, y1 = d.textbbox((cx, cy), s, font=f, anchor="mm")
    box(d, x0 - pad, y0 - pad, x1 + pad, y1 + pad, fill, w=2, r=4)
    d.text((cx, cy), s, font=f, fill=ink, anchor="mm")


def bubble(d, x0, y0, x1, y1, s, size, tail):
    """Speech bubble with its tail pointing at tail=(x, y)."""
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    bx = min(max(tail[0], x0 + 15), x1 - 15)
    by = y1 if tail[1] > cy else y0
    d.polygon([(bx - 8, by), (bx + 8, by), tail], fill=WHITE, outline=INK)
    box(d, x0, y0, x1, y1, WHITE, w=2, r=10)
    d.line([(bx - 6, by), (bx + 6, by)], fill=WHITE, width=3)
    lines = s.split("\n")
    h = size + 3
    for i, ln in enumerate(lines):
        text(d, (cx, cy + (i - (len(lines) - 1) / 2) * h), ln, size)


def eyes(d, cx, cy, r, mood):
    ex, ey, er = r * 0.38, cy - r * 0.15, max(3, r * 0.2)
    for sx in (-1, 1):
        x = cx + sx * ex
        if mood == "dizzy":
            line(d, [(x - er, ey - er), (x + er, ey + er)], 2)
            line(d, [(x - er, ey + er), (x + er, ey - er)], 2)
        elif mood == "sleepy":
            d.arc([x - er, ey - er, x + er, ey + er], 0, 180, fill=INK, width=2)
        else:
            ell(d, x, ey, er, er * 1.15, WHITE, w=2)
            off = er * 0.35 if mood in ("smug", "side") else 0
            ell(d, x + off, ey + er * 0.2, er * 0.45, er * 0.5, INK, w=1)


def mouth(d, cx, cy, r, mood):
    my = cy + r * 0.4
    mw = r * 0.45
    if mood in ("happy", "side"):
        d.arc([cx - mw, my - mw * 0.8, cx + mw, my + mw * 0.5], 15, 165, fill=INK, width=3)
    elif mood == "joy":
        d.chord([cx - mw, my - mw * 0.6, cx + mw, my + mw * 0.7], 0, 180, fill=(170, 40, 50), outline=INK, width=2)
    elif mood in ("sad", "dizzy"):
        d.arc([cx - mw, my - mw * 0.1, cx + mw, my + mw * 0.9], 200, 340, fill=INK, width=3)
    elif mood == "shock":
        ell(d, cx, my + 2, mw * 0.4, mw * 0.55, (120, 30, 40), w=2)
    else:  # smug, sleepy, flat
        line(d, [(cx - mw * 0.7, my + 2), (cx + mw * 0.7, my - 2)], 3)


def face(d, cx, cy, r, mood="happy", skin=SKIN, glasses=False, cheeks=True):
    ell(d, cx, cy, r, r, skin)
    eyes(d, cx, cy, r, mood)
    mouth(d, cx, cy, r, mood)
    if glasses:
        gr = r * 0.27
        for sx in (-1, 1):
            d.ellipse([cx + sx * r * 0.38 - gr, cy - r * 0.15 - gr, cx + sx * r * 0.38 + gr, cy - r * 0.15 + gr],
                      outline=INK, width=2)
        line(d, [(cx - r * 0.11, cy - r * 0.15), (cx + r * 0.11, cy - r * 0.15)], 2)
    if cheeks and mood in ("happy", "joy", "smug"):
        for sx in (-1, 1):
            d.ellipse([cx + sx * r * 0.62 - 4, cy + r * 0.2 - 3, cx + sx * r * 0.62 + 4, cy + r * 0.2 + 3],
                      fill=(250, 160, 150))


def quib(d, x, y, s=1.0, mood="happy", arms="down", shirt=QUIB_SHIRT, hat=None):
    """The hero: round head, one stubborn curl of hair. (x, y) is between the feet."""
    hr = 20 * s
    hy = y - 72 * s
    # legs and shoes
    for sx in (-1, 1):
        line(d, [(x + sx * 7 * s, y - 22 * s), (x + sx * 9 * s, y - 4 * s)], max(2, int(4 * s)))
        ell(d, x + sx * 12 * s, y - 3 * s, 7 * s, 4 * s, INK, w=1)
    # arms
    sh = y - 44 * s
    if arms == "up":
        ends = [(x - 30 * s, y - 80 * s), (x + 30 * s, y - 80 * s)]
    elif arms == "side":
        ends = [(x - 32 * s, y - 40 * s), (x + 32 * s, y - 40 * s)]
    elif arms == "hold":
        ends = [(x - 22 * s, y - 52 * s), (x + 22 * s, y - 52 * s)]
    else:
        ends = [(x - 22 * s, y - 20 * s), (x + 22 * s, y - 20 * s)]
    for (ex, ey), sx in zip(ends, (-1, 1)):
        line(d, [(x + sx * 12 * s, sh), (ex, ey)], max(2, int(4 * s)))
        ell(d, ex, ey, 4 * s, 4 * s, SKIN, w=2)
    # body
    box(d, x - 15 * s, y - 52 * s, x + 15 * s, y - 20 * s, shirt, w=2, r=int(8 * s))
    # head and the curl
    face(d, x, hy, hr, mood)
    d.arc([x - 6 * s, hy - hr - 12 * s, x + 8 * s, hy - hr + 2 * s], 180, 20, fill=INK, width=max(2, int(3 * s)))
    if hat == "mortar":
        d.polygon([(x - 26 * s, hy - hr + 2 * s), (x, hy - hr - 8 * s), (x + 26 * s, hy - hr + 2 * s),
                   (x, hy - hr + 10 * s)], fill=INK)
        line(d, [(x + 20 * s, hy - hr + 2 * s), (x + 24 * s, hy - hr + 16 * s)], 2, YELLOW)
    elif hat == "crown":
        cx0, cy0 = x - 14 * s, hy - hr - 4 * s
        d.polygon([(cx0, cy0), (cx0 + 4 * s, cy0 - 14 * s), (cx0 + 9 * s, cy0 - 5 * s), (x, cy0 - 17 * s),
                   (x + 5 * s, cy0 - 5 * s), (x + 10 * s, cy0 - 14 * s), (x + 14 * s, cy0)],
                  fill=YELLOW, outline=INK)
    return (x, hy)


def person(d, x, y, s, shirt, mood="flat", hair=None, glasses=False, skin=SKIN, beard=False):
    """A side character, drawn from the waist up behind a desk or counter (y = waist)."""
    hr = 22 * s
    hy = y - 62 * s
    box(d, x - 26 * s, y - 40 * s, x + 26 * s, y + 10 * s, shirt, w=3, r=int(12 * s))
    if hair == "bun":
        ell(d, x, hy - hr - 4 * s, 10 * s, 8 * s, (120, 120, 125))
        d.pieslice([x - hr - 2, hy - hr - 3, x + hr + 2, hy + hr * 0.4], 180, 360, fill=(120, 120, 125), outline=INK)
    face(d, x, hy, hr, mood, skin=skin, glasses=glasses, cheeks=False)
    if hair == "cap":
        d.pieslice([x - hr, hy - hr - 2, x + hr, hy + hr * 0.3], 180, 360, fill=(60, 70, 120), outline=INK, width=2)
        box(d, x - hr - 8 * s, hy - 6 * s, x + hr + 2 * s, hy - 2 * s, (60, 70, 120), w=2)
    if hair == "bald":
        d.arc([x - hr * 0.8, hy - hr * 1.1, x + hr * 0.8, hy - hr * 0.5], 200, 340, fill=INK, width=1)
    if beard:
        d.chord([x - hr * 0.9, hy - hr * 0.2, x + hr * 0.9, hy + hr * 1.5], 0, 180, fill=(200, 200, 205), outline=INK, width=2)
        line(d, [(x - 6 * s, hy + hr * 0.45), (x + 6 * s, hy + hr * 0.45)], 2)
    return (x, hy)


def bottle(d, x, y, s=1.0, col=BOTTLE, cracked=False):
    """A deposit bottle standing with its bottom centre at (x, y)."""
    w, h = 9 * s, 40 * s
    box(d, x - w, y - h, x + w, y, col, w=2, r=int(4 * s))
    d.polygon([(x - w, y - h + 3), (x - 3 * s, y - h - 10 * s), (x + 3 * s, y - h - 10 * s), (x + w, y - h + 3)],
              fill=col, outline=INK)
    box(d, x - 3 * s, y - h - 16 * s, x + 3 * s, y - h - 9 * s, col, w=2)
    box(d, x - w + 2, y - h * 0.6, x + w - 2, y - h * 0.3, PAPER, w=1)
    line(d, [(x - w + 4, y - h + 6), (x - w + 4, y - h * 0.7)], 2, (200, 240, 200))
    if cracked:
        line(d, [(x + 2, y - h + 2), (x - 2, y - h * 0.8), (x + 3, y - h * 0.7), (x, y - h * 0.55)], 1)


def stars(d, w, h, n, seed, col=(255, 255, 210)):
    rnd = random.Random(seed)
    for _ in range(n):
        x, y = rnd.randrange(w), rnd.randrange(h)
        d.point([(x, y), (x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)], fill=col)


def confetti(d, x0, y0, x1, y1, n, seed):
    rnd = random.Random(seed)
    cols = [RED, YELLOW, BLUE, GREEN, ORANGE, (200, 90, 200)]
    for _ in range(n):
        x, y = rnd.randrange(x0, x1), rnd.randrange(y0, y1)
        a = rnd.random() * math.pi
        dx, dy = 4 * math.cos(a), 4 * math.sin(a)
        d.line([(x - dx, y - dy), (x + dx, y + dy)], fill=rnd.choice(cols), width=3)


def sun(d, cx, cy, r, rays=12, mood=None):
    for i in range(rays):
        a = 2 * math.pi * i / rays
        line(d, [(cx + (r + 5) * math.cos(a), cy + (r + 5) * math.sin(a)),
                 (cx + (r + 16) * math.cos(a), cy + (r + 16) * math.sin(a))], 3, ORANGE)
    if mood:
        face(d, cx, cy, r, mood, skin=YELLOW)
    else:
        ell(d, cx, cy, r, r, YELLOW)


def stamp_text(d, cx, cy, s, size, col=RED, angle_box=True):
    f = font(size)
    x0, y0, x1, y1 = d.textbbox((cx, cy), s, font=f, anchor="mm")
    d.rounded_rectangle([x0 - 6, y0 - 5, x1 + 6, y1 + 5], 5, outline=col, width=3)
    d.text((cx, cy), s, font=f, fill=col, anchor="mm")


# ---------------------------------------------------------------- saving

def save(img, name, colors=64):
    """GIF or 8-bit BMP with a palette of its own; no dithering keeps the flat look."""
    pal = img.convert("RGB").quantize(colors=colors if name.endswith(".gif") else 256,
                                      method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    path = os.path.join(OUT, name)
    if name.endswith(".gif"):
        pal.save(path, optimize=True)
    else:
        pal.save(path)


def canvas(w, h, bg):
    img = Image.new("RGB", (w, h), bg)
    return img, ImageDraw.Draw(img)


def frame(d, w, h):
    d.rectangle([0, 0, w - 1, h - 1], outline=INK, width=2)


# ---------------------------------------------------------------- level 0

def pic_gameover():
    img, d = canvas(QW, QH, (50, 35, 75))
    stars(d, QW, QH, 60, 1)
    text(d, (QW / 2 + 3, 48), "GAME OVER", 52, fill=(20, 10, 30))
    text(d, (QW / 2, 45), "GAME OVER", 52, fill=RED)
    # the hero, deflated, with a balloon that gave up as well
    quib(d, 150, 190, 1.05, "sad")
    line(d, [(172, 152), (205, 110)], 1, LTGREY)
    d.polygon([(200, 112), (214, 104), (222, 116), (208, 122)], fill=RED, outline=INK)
    # a sign that sums it up
    line(d, [(300, 190), (300, 120)], 5, BROWN)
    box(d, 240, 92, 360, 132, PAPER, w=3, r=4)
    text(d, (300, 104), "Hier endet", 14)
    text(d, (300, 121), "Dein Weg.", 14)
    text(d, (QW - 12, QH - 10), "(vorläufig)", 11, fill=LTGREY, bold=False, anchor="rb")
    frame(d, QW, QH)
    save(img, "gameover.gif")


# ---------------------------------------------------------------- level 1

def pic_brief():
    img, d = canvas(QW, QH, (235, 225, 200))
    # wallpaper stripes
    for x in range(0, QW, 24):
        d.rectangle([x, 0, x + 11, QH], fill=(228, 216, 188))
    # the letter
    box(d, 40, 30, 250, 185, WHITE, w=3)
    text(d, (145, 52), "AMT FÜR ANGELEGENHEITEN", 11)
    line(d, [(60, 64), (230, 64)], 2)
    for i, y in enumerate((76, 86, 142, 152)):
        line(d, [(60, y), (230 - (i * 17) % 50, y)], 2, GREY)
    text(d, (145, 106), "IHR IQ IST", 18, fill=RED)
    text(d, (145, 128), "ABGELAUFEN", 18, fill=RED)
    stamp_text(d, 205, 165, "EILT", 14)
    # envelope behind
    box(d, 262, 130, 322, 172, PAPER, w=2)
    line(d, [(262, 130), (292, 155), (322, 130)], 2)
    # the hero, shocked
    quib(d, 350, 192, 1.25, "shock", arms="side")
    text(d, (400, 40), "!?", 34, fill=RED)
    frame(d, QW, QH)
    save(img, "brief.gif")


def pic_amt():
    img, d = canvas(QW, QH, (200, 205, 190))
    vx, vy = 300, 88                   # vanishing point: the end of the corridor
    d.polygon([(0, QH), (QW, QH), (vx + 18, vy + 12), (vx - 18, vy + 12)], fill=(150, 130, 110))
    d.polygon([(0, 0), (QW, 0), (vx + 18, vy - 14), (vx - 18, vy - 14)], fill=(230, 230, 220))
    for t in (0.0, 0.35, 0.6, 0.78, 0.9):   # floor tiles, shrinking with distance
        y = QH - (QH - vy - 12) * t
        x0 = 0 + (vx - 18) * t
        x1 = QW - (QW - vx - 18) * t
        line(d, [(x0, y), (x1, y)], 1, (120, 100, 85))
    line(d, [(0, QH), (vx - 18, vy + 12)], 2)
    line(d, [(QW, QH), (vx + 18, vy + 12)], 2)
    line(d, [(0, 0), (vx - 18, vy - 14)], 2)
    line(d, [(QW, 0), (vx + 18, vy - 14)], 2)
    box(d, vx - 18, vy - 14, vx + 18, vy + 12, (120, 90, 60), w=2)
    text(d, (vx, vy - 4), "0815", 8, fill=WHITE)
    # doors along the left wall
    for t in (0.15, 0.45, 0.68):
        x = (vx - 18) * t
        top = 0 + (vy - 14) * t + 25 * (1 - t)
        bot = QH - (QH - vy - 12) * t - 8 * (1 - t)
        w = 34 * (1 - t) + 4
        d.polygon([(x, top), (x + w, top + 6 * (1 - t)), (x + w, bot - 4 * (1 - t)), (x, bot)],
                  fill=(150, 110, 70), outline=INK)
    # number display and ticket machine on the right wall
    box(d, 335, 18, 425, 48, (30, 30, 30), w=2)
    text(d, (380, 33), "Nr.   3", 16, fill=(255, 80, 60))
    box(d, 370, 70, 420, 160, (220, 60, 60), w=3, r=6)
    box(d, 380, 82, 410, 100, (40, 40, 40), w=2)
    text(d, (395, 91), "ZIEH!", 9, fill=YELLOW)
    box(d, 385, 118, 405, 124, INK, w=1)
    box(d, 388, 124, 402, 138, WHITE, w=1)
    text(d, (395, 131), "4711", 6, fill=INK, bold=False)
    # form rack, small, further down
    box(d, 320, 105, 350, 150, LTGREY, w=2)
    for i, y in enumerate((112, 124, 136)):
        box(d, 324, y, 346, y + 9, WHITE, w=1)
        text(d, (335, y + 5), "ABC"[i], 7)
    # counter with a pen on a chain
    d.polygon([(40, 150), (150, 150), (170, 175), (20, 175)], fill=(180, 140, 95), outline=INK)
    line(d, [(95, 158), (110, 163), (126, 158), (140, 163)], 2, GREY)
    line(d, [(140, 163), (160, 150)], 3, BLUE)
    # a lone sign
    label(d, 190, 30, "BITTE WARTEN", 12, fill=YELLOW)
    quib(d, 235, 196, 0.85, "side")
    frame(d, QW, QH)
    save(img, "amt.bmp")


def pic_buero():
    img, d = canvas(QW, QH, (225, 220, 200))
    # window with blinds
    box(d, 20, 20, 120, 110, SKY, w=3)
    for y in range(28, 100, 9):
        line(d, [(22, y), (118, y)], 2, (240, 240, 230))
    # shelf of binders
    box(d, 300, 15, 420, 95, (170, 125, 80), w=3)
    cols = [RED, BLUE, GREEN, YELLOW, ORANGE, GREY, BLUE, RED]
    for i, c in enumerate(cols):
        box(d, 306 + i * 14, 24, 317 + i * 14, 86, c, w=2)
    # the clerk behind the desk
    person(d, 215, 130, 1.0, (150, 90, 140), mood="flat", hair="bun", glasses=True)
    # desk and piles of files
    box(d, 40, 125, 400, 195, (160, 110, 70), w=3)
    for k, (x, n) in enumerate(((70, 6), (120, 9), (320, 7), (360, 4))):
        for j in range(n):
            box(d, x - 20 + (j % 2) * 3, 120 - j * 7, x + 20 + (j % 2) * 3, 126 - j * 7, PAPER if j % 3 else WHITE, w=1)
    # the fern growing out of a binder
    box(d, 150, 100, 175, 128, BLUE, w=2)
    for a in (-60, -30, 0, 30, 60):
        r = math.radians(a - 90)
        line(d, [(162, 102), (162 + 34 * math.cos(r), 102 + 34 * math.sin(r))], 3, DKGREEN)
    # name plate
    label(d, 270, 160, "Fr. Aktenstaub", 11, fill=(230, 200, 90))
    label(d, 70, 150, "Zi. 0815", 10)
    frame(d, QW, QH)
    save(img, "buero.gif")


def pic_formular():
    img, d = canvas(QW, QH, (215, 225, 215))
    box(d, 40, 25, 260, 190, (140, 140, 150), w=3, r=6)
    for i, (name, sub) in enumerate((("A", "Antrag auf"), ("B", "Bestätigung"), ("C", "Widerruf"))):
        x = 60 + i * 68
        box(d, x, 40, x + 56, 120, WHITE, w=2)
        text(d, (x + 28, 58), name, 24, fill=RED)
        text(d, (x + 28, 82), sub, 8, bold=False)
        for y in (94, 102, 110):
            line(d, [(x + 8, y), (x + 48, y)], 1, GREY)
    box(d, 55, 135, 245, 175, (110, 110, 120), w=2)
    text(d, (150, 155), "Nur mit Kuli!", 13, fill=WHITE)
    # pen on its chain
    pts = [(300, 20)]
    for i in range(1, 12):
        pts.append((300 + 6 * math.sin(i * 1.1), 20 + i * 9))
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        ell(d, (x0 + x1) / 2, (y0 + y1) / 2, 3, 5, None, w=2, outline=GREY)
    d.polygon([(296, 120), (304, 120), (318, 178), (312, 180)], fill=BLUE, outline=INK)
    d.polygon([(312, 180), (318, 178), (318, 188)], fill=INK)
    quib(d, 380, 192, 1.1, "smug", arms="side")
    frame(d, QW, QH)
    save(img, "formular.gif")


def pic_stempel():
    img, d = canvas(QW, QH, (230, 220, 200))
    # desk top with the form
    d.rectangle([0, 140, QW, QH], fill=(160, 110, 70))
    line(d, [(0, 140), (QW, 140)], 3)
    d.polygon([(110, 150), (330, 150), (350, 195), (90, 195)], fill=WHITE, outline=INK)
    # imprint, a little crooked on purpose
    stamp_text(d, 220, 170, "GENEHMIGT*", 18)
    text(d, (300, 188), "*vorläufig", 9, fill=RED, bold=False)
    # the huge stamp on its way down
    box(d, 195, 20, 245, 45, (120, 70, 40), w=3, r=10)
    box(d, 210, 45, 230, 95, (150, 90, 50), w=3)
    box(d, 170, 95, 270, 125, (60, 60, 60), w=3, r=4)
    box(d, 174, 125, 266, 134, RED, w=2)
    for x in (150, 290):
        for dy in (0, 14, 28):
            line(d, [(x - 12 if x < 200 else x + 12, 98 + dy), (x + (8 if x < 200 else -8), 98 + dy)], 3)
    text(d, (80, 60), "RUMMS!", 30, fill=RED)
    text(d, (360, 60), "RUMMS!", 22, fill=(190, 60, 50))
    frame(d, QW, QH)
    save(img, "stempel.gif")


def pic_lupe():
    img, d = canvas(QW, QH, WHITE)
    # lines of tiny print
    rnd = random.Random(7)
    for y in range(14, QH - 8, 9):
        x = 12
        while x < QW - 20:
            w = rnd.randrange(6, 26)
            line(d, [(x, y), (min(x + w, QW - 12), y)], 2, (185, 185, 190))
            x += w + 5
    # the magnifier reveals the fine print
    cx, cy, r = 200, 95, 70
    d.ellipse([cx - r, cy - r, cx + r, cy + r], fill=(235, 245, 255))
    text(d, (cx, cy - 28), "Wer das liest,", 13)
    text(d, (cx, cy - 10), "hat zu viel Zeit.", 13)
    text(d, (cx, cy + 22), "+2 IQ", 28, fill=GREEN)
    d.ellipse([cx - r, cy - r, cx + r, cy + r], outline=INK, width=6)
    d.ellipse([cx - r + 4, cy - r + 4, cx + r - 4, cy + r - 4], outline=(150, 150, 160), width=2)
    a = math.radians(40)
    line(d, [(cx + r * math.cos(a), cy + r * math.sin(a)), (cx + (r + 70) * math.cos(a), cy + (r + 70) * math.sin(a))],
         14, (120, 70, 40))
    text(d, (370, 30), "psst!", 20, fill=RED)
    frame(d, QW, QH)
    save(img, "lupe.gif")


# ---------------------------------------------------------------- level 2

def pic_keller():
    img, d = canvas(QW, QH, (70, 65, 75))
    # light cone of the flickering bulb
    d.polygon([(215, 22), (60, QH), (370, QH)], fill=(105, 100, 95))
    line(d, [(215, 0), (215, 14)], 2, LTGREY)
    ell(d, 215, 22, 9, 10, YELLOW, w=2)
    for a in (-150, -120, -60, -30):
        r = math.radians(a)
        line(d, [(215 + 14 * math.cos(r), 22 - 14 * math.sin(r) * -1), (215 + 22 * math.cos(r), 22 + 22 * math.sin(r))], 2, YELLOW)
    # shelf with bottles
    box(d, 20, 60, 140, 66, BROWN, w=2)
    box(d, 20, 120, 140, 126, BROWN, w=2)
    for i in range(5):
        bottle(d, 35 + i * 24, 60, 0.75, (BOTTLE, (150, 110, 60), BOTTLE, (90, 130, 170), BOTTLE)[i])
    for i in range(3):
        bottle(d, 45 + i * 36, 120, 0.75, BOTTLE)
    # a bicycle without wheels
    line(d, [(250, 150), (290, 120), (330, 150), (250, 150)], 4, RED)
    line(d, [(290, 120), (286, 108)], 4, RED)
    line(d, [(280, 106), (294, 106)], 4, INK)
    line(d, [(330, 150), (338, 122)], 4, RED)
    line(d, [(332, 120), (346, 118)], 4, INK)
    text(d, (300, 96), "(ohne Räder)", 10, fill=LTGREY, bold=False)
    bottle(d, 255, 190, 0.6, BOTTLE)
    bottle(d, 280, 190, 0.6, BOTTLE, cracked=True)
    # Tante Gerdas potato salad, 2009, alive
    d.chord([365, 140, 425, 190], 0, 180, fill=(220, 200, 230), outline=INK, width=3)
    d.pieslice([368, 128, 422, 168], 180, 360, fill=(230, 220, 120), outline=INK, width=2)
    ell(d, 385, 142, 4, 4, WHITE, w=1)
    ell(d, 402, 140, 4, 4, WHITE, w=1)
    d.point([(385, 143), (402, 141)], fill=INK)
    label(d, 395, 118, "2009", 9, fill=PAPER)
    frame(d, QW, QH)
    save(img, "keller.gif")


def pic_markt():
    img, d = canvas(QW, QH, SKY)
    sun(d, 30, 25, 14)
    # the shop front
    box(d, 40, 45, 400, 195, (240, 240, 235), w=3)
    box(d, 40, 45, 400, 80, RED, w=3)
    text(d, (220, 63), "Billig & Willig", 26, fill=WHITE)
    # striped awning
    for i in range(12):
        x = 40 + i * 30
        d.polygon([(x, 80), (x + 30, 80), (x + 30, 92), (x, 92)], fill=(RED if i % 2 else WHITE), outline=INK)
    # door
    box(d, 180, 100, 260, 195, (190, 225, 240), w=3)
    line(d, [(220, 100), (220, 195)], 2)
    # deposit machine at the entrance
    box(d, 60, 105, 130, 195, (90, 110, 140), w=3, r=6)
    ell(d, 95, 130, 16, 16, (30, 30, 30), w=3)
    box(d, 75, 155, 115, 170, (40, 220, 120), w=2)
    text(d, (95, 163), "PFAND", 8)
    text(d, (95, 185), "ab 5!", 10, fill=YELLOW)
    # the cucumber offer in the window
    box(d, 285, 100, 385, 160, (200, 235, 200), w=3)
    for i in range(3):
        ell(d, 305 + i * 28, 138, 12, 6, GREEN, w=2)
    text(d, (335, 114), "GURKEN!", 13, fill=RED)
    quib(d, 150, 198, 0.9, "happy", arms="side")
    frame(d, QW, QH)
    save(img, "markt.bmp")


def pic_spinne():
    img, d = canvas(QW, QH, (80, 75, 80))
    # web in the corner
    for a in range(0, 91, 18):
        r = math.radians(a)
        line(d, [(QW, 0), (QW - 150 * math.cos(r), 150 * math.sin(r))], 1, (190, 190, 200))
    for rr in (40, 80, 120):
        d.arc([QW - rr, -rr, QW + rr, rr], 90, 180, fill=(190, 190, 200), width=1)
    # three bottles, guarded
    for i in range(3):
        bottle(d, 70 + i * 32, 185, 0.95, BOTTLE)
    # Herbert, with a top hat, since he is the landlord
    cx, cy = 280, 120
    for sx in (-1, 1):
        for k in range(4):
            y = cy - 10 + k * 9
            line(d, [(cx + sx * 28, y), (cx + sx * 60, y - 20 + k * 6), (cx + sx * 72, y + 25)], 4)
    ell(d, cx, cy + 10, 34, 30, (60, 45, 40))
    face(d, cx, cy - 18, 24, "smug", skin=(90, 70, 60), cheeks=False)
    box(d, cx - 14, cy - 72, cx + 14, cy - 42, INK, w=2)
    box(d, cx - 24, cy - 44, cx + 24, cy - 38, INK, w=2)
    box(d, cx - 14, cy - 52, cx + 14, cy - 46, RED, w=0)
    bubble(d, 120, 15, 240, 55, "Miete?", 16, (250, 80))
    text(d, (cx, 188), "Herbert", 14, fill=LTGREY)
    frame(d, QW, QH)
    save(img, "spinne.gif")


def pic_gurke():
    img, d = canvas(QW, QH, (250, 245, 225))
    box(d, 10, 150, QW - 10, 195, (190, 140, 90), w=3)
    offers = (("1 Gurke", "0,49 €", 1), ("2 Gurken", "0,99 €", 2), ("3 Gurken", "???", 3))
    for i, (what, price, n) in enumerate(offers):
        x = 80 + i * 135
        for k in range(n):
            ell(d, x - (n - 1) * 12 + k * 24, 135 - k % 2 * 6, 11, 26, GREEN, w=2)
            for j in (-10, 0, 10):
                d.point([(x - (n - 1) * 12 + k * 24 - 3, 135 - k % 2 * 6 + j)], fill=(200, 240, 180))
        box(d, x - 48, 22, x + 48, 78, YELLOW if i < 2 else (255, 180, 180), w=3, r=6)
        text(d, (x, 38), what, 13)
        text(d, (x, 62), price, 18, fill=RED)
    text(d, (QW / 2, 178), "SONDERANGEBOT – nur solange der Verstand reicht", 11)
    frame(d, QW, QH)
    save(img, "gurke.gif")


def pic_automat():
    img, d = canvas(QW, QH, (210, 215, 220))
    d.rectangle([0, 170, QW, QH], fill=(170, 170, 175))
    # the machine as a hungry creature
    box(d, 130, 10, 300, 195, (90, 110, 140), w=4, r=14)
    ell(d, 180, 50, 16, 18, WHITE)
    ell(d, 250, 50, 16, 18, WHITE)
    ell(d, 184, 54, 7, 8, INK, w=1)
    ell(d, 246, 54, 7, 8, INK, w=1)
    d.chord([160, 70, 270, 140], 0, 180, fill=(40, 20, 30), outline=INK, width=3)
    for x in range(172, 262, 16):
        d.polygon([(x, 105), (x + 12, 105), (x + 6, 115)], fill=WHITE, outline=INK)
    bottle(d, 215, 120, 0.55, BOTTLE)
    for i, c in enumerate((RED, YELLOW, GREEN)):
        ell(d, 165 + i * 30, 160, 7, 7, c, w=2)
    box(d, 250, 150, 290, 175, YELLOW, w=2)
    text(d, (270, 158), "Störung?", 7)
    text(d, (270, 168), "TRETEN", 8, fill=RED)
    text(d, (60, 50), "RATTER", 18, fill=RED)
    text(d, (370, 90), "BLINK!", 18, fill=ORANGE)
    text(d, (70, 130), "*rülps*", 14, fill=INK, bold=False)
    frame(d, QW, QH)
    save(img, "automat.gif")


def pic_park():
    img, d = canvas(QW, QH, SKY)
    d.rectangle([0, 140, QW, QH], fill=(120, 190, 90))
    sun(d, 400, 30, 16)
    # tree
    box(d, 45, 70, 65, 160, BROWN, w=3)
    for (x, y, r) in ((55, 55, 40), (30, 75, 28), (82, 78, 28)):
        ell(d, x, y, r, r, GREEN)
    # bench with Kalle
    box(d, 170, 128, 360, 140, (160, 100, 50), w=3)
    box(d, 170, 100, 360, 112, (160, 100, 50), w=3)
    for x in (185, 345):
        line(d, [(x, 140), (x, 170)], 5)
    person(d, 300, 128, 0.85, (120, 100, 80), mood="side", hair="cap", beard=True)
    # a plastic bag full of bottles next to him
    box(d, 220, 100, 255, 128, (240, 240, 240), w=2, r=6)
    for x in (228, 238, 248):
        box(d, x - 3, 84, x + 3, 102, BOTTLE, w=1)
    # THE bottle under the bench
    d.polygon([(240, 165), (280, 165), (285, 158), (245, 158)], fill=BOTTLE, outline=INK)
    box(d, 283, 159, 292, 164, BOTTLE, w=1)
    text(d, (262, 185), "!", 16, fill=RED)
    quib(d, 120, 196, 0.8, "smug", arms="side")
    frame(d, QW, QH)
    save(img, "park.gif")


def pic_kasse():
    img, d = canvas(QW, QH, (235, 235, 230))
    # conveyor belt
    box(d, 10, 130, 280, 160, (60, 60, 65), w=3)
    for x in range(20, 280, 20):
        line(d, [(x, 132), (x, 158)], 1, (100, 100, 105))
    ell(d, 60, 122, 30, 8, GREEN, w=2)        # the lonely cucumber
    box(d, 120, 100, 170, 130, (230, 200, 160), w=2)
    text(d, (145, 115), "KAUGUMMI", 6)
    # register with its display
    box(d, 290, 95, 420, 160, (180, 180, 190), w=3, r=6)
    box(d, 305, 55, 405, 88, (30, 40, 30), w=3)
    text(d, (355, 72), "1,25 €", 20, fill=(80, 255, 120))
    person(d, 355, 200, 0.75, (90, 170, 200), mood="flat", hair="bun")
    bubble(d, 150, 12, 300, 58, "Sammeln Sie\nPunkte?", 13, (310, 70))
    # the deposit receipt, precious
    d.polygon([(30, 60), (95, 55), (100, 100), (35, 105)], fill=WHITE, outline=INK)
    text(d, (65, 70), "PFANDBON", 9)
    text(d, (66, 88), "1,25", 14, fill=RED)
    frame(d, QW, QH)
    save(img, "kasse.gif")


# ---------------------------------------------------------------- level 3

def pic_pforte():
    img, d = canvas(QW, QH, (190, 210, 235))
    d.rectangle([0, 175, QW, QH], fill=(170, 165, 160))
    # a building that takes thinking very seriously
    d.polygon([(60, 55), (220, 10), (380, 55)], fill=(235, 230, 215), outline=INK)
    text(d, (220, 42), "LANDESAMT FÜR DENKLEISTUNG", 11)
    box(d, 60, 55, 380, 175, (235, 230, 215), w=3)
    for x in (85, 135, 305, 355):
        box(d, x - 9, 62, x + 9, 175, WHITE, w=2)
        box(d, x - 13, 58, x + 13, 66, WHITE, w=2)
    box(d, 180, 85, 260, 175, (130, 90, 60), w=3)
    ell(d, 250, 132, 3, 3, YELLOW, w=1)
    # clock at 7:58
    ell(d, 220, 72, 11, 11, WHITE, w=2)
    line(d, [(220, 72), (214, 68)], 2)
    line(d, [(220, 72), (219, 62)], 2)
    # the doorman and his moustache, blocking the door
    cx, cy = 220, 176
    box(d, cx - 28, cy - 52, cx + 28, cy, (50, 60, 110), w=3, r=10)
    hy = cy - 74
    face(d, cx, hy, 22, "flat", cheeks=False)
    d.pieslice([cx - 22, hy - 24, cx + 22, hy + 4], 180, 360, fill=(50, 60, 110), outline=INK, width=2)
    box(d, cx - 28, hy - 6, cx + 24, hy - 1, (50, 60, 110), w=2)
    for sx in (-1, 1):
        d.pieslice([cx + (0 if sx > 0 else -36), hy + 1, cx + (36 if sx > 0 else 0), hy + 19],
                   180, 360, fill=(90, 55, 30), outline=INK, width=2)
    for sx in (-1, 1):
        line(d, [(cx + sx * 26, cy - 40), (cx + sx * 56, cy - 40)], 5)
    bubble(d, 260, 95, 420, 140, "Laufzettel?\nGebühr?", 13, (250, 110))
    quib(d, 60, 196, 0.8, "shock")
    frame(d, QW, QH)
    save(img, "pforte.bmp")


def pic_saal():
    img, d = canvas(QW, QH, (225, 225, 215))
    d.rectangle([0, 120, QW, QH], fill=(180, 160, 130))
    # board
    box(d, 150, 10, 300, 70, (40, 80, 60), w=3)
    text(d, (225, 30), "Frage 1:", 12, fill=WHITE)
    text(d, (225, 50), "Stuhl – Beine = ?", 12, fill=WHITE)
    # rows of little desks, shrinking towards the back
    for row, (y, s) in enumerate(((115, 0.45), (140, 0.6), (172, 0.8))):
        n = 9 - row * 2
        for i in range(n):
            x = QW / 2 + (i - (n - 1) / 2) * (QW / n)
            box(d, x - 22 * s, y, x + 22 * s, y + 8 * s, (200, 150, 100), w=2)
            line(d, [(x - 18 * s, y + 8 * s), (x - 18 * s, y + 24 * s)], 2)
            line(d, [(x + 18 * s, y + 8 * s), (x + 18 * s, y + 24 * s)], 2)
    # the examiner
    person(d, 330, 112, 0.7, (100, 100, 110), mood="flat", hair="bald", glasses=True)
    # the empty chair of question 1
    box(d, 60, 120, 100, 126, (160, 100, 50), w=2)
    box(d, 94, 80, 100, 126, (160, 100, 50), w=2)
    for x in (64, 96):
        line(d, [(x, 126), (x, 160)], 3)
    text(d, (80, 70), "?", 26, fill=RED)
    # fan in the corner
    line(d, [(400, 120), (400, 60)], 3)
    ell(d, 400, 50, 18, 18, LTGREY)
    frame(d, QW, QH)
    save(img, "saal.gif")


def pic_ventil():
    img, d = canvas(QW, QH, (235, 230, 240))
    cx, cy = 150, 90
    line(d, [(cx, cy), (cx, 185)], 6)
    box(d, cx - 40, 180, cx + 40, 195, GREY, w=3, r=5)
    for k in range(4):
        a = math.radians(k * 90 + 20)
        bx, by = cx + 45 * math.cos(a), cy + 45 * math.sin(a)
        ell(d, bx, by, 22, 22, (180, 210, 240), w=2)
    face(d, cx, cy, 24, "smug", skin=LTGREY, cheeks=False)
    d.ellipse([cx - 72, cy - 72, cx + 72, cy + 72], outline=INK, width=3)
    for k in range(6):
        a = math.radians(k * 60)
        line(d, [(cx + 30 * math.cos(a), cy + 30 * math.sin(a)), (cx + 72 * math.cos(a), cy + 72 * math.sin(a))], 1, GREY)
    for i, y in enumerate((40, 70, 100)):
        d.arc([cx + 78 + i * 6, y - 15, cx + 100 + i * 6, y + 15], 300, 60, fill=INK, width=2)
    bubble(d, 250, 20, 420, 75, "Donn... quietsch...\n...erstag!", 13, (225, 80))
    text(d, (330, 120), "Mo Di Mi ...?", 16)
    quib(d, 340, 197, 0.65, "sleepy")
    frame(d, QW, QH)
    save(img, "ventil.gif")


def pic_urkunde():
    img, d = canvas(QW, QH, (120, 40, 50))
    for x in range(0, QW, 20):
        d.line([(x, 0), (x + 60, QH)], fill=(135, 50, 60), width=6)
    box(d, 60, 12, 373, 190, PAPER, w=4)
    box(d, 70, 22, 363, 180, None, w=2, outline=(200, 160, 60))
    text(d, (216, 45), "URKUNDE", 28, fill=(150, 100, 20))
    text(d, (216, 78), "Hiermit wird bescheinigt:", 11, bold=False)
    text(d, (216, 100), "Der IQ des Inhabers ist", 13)
    text(d, (216, 120), "für weitere 10 Jahre gültig.", 13)
    text(d, (216, 142), "Vor Sonne schützen. Nicht knicken.", 9, bold=False)
    # seal with ribbons
    d.polygon([(300, 150), (290, 195), (305, 185), (315, 198), (318, 152)], fill=RED, outline=INK)
    ell(d, 310, 148, 20, 20, (230, 190, 60))
    text(d, (310, 148), "IQ", 13, fill=(150, 100, 20))
    line(d, [(100, 170), (180, 165)], 2)
    text(d, (140, 178), "Der Prüfer", 8, bold=False)
    frame(d, QW, QH)
    save(img, "urkunde.gif")


def pic_finale():
    img, d = canvas(QW, QH, SKY)
    sun(d, 60, 45, 24, mood="joy")
    d.rectangle([0, 160, QW, QH], fill=(120, 190, 90))
    confetti(d, 120, 5, QW - 10, 120, 90, 3)
    x, hy = quib(d, 250, 195, 1.3, "joy", arms="up")
    # the certificate, held high
    box(d, 205, 5, 295, 40, PAPER, w=3)
    text(d, (250, 16), "URKUNDE", 11, fill=(150, 100, 20))
    text(d, (250, 30), "IQ gültig!", 9)
    # a passer-by who does not get it
    person(d, 380, 175, 0.7, (150, 150, 150), mood="side", hair="cap")
    text(d, (380, 88), "?", 20, fill=RED)
    text(d, (110, 110), "GESCHAFFT!", 20, fill=RED)
    frame(d, QW, QH)
    save(img, "finale.gif")


# ---------------------------------------------------------------- ratings

def rating(name, draw, bg=(245, 245, 235), caption=None):
    img, d = canvas(RW, RH, bg)
    draw(d)
    if caption:
        text(d, (RW / 2, RH - 12), caption, 12)
    frame(d, RW, RH)
    save(img, name, colors=32)


def r_stein(d):
    d.rectangle([0, 105, RW, RH], fill=(150, 190, 110))
    d.polygon([(30, 110), (45, 60), (85, 42), (130, 58), (145, 110)], fill=(150, 150, 155), outline=INK)
    line(d, [(60, 75), (75, 70)], 2)
    line(d, [(100, 70), (115, 75)], 2)
    ell(d, 68, 82, 4, 4, INK, w=1)
    ell(d, 108, 82, 4, 4, INK, w=1)
    line(d, [(75, 98), (100, 98)], 3)
    text(d, (85, 22), "Ich? Klüger.", 13)


def r_amoebe(d):
    pts = []
    for k in range(24):
        a = 2 * math.pi * k / 24
        r = 45 + 9 * math.sin(3 * a) + 5 * math.cos(5 * a)
        pts.append((85 + r * math.cos(a), 72 + r * 0.8 * math.sin(a)))
    d.polygon(pts, fill=(170, 230, 190), outline=INK)
    ell(d, 85, 65, 12, 12, WHITE, w=2)
    ell(d, 88, 66, 5, 5, INK, w=1)
    ell(d, 60, 90, 8, 6, (120, 200, 140), w=1)
    ell(d, 110, 88, 6, 5, (120, 200, 140), w=1)
    d.arc([72, 78, 98, 96], 20, 160, fill=INK, width=2)
    text(d, (85, 15), "Hallo, Kollege!", 12)


def r_null(d):
    d.ellipse([45, 15, 125, 125], fill=(255, 230, 120), outline=INK, width=4)
    d.ellipse([68, 38, 102, 102], fill=(245, 245, 235), outline=INK, width=3)
    face(d, 85, 70, 14, "smug", skin=WHITE, cheeks=False)


def r_toast(d):
    box(d, 30, 50, 140, 125, (200, 200, 210), w=3, r=14)
    box(d, 55, 38, 75, 55, (220, 170, 100), w=2, r=3)
    box(d, 95, 38, 115, 55, (150, 90, 40), w=2, r=3)
    face(d, 85, 88, 20, "happy", skin=(200, 200, 210), cheeks=False)
    box(d, 140, 80, 150, 90, INK, w=1)
    text(d, (85, 18), "Stufe 1 von 9", 12)


def r_goldf(d):
    ell(d, 85, 78, 62, 55, (200, 230, 250))
    d.rectangle([40, 20, 130, 30], fill=(245, 245, 235))
    line(d, [(45, 28), (125, 28)], 3)
    d.polygon([(110, 80), (132, 64), (132, 96)], fill=ORANGE, outline=INK)
    ell(d, 88, 80, 26, 17, ORANGE)
    ell(d, 76, 76, 4, 4, WHITE, w=1)
    d.point([(76, 76)], fill=INK)
    for i, (x, y) in enumerate(((60, 60), (55, 45), (62, 36))):
        ell(d, x, y, 3 + i, 3 + i, None, w=1)
    text(d, (85, 12), "Huch, wer bist Du?", 11)


def r_kaktus(d):
    box(d, 55, 100, 115, 130, (190, 100, 60), w=3)
    box(d, 72, 30, 98, 102, GREEN, w=3, r=12)
    box(d, 42, 55, 62, 85, GREEN, w=3, r=9)
    box(d, 108, 45, 128, 75, GREEN, w=3, r=9)
    line(d, [(62, 75), (72, 75)], 6, GREEN)
    line(d, [(98, 65), (108, 65)], 6, GREEN)
    for (x, y) in ((70, 40), (100, 50), (68, 90), (100, 88), (40, 62), (130, 52)):
        line(d, [(x - 4, y), (x + 4, y)], 1)
    face(d, 85, 65, 12, "sleepy", skin=GREEN, cheeks=False)
    text(d, (140, 18), "hm.", 13)


def r_huhn(d):
    d.rectangle([0, 118, RW, RH], fill=(200, 180, 120))
    ell(d, 85, 85, 40, 32, WHITE)
    ell(d, 110, 52, 20, 20, WHITE)
    d.polygon([(128, 50), (145, 56), (128, 60)], fill=ORANGE, outline=INK)
    d.polygon([(102, 32), (108, 24), (113, 32), (119, 26), (120, 36)], fill=RED, outline=INK)
    ell(d, 116, 48, 4, 4, INK, w=1)
    for x in (75, 95):
        line(d, [(x, 115), (x, 130), (x + 6, 132)], 3, ORANGE)
    ell(d, 40, 122, 9, 11, PAPER)
    text(d, (45, 20), "Gack?", 14)


def r_akte(d):
    for j in range(9):
        box(d, 40 + (j % 2) * 5, 118 - j * 10, 130 + (j % 2) * 5, 126 - j * 10, (PAPER, WHITE, (230, 220, 190))[j % 3], w=2)
    face(d, 88, 55, 18, "sleepy", skin=PAPER, cheeks=False)
    text(d, (85, 16), "1, 2, ... 70?", 13)


def r_brille(d):
    quib(d, 85, 136, 1.3, "flat")
    gx, gy = 85, 136 - 72 * 1.3 - 26 * 0.15
    for sx in (-1, 1):
        d.ellipse([gx + sx * 11 - 10, gy - 9, gx + sx * 11 + 10, gy + 9], outline=(150, 40, 40), width=3)
    line(d, [(gx - 26, gy - 2), (gx - 21, gy)], 3, (150, 40, 40))
    line(d, [(gx + 21, gy), (gx + 26, gy - 2)], 3, (150, 40, 40))
    text(d, (140, 20), "joa.", 14)


def r_glocke(d):
    pts = [(x, 120 - 66 * math.exp(-((x - 85) / 28.0) ** 2)) for x in range(10, 161, 3)]
    d.polygon(pts + [(160, 120), (10, 120)], fill=(200, 225, 250))
    line(d, pts, 3)
    line(d, [(10, 120), (160, 120)], 2)
    text(d, (85, 132), "100", 11)
    quib(d, 85, 56, 0.5, "happy", arms="up")


def r_birne(d):
    for a in range(0, 360, 30):
        r = math.radians(a)
        line(d, [(85 + 48 * math.cos(r), 60 + 48 * math.sin(r)), (85 + 62 * math.cos(r), 60 + 62 * math.sin(r))], 3, ORANGE)
    ell(d, 85, 58, 38, 40, (255, 240, 120))
    box(d, 70, 92, 100, 120, GREY, w=3, r=3)
    for y in (100, 108):
        line(d, [(72, y), (98, y)], 2)
    face(d, 85, 55, 22, "joy", skin=(255, 240, 120))


def r_profes(d):
    box(d, 15, 95, 155, 135, (160, 110, 70), w=3)
    for i in range(4):
        box(d, 20 + i * 12, 60, 30 + i * 12, 95, (RED, BLUE, GREEN, YELLOW)[i], w=2)
    quib(d, 110, 132, 1.15, "smug", hat="mortar")
    text(d, (45, 25), "Fußnote 1", 10)


def r_rakete(d):
    stars(d, RW, RH, 30, 5)
    d.polygon([(85, 10), (110, 50), (110, 100), (60, 100), (60, 50)], fill=WHITE, outline=INK)
    d.polygon([(60, 80), (42, 108), (60, 100)], fill=RED, outline=INK)
    d.polygon([(110, 80), (128, 108), (110, 100)], fill=RED, outline=INK)
    ell(d, 85, 58, 13, 13, (255, 170, 200))
    d.arc([76, 50, 94, 66], 180, 360, fill=INK, width=1)
    d.polygon([(65, 100), (85, 135), (105, 100)], fill=ORANGE, outline=INK)
    d.polygon([(75, 100), (85, 122), (95, 100)], fill=YELLOW)


def r_krone(d):
    for a in range(0, 360, 20):
        r = math.radians(a)
        line(d, [(85 + 50 * math.cos(r), 78 + 45 * math.sin(r)), (85 + 62 * math.cos(r), 78 + 56 * math.sin(r))], 2, YELLOW)
    ell(d, 85, 82, 42, 34, (255, 175, 200))
    for x in (62, 85, 108):
        d.arc([x - 14, 60, x + 14, 100], 90, 270, fill=(200, 110, 140), width=2)
    line(d, [(85, 50), (85, 115)], 2, (200, 110, 140))
    d.polygon([(55, 52), (60, 22), (72, 38), (85, 15), (98, 38), (110, 22), (115, 52)], fill=YELLOW, outline=INK)
    for x in (60, 85, 110):
        ell(d, x, 22 if x != 85 else 15, 4, 4, RED, w=1)


def r_prost(d):
    for cx in (58, 112):
        d.polygon([(cx - 22, 45), (cx + 22, 45), (cx + 16, 118), (cx - 16, 118)], fill=(225, 240, 250), outline=INK)
        d.polygon([(cx - 19, 62), (cx + 19, 62), (cx + 14, 115), (cx - 14, 115)], fill=(170, 210, 245))
        line(d, [(cx - 12, 70), (cx - 9, 105)], 2, WHITE)
    for a in (-45, -90, -135):
        r = math.radians(a)
        line(d, [(85 + 10 * math.cos(r), 44 + 10 * math.sin(r)), (85 + 20 * math.cos(r), 44 + 20 * math.sin(r))], 3, ORANGE)
    text(d, (85, 14), "kling!", 12)
    text(d, (85, 130), "(nur Wasser)", 10, bold=False)


def iq_negative():
    """IQPic_00.gif: the fixed picture for a negative IQ, a plant that has given up."""
    img, d = canvas(RW, RH, (230, 225, 215))
    box(d, 55, 95, 115, 132, (190, 100, 60), w=3)
    box(d, 50, 88, 120, 98, (170, 85, 50), w=3)
    line(d, [(85, 88), (85, 55), (98, 40), (112, 48)], 4, (140, 130, 60))
    d.polygon([(112, 48), (128, 62), (112, 66)], fill=(170, 150, 70), outline=INK)
    d.polygon([(85, 70), (62, 78), (72, 86)], fill=(170, 150, 70), outline=INK)
    for (x, y) in ((130, 120), (140, 112)):
        d.polygon([(x, y), (x + 10, y + 4), (x + 2, y + 8)], fill=(170, 150, 70), outline=INK)
    label(d, 85, 20, "IQ < 0", 14, fill=(255, 200, 200))
    frame(d, RW, RH)
    save(img, "IQPic_00.gif", colors=32)


def main():
    os.makedirs(OUT, exist_ok=True)
    for f in (pic_gameover, pic_brief, pic_amt, pic_buero, pic_formular, pic_stempel, pic_lupe,
              pic_keller, pic_markt, pic_spinne, pic_gurke, pic_automat, pic_park, pic_kasse,
              pic_pforte, pic_saal, pic_ventil, pic_urkunde, pic_finale):
        f()
    ratings = {
        "r_stein.gif": r_stein, "r_amoebe.gif": r_amoebe, "r_null.gif": r_null, "r_toast.gif": r_toast,
        "r_goldf.gif": r_goldf, "r_kaktus.gif": r_kaktus, "r_huhn.gif": r_huhn, "r_akte.gif": r_akte,
        "r_brille.gif": r_brille, "r_glocke.gif": r_glocke, "r_birne.gif": r_birne, "r_profes.gif": r_profes,
        "r_rakete.gif": r_rakete, "r_krone.gif": r_krone, "r_prost.gif": r_prost,
    }
    for name, draw in ratings.items():
        rating(name, draw, bg=(20, 25, 60) if name == "r_rakete.gif" else (245, 245, 235))
    iq_negative()


if __name__ == "__main__":
    main()
