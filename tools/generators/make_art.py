#!/usr/bin/env python3
"""Turns the recipes in assets/art into SVG files and the sprite catalogue. See docs/art.md."""

import recipes
from art.studio import Studio
from art.svg import number

CATALOGUE_HEADER = "path\tfile\twidth\theight\tleft\ttop\tright\tbottom\n"


def generate(recipe_folder, output_folder):
    studio = Studio()
    for file in sorted(recipe_folder.rglob("*.art")):
        studio.read(file)

    documents = {}
    rows = []
    for path in sorted(studio.paths()):
        picture = studio.picture(path)
        file = f"{studio.original(path)}.svg"
        documents[file] = picture.document().encode()
        measures = [picture.width, picture.height, *picture.border]
        rows.append("\t".join([path, f"sprites/{file}", *map(number, measures)]) + "\n")
    recipes.write_folder(output_folder / "sprites", documents)
    recipes.write_file(output_folder / "sprites.tsv", (CATALOGUE_HEADER + "".join(rows)).encode())


if __name__ == "__main__":
    recipes.run(generate)
