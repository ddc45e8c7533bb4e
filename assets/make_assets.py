#!/usr/bin/python3
"""Draws QuibGame's artwork: the splash picture and the program icons.

Run from anywhere:  /usr/bin/python3 assets/make_assets.py
Needs Pillow (Debian: python3-pil) and the DejaVu fonts (fonts-dejavu-core).
The output is committed, so building the game never needs this script.

Everything is drawn with supersampling and then scaled down, so each size
is rendered on its own instead of being blown-up pixel art.
"""

import math
import os
import struct
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
FONT_DIR = "/usr/share/fonts/truetype/dejavu"
APP_ID = "example.quibgame.QuibGame"

SS = 8  # supersampling factor for all drawing

# Warning-sign colours.
YELLOW = (255, 214, 0)
YELLOW_LIGHT = (255, 236, 80)
YELLOW_DEEP = (245, 180, 0)
BLACK = (16, 16, 16)

TILT_DEGREES = 17  # the secondary windows' icon leans this far to the left


# ---------------------------------------------------------------- geometry

def triangle_vertices(size, tilt_deg=0.0, margin=0.0):
    """Vertices of an upright equilateral triangle that fits a size x size
    square (after rotation by tilt_deg about its centroid), plus the
    centroid and the circumradius of the fitted triangle."""
    # Unit triangle: circumradius 1, apex up, centroid at the origin.
    base = [(math.cos(math.radians(a)), math.sin(math.radians(a)))
            for a in (-90, 30, 150)]
    t = math.radians(-tilt_deg)  # negative: counter-clockwise on screen
    rot = [(x * math.cos(t) - y * math.sin(t), x * math.sin(t) + y * math.cos(t))
           for x, y in base]
    xs = [p[0] for p in rot]
    ys = [p[1] for p in rot]
    w, h = max(xs) - min(xs), max(ys) - min(ys)
    avail = size - 2 * margin
    scale = avail / max(w, h)
    # Centre the bounding box in the square.
    cx = size / 2 - (min(xs) + max(xs)) / 2 * scale
    cy = size / 2 - (min(ys) + max(ys)) / 2 * scale
    verts = [(cx + x * scale, cy + y * scale) for x, y in rot]
    return verts, (cx, cy), scale


def shrink(verts, centre, factor):
    cx, cy = centre
    return [(cx + (x - cx) * factor, cy + (y - cy) * factor) for x, y in verts]


def rounded_triangle_mask(canvas, verts, centre, circumradius, corner):
    """Mask of the triangle with corners rounded by `corner` pixels.
    Built by shrinking the triangle about its incentre by `corner` and then
    growing it back with round joins, which keeps the outer size."""
    inradius = circumradius / 2.0  # equilateral triangle
    corner = max(0.0, min(corner, inradius * 0.9))
    inner = shrink(verts, centre, (inradius - corner) / inradius)
    m = Image.new("L", canvas, 0)
    d = ImageDraw.Draw(m)
    d.polygon(inner, fill=255)
    if corner > 0:
        d.line(inner + [inner[0]], fill=255, width=int(round(2 * corner)))
        for x, y in inner:
            d.ellipse([x - corner, y - corner, x + corner, y + corner], fill=255)
    return m


def trefoil_mask(canvas, centre, r_hub, tilt_deg=0.0):
    """The radiation symbol: a hub of radius r_hub and three blades from
    1.5 to 5 hub radii, 60 degrees wide, one pointing down."""
    cx, cy = centre
    m = Image.new("L", canvas, 0)
    d = ImageDraw.Draw(m)
    r_out = 5.0 * r_hub
    box = [cx - r_out, cy - r_out, cx + r_out, cy + r_out]
    for mid in (90, 210, 330):  # PIL angles: clockwise from 3 o'clock
        a = mid - tilt_deg
        d.pieslice(box, a - 30, a + 30, fill=255)
    r_gap = 1.5 * r_hub
    d.ellipse([cx - r_gap, cy - r_gap, cx + r_gap, cy + r_gap], fill=0)
    d.ellipse([cx - r_hub, cy - r_hub, cx + r_hub, cy + r_hub], fill=255)
    return m


def vertical_gradient(canvas, top, bottom, y0, y1):
    w, h = canvas
    g = Image.new("RGB", (1, h))
    for y in range(h):
        t = 0.0 if y1 <= y0 else min(1.0, max(0.0, (y - y0) / (y1 - y0)))
        g.putpixel((0, y), tuple(int(round(a + (b - a) * t)) for a, b in zip(top, bottom)))
    return g.resize((w, h))


# ------------------------------------------------------------------- icons

def draw_warning_icon(size, tilt_deg=0.0, rich=None):
    """RGBA warning triangle with the trefoil, drawn at `size` pixels.
    `rich` adds a gradient and a soft shadow, worth it from 48 px up."""
    if rich is None:
        rich = size >= 48
    big = size * SS
    canvas = (big, big)
    # Small icons use every pixel; large ones leave room for the shadow.
    margin = (0.0 if size <= 32 else size * 0.04) * SS
    verts, centre, R = triangle_vertices(big, tilt_deg, margin)
    if rich:
        # Pull the triangle in a little so the shadow stays inside.
        verts = shrink(verts, centre, 0.95)
        R *= 0.95
    border = R * (0.13 if size <= 16 else 0.11 if size <= 32 else 0.12)
    corner = R * 0.16

    outer = rounded_triangle_mask(canvas, verts, centre, R, corner)
    factor = (R / 2 - border) / (R / 2)
    inner_verts = shrink(verts, centre, factor)
    inner = rounded_triangle_mask(canvas, inner_verts, centre, R * factor,
                                  max(corner - border, R * 0.04))

    # The blades point at the middles of the sides, so the symbol's size is
    # bounded by the yellow field's inradius; small icons push it closer to
    # the border to stay legible.
    field = R / 2 - border
    r_out = field * (0.84 if size <= 32 else 0.74)
    hub = r_out / 5.0
    dx = math.sin(math.radians(tilt_deg)) * R * 0.02
    dy = math.cos(math.radians(tilt_deg)) * R * 0.02
    sym_centre = (centre[0] + dx, centre[1] + dy)
    sym = trefoil_mask(canvas, sym_centre, hub, tilt_deg)
    sym = ImageChops.multiply(sym, inner)

    img = Image.new("RGBA", canvas, (0, 0, 0, 0))
    if rich:
        shadow = Image.new("RGBA", canvas, (0, 0, 0, 0))
        off = int(R * 0.05)
        sh_mask = ImageChops.offset(outer, off, off).filter(
            ImageFilter.GaussianBlur(R * 0.045))
        shadow.putalpha(sh_mask.point(lambda v: v * 90 // 255))
        img = Image.alpha_composite(img, shadow)
    black = Image.new("RGBA", canvas, BLACK + (255,))
    img.paste(black, (0, 0), outer)
    if rich:
        ys = [p[1] for p in inner_verts]
        fill = vertical_gradient(canvas, YELLOW_LIGHT, YELLOW_DEEP, min(ys), max(ys))
    else:
        fill = Image.new("RGB", canvas, YELLOW)
    img.paste(fill, (0, 0), inner)
    if rich:
        # A thin glossy rim inside the black border.
        rim_verts = shrink(inner_verts, centre, 0.94)
        rim = rounded_triangle_mask(canvas, rim_verts, centre, R * factor * 0.94,
                                    max(corner - border, R * 0.04))
        edge = ImageChops.subtract(inner, rim).filter(ImageFilter.GaussianBlur(R * 0.01))
        glow = Image.new("RGBA", canvas, (255, 250, 200, 255))
        glow.putalpha(edge.point(lambda v: v * 110 // 255))
        img = Image.alpha_composite(img, glow)
    img.paste(black, (0, 0), sym)
    return img.resize((size, size), Image.LANCZOS)


def to_16_colours(rgba):
    """Reduce to the classic 16-colour icon: 15 opaque colours plus one
    palette entry (index 15, black) that stands for transparent pixels.
    Edge pixels are made fully opaque or fully clear, as a 4-bit icon's
    transparency mask allows nothing in between."""
    alpha = rgba.getchannel("A")
    mask = alpha.point(lambda v: 255 if v >= 110 else 0)
    # Blend semi-transparent edge pixels onto black: the triangle's edge is
    # its black border anyway, so this keeps the outline crisp.
    flat = Image.new("RGB", rgba.size, (0, 0, 0))
    flat.paste(rgba.convert("RGB"), (0, 0), alpha)
    opaque = [flat.getpixel((x, y)) for y in range(rgba.height)
              for x in range(rgba.width) if mask.getpixel((x, y))]
    sample = Image.new("RGB", (len(opaque), 1))
    sample.putdata(opaque)
    pal_img = sample.quantize(colors=15, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    palette = pal_img.getpalette()[:15 * 3]
    palette += [0, 0, 0] * (16 - len(palette) // 3)
    pal_ref = Image.new("P", (1, 1))
    pal_ref.putpalette(palette + [0, 0, 0] * (256 - 16))
    idx = flat.quantize(palette=pal_ref, dither=Image.Dither.NONE)
    # Only indices 0..14 are colours; transparent pixels get 15.
    px = idx.load()
    for y in range(rgba.height):
        for x in range(rgba.width):
            if not mask.getpixel((x, y)):
                px[x, y] = 15
            elif px[x, y] == 15:
                # An opaque pixel matched the spare entry: pick the nearest of 0..14.
                c = flat.getpixel((x, y))
                px[x, y] = min(range(15), key=lambda i: sum(
                    (c[k] - palette[i * 3 + k]) ** 2 for k in range(3)))
    idx.putpalette(palette)
    idx.info["transparency"] = 15
    return idx


def save_png16(indexed, path):
    indexed.save(path, bits=4, transparency=15, optimize=False)


def bmp32_bytes(width, height, rgba_rows):
    """A top-down 32-bit BMP with an alpha channel (BITMAPV4HEADER, bit fields), the layout
    the game reads at start-up straight from its resources. rgba_rows: one bytes object of
    R, G, B, A per pixel for each row, top row first."""
    pixels = bytearray()
    for row in rgba_rows:
        for x in range(width):
            r, g, b, a = row[4 * x:4 * x + 4]
            pixels += bytes((b, g, r, a))
    info = struct.pack("<IiiHHIIiiII", 108, width, -height, 1, 32, 3, len(pixels),
                       3780, 3780, 0, 0)
    info += struct.pack("<IIII", 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
    info += b"BGRs" + bytes(36) + bytes(12)  # sRGB: no end points, no gamma
    offset = 14 + len(info)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + info + bytes(pixels)


def save_bmp32(indexed, path):
    """The 16-colour icon as a 32-bit BMP: palette index 15 is transparent, as in its PNG."""
    w, h = indexed.size
    pal = indexed.getpalette()
    rows = []
    for y in range(h):
        row = bytearray()
        for x in range(w):
            i = indexed.getpixel((x, y))
            row += bytes(pal[3 * i:3 * i + 3]) + bytes((0 if i == 15 else 255,))
        rows.append(bytes(row))
    with open(path, "wb") as f:
        f.write(bmp32_bytes(w, h, rows))


def write_ico_4bit(images, path):
    """Writes a classic Windows icon: one 4-bit (16-colour) bitmap with an
    AND mask per image. Pillow 9 only writes PNG-compressed entries, which
    old readers do not take, so the format is written by hand."""
    entries = []
    for im in images:  # palette images, index 15 = transparent
        w, h = im.size
        pal = im.getpalette()[:48]
        pal += [0] * (48 - len(pal))
        xor_stride = ((w * 4 + 31) // 32) * 4
        and_stride = ((w + 31) // 32) * 4
        xor_rows, and_rows = [], []
        for y in range(h - 1, -1, -1):  # bottom-up
            row = bytearray(xor_stride)
            mrow = bytearray(and_stride)
            for x in range(w):
                i = im.getpixel((x, y))
                if i == 15:
                    # Entry 15 is black, so AND 1 with XOR black leaves the
                    # background untouched, even on the oldest readers.
                    mrow[x // 8] |= 0x80 >> (x % 8)
                if x % 2 == 0:
                    row[x // 2] |= i << 4
                else:
                    row[x // 2] |= i
            xor_rows.append(bytes(row))
            and_rows.append(bytes(mrow))
        header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 4, 0,
                             len(xor_rows) * xor_stride + len(and_rows) * and_stride,
                             0, 0, 16, 0)
        palette = b"".join(struct.pack("<BBBB", pal[i * 3 + 2], pal[i * 3 + 1], pal[i * 3], 0)
                           for i in range(16))
        entries.append((w, h, header + palette + b"".join(xor_rows) + b"".join(and_rows)))
    out = bytearray(struct.pack("<HHH", 0, 1, len(entries)))
    offset = 6 + 16 * len(entries)
    for w, h, data in entries:
        out += struct.pack("<BBBBHHII", w % 256, h % 256, 16, 0, 1, 4, len(data), offset)
        offset += len(data)
    for _, _, data in entries:
        out += data
    with open(path, "wb") as f:
        f.write(out)


# ------------------------------------------------------------------ splash

def font(name, px):
    return ImageFont.truetype(os.path.join(FONT_DIR, name), px)


def fitted_font(name, text, width, largest):
    """The largest size, up to `largest`, at which `text` fits `width`."""
    px = largest
    while px > 8:
        f = font(name, px)
        box = f.getbbox(text)
        if box[2] - box[0] <= width:
            return f
        px -= 1
    return font(name, px)


def hazard_stripes(w, h, stripe):
    """A band of diagonal yellow and black stripes."""
    img = Image.new("RGB", (w, h), YELLOW)
    d = ImageDraw.Draw(img)
    for x0 in range(-h, w + h, 2 * stripe):
        d.polygon([(x0, h), (x0 + h, 0), (x0 + h + stripe, 0), (x0 + stripe, h)], fill=BLACK)
    return img


def draw_splash():
    """The start window stretches the picture over more than its client area and, after three
    seconds, lays the frame of choices and the OK button over it. In picture pixels the window
    shows x 0..396 and y 0..218; the frame covers x 13..382, y 6..164 and the OK button
    x 313..382, y 185..203. So the title fills what the frame covers, the subtitle and a hazard
    footer fill the band below it, and the strips beside the frame are plain panel with its
    edge, which read as the frame's margin."""
    W, H = 401, 227
    VIS_W, VIS_H = 396, 218  # what the window shows of the picture
    FRAME = (13, 6, 382, 164)
    OK_LEFT = 313
    S = 4  # supersampling for the splash
    bw, bh = W * S, H * S
    bg_top, bg_bottom = (232, 232, 230), (212, 212, 210)
    img = vertical_gradient((bw, bh), bg_top, bg_bottom, 0, VIS_H * S).convert("RGBA")
    d = ImageDraw.Draw(img)

    # Inside the frame's area: emblem on the left, title, version and credit to its right.
    fx0, fy0, fx1, fy1 = (v * S for v in FRAME)
    emblem = draw_warning_icon(104 * S, rich=True)
    img.alpha_composite(emblem, (fx0 + 12 * S, fy0 + 22 * S))

    title = "QuibGame"
    tx, ty = fx0 + 128 * S, fy0 + 26 * S
    title_font = fitted_font("DejaVuSans-Bold.ttf", title, fx1 - 10 * S - tx, 52 * S)
    sh = Image.new("L", (bw, bh), 0)
    ImageDraw.Draw(sh).text((tx + 3 * S, ty + 3 * S), title, font=title_font, fill=150)
    sh = sh.filter(ImageFilter.GaussianBlur(2.5 * S))
    shadow = Image.new("RGBA", (bw, bh), (60, 60, 60, 255))
    shadow.putalpha(sh)
    img = Image.alpha_composite(img, shadow)
    d = ImageDraw.Draw(img)
    d.text((tx, ty), title, font=title_font, fill=(24, 24, 24))
    tb = d.textbbox((tx, ty), title, font=title_font)

    ver_font = font("DejaVuSans-Bold.ttf", 13 * S)
    ver = "V1.0  \u00b7  3 Level - Demo"
    vb = d.textbbox((0, 0), ver, font=ver_font)
    d.text((tb[2] - (vb[2] - vb[0]), tb[3] + 12 * S), ver, font=ver_font, fill=(150, 40, 30))

    small = font("DejaVuSans.ttf", 10 * S)
    credit = "\u00a9 QuibGame-Team"
    cb = d.textbbox((0, 0), credit, font=small)
    d.text((tb[2] - (cb[2] - cb[0]), tb[3] + 34 * S), credit, font=small, fill=(110, 110, 110))

    # Below the frame, left of the OK button: the subtitle in two lines.
    lines = ["Das einzige Spiel, bei dem Dein IQ", "auch negativ werden kann."]
    sub_font = font("DejaVuSans-BoldOblique.ttf", 11 * S)
    y = fy1 + 7 * S
    for line in lines:
        d.text((fx0 + 2 * S, y), line, font=sub_font, fill=(45, 45, 45))
        y += 14 * S
    assert max(d.textbbox((0, 0), l, font=sub_font)[2] for l in lines) < (OK_LEFT - 18) * S

    # A hazard footer across the whole visible width, under the OK button.
    band_y, band_h = 206 * S, 8 * S
    band = hazard_stripes(bw, band_h, 8 * S)
    img.paste(band, (0, band_y))
    d.line([(0, band_y), (bw, band_y)], fill=BLACK, width=S)
    d.line([(0, band_y + band_h - S), (bw, band_y + band_h - S)], fill=BLACK, width=S)

    out = img.convert("RGB").resize((W, H), Image.LANCZOS)

    # The panel's edge along what the window shows, drawn at the final size so its lines stay
    # one pixel wide; beyond it (cut off by the window) the panel simply goes on.
    f = ImageDraw.Draw(out)
    f.line([(0, VIS_H - 1), (0, 0), (VIS_W - 1, 0)], fill=(255, 255, 255))
    f.line([(VIS_W - 1, 1), (VIS_W - 1, VIS_H - 1)], fill=(150, 150, 150))
    return out


def save_bmp32_rgba(rgba, path):
    """A full-colour RGBA icon as a 32-bit BMP with straight alpha."""
    w, h = rgba.size
    raw = rgba.tobytes()
    rows = [raw[4 * w * y:4 * w * (y + 1)] for y in range(h)]
    with open(path, "wb") as f:
        f.write(bmp32_bytes(w, h, rows))


# ---------------------------------------------------------- scalable icon

def rounded_triangle_path(verts, centre, circumradius, corner):
    """SVG shape of a triangle with corners rounded by `corner`, built as
    rounded_triangle_mask builds it: the triangle shrunk by `corner` and
    grown back with round joins (a stroke of twice that width)."""
    inradius = circumradius / 2.0
    corner = max(0.0, min(corner, inradius * 0.9))
    inner = shrink(verts, centre, (inradius - corner) / inradius)
    points = " ".join(f"{x:.2f},{y:.2f}" for x, y in inner)
    return f'points="{points}" stroke-width="{2 * corner:.2f}" stroke-linejoin="round"'


def svg_icon():
    """The full-colour desktop icon as SVG, with the geometry of
    draw_warning_icon(size, rich=True), for the hicolor scalable folder."""
    size = 256.0
    verts, centre, R = triangle_vertices(size, 0.0, size * 0.04)
    verts = shrink(verts, centre, 0.95)
    R *= 0.95
    border = R * 0.12
    corner = R * 0.16
    factor = (R / 2 - border) / (R / 2)
    inner_verts = shrink(verts, centre, factor)
    inner_corner = max(corner - border, R * 0.04)
    rim_verts = shrink(inner_verts, centre, 0.94)
    field = R / 2 - border
    r_out = field * 0.74
    hub = r_out / 5.0
    cx, cy = centre[0], centre[1] + R * 0.02
    r_gap = 1.5 * hub
    ys = [p[1] for p in inner_verts]

    def at(r, deg):
        a = math.radians(deg)
        return f"{cx + r * math.cos(a):.2f},{cy + r * math.sin(a):.2f}"

    blades = []
    for mid in (90, 210, 330):  # clockwise from 3 o'clock, one blade pointing down
        a0, a1 = mid - 30, mid + 30
        blades.append(f"M{at(r_gap, a0)} L{at(r_out, a0)} A{r_out:.2f},{r_out:.2f} 0 0 1 "
                      f"{at(r_out, a1)} L{at(r_gap, a1)} A{r_gap:.2f},{r_gap:.2f} 0 0 0 "
                      f"{at(r_gap, a0)} Z")
    hexa = lambda c: "#%02x%02x%02x" % c
    off = R * 0.05
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<!-- QuibGame's desktop icon, drawn by assets/make_assets.py. -->
<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">
  <defs>
    <linearGradient id="fill" gradientUnits="userSpaceOnUse" x1="0" y1="{min(ys):.2f}" x2="0" y2="{max(ys):.2f}">
      <stop offset="0" stop-color="{hexa(YELLOW_LIGHT)}"/>
      <stop offset="1" stop-color="{hexa(YELLOW_DEEP)}"/>
    </linearGradient>
    <filter id="blur" filterUnits="userSpaceOnUse" x="0" y="0" width="256" height="256">
      <feGaussianBlur stdDeviation="{R * 0.045:.2f}"/>
    </filter>
  </defs>
  <polygon transform="translate({off:.2f},{off:.2f})" fill="#000000" stroke="#000000" opacity="0.35" filter="url(#blur)" {rounded_triangle_path(verts, centre, R, corner)}/>
  <polygon fill="{hexa(BLACK)}" stroke="{hexa(BLACK)}" {rounded_triangle_path(verts, centre, R, corner)}/>
  <polygon fill="url(#fill)" stroke="url(#fill)" {rounded_triangle_path(inner_verts, centre, R * factor, inner_corner)}/>
  <polygon fill="none" stroke="#fffac8" stroke-opacity="0.43" stroke-width="{R * factor * 0.03:.2f}" stroke-linejoin="round" points="{" ".join(f"{x:.2f},{y:.2f}" for x, y in rim_verts)}"/>
  <path fill="{hexa(BLACK)}" d="{" ".join(blades)}"/>
  <circle fill="{hexa(BLACK)}" cx="{cx:.2f}" cy="{cy:.2f}" r="{hub:.2f}"/>
</svg>
"""


# -------------------------------------------------------------------- main

def main():
    splash = draw_splash()
    splash.save(os.path.join(HERE, "splash.bmp"))  # RGB: 24-bit BMP

    icon32 = to_16_colours(draw_warning_icon(32))
    icon16 = to_16_colours(draw_warning_icon(16))
    save_png16(icon32, os.path.join(HERE, "quibgame-32.png"))
    save_bmp32(icon32, os.path.join(HERE, "quibgame-32.bmp"))  # read at start-up
    write_ico_4bit([icon32, icon16], os.path.join(HERE, "quibgame.ico"))

    tilt32 = to_16_colours(draw_warning_icon(32, TILT_DEGREES))
    tilt16 = to_16_colours(draw_warning_icon(16, TILT_DEGREES))
    save_png16(tilt32, os.path.join(HERE, "quibgame-tilted-32.png"))
    write_ico_4bit([tilt32, tilt16], os.path.join(HERE, "quibgame-tilted.ico"))

    # The window icon at the other sizes a desktop asks for: 16-colour at 16 like the 32,
    # full colour from 48 up. Qt hands the X server no window icon above 128 pixels; larger
    # ones come from the hicolor icons through the desktop entry.
    save_bmp32(icon16, os.path.join(HERE, "quibgame-16.bmp"))
    for size in (48, 64, 128):
        save_bmp32_rgba(draw_warning_icon(size), os.path.join(HERE, f"quibgame-{size}.bmp"))

    for size in (16, 32, 48, 64, 128, 256):
        folder = os.path.join(HERE, "icons", "hicolor", f"{size}x{size}", "apps")
        os.makedirs(folder, exist_ok=True)
        draw_warning_icon(size).save(os.path.join(folder, APP_ID + ".png"), optimize=True)
    # The web player's icons for a phone's home screen and the browser's app list (its web app
    # manifest names both sizes).
    for size in (192, 512):
        draw_warning_icon(size).save(os.path.join(HERE, f"quibgame-{size}.png"), optimize=True)
    folder = os.path.join(HERE, "icons", "hicolor", "scalable", "apps")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, APP_ID + ".svg"), "w", encoding="utf-8") as f:
        f.write(svg_icon())
    return 0


if __name__ == "__main__":
    sys.exit(main())
