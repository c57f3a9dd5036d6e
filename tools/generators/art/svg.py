"""Colours and pictures, limited to the SVG that the game's rasteriser draws: no clips, masks, filters or text."""

import hashlib
from typing import NamedTuple


def number(value):
    text = f"{value:.4f}" if abs(value) < 2 else f"{value:.2f}"
    return text.rstrip("0").rstrip(".")


class Color(NamedTuple):
    red: float
    green: float
    blue: float
    alpha: float = 1

    def hex(self):
        return "#" + "".join(f"{round(channel):02x}" for channel in self[:3])

    def mix(self, other, share):
        return Color(*(mine + (theirs - mine) * share for mine, theirs in zip(self, other)))

    def fade(self, opacity):
        return self._replace(alpha=self.alpha * opacity)


WHITE = Color(255, 255, 255)
BLACK = Color(0, 0, 0)


def middle(paint):
    """The colour halfway down a paint. A paint is a list of colours, top first; an empty one paints nothing."""
    return paint[(len(paint) - 1) // 2].mix(paint[len(paint) // 2], 0.5)


def polygon(points):
    return "M" + "L".join(f"{number(x)} {number(y)}" for x, y in points) + "z"


class Picture:
    """A drawing in design units, y down."""

    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.border = (0, 0, 0, 0)
        self.gradients = {}
        self.elements = []

    def _gradient(self, tag, geometry, stops):
        content = "".join(
            f'<stop offset="{number(offset)}" stop-color="{color.hex()}" stop-opacity="{number(color.alpha)}"/>'
            for offset, color in stops
        )
        # Named after its content, so that pictures can be placed in each other without clashes.
        name = "g" + hashlib.sha1((geometry + content).encode()).hexdigest()[:8]
        self.gradients[name] = f'<{tag} id="{name}" gradientUnits="userSpaceOnUse" {geometry}>{content}</{tag}>'
        return f"url(#{name})"

    def vertical(self, paint, top, bottom):
        """The paint as a fill or stroke value that runs from `top` to `bottom`."""
        if len(paint) < 2:
            return paint[0] if paint else "none"
        stops = [(index / (len(paint) - 1), color) for index, color in enumerate(paint)]
        return self._gradient("linearGradient", f'x1="0" y1="{number(top)}" x2="0" y2="{number(bottom)}"', stops)

    def add(self, tag, **attributes):
        parts = []
        for key, value in attributes.items():
            key = key.replace("_", "-")
            if isinstance(value, Color):
                if value.alpha < 1:
                    parts.append(f'{key}-opacity="{number(value.alpha)}"')
                value = value.hex()
            parts.append(f'{key}="{value if isinstance(value, str) else number(value)}"')
        self.elements.append(f"<{tag} {' '.join(parts)}/>")

    def rect(self, x, y, width, height, radius=0, **style):
        self.add("rect", x=x, y=y, width=width, height=height, rx=max(0, min(radius, width / 2, height / 2)), **style)

    def glow(self, x, y, radius, color, squash=1, core=0):
        """A light that is solid out to `core` of its radius and then fades smoothly to nothing."""
        steps = [index / 8 for index in range(9)]
        stops = [(core + (1 - core) * step, color.fade((1 - step * step) ** 3)) for step in steps]
        fill = self._gradient("radialGradient", f'cx="0" cy="0" r="{number(radius)}"', stops)
        place = f"translate({number(x)} {number(y)}) scale(1 {number(squash)})"
        self.add("circle", r=radius, fill=fill, transform=place)

    def place(self, other, x, y, width, rotate=0, flip=False):
        """Draws another picture `width` wide with its centre at (x, y), turned clockwise by `rotate` degrees."""
        scale = width / other.width
        self.gradients.update(other.gradients)
        self.elements.append(
            f'<g transform="translate({number(x)} {number(y)}) rotate({number(rotate)}) '
            f"scale({number(-scale if flip else scale)} {number(scale)}) "
            f'translate({number(-other.width / 2)} {number(-other.height / 2)})">'
        )
        self.elements += other.elements
        self.elements.append("</g>")

    def document(self):
        width, height = number(self.width), number(self.height)
        head = f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
        head += f'viewBox="0 0 {width} {height}">'
        return "\n".join([head, "<defs>", *self.gradients.values(), "</defs>", *self.elements, "</svg>\n"])
