"""Collects the recipes of all files and draws them on demand, so that any recipe may use any other."""

import re

import recipes
from art import figures, landscape, shapes
from art.svg import Color, middle

DRAWERS = {
    "box": shapes.box,
    "disc": shapes.disc,
    "glow": shapes.glow,
    "path": shapes.path,
    "stack": shapes.stack,
    "svg": shapes.svg_file,
    "glyph": figures.glyph,
    "landscape": landscape.landscape,
}


class Studio:
    def __init__(self):
        self._paints = {}  # name -> line
        self._sprites = {}  # resource path -> (line, function that draws it or None for an alias)
        self._pictures = {}
        self._unfinished = set()

    def read(self, file):
        atlas, defaults = "UI", {}
        for line in recipes.read_recipe(file):
            if line.children and line.kind != "stack":
                raise line.children[0].error(f"'{line.kind}' takes no indented lines")
            name = line.word(0, "a name")
            line.defaults = defaults
            if line.kind == "atlas":
                atlas, defaults = name, line.options
            elif line.kind == "paint":
                if name in self._paints:
                    raise line.error(f"paint '{name}' is already defined at {self._paints[name].place}")
                self._paints[name] = line
            elif line.kind == "alias":
                self._define(line, f"{atlas}/{name}", None)
            elif line.kind == "character":
                for path, draw in figures.character_sprites(line).items():
                    self._define(line, path, draw)
            else:
                self._define(line, f"{atlas}/{name}", line.choose(DRAWERS, line.kind, "kind"))

    def _define(self, line, path, draw):
        if path in self._sprites:
            raise line.error(f"'{path}' is already defined at {self._sprites[path][0].place}")
        self._sprites[line.resource_path(path)] = (line, draw)

    def paths(self):
        return self._sprites.keys()

    def resolve(self, line, name):
        """The resource path that a recipe means by `name`; a bare name is in the atlas UI."""
        path = name if "/" in name else f"UI/{name}"
        if path not in self._sprites:
            raise line.error(f"unknown sprite '{name}'")
        return path

    def original(self, path):
        """The sprite behind an alias, or the sprite itself."""
        seen = set()
        while True:
            line, draw = self._sprites[path]
            if draw:
                return path
            if path in seen:
                raise line.error("this alias leads back to itself")
            seen.add(path)
            path = self.resolve(line, line.word(1, "the sprite it stands for"))

    def picture(self, path):
        path = self.original(path)
        if path not in self._pictures:
            line, draw = self._sprites[path]
            if path in self._unfinished:
                raise line.error(f"'{path}' is drawn from itself")
            self._unfinished.add(path)
            self._pictures[path] = draw(self, line)
            line.reject_unread_options()
        return self._pictures[path]

    def sprite(self, line, name):
        return self.picture(self.resolve(line, name))

    def parse_paint(self, line, text, within=()):
        """A paint is `none` or a comma list of #rrggbb and paint names, each with an optional /opacity."""
        paint = []
        for part in text.split(",") if text != "none" else []:
            name, _, opacity = part.partition("/")
            if re.fullmatch("#[0-9a-fA-F]{6}", name):
                colors = [Color(*bytes.fromhex(name[1:]))]
            elif name in self._paints and name not in within:
                definition = self._paints[name]
                colors = self.parse_paint(definition, definition.word(1, "colours"), (*within, name))
            else:
                raise line.error(f"unknown paint '{name}'")
            paint += [color.fade(line.parse_number(opacity or 1)) for color in colors]
        return paint

    def paint(self, line, key, default):
        return self.parse_paint(line, line.get(key, default))

    def color(self, line, key, default):
        """One colour for an option, or None for `none`."""
        paint = self.paint(line, key, default)
        return middle(paint) if paint else None
