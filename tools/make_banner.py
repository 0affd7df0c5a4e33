#!/usr/bin/env python3
"""Draws the window's banner and writes it as XPM source: resources/Banner.xpm.

The banner is 442 x 70 pixels, 3 characters per pixel, with exactly 12601
colours: a smooth two-axis gradient with the product's name on it. ImageMagick's
`convert` renders the lettering as grey masks; everything else is plain Python.

Run from anywhere:  python3 tools/make_banner.py
"""

import pathlib
import string
import subprocess

WIDTH, HEIGHT = 442, 70
COLOURS = 12601
CHARS_PER_PIXEL = 3
TITLE = "TOMBAL PAQ\u00b2 online update"
FONT = "DejaVu-Sans-Bold"
POINT_SIZE = 25

# Corner colours of the gradient: top left, top right, bottom left, bottom right.
CORNERS = ((10, 20, 90), (0, 150, 170), (80, 10, 110), (20, 90, 60))
SHADOW = (0, 0, 24)
LETTERING = (255, 255, 255)

# Printable characters that need no escaping inside a C string.
PIXEL_CHARS = [c for c in string.ascii_letters + string.digits + string.punctuation if c not in '"\\?']

OUTPUT = pathlib.Path(__file__).resolve().parent.parent / "resources" / "Banner.xpm"


def render_mask(offset_x, offset_y, blur):
    """The lettering as 0..255 coverage values, row by row."""
    command = [
        "convert", "-size", f"{WIDTH}x{HEIGHT}", "xc:black", "-font", FONT, "-pointsize", str(POINT_SIZE),
        "-fill", "white", "-gravity", "center", "-annotate", f"+{offset_x}+{offset_y}", TITLE,
    ]
    if blur:
        command += ["-blur", f"0x{blur}"]
    command += ["-depth", "8", "-compress", "none", "pgm:-"]
    words = subprocess.run(command, check=True, capture_output=True).stdout.split()
    assert words[:4] == [b"P2", str(WIDTH).encode(), str(HEIGHT).encode(), b"255"], words[:4]
    values = [int(word) for word in words[4:]]
    return [values[row * WIDTH:(row + 1) * WIDTH] for row in range(HEIGHT)]


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def gradient(x, y):
    top = mix(CORNERS[0], CORNERS[1], x / (WIDTH - 1))
    bottom = mix(CORNERS[2], CORNERS[3], x / (WIDTH - 1))
    return mix(top, bottom, y / (HEIGHT - 1))


def draw():
    lettering = render_mask(0, 0, 0)
    shadow = render_mask(2, 2, 1.2)
    pixels = []
    for y in range(HEIGHT):
        row = []
        for x in range(WIDTH):
            colour = mix(gradient(x, y), SHADOW, 0.7 * shadow[y][x] / 255)
            colour = mix(colour, LETTERING, lettering[y][x] / 255)
            row.append(tuple(round(channel) for channel in colour))
        pixels.append(row)
    return pixels


def count_colours(pixels):
    counts = {}
    for row in pixels:
        for colour in row:
            counts[colour] = counts.get(colour, 0) + 1
    return counts


def unused_neighbour(colour, counts):
    """A colour one step away in one channel that the picture does not use yet."""
    for channel in range(3):
        for step in (1, -1):
            candidate = list(colour)
            candidate[channel] += step
            candidate = tuple(candidate)
            if 0 <= candidate[channel] <= 255 and candidate not in counts:
                return candidate
    return None


def make_exactly(pixels, wanted):
    """Gives shared colours to single pixels, one level off, until `wanted` colours are used."""
    counts = count_colours(pixels)
    if len(counts) > wanted:
        raise SystemExit(f"the picture has {len(counts)} colours, more than {wanted}: use a flatter gradient")
    total = WIDTH * HEIGHT
    stride = 7  # coprime with the pixel count, so the touched pixels spread over the whole banner
    index = 0
    for _ in range(total):
        if len(counts) == wanted:
            break
        y, x = divmod(index, WIDTH)
        index = (index + stride) % total
        colour = pixels[y][x]
        if counts[colour] < 2:
            continue
        replacement = unused_neighbour(colour, counts)
        if replacement is None:
            continue
        counts[colour] -= 1
        counts[replacement] = 1
        pixels[y][x] = replacement
    if len(counts) != wanted:
        raise SystemExit(f"could only reach {len(counts)} colours")


def pixel_codes(colours):
    base = len(PIXEL_CHARS)
    codes = {}
    for number, colour in enumerate(colours):
        code = ""
        for _ in range(CHARS_PER_PIXEL):
            number, digit = divmod(number, base)
            code += PIXEL_CHARS[digit]
        codes[colour] = code
    return codes


def write_xpm(pixels):
    colours = sorted(count_colours(pixels))
    codes = pixel_codes(colours)
    lines = [f"{WIDTH} {HEIGHT} {len(colours)} {CHARS_PER_PIXEL}"]
    lines += [f"{codes[c]} c #{c[0]:02X}{c[1]:02X}{c[2]:02X}" for c in colours]
    lines += ["".join(codes[c] for c in row) for row in pixels]
    body = ",\n".join(f'"{line}"' for line in lines)
    OUTPUT.write_text(
        "/* XPM */\n"
        "/* The window's banner, made by tools/make_banner.py. */\n"
        f"static const char* const Banner_xpm[] = {{\n{body}\n}};\n",
        encoding="ascii",
    )


def main():
    pixels = draw()
    make_exactly(pixels, COLOURS)
    write_xpm(pixels)
    print(f"wrote {OUTPUT} ({len(count_colours(pixels))} colours)")


if __name__ == "__main__":
    main()
