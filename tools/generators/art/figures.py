"""Icons and characters, drawn from the glyph set with a gradient and a dark outline."""

from art import glyph_set
from art.shapes import draw_outlined
from art.svg import Picture

FLAT_ATLAS = "CharImg"
PARTS_ATLAS = "CharAnimAtlas"
WEAPON_SHARE = 0.55  # of the body's size


def _figure(line, name, fill, outline, weight):
    """The glyph with room around it for its outline. `weight` is in hundredths of the glyph's size."""
    grid = glyph_set.GRID
    weight *= grid / 100
    drawing = Picture(grid, grid)
    paint = drawing.vertical(fill, grid * 0.08, grid * 0.92)
    draw_outlined(drawing, glyph_set.outlines(line, name), paint, outline, weight)
    side = grid + (weight if outline else 0)
    figure = Picture(side, side)
    figure.place(drawing, side / 2, side / 2, grid)
    return figure


def glyph(studio, line):
    """A glyph alone, or with on=SPRITE on a plate."""
    plate_name = line.get("on", "none")
    plate = studio.sprite(line, plate_name) if plate_name != "none" else None
    size = line.value("size", plate.width if plate else 48)
    picture = Picture(size, size * plate.height / plate.width if plate else size)
    if plate:
        picture.place(plate, size / 2, picture.height / 2, size)
    fill, outline = studio.paint(line, "fill", "cream"), studio.color(line, "outline", "ink")
    figure = _figure(line, line.word(1, "a glyph"), fill, outline, line.value("weight", 4))
    width = size * line.value("scale", 0.7 if plate else 1)
    picture.place(figure, size / 2, picture.height / 2, width, line.value("rotate", 0), line.flag("flip"))
    return picture


def _character_parts(studio, line):
    """The body and the weapon (or None) of a character."""
    size, outline = line.value("size", 160), studio.color(line, "outline", "ink")

    def part(name, fill, side, weight, flip):
        picture = Picture(side, side)
        picture.place(_figure(line, name, fill, outline, weight), side / 2, side / 2, side, flip=flip)
        return picture

    body = part(line.word(1, "a glyph"), studio.paint(line, "fill", "cream"), size, 2.8, line.flag("flip"))
    weapon_fill, weapon_flip = studio.paint(line, "weapon_fill", "steel"), line.flag("weapon_flip")
    weapon = line.get("weapon", None)
    return body, weapon and part(weapon, weapon_fill, size * WEAPON_SHARE, 4.5, weapon_flip)


def _flat_character(studio, line):
    body, weapon = _character_parts(studio, line)
    if not weapon:
        return body
    size = body.width
    picture = Picture(size, size)
    picture.place(body, size * 0.46, size * 0.47, size * 0.92)
    picture.place(weapon, size * 0.77, size * 0.76, size * 0.46)
    return picture


def character_sprites(line):
    """The sprites that one `character` line makes: resource path -> function that draws it."""
    name = line.word(0, "a name")
    sprites = {
        f"{FLAT_ATLAS}/{name}": _flat_character,
        f"{PARTS_ATLAS}/{name}.body": lambda studio, line: _character_parts(studio, line)[0],
    }
    if line.get("weapon", None):
        sprites[f"{PARTS_ATLAS}/{name}.weapon"] = lambda studio, line: _character_parts(studio, line)[1]
    return sprites
