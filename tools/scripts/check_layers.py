#!/usr/bin/env python3
"""Fails when a source file includes something that its layer may not see (docs/architecture.md)."""
import re
import sys
from pathlib import Path

RULES = ["data/master", "data/player", "battle/model", "battle/engine", "battle/rules"]
# Each group sees itself and the groups before it.
ORDER = [["base"], ["core"], RULES, ["platform"], ["core/services"], ["data/client"], ["ui/framework"], ["ui/widgets"],
         ["battle/view"], ["app/world_map"], ["features"], ["app"]]
SEES = {layer: set(sum(ORDER[:rank + 1], [])) for rank, group in enumerate(ORDER) for layer in group}
SEES["platform"] = {"base", "platform"}
SEES["server"] = {"base", "core", "server", *RULES}

SYSTEM_LIBRARY = re.compile(r"SDL|GLES|EGL/|glm/|box2d/|[bB]ullet|bt[A-Z]|LinearMath/|curl/|boost/|sqlite3|sodium")
INCLUDE = re.compile(r'\s*#\s*include\s*([<"])([^>"]+)')


def layer_of(path):
    return max((layer for layer in SEES if path.startswith(layer + "/")), key=len, default=None)


def faults_in(source, layer):
    for number, line in enumerate(source.read_text().splitlines(), 1):
        if not (match := INCLUDE.match(line)):
            continue
        bracket, included = match.groups()
        if bracket == '"' and layer_of(included) not in SEES[layer]:
            yield f"{source}:{number}: {layer}/ may not include {included}"
        elif bracket == "<" and SYSTEM_LIBRARY.match(included):
            if layer not in ("platform", "server") or source.suffix != ".cpp":
                yield f"{source}:{number}: only a .cpp file of platform/ or server/ may include {included}"


def main():
    faults = []
    for source in sorted(Path("src").rglob("*")):
        if source.suffix in (".h", ".cpp"):
            layer = layer_of(source.relative_to("src").as_posix())
            faults += faults_in(source, layer) if layer else [f"{source}: belongs to no layer"]
    sys.exit("\n".join(faults) or None)


if __name__ == "__main__":
    main()
