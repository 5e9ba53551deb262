#!/usr/bin/python3
"""Writes a packer data folder: config.json (GBK, with comments), pictures,
an icon with three images, five carousel pictures and a fake setup program,
and prints the manifest of what the packed installer must hold at language 0:
[[type, name, file], ...] with names as the installer looks them up."""
import io
import json
import os
import random
import sys

from PIL import Image

data = sys.argv[1]
setup_name = sys.argv[2] if len(sys.argv) > 2 else "setup.exe"
rng = random.Random(52)
os.makedirs(os.path.join(data, "pics"), exist_ok=True)


def blob(path, size):
    with open(os.path.join(data, path), "wb") as f:
        f.write(bytes(rng.getrandbits(8) for _ in range(size)))


# Pictures: the packer stores them whole, so any bytes will do.
blob("pics/logo.png", 3000)
blob("pics/char.png", 5000)
blob("pics/bg.jpg", 2000)
for i in range(5):
    blob(f"pics/pic{i}.jpg", 1000 + 300 * i)
blob(setup_name, 300000)

# An icon of three images, none of the template's sizes.
Image.new("RGBA", (64, 64), (200, 30, 30, 255)).save(
    os.path.join(data, "pics/icon.ico"), sizes=[(20, 20), (40, 40), (64, 64)])

# "乤" is one GBK character whose trail byte is a lower-case "a".
chinese = "bg乤x"
config = """// Publisher configuration of the test pack
{
  "installName": "测试游戏", // shown in the title
  "neededSpace": 10,
  "options": null,
  /* block comment */
  "version": [1, 0, 0, 52],
  "pics": [
    {"name": "Icon", "path": "data/pics/icon.ico"},
    {"name": "logo", "path": "data/pics/logo.png", "x": 13, "y": 16},
    {"name": "TaviCharacter", "path": "data/pics/char.png", "x": 95, "y": 134},
    {"name": "%s", "path": "data/pics/bg.jpg"}
  ],
  "carouselPics": [%s],
  "carouselTime": 6000
}
""" % (chinese, ", ".join(f'"data/pics/pic{i}.jpg"' for i in range(5)))
with open(os.path.join(data, "config.json"), "w", encoding="gbk", newline="\r\n") as f:
    f.write(config)

# Icon images in file order.
with open(os.path.join(data, "pics/icon.ico"), "rb") as f:
    ico = f.read()
count = int.from_bytes(ico[4:6], "little")
images = []
for i in range(count):
    e = ico[6 + 16 * i: 22 + 16 * i]
    size = int.from_bytes(e[8:12], "little")
    offset = int.from_bytes(e[12:16], "little")
    path = os.path.join(data, f"pics/icon-image{i + 1}.bin")
    with open(path, "wb") as f:
        f.write(ico[offset:offset + size])
    images.append([3, i + 1, path])

manifest = images + [
    [1056, "LOGO", os.path.join(data, "pics/logo.png")],
    [1056, "TAVICHARACTER", os.path.join(data, "pics/char.png")],
    [1056, "BG乤X", os.path.join(data, "pics/bg.jpg")],
] + [[1056, f"CAROUSELPIC{i}", os.path.join(data, f"pics/pic{i}.jpg")] for i in range(5)] + [
    [1056, "CONFIG.JSON", os.path.join(data, "config.json")],
    [1056, "SETUP.EXE", os.path.join(data, setup_name)],
]
json.dump(manifest, sys.stdout, ensure_ascii=False)
