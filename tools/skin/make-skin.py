#!/usr/bin/python3
"""Draws the installer's skin pictures into installer/res/ (or the folder
given as the only argument).

One flat, light look: white and pale-blue surfaces, one calm blue accent,
rounded corners and soft shadows. Every picture is drawn at four times its
size and scaled down, so edges are smooth; the window border alone keeps
hard edges, because its corners use the window's colour key (magenta is
see-through) and a blended magenta would show as a pink fringe.

Sizes and frame layouts are what the toolkit expects:
  bg.jpg, bg2.jpg          660 x 480, the frame and the finish page
  border.png, border2.png  11 x 11 nine-slice (4-pixel left/top edges,
                           3-pixel right/bottom), normal and maximised
  btmin.png                3 frames of 31 x 30 (normal, hover, pressed)
  btclose.png              3 frames of 45 x 30
  btn.png                  3 frames of 89 x 30, caption drawn by the button
  btnOneKeyInstall.png     3 frames of 177 x 43, caption drawn by the button
  oneKeyShadow.png         177 x 43, lies right below the one-key button
  btnCustomInstall.png     2 frames of 87 x 15 (normal, hover), with text
  check1.png, check2.png   3 frames of 13 x 13 (normal, hover, pressed)
  progressBg.png           577 x 10, the bar's track
  progress.png             577 x 10, the fill, cut from the left
"""
import math
import os
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

S = 4  # supersampling factor
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "installer", "res")
FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"

# Palette
ACCENT = (42, 120, 228)
ACCENT_TOP = (64, 146, 246)
ACCENT_BOTTOM = (30, 102, 214)
ACCENT_DEEP = (22, 82, 180)
INK = (31, 45, 61)
MUTED = (112, 128, 146)
LINE = (218, 227, 238)
MAGENTA = (255, 0, 255)


def mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(len(a)))


def gradient(w, h, top, bottom):
    """A vertical gradient, RGB or RGBA by the colours given."""
    mode = "RGBA" if len(top) == 4 else "RGB"
    img = Image.new(mode, (w, h))
    d = ImageDraw.Draw(img)
    for y in range(h):
        d.line([(0, y), (w, y)], fill=mix(top, bottom, y / max(h - 1, 1)))
    return img


def round_mask(w, h, box, radius):
    """An 'L' mask of a rounded rectangle, box in final pixels, drawn big."""
    m = Image.new("L", (w * S, h * S), 0)
    x0, y0, x1, y1 = box
    ImageDraw.Draw(m).rounded_rectangle(
        [x0 * S, y0 * S, x1 * S - 1, y1 * S - 1], radius=radius * S, fill=255)
    return m


def shrink(img):
    return img.resize((img.width // S, img.height // S), Image.LANCZOS)


def layer(w, h, fill, mask_big):
    """A w x h RGBA picture of 'fill' (a colour or a w*S x h*S picture)
    through a supersampled mask."""
    if isinstance(fill, tuple):
        fill = Image.new("RGB", (w * S, h * S), fill[:3])
    big = fill.convert("RGBA")
    big.putalpha(ImageChops.multiply(big.getchannel("A"), mask_big))
    return shrink(big)


def soft_shadow(w, h, box, radius, colour, alpha, blur, dy=0):
    """A blurred rounded-rectangle shadow, at final size."""
    m = Image.new("L", (w, h), 0)
    x0, y0, x1, y1 = box
    ImageDraw.Draw(m).rounded_rectangle([x0, y0 + dy, x1 - 1, y1 - 1 + dy], radius=radius,
                                        fill=round(255 * alpha))
    m = m.filter(ImageFilter.GaussianBlur(blur))
    out = Image.new("RGBA", (w, h), colour + (0,))
    out.putalpha(m)
    return out


def blob(w, h, box, colour, alpha, blur):
    """A blurred ellipse of one colour: only the alpha is blurred."""
    m = Image.new("L", (w, h), 0)
    ImageDraw.Draw(m).ellipse(box, fill=round(255 * alpha))
    out = Image.new("RGBA", (w, h), colour + (0,))
    out.putalpha(m.filter(ImageFilter.GaussianBlur(blur)))
    return out


def strip(frames):
    w = sum(f.width for f in frames)
    out = Image.new("RGBA", (w, frames[0].height), (0, 0, 0, 0))
    x = 0
    for f in frames:
        out.paste(f, (x, 0))
        x += f.width
    return out


def save(img, name):
    path = os.path.join(OUT, name)
    if name.endswith(".jpg"):
        img.convert("RGB").save(path, quality=95, subsampling=0, optimize=True)
    else:
        img.save(path, optimize=True)
    print(f"{name}: {img.width} x {img.height}")


# --- Background -----------------------------------------------------------

def wave_mask(w, h, base, waves):
    """An 'L' mask of everything below a wavy line y = base + sum of
    a * sin(k * pi * x / w + phase), smooth at the edge."""
    pts = [(0, h * S)]
    for x in range(0, w * S + 1, S):
        fx = x / (w * S)
        y = base + sum(a * math.sin(k * math.pi * fx + ph) for a, k, ph in waves)
        pts.append((x, y * S))
    pts.append((w * S, h * S))
    m = Image.new("L", (w * S, h * S), 0)
    ImageDraw.Draw(m).polygon(pts, fill=255)
    return m


def backdrop():
    """The shared 660 x 480 base: a pale-blue head with soft light, two
    layered white waves closing the caption band, a white body and a quiet
    footer band."""
    w, h = 660, 480
    img = gradient(w, h, (214, 232, 253), (236, 244, 254)).convert("RGBA")

    # Soft light: blurred alpha over solid colour, so edges stay clean.
    img.alpha_composite(blob(w, h, (430, -170, 780, 130), (255, 255, 255), 0.75, 40))
    img.alpha_composite(blob(w, h, (-160, -170, 230, 110), (170, 208, 255), 0.55, 44))
    img.alpha_composite(blob(w, h, (230, -60, 480, 80), (255, 255, 255), 0.35, 36))

    # A sparse dot grid, top right, for texture.
    dots = Image.new("RGBA", (w * S, h * S), (0, 0, 0, 0))
    dd = ImageDraw.Draw(dots)
    for gy in range(5):
        for gx in range(8):
            cx, cy = 446 + gx * 12, 20 + gy * 12
            a = max(0, 70 - gx * 5 - gy * 12)
            dd.ellipse([(cx - 1.2) * S, (cy - 1.2) * S, (cx + 1.2) * S, (cy + 1.2) * S],
                       fill=ACCENT + (a,))
    img.alpha_composite(shrink(dots))

    back = wave_mask(w, h, 124, [(9, 2, 2.2), (5, 5, 0.3)])
    img.alpha_composite(layer(w, h, (255, 255, 255), back.point(lambda v: v * 120 // 255)))
    front = wave_mask(w, h, 146, [(10, 2, 0.6), (4, 4, 1.9)])
    shade = front.filter(ImageFilter.GaussianBlur(6 * S))
    img.alpha_composite(layer(w, h, (120, 160, 210), shade.point(lambda v: v * 40 // 255)))
    img.alpha_composite(layer(w, h, (255, 255, 255), front))

    # Footer band with a hairline on top.
    img.alpha_composite(Image.new("RGBA", (w, h - 392), (246, 249, 252, 255)), (0, 392))
    ImageDraw.Draw(img).line([(0, 392), (w, 392)], fill=LINE + (255,))
    return img


def background():
    return backdrop()


def finish_background():
    w, h = 660, 480
    img = backdrop()
    cx, cy, r = 330, 212, 54
    # Soft accent shadow, then the badge with a white check mark.
    img.alpha_composite(soft_shadow(w, h, (cx - r + 8, cy - r + 14, cx + r - 8, cy + r + 4), r,
                                    ACCENT_DEEP, 0.35, 14))
    img.alpha_composite(blob(w, h, (cx - r - 14, cy - r - 14, cx + r + 14, cy + r + 14), ACCENT, 0.11, 2))
    badge_big = Image.new("L", (w * S, h * S), 0)
    ImageDraw.Draw(badge_big).ellipse([(cx - r) * S, (cy - r) * S, (cx + r) * S, (cy + r) * S],
                                      fill=255)
    fill = Image.new("RGB", (w * S, h * S), ACCENT_TOP)
    g = gradient(w * S, 2 * r * S, ACCENT_TOP, ACCENT_BOTTOM)
    fill.paste(g, (0, (cy - r) * S))
    img.alpha_composite(layer(w, h, fill, badge_big))
    tick = Image.new("RGBA", (w * S, h * S), (0, 0, 0, 0))
    ImageDraw.Draw(tick).line(
        [((cx - 24) * S, (cy + 1) * S), ((cx - 7) * S, (cy + 18) * S), ((cx + 25) * S, (cy - 16) * S)],
        fill=(255, 255, 255, 255), width=9 * S, joint="curve")
    for px, py in ((cx - 24, cy + 1), (cx + 25, cy - 16)):
        ImageDraw.Draw(tick).ellipse([(px - 4.5) * S, (py - 4.5) * S, (px + 4.5) * S, (py + 4.5) * S],
                                     fill=(255, 255, 255, 255))
    img.alpha_composite(shrink(tick))

    d = ImageDraw.Draw(img)
    title = ImageFont.truetype(FONT, 26)
    sub = ImageFont.truetype(FONT, 14)
    d.text((cx, cy + r + 36), "安装完成", font=title, fill=INK, anchor="mm")
    d.text((cx, cy + r + 70), "游戏已安装到您的电脑，祝您游戏愉快", font=sub, fill=MUTED, anchor="mm")
    return img


# --- Border ---------------------------------------------------------------

def border(rounded):
    """11 x 11: a 1-pixel outline with a faint inner highlight; the centre
    is never drawn. Rounded corners put magenta outside the curve."""
    img = Image.new("RGBA", (11, 11), (0, 0, 0, 0))
    outline = (160, 180, 204, 255)
    inner = (255, 255, 255, 90)
    px = img.load()
    for i in range(11):
        px[i, 0] = px[i, 10] = px[0, i] = px[10, i] = outline
    for i in range(1, 10):
        px[i, 1] = px[1, i] = inner
        px[i, 9] = px[9, i] = (255, 255, 255, 40)
    if rounded:
        # Corner arcs: top-left keeps 4 pixels, the others 3.
        tl = {(0, 0): MAGENTA, (1, 0): MAGENTA, (2, 0): MAGENTA, (0, 1): MAGENTA, (0, 2): MAGENTA,
              (1, 1): MAGENTA, (3, 0): outline, (0, 3): outline, (2, 1): outline, (1, 2): outline,
              (2, 2): inner, (3, 1): inner, (1, 3): inner}
        for (x, y), c in tl.items():
            c = c + (255,) if len(c) == 3 else c
            px[x, y] = c                      # top left
            px[10 - x, y] = c                 # top right
            px[x, 10 - y] = c                 # bottom left
            px[10 - x, 10 - y] = c            # bottom right
    return img


# --- Caption buttons -------------------------------------------------------

def caption_button(w, h, glyph, state, close):
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    if state:
        if close:
            colour = (232, 72, 72, 255) if state == 1 else (196, 48, 48, 255)
        else:
            colour = (255, 255, 255, 150) if state == 1 else (42, 120, 228, 46)
        m = Image.new("L", (w * S, h * S), 0)
        d = ImageDraw.Draw(m)
        d.rectangle([0, 0, w * S, h * S], fill=255)
        if close:
            # Follow the window's rounded top-right corner.
            r = 9 * S
            d.rectangle([w * S - r, 0, w * S, r], fill=0)
            d.pieslice([w * S - 2 * r, 0, w * S, 2 * r], 270, 360, fill=255)
        img = layer(w, h, colour, m)
        img.putalpha(ImageChops.multiply(img.getchannel("A"),
                                         Image.new("L", (w, h), colour[3])))
    ink = (255, 255, 255, 255) if close and state else (88, 104, 124, 255)
    g = Image.new("RGBA", (w * S, h * S), (0, 0, 0, 0))
    d = ImageDraw.Draw(g)
    cx, cy = w / 2, h / 2
    if glyph == "min":
        d.line([((cx - 5) * S, (cy + 0.5) * S), ((cx + 5) * S, (cy + 0.5) * S)], fill=ink,
               width=round(1.3 * S))
    else:
        for a, b in (((-5, -5), (5, 5)), ((-5, 5), (5, -5))):
            d.line([((cx + a[0]) * S, (cy + a[1]) * S), ((cx + b[0]) * S, (cy + b[1]) * S)], fill=ink,
                   width=round(1.3 * S))
    glyph = shrink(g)
    if not (close and state):
        halo = Image.new("RGBA", (w, h), (255, 255, 255, 0))
        halo.putalpha(glyph.getchannel("A").filter(ImageFilter.MaxFilter(3))
                      .filter(ImageFilter.GaussianBlur(0.8)).point(lambda v: min(255, v * 3 // 4)))
        img.alpha_composite(halo)
    img.alpha_composite(glyph)
    return img


# --- Push buttons ---------------------------------------------------------

def primary_frame(state):
    w, h = 177, 43
    tops = {0: (ACCENT_TOP, ACCENT_BOTTOM), 1: ((88, 164, 250), (44, 122, 232)),
            2: ((36, 106, 212), (24, 86, 188))}
    top, bottom = tops[state]
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    body_h = h - 1  # the last row holds the shadow
    img.alpha_composite(soft_shadow(w, h, (2, 1, w - 2, body_h), 6, ACCENT_DEEP, 0.45, 0.8, dy=1))
    m = round_mask(w, h, (0, 0, w, body_h), 6)
    fill = gradient(w * S, h * S, top, bottom)
    img.alpha_composite(layer(w, h, fill, m))
    # A thin light edge on top for depth.
    hl = Image.new("L", (w * S, h * S), 0)
    ImageDraw.Draw(hl).rounded_rectangle([S, S, (w - 1) * S - 1, 3 * S], radius=5 * S, fill=70)
    hl = ImageChops.multiply(hl, m)
    img.alpha_composite(layer(w, h, (255, 255, 255), hl))
    return img


def secondary_frame(state):
    w, h = 89, 30
    faces = {0: ((255, 255, 255), (246, 249, 253), (196, 210, 228)),
             1: ((248, 251, 255), (236, 244, 255), (120, 168, 236)),
             2: ((226, 237, 251), (232, 241, 253), (86, 144, 226))}
    top, bottom, edge = faces[state]
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    if state != 2:
        img.alpha_composite(soft_shadow(w, h, (1, 1, w - 1, h - 1), 4, (40, 70, 110), 0.22, 0.9, dy=1))
    outer = round_mask(w, h, (0, 0, w, h - 1), 4)
    img.alpha_composite(layer(w, h, edge, outer))
    inner = round_mask(w, h, (1, 1, w - 1, h - 2), 3)
    img.alpha_composite(layer(w, h, gradient(w * S, h * S, top, bottom), inner))
    return img


def primary_shadow():
    """A soft blue glow under the one-key button, strongest at its top."""
    w, h = 177, 43
    m = Image.new("L", (w, h * 2), 0)
    ImageDraw.Draw(m).ellipse([22, h - 12, w - 22, h + 12], fill=150)
    m = m.filter(ImageFilter.GaussianBlur(7)).crop((0, h, w, 2 * h))
    out = Image.new("RGBA", (w, h), ACCENT + (0,))
    out.putalpha(m)
    return out


def custom_install_frame(state):
    w, h = 87, 15
    colour = (96, 112, 132) if state == 0 else ACCENT
    img = Image.new("RGBA", (w * S, h * S), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    font = ImageFont.truetype(FONT, 12 * S)
    text = "自定义安装"
    tw = d.textlength(text, font=font)
    chevron = 8 * S
    x = (w * S - tw - chevron) / 2
    d.text((x, h * S / 2), text, font=font, fill=colour, anchor="lm")
    cx = x + tw + 5 * S
    cy = h * S / 2 + 0.5 * S
    d.line([(cx, cy - 3 * S), (cx + 3 * S, cy), (cx, cy + 3 * S)], fill=colour, width=round(1.2 * S),
           joint="curve")
    if state == 1:
        d.line([(x, (h - 1.5) * S), (x + tw, (h - 1.5) * S)], fill=colour + (150,), width=S)
    return shrink(img)


# --- Check boxes ----------------------------------------------------------

def check_frame(checked, state):
    w = h = 13
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    if checked:
        fills = {0: ACCENT, 1: (74, 150, 246), 2: ACCENT_DEEP}
        img.alpha_composite(layer(w, h, fills[state], round_mask(w, h, (0, 0, w, h), 3)))
        t = Image.new("RGBA", (w * S, h * S), (0, 0, 0, 0))
        ImageDraw.Draw(t).line([(3.2 * S, 6.6 * S), (5.6 * S, 9.0 * S), (10.0 * S, 4.2 * S)],
                               fill=(255, 255, 255, 255), width=round(1.7 * S), joint="curve")
        img.alpha_composite(shrink(t))
    else:
        edges = {0: (170, 184, 202), 1: ACCENT, 2: ACCENT_DEEP}
        faces = {0: (255, 255, 255), 1: (255, 255, 255), 2: (226, 238, 253)}
        img.alpha_composite(layer(w, h, edges[state], round_mask(w, h, (0, 0, w, h), 3)))
        img.alpha_composite(layer(w, h, faces[state], round_mask(w, h, (1, 1, w - 1, h - 1), 2)))
    return img


# --- Progress bar ---------------------------------------------------------

def progress(fill):
    """The track (fill false) or the fill; both round at the ends, and the
    fill shows its left part only, so its right end rounds at 100 %."""
    w, h = 577, 10
    m = round_mask(w, h, (0, 0, w, h), 5)
    if not fill:
        return track(w, h, m)
    big = Image.new("RGB", (w * S, h * S))
    left, right = (82, 160, 255), (36, 110, 226)
    d = ImageDraw.Draw(big)
    for x in range(w * S):
        d.line([(x, 0), (x, h * S)], fill=mix(left, right, x / (w * S - 1)))
    img = layer(w, h, big, m)
    shine = Image.new("L", (w * S, h * S), 0)
    ImageDraw.Draw(shine).rounded_rectangle([2 * S, S, (w - 2) * S, 4 * S], radius=2 * S, fill=80)
    img.alpha_composite(layer(w, h, (255, 255, 255), ImageChops.multiply(shine, m)))
    return img


def track(w, h, m):
    """A dark translucent track with a hairline of light on its lower edge,
    readable over any carousel picture."""
    img = layer(w, h, (16, 28, 44), m)
    img.putalpha(img.getchannel("A").point(lambda v: v * 110 // 255))
    edge = ImageChops.subtract(m, round_mask(w, h, (0, 1, w, h), 5))
    hl = layer(w, h, (255, 255, 255), edge)
    hl.putalpha(hl.getchannel("A").point(lambda v: v * 60 // 255))
    img.alpha_composite(hl)
    return img


def main():
    os.makedirs(OUT, exist_ok=True)
    save(background(), "bg.jpg")
    save(finish_background(), "bg2.jpg")
    save(border(True), "border.png")
    save(border(False), "border2.png")
    save(strip([caption_button(31, 30, "min", s, False) for s in range(3)]), "btmin.png")
    save(strip([caption_button(45, 30, "close", s, True) for s in range(3)]), "btclose.png")
    save(strip([secondary_frame(s) for s in range(3)]), "btn.png")
    save(strip([primary_frame(s) for s in range(3)]), "btnOneKeyInstall.png")
    save(primary_shadow(), "oneKeyShadow.png")
    save(strip([custom_install_frame(s) for s in range(2)]), "btnCustomInstall.png")
    save(strip([check_frame(False, s) for s in range(3)]), "check1.png")
    save(strip([check_frame(True, s) for s in range(3)]), "check2.png")
    save(progress(False), "progressBg.png")
    save(progress(True), "progress.png")


if __name__ == "__main__":
    main()
