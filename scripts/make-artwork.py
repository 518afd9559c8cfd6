#!/usr/bin/env python3
"""Draws the program's pictures under resources/: the splash (512 x 256), the about emblem (64 x 64)
and the six 15 x 10 side icons.

    python3 scripts/make-artwork.py

Pixels are computed here (a lit, textured sphere; pixel letters) and written as PNG with zlib; the
splash's lettering is set with ImageMagick's convert and the DejaVu fonts (fonts-dejavu-core).
Running it again gives the same files.
"""
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
RESOURCES = os.path.join(ROOT, "resources")


def write_png(path, width, height, rgba):
    """rgba: a flat list of 0..255 ints, 4 per pixel, rows top to bottom."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)  # no filter
        raw.extend(bytes(rgba[y * width * 4:(y + 1) * width * 4]))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def clamp01(v):
    return 0.0 if v < 0 else 1.0 if v > 1 else v


def normalize(v):
    n = math.sqrt(sum(c * c for c in v))
    return tuple(c / n for c in v)


# --- The sphere: a two-tone checker texture with one painted patch, lit from the upper left ---

LIGHT = normalize((-0.55, 0.65, 0.75))  # x right, y up, z towards the viewer
HALF = normalize((LIGHT[0], LIGHT[1], LIGHT[2] + 1.0))
TILE_LIGHT = (0.93, 0.94, 0.96)
TILE_DARK = (0.42, 0.55, 0.75)
# The painted patch turns the tiles into these two warm tones.
PAINT_LIGHT = (0.99, 0.85, 0.60)
PAINT_DARK = (0.90, 0.52, 0.20)


def rotate(n, yaw, pitch):
    x, y, z = n
    cp, sp = math.cos(pitch), math.sin(pitch)
    y, z = y * cp - z * sp, y * sp + z * cp
    cy, sy = math.cos(yaw), math.sin(yaw)
    x, z = x * cy + z * sy, -x * sy + z * cy
    return x, y, z


def texture(n):
    """The surface colour at unit normal n (view space)."""
    ox, oy, oz = rotate(n, math.radians(-28), math.radians(-12))
    u = math.atan2(ox, oz) / (2 * math.pi) + 0.5
    v = math.acos(max(-1.0, min(1.0, oy))) / math.pi
    light = (int(u * 16) + int(v * 8)) % 2 == 0
    colour, paint_colour = (TILE_LIGHT, PAINT_LIGHT) if light else (TILE_DARK, PAINT_DARK)
    # A painted patch around the point that faces the viewer, as a source image projected from
    # the front leaves it: the tiles keep their pattern in warm tones.
    d = math.acos(max(-1.0, min(1.0, n[0] * 0.3 + n[1] * 0.15 + n[2] * 0.94)))
    paint = clamp01((0.70 - d) / 0.10)
    return tuple(c * (1 - paint) + p * paint for c, p in zip(colour, paint_colour))


def shade(n):
    base = texture(n)
    diffuse = max(0.0, sum(a * b for a, b in zip(n, LIGHT)))
    specular = max(0.0, sum(a * b for a, b in zip(n, HALF))) ** 48
    rim = 0.85 + 0.15 * n[2]
    return tuple(clamp01((c * (0.28 + 0.72 * diffuse)) * rim + 0.45 * specular) for c in base)


def draw_sphere(width, height, cx, cy, r, background, samples=4):
    """RGBA floats (0..1, straight alpha) per pixel: the sphere over the background function."""
    out = []
    for py in range(height):
        for px in range(width):
            bg = background(px, py)
            acc = [0.0, 0.0, 0.0]
            covered = 0
            if (px + 0.5 - cx) ** 2 + (py + 0.5 - cy) ** 2 <= (r + 1.5) ** 2:
                for sy in range(samples):
                    for sx in range(samples):
                        x = (px + (sx + 0.5) / samples - cx) / r
                        y = (cy - (py + (sy + 0.5) / samples)) / r
                        d = x * x + y * y
                        if d <= 1.0:
                            c = shade((x, y, math.sqrt(1.0 - d)))
                            covered += 1
                            for i in range(3):
                                acc[i] += c[i]
            cover = covered / (samples * samples)
            if covered:
                colour = [a / covered for a in acc]
            else:
                colour = [0.0, 0.0, 0.0]
            # Straight-alpha "over": the sphere's colour with its coverage over the background.
            alpha = cover + bg[3] * (1 - cover)
            if alpha > 0:
                rgb = [(colour[i] * cover + bg[i] * bg[3] * (1 - cover)) / alpha for i in range(3)]
            else:
                rgb = [0.0, 0.0, 0.0]
            out.append((rgb[0], rgb[1], rgb[2], alpha))
    return out


def to_bytes(pixels):
    data = []
    for r, g, b, a in pixels:
        data += [round(clamp01(r) * 255), round(clamp01(g) * 255), round(clamp01(b) * 255),
                 round(clamp01(a) * 255)]
    return data


def make_emblem(path):
    transparent = lambda x, y: (0.0, 0.0, 0.0, 0.0)
    write_png(path, 64, 64, to_bytes(draw_sphere(64, 64, 32, 32, 29.5, transparent)))


def make_splash(path):
    top, bottom = (0.094, 0.129, 0.176), (0.157, 0.208, 0.282)
    cx, cy, r = 128.0, 120.0, 84.0

    def background(x, y):
        t = y / 255.0
        c = [top[i] * (1 - t) + bottom[i] * t for i in range(3)]
        # A soft shadow on the floor below the sphere.
        ex, ey = (x + 0.5 - cx) / (r * 0.95), (y + 0.5 - (cy + r + 14)) / (r * 0.16)
        s = 0.45 * math.exp(-2.2 * (ex * ex + ey * ey))
        return (c[0] * (1 - s), c[1] * (1 - s), c[2] * (1 - s), 1.0)

    write_png(path, 512, 256, to_bytes(draw_sphere(512, 256, cx, cy, r, background)))
    convert = shutil.which("convert-im6.q16") or "/usr/bin/convert"
    subprocess.run([
        convert, path,
        "-font", "DejaVu-Sans-Bold", "-pointsize", "46", "-fill", "#F2F5F9",
        "-annotate", "+246+110", "VELUNE4",
        "-fill", "#6495ED", "-draw", "rectangle 249,128 478,129",
        "-font", "DejaVu-Sans", "-pointsize", "17", "-fill", "#B4C3D7",
        "-annotate", "+248+156", "Sculpted Prim / Mesh Editor",
        "-font", "DejaVu-Sans", "-pointsize", "13", "-fill", "#7F93AD",
        "-annotate", "+248+180", "Texture painting and baking",
        # No time stamps, so the same drawing gives the same file.
        "-define", "png:exclude-chunks=date,time", "-define", "png:color-type=6", "PNG32:" + path,
    ], check=True)


# --- Side icons: the two axis letters of each view plane, X red, Y green, Z blue ---

GLYPHS = {
    "X": ["##..##",
          "##..##",
          ".####.",
          "..##..",
          "..##..",
          ".####.",
          "##..##",
          "##..##"],
    "Y": ["##..##",
          "##..##",
          ".####.",
          "..##..",
          "..##..",
          "..##..",
          "..##..",
          "..##.."],
    "Z": ["######",
          "....##",
          "...##.",
          "..##..",
          ".##...",
          "##....",
          "##....",
          "######"],
}
LETTER_COLOURS = {"X": (212, 40, 40), "Y": (30, 150, 50), "Z": (40, 80, 215)}
# Per view direction (0 front, 1 right, 2 bottom, 3 back, 4 left, 5 top) the letters of its plane.
SIDE_LETTERS = ["ZX", "YZ", "XY", "ZX", "YZ", "XY"]


def make_side_icon(path, letters):
    width, height = 15, 10
    data = [0] * (width * height * 4)
    for k, letter in enumerate(letters):
        left = 1 + k * 7
        for row, line in enumerate(GLYPHS[letter]):
            for col, cell in enumerate(line):
                if cell == "#":
                    i = ((1 + row) * width + left + col) * 4
                    data[i:i + 4] = [*LETTER_COLOURS[letter], 255]
    write_png(path, width, height, data)


def main():
    os.makedirs(os.path.join(RESOURCES, "icons"), exist_ok=True)
    for i, letters in enumerate(SIDE_LETTERS):
        make_side_icon(os.path.join(RESOURCES, "icons", "side%d.png" % i), letters)
    make_emblem(os.path.join(RESOURCES, "emblem.png"))
    make_splash(os.path.join(RESOURCES, "splash.png"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
