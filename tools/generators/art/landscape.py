"""Backgrounds: a sky, rows of silhouettes that step from the haze towards the viewer, and the ground."""

import math
import random

from art.svg import BLACK, WHITE, Picture, number, polygon


class Row:
    """One row of silhouettes. They stand on `base` and rise up to `rise` above it."""

    def __init__(self, picture, dice, paint, haze, base, rise):
        self.picture = picture
        self.dice = dice
        self.base = base
        self.rise = rise
        self.color = paint[0]
        self.haze = haze
        # Mist gathers at the foot of a row, which sets the next one off against it.
        shades = paint if len(paint) > 1 else [paint[0], paint[0].mix(haze, 0.3)]
        self.fill = picture.vertical(shades, base - rise * 0.7, base + rise * 0.15)

    def spots(self, least, most):
        """Places across the picture, from a little left of it to a little right of it."""
        x = -self.dice.uniform(0, most)
        while x < self.picture.width + most:
            yield x
            x += self.dice.uniform(least, most)

    def draw(self, points, fill=None):
        self.picture.add("path", d=polygon(points), fill=fill or self.fill)

    def wave(self, height, length):
        """Draws a gently rolling skyline, filled to the bottom, and returns it as a function of x."""
        phases = [self.dice.uniform(0, math.tau) for _ in range(2)]

        def skyline(x):
            swell = 0.65 * math.sin(x / length * math.tau + phases[0]) + 0.35 * math.sin(x / length * 13.1 + phases[1])
            return self.base - height * (0.55 + 0.45 * swell)

        width, bottom = self.picture.width + 8, self.picture.height + 8
        self.draw([(-8, bottom), *((x, skyline(x)) for x in range(-8, int(width) + 8, 8)), (width, bottom)])
        return skyline


def _mountains(row, snow):
    peaks = [(x, row.rise * row.dice.uniform(0.5, 1)) for x in row.spots(row.rise * 0.6, row.rise * 1.1)]
    for x, height in sorted(peaks, key=lambda peak: -peak[1]):
        spread = height * row.dice.uniform(1.05, 1.4)
        top, foot = row.base - height, row.base + 2

        def slope(side):
            steps = [(0.2, 0.27), (0.36, 0.36), (0.6, 0.68)]
            steps = [(out + row.dice.uniform(-0.03, 0.03), down) for out, down in steps]
            return [(x + side * spread * out, top + height * down) for out, down in steps]

        left, right = slope(-1), slope(1)
        row.draw([(x - spread, foot), *reversed(left), (x, top), *right, (x + spread, foot)])
        if snow:
            hem = [(0.1, 0.22), (0.04, 0.33), (-0.04, 0.21), (-0.11, 0.31)]
            hem = [(x + spread * out, top + height * down) for out, down in hem]
            row.draw([left[0], (x, top), right[0], *hem], WHITE.mix(row.haze, 0.25))
        crest = [(x + spread * out, top + height * down) for out, down in [(0.14, 1), (-0.06, 0.6), (0.06, 0.3)]]
        shade = row.picture.vertical([BLACK.fade(0.2), BLACK.fade(0)], top, foot)
        row.draw([(x, top), *right, (x + spread, foot), *crest], shade)
    row.wave(row.rise * 0.14, 400)


def _hills(row):
    row.wave(row.rise * 0.6, row.dice.uniform(480, 700))


def _dunes(row):
    for x in row.spots(170, 280):
        height, spread = row.rise * row.dice.uniform(0.35, 0.65), row.dice.uniform(190, 260)
        top, foot = row.base - height, row.base + 2

        def curve(*values):
            return " ".join(map(number, values))

        lee = f"M{curve(x, top)}Q{curve(x + spread * 0.4, foot - height * 0.3, x + spread, foot)}"
        row.picture.add("path", d=f"{lee}H{number(x - spread)}Q{curve(x - spread * 0.3, top, x, top)}z", fill=row.fill)
        shade = row.picture.vertical([BLACK.fade(0.16), BLACK.fade(0)], top, foot)
        crest = curve(x + 50, foot - height * 0.4, x - 40, foot - height * 0.5, x, top)
        row.picture.add("path", d=f"{lee}H{number(x + 10)}C{crest}z", fill=shade)
    row.wave(row.rise * 0.1, 500)


def _pines(row):
    skyline = row.wave(row.rise * 0.22, 560)
    for x in row.spots(row.rise * 0.12, row.rise * 0.34):
        height = row.rise * row.dice.uniform(0.45, 0.85)
        foot = skyline(x) + height * 0.12
        boughs = [(0.14, 0.68), (0.07, 0.69), (0.21, 0.38), (0.11, 0.4), (0.28, 0.08), (0.03, 0.1), (0.03, 0)]
        side = [(out * height, foot - up * height) for out, up in boughs]
        row.draw([(x, foot - height), *((x + out, y) for out, y in side), *((x - out, y) for out, y in reversed(side))])


def _trees(row):
    skyline = row.wave(row.rise * 0.22, 560)
    for x in row.spots(row.rise * 0.25, row.rise * 0.9):
        size, foot = row.rise * row.dice.uniform(0.11, 0.19), skyline(x) + 3
        row.picture.rect(x - size * 0.14, foot - size * 1.2, size * 0.28, size * 1.2, fill=row.fill)
        for out, up, radius in [(-0.65, 1.25, 0.72), (0.65, 1.3, 0.75), (0, 1.85, 0.95)]:
            row.picture.add("circle", cx=x + out * size, cy=foot - up * size, r=radius * size, fill=row.fill)


def _spike(row, x, foot, height, spread):
    """A tapering rock; a negative height hangs down."""
    tip = x + row.dice.uniform(-0.25, 0.25) * spread
    left = [(x - spread, foot), (x - spread * 0.45, foot - height * 0.4)]
    row.draw([*left, (tip, foot - height), (x + spread * 0.4, foot - height * 0.5), (x + spread, foot)])


def _spires(row):
    row.wave(row.rise * 0.2, 300)
    for x in row.spots(row.rise * 0.15, row.rise * 0.5):
        height = row.rise * row.dice.uniform(0.3, 1)
        _spike(row, x, row.base + 2, height, height * 0.24)


def _ceiling(row):
    row.fill = row.color
    row.picture.rect(-4, -4, row.picture.width + 8, row.rise * 0.16 + 4, fill=row.fill)
    for x in row.spots(row.rise * 0.12, row.rise * 0.4):
        off_centre = abs(x / row.picture.width - 0.5) * 2
        height = row.rise * row.dice.uniform(0.3, 0.8) * (0.8 + 0.8 * off_centre)
        _spike(row, x, 0, -height, row.rise * 0.24)


def _towers(row):
    picture = row.picture
    picture.rect(-4, row.base - row.rise * 0.3, picture.width + 8, row.rise * 0.32, fill=row.fill)
    for x in range(0, int(picture.width), 18):
        picture.rect(x, row.base - row.rise * 0.3 - 7, 10, 8, fill=row.fill)
    for x in row.spots(row.rise * 0.45, row.rise * 0.9):
        half, top = row.rise * row.dice.uniform(0.08, 0.12), row.base - row.rise * row.dice.uniform(0.48, 0.85)
        picture.rect(x - half, top, 2 * half, row.base - top, fill=row.fill)
        if row.dice.random() < 0.6:
            row.draw([(x - half * 1.35, top + 1), (x, top - half * 2.8), (x + half * 1.35, top + 1)])
        else:
            picture.rect(x - half * 1.25, top - 2, half * 2.5, half * 0.6, fill=row.fill)
            for out in (-1.25, -0.3, 0.65):
                picture.rect(x + out * half, top - half * 0.6, half * 0.6, half * 0.6, fill=row.fill)
        picture.rect(x - 2.5, top + half, 5, 11, 2.5, fill=row.haze.mix(WHITE, 0.3).fade(0.8))
    row.wave(row.rise * 0.12, 500)


def _ruins(row):
    row.wave(row.rise * 0.18, 520)
    for x in row.spots(row.rise * 0.3, row.rise * 0.8):
        half, top = row.rise * 0.055, row.base - row.rise * row.dice.choice([0.35, 0.5, 0.8, 0.8])
        if top < row.base - row.rise * 0.7:
            row.picture.rect(x - half * 1.7, top - half, half * 3.4, half, 2, fill=row.fill)
            row.picture.rect(x - half, top - 1, 2 * half, row.base - top, fill=row.fill)
        else:
            broken = [(x + out * half, top + down * half) for out, down in [(-1, 0), (-0.2, 1), (0.3, 0.4), (1, 2)]]
            row.draw([(x - half, row.base), *broken, (x + half, row.base)])


def _sea(row):
    picture, level = row.picture, row.base - row.rise * 0.35
    picture.rect(-4, level, picture.width + 8, picture.height, fill=row.fill)
    for _ in range(36):
        x, depth = row.dice.uniform(0, picture.width), row.dice.random()
        picture.rect(x, level + 3 + depth * row.rise * 0.6, 10 + depth * 46, 1 + depth * 1.5, 2, fill=WHITE.fade(0.3))


SILHOUETTES = {
    "peaks": lambda row: _mountains(row, snow=False),
    "snowpeaks": lambda row: _mountains(row, snow=True),
    "hills": _hills,
    "dunes": _dunes,
    "pines": _pines,
    "trees": _trees,
    "spires": _spires,
    "ceiling": _ceiling,
    "towers": _towers,
    "ruins": _ruins,
    "sea": _sea,
}


def _sky(studio, line, picture, dice, sky, horizon):
    width = picture.width
    picture.rect(-4, -4, width + 8, picture.height + 8, fill=picture.vertical(sky, 0, horizon * 0.9))
    for _ in range(int(line.value("stars", 0))):
        x, height = dice.uniform(0, width), dice.random()
        shine = WHITE.fade(dice.uniform(0.4, 1) * (1 - height))
        picture.add("circle", cx=x, cy=height * horizon * 0.8, r=dice.uniform(0.7, 1.8), fill=shine)
    sun, radius = studio.color(line, "sun", "none"), line.value("disc", 0)
    across, down = line.values("at", 2, "0.68,0.5")
    if sun:
        picture.glow(across * width, down * horizon, width * 0.45, sun.fade(0.6))
        if radius:
            picture.glow(across * width, down * horizon, radius * 2.4, sun, core=0.2)
            picture.add("circle", cx=across * width, cy=down * horizon, r=radius, fill=sun.mix(WHITE, 0.5))
    count = int(line.value("clouds", 0))
    for index in range(count):
        x, y = (index + dice.random()) / count * width, dice.uniform(0.12, 0.5) * horizon
        size = dice.uniform(14, 26)
        puffs = "a1 1 0 0 1 .5-1.2a1.3 1.3 0 0 1 2.2-.7a1 1 0 0 1 1.6.7a.65.65 0 0 1 .5 1.2z"
        place = f"translate({number(x)} {number(y)}) scale({number(size * 1.3)} {number(size * 0.8)})"
        picture.add("path", d=f"M-2.4 0{puffs}", fill=sky[-1].mix(WHITE, 0.7).fade(0.45), transform=place)


def _ground(picture, dice, paint, horizon):
    depth = picture.height - horizon
    row = Row(picture, dice, paint, paint[0], horizon + 8, 0)
    row.fill = picture.vertical(paint, horizon, picture.height)
    row.wave(16, 900)
    for index in range(26):
        nearness = dice.uniform(0.12, 1)
        x, size = dice.uniform(0, picture.width), 10 + nearness * dice.uniform(10, 44)
        tone = WHITE.fade(0.04) if index % 2 else BLACK.fade(0.07)
        picture.add("ellipse", cx=x, cy=horizon + nearness * depth, rx=size, ry=size * 0.13, fill=tone)


def landscape(studio, line):
    """Its words are the rows, farthest first, each written as silhouette:paint."""
    picture = Picture(*line.values("size", 2, "720x560"))
    dice = random.Random(line.words[0] + line.get("seed", ""))
    horizon = picture.height * line.value("horizon", 0.7)
    sky = studio.paint(line, "sky", "panel")
    _sky(studio, line, picture, dice, sky, horizon)

    rows = line.words[1:]
    tallest = min(horizon, picture.width * 0.62) * 0.46
    for index, word in enumerate(rows):
        name, _, paint = word.partition(":")
        distance = 1 - index / max(1, len(rows) - 1)
        base, rise = horizon + 4 - tallest * 0.26 * distance, tallest * (0.62 + 0.38 * distance)
        row = Row(picture, dice, studio.parse_paint(line, paint), sky[-1], base, rise)
        line.choose(SILHOUETTES, name, "silhouette")(row)

    ground = studio.paint(line, "ground", "none")
    if ground:
        _ground(picture, dice, ground, horizon)
    motes = studio.color(line, "motes", "none")
    for _ in range(34 if motes else 0):
        x, y = dice.uniform(0, picture.width), dice.uniform(0.15, 0.95) * picture.height
        picture.glow(x, y, dice.uniform(2.5, 7), motes.fade(dice.uniform(0.4, 0.9)), core=0.15)
    veil = studio.paint(line, "veil", "none")
    if veil:
        picture.rect(-4, -4, picture.width + 8, picture.height + 8, fill=picture.vertical(veil, 0, picture.height))
    return picture
