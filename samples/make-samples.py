#!/usr/bin/python3
"""Draws the demo publisher's pictures into samples/data/pics: three
carousel scenes (660x480), a logo, a title picture, a character emblem and a
game icon. Everything is generated here; run it again to redraw them.

The carousel scenes lie under the whole install page: their skies are light
at the top, where the logo, the dark blue title and the steps line are
drawn, and their ground is dark at the bottom, under the white status lines."""
import math
import os
import random
import sys
import zlib

from PIL import Image, ImageDraw, ImageFilter, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "data", "pics")
FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"


def font(size):
    return ImageFont.truetype(FONT, size)


def lerp(a, b, t):
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def vertical_gradient(size, top, bottom):
    w, h = size
    img = Image.new("RGB", size)
    d = ImageDraw.Draw(img)
    for y in range(h):
        d.line([(0, y), (w, y)], fill=lerp(top, bottom, y / max(1, h - 1)))
    return img


def ridge(w, base, amp, seed, detail=5):
    rnd = random.Random(seed)
    phases = [(rnd.uniform(0, 6.28), rnd.uniform(0.5, 1.0) / (i + 1), (i + 1) * rnd.uniform(1.5, 2.5))
              for i in range(detail)]
    pts = []
    for x in range(0, w + 1, 3):
        t = x / w
        y = base - sum(a * amp * math.sin(f * t * math.pi + p) for p, a, f in phases)
        pts.append((x, y))
    return pts


def scene(name, sky_top, sky_bottom, layers, sun, caption, sub):
    w, h = 660, 480
    img = vertical_gradient((w, h), sky_top, sky_bottom)
    glow = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    gd = ImageDraw.Draw(glow)
    sx, sy, sr, sc = sun
    for r in range(sr * 4, sr, -6):
        a = int(90 * (1 - (r - sr) / (sr * 3)) ** 2)
        gd.ellipse([sx - r, sy - r, sx + r, sy + r], fill=sc + (a,))
    gd.ellipse([sx - sr, sy - sr, sx + sr, sy + sr], fill=sc + (255,))
    img = Image.alpha_composite(img.convert("RGBA"), glow.filter(ImageFilter.GaussianBlur(4)))
    for i, (color, base, amp) in enumerate(layers):
        layer = Image.new("RGBA", (w, h), (0, 0, 0, 0))
        ld = ImageDraw.Draw(layer)
        pts = ridge(w, base, amp, seed=zlib.crc32(f"{name}:{i}".encode()) & 0xFFFF)
        ld.polygon(pts + [(w, h), (0, h)], fill=color + (255,))
        img = Image.alpha_composite(img, layer)
    shade = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    sd = ImageDraw.Draw(shade)
    for y in range(h // 2, h):
        sd.line([(0, y), (w, y)], fill=(0, 0, 0, int(120 * ((y - h / 2) / (h / 2)) ** 2)))
    img = Image.alpha_composite(img, shade)
    # A soft shadow keeps the white caption clear where it meets the sky.
    soft = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    sd = ImageDraw.Draw(soft)
    sd.text((40, 302), caption, font=font(34), fill=(10, 12, 30, 150))
    sd.text((42, 347), sub, font=font(16), fill=(10, 12, 30, 150))
    img = Image.alpha_composite(img, soft.filter(ImageFilter.GaussianBlur(3)))
    d = ImageDraw.Draw(img)
    d.text((40, 300), caption, font=font(34), fill=(255, 255, 255, 235))
    d.text((42, 346), sub, font=font(16), fill=(230, 238, 255, 210))
    img.convert("RGB").save(os.path.join(OUT, name), quality=90)


def logo():
    img = Image.new("RGBA", (168, 52), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([0, 0, 167, 51], radius=12, fill=(11, 79, 196, 235))
    d.polygon([(16, 14), (30, 38), (44, 14), (37, 14), (30, 27), (23, 14)], fill=(255, 255, 255, 255))
    d.text((54, 9), "VORMEL", font=font(26), fill=(255, 255, 255, 255))
    img.save(os.path.join(OUT, "logo.png"))


def logo_text():
    img = Image.new("RGBA", (200, 30), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.text((2, 2), "幻境 · 无尽之旅", font=font(20), fill=(0, 92, 178, 255))
    img.save(os.path.join(OUT, "logoText.png"))


def character():
    w, h = 180, 250
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.ellipse([20, 210, 160, 240], fill=(0, 40, 90, 60))
    # A crystal emblem: facets in two blues, lit from the upper left.
    top, mid_l, mid_r, bottom, center = (90, 10), (22, 95), (158, 95), (90, 222), (90, 110)
    d.polygon([top, mid_l, center], fill=(120, 190, 255, 255))
    d.polygon([top, center, mid_r], fill=(60, 140, 240, 255))
    d.polygon([mid_l, bottom, center], fill=(30, 100, 210, 255))
    d.polygon([center, bottom, mid_r], fill=(15, 70, 170, 255))
    d.line([top, center, bottom], fill=(255, 255, 255, 120), width=2)
    d.line([mid_l, center, mid_r], fill=(255, 255, 255, 90), width=2)
    img.save(os.path.join(OUT, "TaviCharacter.png"))


def icon():
    big = Image.new("RGBA", (256, 256), (0, 0, 0, 0))
    d = ImageDraw.Draw(big)
    grad = vertical_gradient((256, 256), (52, 199, 140), (12, 120, 90)).convert("RGBA")
    mask = Image.new("L", (256, 256), 0)
    ImageDraw.Draw(mask).rounded_rectangle([8, 8, 247, 247], radius=52, fill=255)
    big.paste(grad, (0, 0), mask)
    d.polygon([(64, 70), (128, 190), (192, 70), (160, 70), (128, 132), (96, 70)], fill=(255, 255, 255, 255))
    big.save(os.path.join(OUT, "icon.ico"), sizes=[(16, 16), (32, 32), (48, 48), (256, 256)])


def main():
    os.makedirs(OUT, exist_ok=True)
    scene("pic1.jpg", (238, 243, 252), (255, 168, 128),
          [((96, 84, 150), 330, 40), ((56, 48, 104), 380, 30), ((24, 20, 52), 430, 20)],
          (470, 236, 34, (255, 222, 160)), "踏上无尽之旅", "辽阔的世界正在等待你的探索")
    scene("pic2.jpg", (234, 245, 253), (104, 180, 232),
          [((48, 124, 168), 320, 50), ((24, 88, 124), 375, 35), ((8, 44, 66), 430, 22)],
          (170, 190, 26, (255, 255, 240)), "结伴同行", "与好友组队，挑战远古的守护者")
    scene("pic3.jpg", (236, 234, 250), (128, 100, 182),
          [((78, 64, 140), 340, 45), ((44, 34, 92), 390, 32), ((16, 12, 38), 440, 18)],
          (520, 200, 22, (255, 244, 230)), "暮色之下", "在晚霞中揭开幻境的秘密")
    logo()
    logo_text()
    character()
    icon()


if __name__ == "__main__":
    sys.exit(main())
