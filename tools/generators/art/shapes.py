"""The geometric kinds of recipe, from which panels, buttons, frames and particles are made."""

import re

from art.svg import BLACK, WHITE, Picture, middle

PATH_GRID = 100


def _plate(studio, line, width, height, radius):
    picture = Picture(width, height)
    fill = studio.paint(line, "fill", "none")
    stroke = studio.paint(line, "stroke", "none")
    edge = studio.color(line, "edge", "none")
    light = studio.color(line, "light", "none")
    thickness = line.value("width", 2) if stroke else 0
    drop = line.value("shadow", 0)
    gloss = line.value("gloss", 0)
    margin = 1.5 if edge else 0
    face = height - drop

    def inset(by, **style):
        picture.rect(by, by, width - 2 * by, face - 2 * by, radius - by, **style)

    if drop:
        picture.rect(0, drop, width, face, radius, fill=BLACK.fade(0.38))
    if edge and fill:
        inset(0, fill=edge)
    elif edge:
        inset(margin + thickness / 2, fill="none", stroke=edge, stroke_width=thickness + 2 * margin)
    if fill:
        inset(margin + thickness / 2, fill=picture.vertical(fill, 0, face))
    if light:
        picture.glow(width / 2, face * 0.42, min(width, face * 0.84) / 2, light, core=0.15)
    if gloss:
        by = margin + thickness + 1
        sheen = picture.vertical([WHITE.fade(gloss), WHITE.fade(0)], by, face * 0.55)
        inset(by, fill=sheen)
    if stroke:
        inset(margin + thickness / 2, fill="none", stroke=picture.vertical(stroke, 0, face), stroke_width=thickness)
    return picture


def box(studio, line):
    """A rounded rectangle, nine-sliced just outside its corners unless border= says otherwise."""
    width, height = line.values("size", 2, 48)
    radius = line.value("radius", 0)
    picture = _plate(studio, line, width, height, radius)
    corner = max(radius, line.value("width", 2) if line.get("stroke", None) else 0)
    drop = line.value("shadow", 0)
    across, down = min(corner + 1, width / 2 - 1), min(corner + 1, (height - drop) / 2 - 0.5)
    picture.border = line.values("border", 4, f"{across},{down},{across},{down + drop}" if corner else 0)
    return picture


def disc(studio, line):
    size = line.value("size", 48)
    return _plate(studio, line, size, size + line.value("shadow", 0), size / 2)


def glow(studio, line):
    width, height = line.values("size", 2, 64)
    picture = Picture(width, height)
    color = studio.color(line, "fill", "#ffffff")
    picture.glow(width / 2, height / 2, width / 2, color, squash=height / width, core=line.value("core", 0))
    return picture


def draw_outlined(picture, outlines, fill, outline, weight, pen=0):
    """Fills the paths (or traces them with a round pen) over a darker copy that is `weight` wider on every side."""
    round_ends = {"stroke_linejoin": "round", "stroke_linecap": "round"}
    if outline:
        for data in outlines:
            picture.add("path", d=data, fill="none", stroke=outline, stroke_width=pen + 2 * weight, **round_ends)
    for data in outlines:
        if pen:
            picture.add("path", d=data, fill="none", stroke=fill, stroke_width=pen, **round_ends)
        else:
            picture.add("path", d=data, fill=fill)


def path(studio, line):
    """SVG path data on a grid that is 100 units wide."""
    width, height = line.values("size", 2, 48)
    drawing = Picture(PATH_GRID, PATH_GRID * height / width)
    fill = drawing.vertical(studio.paint(line, "fill", "#ffffff"), drawing.height * 0.1, drawing.height * 0.9)
    outline = studio.color(line, "outline", "none")
    draw_outlined(drawing, [line.word(1, "path data")], fill, outline, line.value("weight", 5), line.value("pen", 0))
    picture = Picture(width, height)
    picture.place(drawing, width / 2, height / 2, width, line.value("rotate", 0), line.flag("flip"))
    picture.border = line.values("border", 4, 0)
    return picture


def stack(studio, line):
    """Other sprites over each other, one on each indented line; at= is measured from the centre, y up."""
    picture = Picture(*line.values("size", 2, 48))
    for layer in line.children:
        sprite = studio.sprite(layer, layer.kind)
        x, y = layer.values("at", 2, 0)
        width, rotate = layer.value("width", sprite.width), layer.value("rotate", 0)
        picture.place(sprite, picture.width / 2 + x, picture.height / 2 - y, width, rotate, layer.flag("flip"))
        layer.reject_unread_options()
    return picture


def svg_file(studio, line):
    """A hand-written SVG file. {name} in it is a paint's colour, and <sprite name x y width/> places a sprite."""
    file = line.file.parent / line.word(1, "a file")
    if not file.is_file():
        raise line.error(f"there is no file {file}")
    root = re.search(r'<svg[^>]*viewBox="0 0 ([\d.]+) ([\d.]+)"[^>]*>(.*)</svg>', file.read_text("utf-8"), re.DOTALL)
    if not root:
        raise line.error(f'{file} needs an <svg> element with viewBox="0 0 WIDTH HEIGHT"')
    picture = Picture(float(root[1]), float(root[2]))
    picture.border = line.values("border", 4, 0)
    body = re.sub(r"\{(\w+)\}", lambda name: middle(studio.parse_paint(line, name[1])).hex(), root[3])
    for index, piece in enumerate(re.split(r"<sprite\s([^>]*)/>", body)):
        if index % 2 == 0:
            picture.elements.append(piece)
            continue
        attributes = dict(re.findall(r'(\w+)="([^"]*)"', piece))
        sprite = studio.sprite(line, attributes.get("name", ""))
        measures = (("x", 0), ("y", 0), ("width", sprite.width), ("rotate", 0))
        picture.place(sprite, *(line.parse_number(attributes.get(key, default)) for key, default in measures))
    return picture
