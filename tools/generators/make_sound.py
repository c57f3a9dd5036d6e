#!/usr/bin/env python3
"""Synthesises the recipes in assets/sound into Ogg Vorbis files. See docs/art.md."""

import hashlib
import subprocess
from concurrent.futures import ProcessPoolExecutor
from pathlib import Path

import recipes
from sound import dsp, effects, music

# For each kind of recipe: its resource folder and what renders it.
KINDS = {
    "effect": ("Sound", effects.render),
    "jingle": ("Sound", music.render),
    "music": ("BuiltInMusic", music.render),
}


def encode(channels):
    command = ["oggenc", "--quiet", "--raw", f"--raw-chan={len(channels)}", f"--raw-rate={dsp.RATE}"]
    command += ["--quality=4", "--serial=1", "-"]
    try:
        return subprocess.run(command, input=dsp.to_pcm(channels), stdout=subprocess.PIPE, check=True).stdout
    except FileNotFoundError:
        raise recipes.RecipeError("oggenc (package vorbis-tools) is needed to make the sounds") from None


def render_into_cache(line, variant, file):
    channels = KINDS[line.kind][1](line, variant)
    for checked in [line, *line.children]:
        checked.reject_unread_options()
    recipes.write_file(file, encode(channels))


def synthesiser_version():
    script = Path(__file__)
    sources = [script, script.with_name("recipes.py"), *sorted(script.with_name("sound").glob("*.py"))]
    return hashlib.sha256(b"".join(source.read_bytes() for source in sources)).hexdigest()


def read_sounds(recipe_folder):
    """Resource path -> (recipe line, variant number from 0), with aliases resolved."""
    sounds, aliases = {}, []

    def define(line, path, sound):
        if path in sounds:
            raise line.error(f"'{path}' is already defined at {sounds[path][0].place}")
        sounds[line.resource_path(path)] = sound

    for file in sorted(recipe_folder.rglob("*.sound")):
        for line in recipes.read_recipe(file):
            if line.kind == "alias":
                aliases.append(line)
                continue
            folder, name = line.choose(KINDS, line.kind, "kind")[0], line.word(0, "a name")
            for variant in range(int(line.value("variants")) if "*" in name else 1):
                define(line, f"{folder}/{name.replace('*', str(variant + 1))}", (line, variant))
    for line in aliases:
        original = line.word(1, "the sound it stands for")
        if original not in sounds:
            raise line.error(f"unknown sound '{original}'")
        define(line, line.words[0], sounds[original])
    return sounds


def generate(recipe_folder, output_folder):
    # Rendering takes seconds for a piece of music, so each result is kept under the hash of all that shaped it.
    version = synthesiser_version()
    files, missing = {}, {}
    for path, (line, variant) in read_sounds(recipe_folder).items():
        recipe = "\n".join([version, str(variant), line.text, *(child.text for child in line.children)])
        files[path] = recipes.cache_folder() / "sound" / f"{hashlib.sha256(recipe.encode()).hexdigest()[:32]}.ogg"
        if not files[path].exists():
            missing[files[path]] = (line, variant, files[path])
    if missing:
        with ProcessPoolExecutor() as pool:
            for job in [pool.submit(render_into_cache, *arguments) for arguments in missing.values()]:
                job.result()
    recipes.write_folder(output_folder / "audio", {f"{path}.ogg": file.read_bytes() for path, file in files.items()})


if __name__ == "__main__":
    recipes.run(generate)
