"""Small PNG tiles that a browser draws: a ground in a colour of the name's
own with a short label of two or three letters on it, so that champions,
items and runes can be told apart on a screen without any real artwork.
Standard library only: the letters come from a 5 x 7 bitmap font below."""

import colorsys
import hashlib
import re
import struct
import zlib

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"

# 5 x 7 glyphs, one string of five columns per row ("#" is ink).
_FONT = {
    "A": (".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"),
    "B": ("####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."),
    "C": (".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."),
    "D": ("####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."),
    "E": ("#####", "#....", "#....", "####.", "#....", "#....", "#####"),
    "F": ("#####", "#....", "#....", "####.", "#....", "#....", "#...."),
    "G": (".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"),
    "H": ("#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"),
    "I": (".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."),
    "J": ("..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."),
    "K": ("#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"),
    "L": ("#....", "#....", "#....", "#....", "#....", "#....", "#####"),
    "M": ("#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"),
    "N": ("#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"),
    "O": (".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."),
    "P": ("####.", "#...#", "#...#", "####.", "#....", "#....", "#...."),
    "Q": (".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"),
    "R": ("####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"),
    "S": (".####", "#....", "#....", ".###.", "....#", "....#", "####."),
    "T": ("#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."),
    "U": ("#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."),
    "V": ("#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."),
    "W": ("#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."),
    "X": ("#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"),
    "Y": ("#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."),
    "Z": ("#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"),
    "0": (".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."),
    "1": ("..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."),
    "2": (".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"),
    "3": ("####.", "....#", "....#", ".###.", "....#", "....#", "####."),
    "4": ("...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."),
    "5": ("#####", "#....", "####.", "....#", "....#", "#...#", ".###."),
    "6": (".###.", "#....", "#....", "####.", "#...#", "#...#", ".###."),
    "7": ("#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."),
    "8": (".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."),
    "9": (".###.", "#...#", "#...#", ".####", "....#", "....#", ".###."),
    "+": (".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."),
}


def label_of(name, letters=3):
    """Two or three letters for a name: the initials of a name of several
    words ("Lee Sin" -> "LS", "Rabadon's Deathcap" -> "RD"), else the first
    letters of the one word ("Ahri" -> "AHR")."""
    words = [w for w in re.split(r"[^0-9A-Za-z]+", name.replace("'", "")) if w]
    if not words:
        return "?"
    if len(words) > 1:
        # Small joining words carry no meaning on a tile ("Taste of Blood" -> "TB").
        kept = [w for w in words if w.lower() not in ("of", "the", "a", "an", "and")] or words
        return "".join(w[0] for w in kept)[:letters].upper()
    return words[0][:letters].upper()


def _colour(seed, lightness, saturation, shift=0.0):
    hue = (hashlib.sha256(seed.encode("utf-8")).digest()[0] / 255.0 + shift) % 1.0
    return [round(c * 255) for c in colorsys.hls_to_rgb(hue, lightness, saturation)]


def tile_svg(label, seed, side=64):
    """The same tile as an SVG document, for the paths that name one."""
    ground, frame = _colour(seed, 0.30, 0.55), _colour(seed, 0.55, 0.60, 0.08)
    text = "".join(c for c in label.upper() if c in _FONT)[:4] or "?"
    size = min(28, (side - 12) * 5 // (3 * len(text) + 1))
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
            '<rect x="1.5" y="1.5" width="%d" height="%d" fill="rgb(%d,%d,%d)" stroke="rgb(%d,%d,%d)" stroke-width="3"/>'
            '<text x="50%%" y="50%%" dominant-baseline="central" text-anchor="middle" font-family="monospace" '
            'font-weight="bold" font-size="%d" fill="rgb(246,244,236)">%s</text></svg>'
            % ((side, side, side, side, side - 3, side - 3) + tuple(ground) + tuple(frame) + (size, text))).encode("utf-8")


def tile_png(label, seed, side=64):
    """A side x side PNG: a ground in the seed's colour, a lighter frame, and
    the label in light letters with a dark shadow, as large as it fits."""
    ground = _colour(seed, 0.30, 0.55)
    frame = _colour(seed, 0.55, 0.60, 0.08)
    ink, shadow = [246, 244, 236], [16, 14, 22]
    text = "".join(c for c in label.upper() if c in _FONT)[:4] or "?"
    # 5 columns and one of space per letter, 7 rows; the largest whole scale that fits.
    scale = max(1, min((side - 12) // (6 * len(text) - 1), (side - 12) // 7))
    width, height = (6 * len(text) - 1) * scale, 7 * scale
    left, top = (side - width) // 2, (side - height) // 2
    pixels = [[ground] * side for _ in range(side)]
    for y in range(side):
        for x in range(side):
            if x < 3 or y < 3 or x >= side - 3 or y >= side - 3:
                pixels[y][x] = frame
    for shade, offset in ((shadow, 1), (ink, 0)):
        for i, letter in enumerate(text):
            glyph = _FONT[letter]
            for row in range(7):
                for col in range(5):
                    if glyph[row][col] != "#":
                        continue
                    x0 = left + (i * 6 + col) * scale + offset * max(1, scale // 2)
                    y0 = top + row * scale + offset * max(1, scale // 2)
                    for y in range(y0, min(side, y0 + scale)):
                        for x in range(x0, min(side, x0 + scale)):
                            pixels[y][x] = shade
    rows = bytearray()
    for line in pixels:
        rows.append(0)  # no filter
        for p in line:
            rows.extend(p)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0)
    return PNG_SIGNATURE + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows))) + chunk(b"IEND", b"")
