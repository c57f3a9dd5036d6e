"""The Game Icons set (CC BY 3.0, see CREDITS.md), fetched once into the user's cache folder."""

import base64
import difflib
import functools
import hashlib
import json
import re
import subprocess
import tarfile
import tempfile
from pathlib import Path

import recipes

PACKAGE = "@iconify-json/game-icons@1.2.4"
SHA512 = "/HDDZxowXgDJcOEwPspUCq5RuDdl25OyZKdtxqqiPJQNTrWIym7r4StLzIVs77DyNzOWWhH5wDqwYR3WHeDfkg=="
GRID = 512


def _is_genuine(archive):
    return archive.exists() and base64.b64encode(hashlib.sha512(archive.read_bytes()).digest()).decode() == SHA512


def _fetch(archive):
    with tempfile.TemporaryDirectory() as folder:
        try:
            subprocess.run(["npm", "pack", "--ignore-scripts", PACKAGE], cwd=folder, check=True, capture_output=True)
        except FileNotFoundError:
            raise recipes.RecipeError(f"npm is needed to fetch {PACKAGE}") from None
        except subprocess.CalledProcessError as failure:
            raise recipes.RecipeError(f"could not fetch {PACKAGE}:\n{failure.stderr.decode()}") from None
        download = next(Path(folder).glob("*.tgz"))
        if not _is_genuine(download):
            raise recipes.RecipeError(f"{PACKAGE} does not have the expected hash")
        recipes.write_file(archive, download.read_bytes())


@functools.cache
def icons():
    archive = recipes.cache_folder() / f"game-icons-{PACKAGE.rpartition('@')[2]}.tgz"
    if not _is_genuine(archive):
        _fetch(archive)
    with tarfile.open(archive) as package:
        return json.load(package.extractfile("package/icons.json"))["icons"]


def outlines(line, name):
    """The path data of a glyph, on a square of GRID units."""
    if name not in icons():
        similar = [other for other in icons() if name in other][:8] or difflib.get_close_matches(name, icons(), 8, 0.5)
        raise line.error(f"unknown glyph '{name}'; similar: {', '.join(similar) or 'none'}")
    return re.findall(r'\sd="([^"]*)"', icons()[name]["body"])
