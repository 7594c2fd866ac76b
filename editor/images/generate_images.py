#!/usr/bin/python3
"""Draws the editor's six PNG images into this folder.

Needs Python 3 with Pillow (Debian: python3-pil) and the DejaVu fonts
(Debian: fonts-dejavu-core). Output is deterministic: every random texture
comes from a fixed seed. The build uses the committed PNGs; run this only
to change the artwork:

    editor/images/generate_images.py [--preview preview.png]

--preview also writes the window as a user sees it (background, controls
and read-outs composed at their editor positions) for checking alignment.
"""

import argparse
import math
import os
import random
import struct

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
FONT_DIR = "/usr/share/fonts/truetype/dejavu"
FONT_BOLD = os.path.join(FONT_DIR, "DejaVuSans-Bold.ttf")
FONT_BOOK = os.path.join(FONT_DIR, "DejaVuSans.ttf")

# ---------------------------------------------------------------------------
# Editor geometry: the images must line up with where the editor puts things.

WINDOW_W, WINDOW_H = 800, 420

# The switch sits at (22, 11); it is one half of its picture, 54 x 54.
SWITCH_X, SWITCH_Y = 22, 11
SWITCH_SIZE = 54

# Three sliders, each as wide as the fader cap, all 265 tall from y 88.
SLIDER_XS = (140, 330, 520)
SLIDER_Y = 88
SLIDER_W, SLIDER_H = 140, 265

# The fader cap picture; its top runs from -2 (value 1) to 186 (value 0)
# inside the slider, the framework's thumb radius being 12.
THUMB_W, THUMB_H = 140, 67
THUMB_RADIUS = 12

# The logo button and the notice disc that overlaps its top right corner.
LOGO_X, LOGO_Y = 539, 12
LOGO_W, LOGO_H = 253, 54
NOTICE_X, NOTICE_Y, NOTICE_SIZE = 770, 6, 24

# Read-outs: five 20 x 33 cells from these x positions, glyph tops at 339;
# the point's cell is 11 wide.
READOUT_XS = (163, 353, 543)
READOUT_Y = 339
READOUT_CELLS = 5
CELL_W, CELL_H = 20, 33
POINT_W = 11

# ---------------------------------------------------------------------------
# Our own artwork choices.

SEED = 20261214
SS = 4  # supersampling for anti-aliased shapes

# The cap's body inside its picture: narrower than the slider so the scale
# ticks at the slot's sides stay visible, and ending a few rows above the
# picture's bottom so the lowest cap clears the read-out window.
CAP_LEFT, CAP_RIGHT = 20, 120          # columns [20, 120)
CAP_TOP, CAP_BOTTOM = 5, 58            # rows [5, 58)
CAP_LINE = (CAP_TOP + CAP_BOTTOM) // 2  # the indicator line's row


def thumb_top(value):
    """The cap's top inside the slider for a value, as the slider draws it
    (single-precision arithmetic, truncation toward zero)."""
    f = lambda v: struct.unpack("f", struct.pack("f", v))[0]
    track_top, track_bottom = THUMB_RADIUS, SLIDER_H - THUMB_RADIUS
    pos = f(track_top + (1.0 - value) * (track_bottom - track_top))
    half = THUMB_H // 2
    a = f(track_bottom - half)
    a = f(a - THUMB_RADIUS)
    a = f(a / f(THUMB_RADIUS + track_bottom))
    a = f(a * pos)
    a = f(a - THUMB_RADIUS)
    return int(a)


# The slot: the full slider width, covering the cap body's whole travel
# (y 91 at value 1 down to 332 at value 0, in the window).
CAP_TRAVEL_TOP = SLIDER_Y + thumb_top(1.0) + CAP_TOP
CAP_TRAVEL_BOTTOM = SLIDER_Y + thumb_top(0.0) + CAP_BOTTOM  # exclusive
SLOT_TOP = CAP_TRAVEL_TOP - 7
SLOT_BOTTOM = CAP_TRAVEL_BOTTOM + 1

# Read-out windows: around the five cells, centred on the slider, just
# below the slot (the text is right-aligned and ends 9 px before the fifth
# cell's edge, so the wider left margin balances).
READOUT_FIELD_W = READOUT_CELLS * CELL_W
WINDOW_PAD_X = 8
WINDOW_PAD_Y = 3
WINDOW_TOP = READOUT_Y - WINDOW_PAD_Y
WINDOW_BOTTOM = READOUT_Y + CELL_H + WINDOW_PAD_Y
CAPTION_Y = WINDOW_BOTTOM + 6
CAPTIONS = ("LOW", "MID", "HIGH")

# The well around the switch.
WELL_MARGIN = 5

# Side panels: left of the first slot and right of the last, under the header.
HEADER_BOTTOM = 78
SIDE_MARGIN = 10
LEFT_PANEL = (SIDE_MARGIN, HEADER_BOTTOM + 6, SLIDER_XS[0] - 16, WINDOW_H - SIDE_MARGIN)
RIGHT_PANEL = (SLIDER_XS[2] + SLIDER_W + 16, HEADER_BOTTOM + 6, WINDOW_W - SIDE_MARGIN,
               WINDOW_H - SIDE_MARGIN)

# Colours.
METAL_TOP = (64, 104, 166)
METAL_BOTTOM = (40, 70, 126)
WELL_TOP = (10, 16, 28)
WELL_BOTTOM = (20, 30, 48)
LCD_TOP = (4, 10, 20)
LCD_BOTTOM = (10, 22, 38)
DIGIT_BLUE = (150, 215, 255)
DIGIT_GLOW = (60, 150, 255)


# ---------------------------------------------------------------------------
# Helpers


def shape_mask(size, draw_fn, scale=SS):
    """An anti-aliased L mask: draw_fn(draw, s) draws at scale s in white."""
    w, h = size
    big = Image.new("L", (w * scale, h * scale), 0)
    draw_fn(ImageDraw.Draw(big), scale)
    return big.resize((w, h), Image.LANCZOS)


def rrect_mask(size, box, radius):
    x0, y0, x1, y1 = box
    return shape_mask(size, lambda d, s: d.rounded_rectangle(
        (x0 * s, y0 * s, x1 * s - 1, y1 * s - 1), radius * s, fill=255))


def vgradient(size, top, bottom, y0=0, y1=None):
    w, h = size
    y1 = h if y1 is None else y1
    img = Image.new("RGB", (1, h))
    for y in range(h):
        t = min(1.0, max(0.0, (y - y0) / max(1, y1 - y0 - 1)))
        img.putpixel((0, y), tuple(int(round(a + (b - a) * t)) for a, b in zip(top, bottom)))
    return img.resize((w, h))


def offset(mask, dx, dy):
    return ImageChops.offset(mask, dx, dy)


def solid(size, colour):
    return Image.new("RGB", size, colour)


def paint(img, colour, mask):
    """Composite a colour through a mask onto an RGB image."""
    img.paste(solid(img.size, colour), (0, 0), mask)


def scale_mask(mask, factor):
    return mask.point(lambda v: int(v * factor))


def noise_image(size, rng):
    w, h = size
    return Image.frombytes("L", size, rng.randbytes(w * h))


def modulate(img, mod, strength):
    """Brighten/darken img by a 128-centred L image, `strength` per unit."""
    pos = mod.point(lambda v: int(max(0, v - 128) * strength))
    neg = mod.point(lambda v: int(max(0, 128 - v) * strength))
    img = ImageChops.add(img, Image.merge("RGB", (pos, pos, pos)))
    return ImageChops.subtract(img, Image.merge("RGB", (neg, neg, neg)))


def stretch_contrast(l_img, lo, hi):
    """Map an L image's lo..hi range to 0..255 around 128."""
    return l_img.point(lambda v: int(max(0, min(255, (v - lo) * 255 / max(1, hi - lo)))))


def text_mask(size, xy, text, font, anchor="la", spacing=0):
    """Text as an L mask, with extra letter spacing in pixels."""
    mask = Image.new("L", size, 0)
    d = ImageDraw.Draw(mask)
    if spacing == 0:
        d.text(xy, text, font=font, fill=255, anchor=anchor)
        return mask
    widths = [font.getlength(c) for c in text]
    total = sum(widths) + spacing * (len(text) - 1)
    x, y = xy
    if anchor[0] == "m":
        x -= total / 2
    for c, w in zip(text, widths):
        d.text((x, y), c, font=font, fill=255, anchor="l" + anchor[1])
        x += w + spacing
    return mask


def print_text(img, mask, colour=(214, 228, 250), shadow=0.7):
    """Silk-screened lettering: light ink with a faint dark shadow below."""
    paint(img, (6, 14, 32), scale_mask(offset(mask, 0, 1), shadow))
    paint(img, colour, mask)


def inset(img, box, radius, top, bottom, shadow=0.6):
    """A recessed area: dark gradient fill, inner shadow, bevelled rim."""
    size = img.size
    mask = rrect_mask(size, box, radius)
    # Rim: dark above/left where the metal falls into the recess, light below/right.
    outer = rrect_mask(size, (box[0] - 2, box[1] - 2, box[2] + 2, box[3] + 2), radius + 2)
    rim_dark = ImageChops.subtract(outer, offset(outer, 2, 2))
    rim_light = ImageChops.subtract(outer, offset(outer, -2, -2))
    paint(img, (12, 22, 44), scale_mask(rim_dark, 0.7))
    paint(img, (170, 200, 240), scale_mask(rim_light, 0.55))
    paint(img, (20, 32, 60), scale_mask(outer, 0.5))
    fill = vgradient(size, top, bottom, box[1], box[3])
    img.paste(fill, (0, 0), mask)
    # Inner shadow along the top and left.
    inner = ImageChops.subtract(mask, offset(mask, 3, 4)).filter(ImageFilter.GaussianBlur(2.5))
    inner = ImageChops.multiply(inner, mask)
    paint(img, (0, 0, 0), scale_mask(inner, shadow))
    # A faint lip of light on the bottom inner edge.
    lip = ImageChops.subtract(mask, offset(mask, 0, -1))
    paint(img, (80, 110, 160), scale_mask(lip, 0.5))
    return mask


def screw(img, cx, cy, r=5, angle=30):
    size = img.size
    body = shape_mask(size, lambda d, s: d.ellipse(
        ((cx - r) * s, (cy - r) * s, (cx + r) * s, (cy + r) * s), fill=255))
    hole = shape_mask(size, lambda d, s: d.ellipse(
        ((cx - r - 1) * s, (cy - r - 1) * s, (cx + r + 1) * s, (cy + r + 1) * s), fill=255))
    paint(img, (14, 24, 46), scale_mask(hole, 0.8))
    shade = vgradient(size, (205, 215, 230), (95, 110, 135), cy - r, cy + r)
    img.paste(shade, (0, 0), body)
    a = math.radians(angle)
    dx, dy = math.cos(a) * (r - 1.5), math.sin(a) * (r - 1.5)
    slot = shape_mask(size, lambda d, s: d.line(
        ((cx - dx) * s, (cy - dy) * s, (cx + dx) * s, (cy + dy) * s), fill=255, width=int(1.6 * s)))
    paint(img, (40, 48, 62), slot)
    hi = shape_mask(size, lambda d, s: d.arc(
        ((cx - r + 1) * s, (cy - r + 1) * s, (cx + r - 1) * s, (cy + r - 1) * s), 200, 290,
        fill=255, width=s))
    paint(img, (255, 255, 255), scale_mask(hi, 0.6))


def save_png(img, name, mode):
    assert img.mode == mode, (name, img.mode)
    path = os.path.join(HERE, name)
    img.save(path, "PNG", optimize=True)
    return path


# ---------------------------------------------------------------------------
# Background


def brushed_metal(size, rng):
    w, h = size
    img = vgradient(size, METAL_TOP, METAL_BOTTOM)
    # Long horizontal grain: each row its own noise, stretched sideways.
    grain = noise_image((w // 40, h), rng).resize((w, h), Image.BICUBIC)
    grain = stretch_contrast(grain, 60, 196)
    fine = noise_image((w // 5, h), rng).resize((w, h), Image.BILINEAR)
    img = modulate(img, grain, 0.06)
    img = modulate(img, fine, 0.045)
    # A soft diagonal sheen across the panel.
    sheen = Image.new("L", size, 0)
    d = ImageDraw.Draw(sheen)
    d.polygon([(w * 0.20, 0), (w * 0.48, 0), (w * 0.30, h), (w * 0.02, h)], fill=60)
    d.polygon([(w * 0.55, 0), (w * 0.62, 0), (w * 0.44, h), (w * 0.37, h)], fill=35)
    sheen = sheen.filter(ImageFilter.GaussianBlur(40))
    paint(img, (190, 215, 255), sheen)
    return img


def grille(img, box):
    """A perforated grille of staggered round holes."""
    x0, y0, x1, y1 = box
    pitch = 9
    holes = Image.new("L", (img.width * SS, img.height * SS), 0)
    lights = Image.new("L", holes.size, 0)
    dh, dl = ImageDraw.Draw(holes), ImageDraw.Draw(lights)
    row = 0
    y = y0 + pitch / 2
    while y + 3 < y1:
        x = x0 + pitch / 2 + (pitch / 2 if row % 2 else 0)
        while x + 3 < x1:
            r = 2.6
            dh.ellipse(((x - r) * SS, (y - r) * SS, (x + r) * SS, (y + r) * SS), fill=255)
            dl.ellipse(((x - r) * SS, (y - r + 1) * SS, (x + r) * SS, (y + r + 1) * SS), fill=255)
            x += pitch
        y += pitch * 0.87
        row += 1
    holes = holes.resize(img.size, Image.LANCZOS)
    lights = ImageChops.subtract(lights.resize(img.size, Image.LANCZOS), holes)
    paint(img, (150, 180, 225), scale_mask(lights, 0.45))
    paint(img, (3, 6, 12), holes)


def side_panel(img, box, rng, label):
    x0, y0, x1, y1 = box
    inset(img, box, 8, (30, 52, 96), (22, 40, 78), shadow=0.45)
    # Grille in the middle, screws in the corners, a vertical nameplate line.
    grille(img, (x0 + 14, y0 + 30, x1 - 14, y1 - 30))
    for sx, sy in ((x0 + 11, y0 + 11), (x1 - 11, y0 + 11), (x0 + 11, y1 - 11), (x1 - 11, y1 - 11)):
        screw(img, sx, sy, 4, angle=rng.randrange(0, 180))
    font = ImageFont.truetype(FONT_BOLD, 8)
    m = text_mask(img.size, ((x0 + x1) / 2, y1 - 16), label, font, "mm", spacing=2)
    print_text(img, m, colour=(150, 180, 225))


def ticks(img, sx):
    """Scale marks at both sides of a slot, one per tenth, at the cap's line."""
    size = img.size
    mask = Image.new("L", (size[0] * SS, size[1] * SS), 0)
    d = ImageDraw.Draw(mask)
    for i in range(11):
        y = SLIDER_Y + thumb_top(i / 10) + CAP_LINE + 0.5
        major = i % 5 == 0
        length = 13 if major else 7
        for x_a, x_b in ((sx + 3, sx + 3 + length), (sx + SLIDER_W - 3 - length, sx + SLIDER_W - 3)):
            d.rectangle((x_a * SS, (y - 0.5) * SS, x_b * SS, (y + 0.5) * SS), fill=255)
    mask = mask.resize(size, Image.LANCZOS)
    paint(img, (120, 160, 215), scale_mask(mask, 0.85))


def slot(img, sx):
    inset(img, (sx, SLOT_TOP, sx + SLIDER_W, SLOT_BOTTOM), 6, WELL_TOP, WELL_BOTTOM)
    # The groove the cap rides on, along the travel of its line.
    cx = sx + SLIDER_W // 2
    g_top = SLIDER_Y + thumb_top(1.0) + CAP_LINE - 4
    g_bottom = SLIDER_Y + thumb_top(0.0) + CAP_LINE + 5
    groove = rrect_mask(img.size, (cx - 3, g_top, cx + 3, g_bottom), 3)
    paint(img, (0, 0, 0), groove)
    edge = ImageChops.subtract(offset(groove, 0, 1), groove)
    paint(img, (60, 90, 140), scale_mask(edge, 0.6))
    ticks(img, sx)


def readout_window(img, sx):
    cx = sx + SLIDER_W // 2
    half = READOUT_FIELD_W // 2 + WINDOW_PAD_X
    box = (cx - half, WINDOW_TOP, cx + half, WINDOW_BOTTOM)
    mask = inset(img, box, 4, LCD_TOP, LCD_BOTTOM, shadow=0.7)
    # Glass: a faint reflection across the upper part of the window.
    refl = Image.new("L", img.size, 0)
    ImageDraw.Draw(refl).polygon(
        [(box[0], box[1]), (box[2], box[1]), (box[2], box[1] + 10), (box[0], box[1] + 16)], fill=22)
    paint(img, (140, 190, 255), ImageChops.multiply(refl, mask))


def caption(img, sx, text):
    cx = sx + SLIDER_W // 2
    font = ImageFont.truetype(FONT_BOLD, 12)
    m = text_mask(img.size, (cx, CAPTION_Y), text, font, "mt", spacing=3)
    print_text(img, m)


def switch_well(img):
    m = WELL_MARGIN
    inset(img, (SWITCH_X - m, SWITCH_Y - m, SWITCH_X + SWITCH_SIZE + m, SWITCH_Y + SWITCH_SIZE + m),
          6, WELL_TOP, WELL_BOTTOM)


def header(img):
    w = img.width
    # A machined line separating the header strip from the main face.
    line = Image.new("L", img.size, 0)
    ImageDraw.Draw(line).rectangle((SIDE_MARGIN, HEADER_BOTTOM, w - SIDE_MARGIN - 1, HEADER_BOTTOM), fill=255)
    paint(img, (16, 30, 60), scale_mask(line, 0.8))
    paint(img, (150, 185, 235), scale_mask(offset(line, 0, 1), 0.5))
    # The switch's label and the product line beside it.
    x = SWITCH_X + SWITCH_SIZE + WELL_MARGIN + 14
    font = ImageFont.truetype(FONT_BOLD, 11)
    print_text(img, text_mask(img.size, (x, SWITCH_Y + 17), "ENHANCE", font, "lm", spacing=2))
    font = ImageFont.truetype(FONT_BOOK, 9)
    print_text(img, text_mask(img.size, (x, SWITCH_Y + 35), "ON / OFF", font, "lm", spacing=1),
               colour=(150, 180, 225))


def frame(img):
    w, h = img.size
    # Rounded outer bevel: light top/left edge, dark bottom/right edge.
    d = ImageDraw.Draw(img)
    d.rectangle((0, 0, w - 1, h - 1), outline=(12, 20, 40))
    edge = Image.new("L", img.size, 0)
    ImageDraw.Draw(edge).line([(1, h - 2), (1, 1), (w - 2, 1)], fill=255)
    paint(img, (170, 200, 245), scale_mask(edge, 0.6))
    edge = Image.new("L", img.size, 0)
    ImageDraw.Draw(edge).line([(2, h - 2), (w - 2, h - 2), (w - 2, 2)], fill=255)
    paint(img, (10, 18, 36), scale_mask(edge, 0.6))


def make_background():
    rng = random.Random(SEED)
    img = brushed_metal((WINDOW_W, WINDOW_H), rng)
    header(img)
    switch_well(img)
    side_panel(img, LEFT_PANEL, rng, "3-BAND")
    side_panel(img, RIGHT_PANEL, rng, "ENHANCER")
    for sx, text in zip(SLIDER_XS, CAPTIONS):
        slot(img, sx)
        readout_window(img, sx)
        caption(img, sx, text)
    frame(img)
    return img


# ---------------------------------------------------------------------------
# Fader cap


def over(img, colour, mask):
    """Composite a colour (RGBA) through a mask onto an RGBA image."""
    top = Image.new("RGBA", img.size, colour)
    top.putalpha(ImageChops.multiply(mask, Image.new("L", img.size, colour[3])))
    return Image.alpha_composite(img, top)


def make_thumb():
    size = (THUMB_W, THUMB_H)
    body = rrect_mask(size, (CAP_LEFT, CAP_TOP, CAP_RIGHT, CAP_BOTTOM), 5)
    inner = rrect_mask(size, (CAP_LEFT + 1, CAP_TOP + 1, CAP_RIGHT - 1, CAP_BOTTOM - 1), 4)
    img = Image.new("RGBA", size, (0, 0, 0, 0))
    # Soft drop shadow beneath the cap.
    img = over(img, (0, 0, 0, 115), offset(body, 0, 3).filter(ImageFilter.GaussianBlur(2.5)))
    # Smoked glass: brighter and denser at the top, clearer lower down, so
    # the slot's groove shows through.
    glass = Image.new("RGBA", size, (0, 0, 0, 0))
    gd = ImageDraw.Draw(glass)
    for y in range(THUMB_H):
        t = min(1.0, max(0.0, (y - CAP_TOP) / (CAP_BOTTOM - CAP_TOP)))
        gd.line([(0, y), (THUMB_W, y)],
                fill=(int(205 - 70 * t), int(222 - 60 * t), int(245 - 40 * t), int(165 - 55 * t)))
    glass.putalpha(ImageChops.multiply(glass.getchannel("A"), body))
    img = Image.alpha_composite(img, glass)
    # A sheen on the upper half of the glass.
    sheen = rrect_mask(size, (CAP_LEFT + 2, CAP_TOP + 2, CAP_RIGHT - 2, CAP_LINE - 3), 3)
    img = over(img, (255, 255, 255, 40), sheen)
    # Grip ridges above and below the line.
    d = ImageDraw.Draw(img)
    for k in range(1, 4):
        for y in (CAP_LINE - 6 * k, CAP_LINE + 6 * k):
            d.line([(CAP_LEFT + 10, y), (CAP_RIGHT - 11, y)], fill=(24, 36, 60, 150))
            d.line([(CAP_LEFT + 10, y + 1), (CAP_RIGHT - 11, y + 1)], fill=(235, 245, 255, 110))
    # The indicator line, lit in the read-outs' blue.
    line = Image.new("L", size, 0)
    ImageDraw.Draw(line).rectangle((CAP_LEFT + 3, CAP_LINE - 1, CAP_RIGHT - 4, CAP_LINE + 1), fill=255)
    img = over(img, DIGIT_GLOW + (255,), scale_mask(line.filter(ImageFilter.GaussianBlur(1.5)), 0.8))
    img = over(img, (225, 245, 255, 255), line)
    # Rim: a dark outline and a bright top edge.
    img = over(img, (16, 26, 48, 230), ImageChops.subtract(body, inner))
    top_edge = rrect_mask(size, (CAP_LEFT + 2, CAP_TOP + 1, CAP_RIGHT - 2, CAP_TOP + 3), 1)
    img = over(img, (255, 255, 255, 210), top_edge)
    return img


# ---------------------------------------------------------------------------
# Switch


def bolt_mask(size):
    """A lightning bolt centred in the 54 x 54 face."""
    pts = [(31, 8), (16, 30), (26, 30), (21, 46), (38, 22), (28, 22), (33, 8)]
    return shape_mask(size, lambda d, k: d.polygon([(x * k, y * k) for x, y in pts], fill=255))


def switch_face(on):
    size = (SWITCH_SIZE, SWITCH_SIZE)
    img = solid(size, WELL_TOP)
    body = rrect_mask(size, (1, 1, SWITCH_SIZE - 1, SWITCH_SIZE - 1), 6)
    if on:
        face = vgradient(size, (255, 168, 60), (226, 96, 10))
        glow = Image.new("L", size, 0)
        ImageDraw.Draw(glow).ellipse((8, 6, 46, 48), fill=255)
        face.paste(solid(size, (255, 220, 140)), (0, 0), scale_mask(glow.filter(ImageFilter.GaussianBlur(9)), 0.7))
    else:
        face = vgradient(size, (150, 156, 166), (100, 106, 116))
    img.paste(face, (0, 0), body)
    # Bevel.
    inner = rrect_mask(size, (3, 3, SWITCH_SIZE - 3, SWITCH_SIZE - 3), 4)
    rim = ImageChops.subtract(body, inner)
    top_rim = ImageChops.multiply(rim, vgradient(size, (255,) * 3, (0,) * 3).convert("L"))
    paint(img, (255, 255, 255), scale_mask(top_rim, 0.45))
    bottom_rim = ImageChops.multiply(rim, vgradient(size, (0,) * 3, (255,) * 3).convert("L"))
    paint(img, (0, 0, 0), scale_mask(bottom_rim, 0.35))
    bolt = bolt_mask(size)
    if on:
        glow = bolt.filter(ImageFilter.GaussianBlur(3))
        paint(img, (255, 250, 200), scale_mask(glow, 0.9))
        paint(img, (255, 255, 236), bolt)
    else:
        paint(img, (230, 234, 240), scale_mask(offset(bolt, 0, 1), 0.6))
        paint(img, (62, 66, 74), bolt)
    return img


def make_switch():
    img = Image.new("RGB", (SWITCH_SIZE, SWITCH_SIZE * 2))
    img.paste(switch_face(False), (0, 0))
    img.paste(switch_face(True), (0, SWITCH_SIZE))
    return img


# ---------------------------------------------------------------------------
# Logo


LOGO_EMBLEM_W = 52  # the prism and its spectrum, left of the wordmark
LOGO_MARGIN = 4      # clear space inside the logo's right edge


def make_logo():
    size = (LOGO_W, LOGO_H)
    img = Image.new("RGBA", size, (0, 0, 0, 0))
    cy = LOGO_H / 2

    # A prism: a white beam enters from the left, a spectrum fans out right.
    apex, base_y, half_base = (22, cy - 15), cy + 13, 16
    tri = [apex, (apex[0] - half_base, base_y), (apex[0] + half_base, base_y)]
    hit_in = (apex[0] - 7, cy - 2)      # where the beam meets the left face
    hit_out = (apex[0] + 7, cy - 2)     # where the spectrum leaves the right face
    img = over(img, (255, 255, 255, 235), shape_mask(size, lambda d, s: d.line(
        [(0, (cy + 5) * s), (hit_in[0] * s, hit_in[1] * s)], fill=255, width=int(1.6 * s))))
    img = over(img, (255, 255, 255, 150), shape_mask(size, lambda d, s: d.line(
        [(hit_in[0] * s, hit_in[1] * s), (hit_out[0] * s, hit_out[1] * s)], fill=255, width=s)))
    spectrum = [(255, 64, 64), (255, 150, 40), (255, 230, 60), (70, 215, 100), (60, 160, 255), (140, 90, 255)]
    fan_x, fan_top, fan_step = LOGO_EMBLEM_W - 4, cy - 9, 4.0
    for i, c in enumerate(spectrum):
        y0, y1 = fan_top + i * fan_step, fan_top + (i + 1) * fan_step
        img = over(img, c + (255,), shape_mask(size, lambda d, s, y0=y0, y1=y1: d.polygon(
            [(hit_out[0] * s, hit_out[1] * s), (fan_x * s, y0 * s), (fan_x * s, y1 * s)], fill=255)))
    img = over(img, (210, 235, 255, 90), shape_mask(size, lambda d, s: d.polygon(
        [(x * s, y * s) for x, y in tri], fill=255)))
    img = over(img, (250, 252, 255, 255), shape_mask(size, lambda d, s: d.polygon(
        [(x * s, y * s) for x, y in tri], outline=255, width=int(2.2 * s))))

    # The wordmark, sized to fill the rest of the width.
    text = "PRISMORA"
    spacing = 3
    room = LOGO_W - LOGO_EMBLEM_W - 6 - LOGO_MARGIN
    px = 40
    while True:
        font = ImageFont.truetype(FONT_BOLD, px)
        if sum(font.getlength(c) for c in text) + spacing * (len(text) - 1) <= room:
            break
        px -= 1
    tx = LOGO_EMBLEM_W + 6
    mask = text_mask(size, (tx, cy), text, font, "lm", spacing=spacing)
    img = over(img, (4, 10, 28, 170), offset(mask, 1, 2).filter(ImageFilter.GaussianBlur(1.3)))
    fill = vgradient(size, (255, 255, 255), (178, 208, 242), int(cy - px * 0.4), int(cy + px * 0.4))
    fill = fill.convert("RGBA")
    fill.putalpha(mask)
    img = Image.alpha_composite(img, fill)
    return img


# ---------------------------------------------------------------------------
# Digits

# Seven segments: a top, b upper right, c lower right, d bottom, e lower
# left, f upper left, g middle.
DIGIT_SEGMENTS = {
    0: "abcdef", 1: "bc", 2: "abdeg", 3: "abcdg", 4: "bcfg",
    5: "acdfg", 6: "acdefg", 7: "abc", 8: "abcdefg", 9: "abcdfg",
}
# The digit's box inside its 20 x 33 cell, and the segment thickness.
DIGIT_LEFT, DIGIT_RIGHT = 3.0, 17.0
DIGIT_TOP, DIGIT_BOTTOM = 3.5, 29.5
SEG_T = 3.3
SLANT = 0.08  # italic lean: x shift per pixel of height


def segment_polygons(segments):
    l, r, t, b = DIGIT_LEFT, DIGIT_RIGHT, DIGIT_TOP, DIGIT_BOTTOM
    m = (t + b) / 2
    h = SEG_T / 2
    gap = 0.6

    def horizontal(y):
        return [(l + gap, y), (l + h + gap, y - h), (r - h - gap, y - h), (r - gap, y),
                (r - h - gap, y + h), (l + h + gap, y + h)]

    def vertical(x, y0, y1):
        return [(x, y0 + gap), (x + h, y0 + h + gap), (x + h, y1 - h - gap), (x, y1 - gap),
                (x - h, y1 - h - gap), (x - h, y0 + h + gap)]

    shapes = {
        "a": horizontal(t + h), "g": horizontal(m), "d": horizontal(b - h),
        "f": vertical(l + h, t + h, m), "b": vertical(r - h, t + h, m),
        "e": vertical(l + h, m, b - h), "c": vertical(r - h, m, b - h),
    }
    return [shapes[s] for s in segments]


def slant(pts):
    # Lean to the right around the cell's middle row.
    mid = CELL_H / 2
    return [(x + (mid - y) * SLANT, y) for x, y in pts]


def glyph(size, polygons=(), ellipses=()):
    """A light-blue glyph with a soft glow, RGBA."""
    def draw(d, s):
        for p in polygons:
            d.polygon([(x * s, y * s) for x, y in slant(p)], fill=255)
        for (x0, y0, x1, y1) in ellipses:
            (x0, y0), (x1, y1) = slant([(x0, y0), (x1, y1)])
            d.rounded_rectangle((x0 * s, y0 * s, x1 * s, y1 * s), 0.8 * s, fill=255)
    mask = shape_mask(size, draw, scale=8)
    glow = mask.filter(ImageFilter.GaussianBlur(1.6))
    img = Image.new("RGBA", size, DIGIT_GLOW + (0,))
    img.putalpha(scale_mask(glow, 0.7))
    face = Image.new("RGBA", size, DIGIT_BLUE + (255,))
    face.putalpha(mask)
    return Image.alpha_composite(img, face)


def make_digits():
    strip = Image.new("RGBA", (CELL_W, CELL_H * 10), (0, 0, 0, 0))
    for d in range(10):
        strip.paste(glyph((CELL_W, CELL_H), segment_polygons(DIGIT_SEGMENTS[d])), (0, CELL_H * d))
    return strip


def make_point():
    # A square dot sitting on the digits' baseline, centred in its cell.
    cx = POINT_W / 2
    dot = (cx - SEG_T / 2 - 0.3, DIGIT_BOTTOM - SEG_T - 0.3, cx + SEG_T / 2 + 0.3, DIGIT_BOTTOM)
    return glyph((POINT_W, CELL_H), ellipses=[dot])


# ---------------------------------------------------------------------------
# Preview


def readout_glyphs(x, value):
    text = ("%.1f" % value)[:READOUT_CELLS]
    pos = x + (READOUT_CELLS - len(text)) * CELL_W
    out = []
    for i, c in enumerate(text):
        if i > 0:
            pos += POINT_W if text[i - 1] == "." else CELL_W
        out.append((pos, c))
    return out


def make_preview(images, values=(1.0, 0.5, 0.123), on=True):
    img = images["backgroundImage.png"].convert("RGBA")
    strip, point = images["digitStripImage.png"], images["decimalPointImage.png"]
    for x, v in zip(READOUT_XS, values):
        for gx, c in readout_glyphs(x, v * 100):
            if c == ".":
                img.alpha_composite(point, (gx, READOUT_Y))
            else:
                i = int(c) if c.isdigit() else 0
                img.alpha_composite(strip.crop((0, i * CELL_H, CELL_W, (i + 1) * CELL_H)), (gx, READOUT_Y))
    thumb = images["sliderThumbImage.png"]
    for sx, v in zip(SLIDER_XS, values):
        layer = Image.new("RGBA", img.size, (0, 0, 0, 0))
        layer.paste(thumb, (sx, SLIDER_Y + thumb_top(v)))
        clip = Image.new("L", img.size, 0)
        ImageDraw.Draw(clip).rectangle((sx, SLIDER_Y, sx + SLIDER_W - 1, SLIDER_Y + SLIDER_H - 1), fill=255)
        layer.putalpha(ImageChops.multiply(layer.getchannel("A"), clip))
        img = Image.alpha_composite(img, layer)
    sw = images["enableButtonImage.png"]
    half = sw.crop((0, SWITCH_SIZE if on else 0, SWITCH_SIZE, SWITCH_SIZE * 2 if on else SWITCH_SIZE))
    img.paste(half, (SWITCH_X, SWITCH_Y))
    img.alpha_composite(images["logoImage.png"], (LOGO_X, LOGO_Y))
    d = ImageDraw.Draw(img)
    d.ellipse((NOTICE_X, NOTICE_Y, NOTICE_X + NOTICE_SIZE, NOTICE_Y + NOTICE_SIZE), fill=(255, 0, 0, 255))
    d.rectangle((NOTICE_X + 10, NOTICE_Y + 4, NOTICE_X + 13, NOTICE_Y + 13), fill=(255, 255, 255, 255))
    d.rectangle((NOTICE_X + 10, NOTICE_Y + 17, NOTICE_X + 13, NOTICE_Y + 20), fill=(255, 255, 255, 255))
    return img.convert("RGB")


# ---------------------------------------------------------------------------


def check_layout():
    """The drawn wells must hold what the editor puts in them."""
    assert SLOT_TOP <= CAP_TRAVEL_TOP and CAP_TRAVEL_BOTTOM <= SLOT_BOTTOM < WINDOW_TOP
    for sx, rx in zip(SLIDER_XS, READOUT_XS):
        cx = sx + SLIDER_W // 2
        half = READOUT_FIELD_W // 2 + WINDOW_PAD_X
        assert cx - half <= rx and rx + READOUT_FIELD_W <= cx + half
    assert WELL_MARGIN > 0 and SWITCH_X - WELL_MARGIN >= 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--preview", help="also write a composed preview of the window here")
    args = parser.parse_args()
    check_layout()

    images = {
        "backgroundImage.png": (make_background(), "RGB"),
        "sliderThumbImage.png": (make_thumb(), "RGBA"),
        "enableButtonImage.png": (make_switch(), "RGB"),
        "logoImage.png": (make_logo(), "RGBA"),
        "digitStripImage.png": (make_digits(), "RGBA"),
        "decimalPointImage.png": (make_point(), "RGBA"),
    }
    for name, (img, mode) in images.items():
        path = save_png(img, name, mode)
        print("%-24s %4d x %-4d %-4s %7d bytes" % (name, img.width, img.height, mode, os.path.getsize(path)))
    if args.preview:
        make_preview({k: v[0] for k, v in images.items()}).save(args.preview)
        print("preview:", args.preview)


if __name__ == "__main__":
    main()
