#!/usr/bin/python3
"""Draws the editor's pictures into editor/resources/.

Run by hand after changing a picture (needs Pillow: Debian's python3-pil):

    /usr/bin/python3 scripts/make_pictures.py [--sheet /tmp/sheet.png]

--sheet also writes every picture, the small ones scaled up 8x, onto one
contact sheet for judging them by eye. The build never runs this script; it
uses the committed PNG files.
"""

import argparse
import os
import sys

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.normpath(os.path.join(HERE, "..", "editor", "resources"))

# The toolbar's image list draws this grey transparent, so the toolbar
# images use it as their ground and nowhere else.
GROUND = (192, 192, 192)

# One small palette for every picture.
PALETTE = {
    "k": (0, 0, 0),
    "d": (64, 64, 64),
    "g": (128, 128, 128),
    "s": (224, 224, 224),
    "w": (255, 255, 255),
    "b": (0, 0, 128),
    "B": (48, 96, 208),
    "y": (255, 224, 96),
    "o": (208, 152, 40),
    "r": (192, 0, 0),
    "G": (0, 176, 0),
    "n": (160, 104, 48),
    "h": (184, 200, 228),
    "m": (120, 144, 184),
    "M": (72, 92, 136),
}

# 16x16 drawings, one character a pixel; "." is the ground.
CABINET16 = [
    "................",
    "..kkkkkkkkkkkk..",
    "..khhhhhhhhhhk..",
    "..khMMMMMMMMmk..",
    "..khMhwwwwhMmk..",
    "..khMmmmmmmMmk..",
    "..khMmmkkmmMmk..",
    "..khMMMMMMMMmk..",
    "..khmmmmmmmmmk..",
    "..khMMMMMMMMmk..",
    "..khMhwwwwhMmk..",
    "..khMmmmmmmMmk..",
    "..khMmmkkmmMmk..",
    "..khMMMMMMMMmk..",
    "..kkkkkkkkkkkk..",
    "...kk......kk...",
]

TOOLBAR = [
    ("new", [
        "................",
        "...kkkkkkkk.....",
        "...kwwwwwwkk....",
        "...kwwwwwwkwk...",
        "...kwwwwwwkwwk..",
        "...kwwwwwwkkkkk.",
        "...kwwwwwwwwwwk.",
        "...kwwwwwwwwwwk.",
        "...kwwwwwwwwwwk.",
        "...kwwwwwwwwwwk.",
        "...kwwwwwwwwwwk.",
        "...kwwwwwwwwwwk.",
        "...kwwwwwwwwwwk.",
        "...kwwwwwwwwwwk.",
        "...kkkkkkkkkkkk.",
        "................",
    ]),
    ("open", [
        "................",
        "................",
        "................",
        ".kkkk...........",
        "kooook..........",
        "koooookkkkkkk...",
        "kooooooooooook..",
        "koookkkkkkkkkkkk",
        "kookyyyyyyyyyyyk",
        "kookyyyyyyyyyyk.",
        "kokyyyyyyyyyyyk.",
        "kokyyyyyyyyyyk..",
        "kkyyyyyyyyyyyk..",
        "kkkkkkkkkkkkk...",
        "................",
        "................",
    ]),
    ("save", [
        "................",
        ".kkkkkkkkkkkkkk.",
        ".kbwwwwwwwwwwbk.",
        ".kbwwwwwwwwwwbk.",
        ".kbwggggggggwbk.",
        ".kbwwwwwwwwwwbk.",
        ".kbwggggggggwbk.",
        ".kbwwwwwwwwwwbk.",
        ".kbbbbbbbbbbbbk.",
        ".kbbbbbbbbbbbbk.",
        ".kbbbssssssbbbk.",
        ".kbbbsbbsssbbbk.",
        ".kbbbsbbsssbbbk.",
        ".kbbbssssssbbbk.",
        ".kkkkkkkkkkkkkk.",
        "................",
    ]),
    ("print", [
        "................",
        "....kkkkkkkk....",
        "....kwwwwwwk....",
        "....kwbbbbwk....",
        "....kwwwwwwk....",
        "..kkkkkkkkkkkk..",
        ".kssssssssssssk.",
        ".kssssssssssssk.",
        ".kssssssssssGsk.",
        ".kggggggggggggk.",
        ".kggkkkkkkkkggk.",
        ".kggkwwwwwwkggk.",
        ".kkkkwbbbbwkkkk.",
        "....kwwwwwwk....",
        "....kkkkkkkk....",
        "................",
    ]),
    ("cut", [
        "................",
        "....k......k....",
        "....kk....kk....",
        ".....k....k.....",
        ".....kk..kk.....",
        "......k..k......",
        "......kkkk......",
        ".......kk.......",
        "......kkkk......",
        "......r..r......",
        "...rrrr..rrrr...",
        "..r...r..r...r..",
        "..r...r..r...r..",
        "..r...r..r...r..",
        "...rrr....rrr...",
        "................",
    ]),
    ("copy", None),
    ("paste", [
        "................",
        "......kkkk......",
        "..kkkkdssdkkkk..",
        "..knnkkkkkknnk..",
        "..knwwwwwwwwnk..",
        "..knwwwwwwwwnk..",
        "..knwbbbbbbwnk..",
        "..knwwwwwwwwnk..",
        "..knwbbbbbwwnk..",
        "..knwwwwwwwwnk..",
        "..knwbbbbbbwnk..",
        "..knwwwwwwwwnk..",
        "..knwwwwwwwwnk..",
        "..knnnnnnnnnnk..",
        "..kkkkkkkkkkkk..",
        "................",
    ]),
    ("bold", [
        "................",
        "................",
        "...kkkkkkkk.....",
        "....kkk..kkk....",
        "....kkk...kkk...",
        "....kkk...kkk...",
        "....kkk..kkk....",
        "....kkkkkkk.....",
        "....kkk...kkk...",
        "....kkk....kkk..",
        "....kkk....kkk..",
        "....kkk....kkk..",
        "....kkk...kkk...",
        "...kkkkkkkkk....",
        "................",
        "................",
    ]),
    ("italic", [
        "................",
        "................",
        ".......kkkkkk...",
        ".........kk.....",
        ".........kk.....",
        "........kk......",
        "........kk......",
        "........kk......",
        ".......kk.......",
        ".......kk.......",
        "......kk........",
        "......kk........",
        "......kk........",
        "....kkkkkk......",
        "................",
        "................",
    ]),
    ("underline", [
        "................",
        "................",
        "...kkkk..kkkk...",
        "....kk....kk....",
        "....kk....kk....",
        "....kk....kk....",
        "....kk....kk....",
        "....kk....kk....",
        "....kk....kk....",
        "....kk....kk....",
        ".....kk..kk.....",
        "......kkkk......",
        "................",
        "...kkkkkkkkkk...",
        "................",
        "................",
    ]),
    ("align-left", None),
    ("center", None),
    ("align-right", None),
    ("encrypt", CABINET16),
    ("decrypt", [
        "................",
        "................",
        "................",
        ".kkkkkkkkkkkkkk.",
        ".kgwwwwwwwwwwgk.",
        ".kwgwwwwwwwwgwk.",
        ".kwwgwwwwwwgwwk.",
        ".kwwwgwwwwgwwwk.",
        ".kwwwwgwwgwwwwk.",
        ".kwwwwwrrwwwwwk.",
        ".kwwwwwrrwwwwwk.",
        ".kwwwwwwwwwwwwk.",
        ".kwwwwwwwwwwwwk.",
        ".kkkkkkkkkkkkkk.",
        "................",
        "................",
    ]),
]


def from_rows(rows, ground):
    if len(rows) != 16 or any(len(r) != 16 for r in rows):
        sys.exit("a 16x16 drawing is not 16 by 16")
    mode = "RGBA" if len(ground) == 4 else "RGB"
    img = Image.new(mode, (16, 16), ground)
    for y, row in enumerate(rows):
        for x, c in enumerate(row):
            if c != ".":
                rgb = PALETTE[c]
                img.putpixel((x, y), rgb + (255,) if mode == "RGBA" else rgb)
    return img


def blank16():
    return [["."] * 16 for _ in range(16)]


def sheet(grid, x0, y0, x1, y1, fold, lines):
    """A sheet of paper with its top right corner folded over."""
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            edge = x in (x0, x1) or y in (y0, y1)
            grid[y][x] = "k" if edge else "w"
    # Cut the corner and draw the fold.
    for i in range(fold + 1):
        for x in range(x1 - fold + i + 1, x1 + 1):
            grid[y0 + i][x] = "."
        grid[y0 + i][x1 - fold + i] = "k"
        grid[y0 + fold][x1 - fold + i] = "k"
        grid[y0 + i][x1 - fold] = "k"
    for y, (a, b) in lines:
        for x in range(a, b + 1):
            grid[y][x] = "b"


def copy_rows():
    g = blank16()
    sheet(g, 1, 0, 9, 10, 2, [(3, (3, 5)), (5, (3, 7)), (7, (3, 6))])
    sheet(g, 6, 5, 14, 15, 2, [(8, (8, 10)), (10, (8, 12)), (12, (8, 11))])
    return ["".join(r) for r in g]


def align_rows(kind):
    g = blank16()
    for i, y in enumerate(range(2, 14, 2)):
        if i % 2 == 0:
            a, b = 2, 13
        elif kind == "left":
            a, b = 2, 9
        elif kind == "center":
            a, b = 4, 11
        else:
            a, b = 6, 13
        for x in range(a, b + 1):
            g[y][x] = "k"
    return ["".join(r) for r in g]


def toolbar_images():
    made = []
    for name, rows in TOOLBAR:
        if name == "copy":
            rows = copy_rows()
        elif name.startswith("align-") or name == "center":
            rows = align_rows(name.replace("align-", ""))
        made.append((name, from_rows(rows, GROUND)))
    return made


def P(c):
    return PALETTE[c]


def cabinet(draw, x0, y0, x1, y1, drawers, feet=True):
    """A filing cabinet filling the box (x0, y0)-(x1, y1), inclusive."""
    foot = max(1, (y1 - y0) // 16) if feet else 0
    body_bottom = y1 - foot
    draw.rectangle([x0, y0, x1, body_bottom], fill=P("m"), outline=P("k"))
    draw.line([x0 + 1, y0 + 1, x1 - 1, y0 + 1], fill=P("h"))
    draw.line([x0 + 1, y0 + 1, x0 + 1, body_bottom - 1], fill=P("h"))
    draw.line([x1 - 1, y0 + 2, x1 - 1, body_bottom - 1], fill=P("M"))
    if feet:
        fw = max(2, (x1 - x0) // 7)
        draw.rectangle([x0 + 1, body_bottom + 1, x0 + fw, y1], fill=P("k"))
        draw.rectangle([x1 - fw, body_bottom + 1, x1 - 1, y1], fill=P("k"))
    inset = max(2, (x1 - x0) // 10)
    top = y0 + inset
    bottom = body_bottom - inset
    gap = max(1, inset // 2)
    height = (bottom - top - gap * (drawers - 1)) // drawers
    boxes = []
    for i in range(drawers):
        dy0 = top + i * (height + gap)
        dy1 = dy0 + height - 1
        dx0, dx1 = x0 + inset, x1 - inset
        draw.rectangle([dx0, dy0, dx1, dy1], fill=P("m"), outline=P("M"))
        draw.line([dx0 + 1, dy0 + 1, dx1 - 1, dy0 + 1], fill=P("h"))
        draw.line([dx0 + 1, dy0 + 1, dx0 + 1, dy1 - 1], fill=P("h"))
        cx = (dx0 + dx1) // 2
        lw = max(4, (dx1 - dx0) // 3)
        lh = max(2, height // 8)
        ly = dy0 + max(2, height // 9)
        framed = height >= 24
        draw.rectangle([cx - lw // 2, ly, cx + (lw - 1) // 2, ly + lh - 1],
                       fill=P("w"), outline=P("k") if framed else None)
        hw = max(2, lw * 2 // 3) if not framed else lw
        hy = ly + lh + max(1, height // 10)
        hh = max(2, height // 10)
        draw.rectangle([cx - hw // 2, hy, cx + (hw - 1) // 2, hy + hh - 1],
                       fill=P("d"), outline=P("k"))
        boxes.append({"bottom": dy1, "cx": cx,
                      "handle": [cx - hw // 2, hy, cx + (hw - 1) // 2, hy + hh - 1]})
    return boxes


def icon(size):
    if size == 16:
        return from_rows(CABINET16, (0, 0, 0, 0))
    img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    m = size // 8
    cabinet(d, m, 1, size - 1 - m, size - 1, 2)
    return img


def about():
    w, h = 86, 185
    img = Image.new("RGB", (w, h), P("w"))
    d = ImageDraw.Draw(img)
    boxes = cabinet(d, 8, 8, 77, 176, 3)
    # A brass padlock hangs from the middle drawer's handle; its shackle
    # passes behind the handle, so the handle is drawn again over it.
    drawer = boxes[1]
    cx, handle = drawer["cx"], drawer["handle"]
    r = 7
    sy = handle[1] + 2
    by0 = handle[3] + 6
    by1 = min(by0 + 18, drawer["bottom"] - 3)
    d.arc([cx - r, sy - r, cx + r, sy + r], 180, 360, fill=P("g"), width=3)
    d.rectangle([cx - r, sy, cx - r + 2, by0], fill=P("g"))
    d.rectangle([cx + r - 2, sy, cx + r, by0], fill=P("g"))
    d.rectangle(handle, fill=P("d"), outline=P("k"))
    d.rectangle([cx - r - 6, by0, cx + r + 6, by1], fill=P("y"), outline=P("k"))
    d.line([cx - r - 5, by0 + 1, cx + r + 5, by0 + 1], fill=P("w"))
    d.line([cx - r - 5, by1 - 1, cx + r + 5, by1 - 1], fill=P("o"))
    ky = by0 + 4
    d.ellipse([cx - 2, ky, cx + 2, ky + 4], fill=P("k"))
    d.polygon([(cx - 1, ky + 3), (cx + 1, ky + 3), (cx + 2, ky + 10),
               (cx - 2, ky + 10)], fill=P("k"))
    return img


def hatch(draw, box, step, colour):
    x0, y0, x1, y1 = box
    draw.rectangle(box, outline=colour)
    for k in range(x0 - (y1 - y0), x1 + 1, step):
        # Clip a 45 degree line to the box.
        ax, ay = k, y1
        bx, by = k + (y1 - y0), y0
        if ax < x0:
            ay -= x0 - ax
            ax = x0
        if bx > x1:
            by += bx - x1
            bx = x1
        if ax <= bx:
            draw.line([ax, ay, bx, by], fill=colour)


def scroll(draw, x0, y0, x1, y1):
    """A rolled parchment: a sheet between two rolls, in a frame."""
    draw.rectangle([x0, y0, x1, y1], fill=P("w"), outline=P("b"))
    draw.rectangle([x0 + 3, y0 + 3, x1 - 3, y1 - 3], outline=P("b"))
    px0, px1 = x0 + 16, x1 - 16
    py0, py1 = y0 + 14, y1 - 14
    draw.rectangle([px0, py0, px1, py1], fill=P("s"), outline=P("k"))
    for y in range(py0 + 6, py1 - 3, 5):
        draw.line([px0 + 5, y, px1 - 5, y], fill=P("g"))
    for ry in (py0, py1):
        draw.rounded_rectangle([px0 - 6, ry - 4, px1 + 6, ry + 4], radius=4,
                               fill=P("y"), outline=P("k"))
        draw.line([px0 - 3, ry - 1, px1 + 3, ry - 1], fill=P("w"))
        draw.ellipse([px0 - 8, ry - 3, px0 - 3, ry + 3], fill=P("o"), outline=P("k"))
        draw.ellipse([px1 + 3, ry - 3, px1 + 8, ry + 3], fill=P("o"), outline=P("k"))


def splash():
    w, h = 401, 316
    img = Image.new("RGB", (w, h), P("w"))
    d = ImageDraw.Draw(img)
    # At 96 dpi the window shows 400 by 314 of these pixels: the frame is
    # drawn round that area, and the spare column and rows take its colour.
    vw, vh = 400, 314
    d.rectangle([vw, 0, w - 1, h - 1], fill=P("b"))
    d.rectangle([0, vh, w - 1, h - 1], fill=P("b"))
    d.rectangle([0, 0, vw - 1, vh - 1], outline=P("b"))
    d.rectangle([2, 2, vw - 3, vh - 3], outline=P("b"))
    band = (6, 18, vw - 7, 104)
    d.rectangle(band, fill=(0, 0, 255))
    d.line([6, 17, vw - 7, 17], fill=P("b"))
    d.line([6, 105, vw - 7, 105], fill=P("b"))
    scroll(d, 14, 24, 100, 98)
    # The title sits on this plate.
    d.rectangle([118, 40, 387, 84], fill=P("w"), outline=P("b"))
    hatch(d, (206, 124, 387, 236), 6, P("m"))
    hatch(d, (12, 264, 168, 304), 6, P("m"))
    hatch(d, (12, 124, 48, 236), 6, P("m"))
    d.line([12, 250, 387, 250], fill=P("b"))
    return img


def contact_sheet(path, tools, icons, splash_img, about_img):
    z = 8
    pad = 8
    tw = (16 * z + pad) * 8 + pad
    th = (16 * z + pad) * 2 + pad
    iw = 32 * z + 16 * z + 3 * pad
    width = max(tw + 320, iw, splash_img.width + about_img.width * 2 + 3 * pad)
    height = th + 32 * z + pad + max(splash_img.height, about_img.height * 2) + 2 * pad
    out = Image.new("RGB", (width, height), (96, 96, 96))
    for i, (_, img) in enumerate(tools):
        x = pad + (i % 8) * (16 * z + pad)
        y = pad + (i // 8) * (16 * z + pad)
        out.paste(img.resize((16 * z, 16 * z), Image.NEAREST), (x, y))
    for i, (_, img) in enumerate(tools):
        out.paste(img, (tw + pad + i * 20, pad))
        out.paste(img.resize((32, 32), Image.NEAREST), (tw + pad + (i % 8) * 36, 40 + (i // 8) * 36))
    x = pad
    for img in icons:
        big = img.resize((img.width * z, img.height * z), Image.NEAREST)
        out.paste(big, (x, th), big)
        x += big.width + pad
    y = th + 32 * z + pad
    out.paste(splash_img, (pad, y))
    out.paste(about_img.resize((about_img.width * 2, about_img.height * 2), Image.NEAREST),
              (2 * pad + splash_img.width, y))
    out.save(path)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--sheet", help="also write a contact sheet to this path")
    args = ap.parse_args()

    os.makedirs(os.path.join(OUT, "toolbar"), exist_ok=True)
    tools = toolbar_images()
    for i, (name, img) in enumerate(tools, 1):
        img.save(os.path.join(OUT, "toolbar", "%02d-%s.png" % (i, name)), optimize=True)
    icons = [icon(16), icon(32)]
    icons[0].save(os.path.join(OUT, "icon16.png"), optimize=True)
    icons[1].save(os.path.join(OUT, "icon32.png"), optimize=True)
    s = splash()
    s.save(os.path.join(OUT, "splash.png"), optimize=True)
    a = about()
    a.save(os.path.join(OUT, "about.png"), optimize=True)
    if args.sheet:
        contact_sheet(args.sheet, tools, icons, s, a)


if __name__ == "__main__":
    main()
