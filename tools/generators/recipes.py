"""What the art and sound generators share: the recipe line format and careful writing of their output."""

import os
import re
import sys
from pathlib import Path

_WORD = re.compile(r'(?:[^\s"]|"[^"]*")+')
_COMMENT = re.compile(r"(^|\s)#(\s.*)?$")
_RESOURCE_PATH = re.compile(r"[\w-][\w.-]*(/[\w-][\w.-]*)*", re.ASCII)
_REQUIRED = object()


class RecipeError(Exception):
    """A mistake in a recipe. The message begins with its file and line."""


class Line:
    """One recipe line: a kind, plain words and key=value options. Indented lines that follow are its children."""

    def __init__(self, file, number, text):
        self.file = file
        self.number = number
        self.text = text.strip()
        self.children = []
        self.defaults = {}
        self.words = []
        self.options = {}
        self._read = set()
        self.kind, *rest = _WORD.findall(text)
        for word in rest:
            key, equals, value = word.partition("=")
            if equals:
                self.options[key] = value.strip('"')
            else:
                self.words.append(word.strip('"'))

    @property
    def place(self):
        return f"{self.file}:{self.number}"

    def error(self, message):
        return RecipeError(f"{self.place}: {message}")

    def word(self, index, meaning):
        if index >= len(self.words):
            raise self.error(f"'{self.kind}' needs {meaning}")
        return self.words[index]

    def get(self, key, default=_REQUIRED):
        self._read.add(key)
        value = self.options.get(key, self.defaults.get(key, default))
        if value is _REQUIRED:
            raise self.error(f"'{self.kind}' needs {key}=")
        return value

    def parse_number(self, text):
        try:
            return float(text)
        except ValueError:
            raise self.error(f"'{text}' is not a number") from None

    def value(self, key, default=_REQUIRED):
        return self.parse_number(self.get(key, default))

    def values(self, key, count, default=_REQUIRED):
        """`count` numbers written as 96x60 or 1,2,3,4. A single number stands for all of them."""
        numbers = [self.parse_number(part) for part in re.split("[x,]", str(self.get(key, default)))]
        if len(numbers) not in (1, count):
            raise self.error(f"{key}= takes 1 or {count} numbers")
        return numbers * (count // len(numbers))

    def flag(self, key, default=False):
        value = self.get(key, "yes" if default else "no")
        if value not in ("yes", "no"):
            raise self.error(f"{key}= takes yes or no")
        return value == "yes"

    def choose(self, table, name, meaning):
        if name not in table:
            raise self.error(f"unknown {meaning} '{name}'; there are: {', '.join(table)}")
        return table[name]

    def resource_path(self, path):
        """Resource paths become file names in the build folder, so they have to stay inside it."""
        if not _RESOURCE_PATH.fullmatch(path):
            raise self.error(f"'{path}' is not a usable name")
        return path

    def reject_unread_options(self):
        for key in self.options:
            if key not in self._read:
                raise self.error(f"'{self.kind}' has no option '{key}'")


def read_recipe(file):
    lines = []
    for number, raw in enumerate(file.read_text(encoding="utf-8").splitlines(), 1):
        text = _COMMENT.sub("", raw)
        if not text.strip():
            continue
        line = Line(file, number, text)
        if not text[0].isspace():
            lines.append(line)
        elif lines:
            lines[-1].children.append(line)
        else:
            raise line.error("an indented line needs a line to belong to")
    return lines


def cache_folder():
    """Downloads and rendered sounds, shared by all build folders of this user."""
    folder = Path(os.environ.get("XDG_CACHE_HOME") or Path.home() / ".cache") / "vorendal-build"
    folder.mkdir(parents=True, exist_ok=True)
    return folder


def write_file(path, data):
    """Replaces the file in one step, and leaves it alone when it is up to date."""
    if path.exists() and path.read_bytes() == data:
        return
    path.parent.mkdir(parents=True, exist_ok=True)
    temporary = path.with_name(f"{path.name}.{os.getpid()}.tmp")
    temporary.write_bytes(data)
    temporary.replace(path)


def write_folder(folder, files):
    """Makes `folder` hold exactly `files` (relative path -> bytes): what a recipe no longer makes must not linger."""
    for name, data in files.items():
        write_file(folder / name, data)
    for path in folder.rglob("*"):
        if path.is_file() and path.relative_to(folder).as_posix() not in files:
            path.unlink()


def run(generate):
    """Runs a generator as a command: SCRIPT RECIPE_FOLDER OUTPUT_FOLDER."""
    if len(sys.argv) != 3:
        sys.exit(f"usage: {Path(sys.argv[0]).name} RECIPE_FOLDER OUTPUT_FOLDER")
    try:
        generate(Path(sys.argv[1]), Path(sys.argv[2]))
    except RecipeError as error:
        sys.exit(f"error: {error}")
