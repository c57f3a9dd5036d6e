"""Music: parts that play notes, or patterns over a row of chords. Loops join without a seam; jingles ring out."""

import math
import re
from operator import mul

from sound import dsp, instruments

CHORD_SHAPES = {
    "": [0, 4, 7],
    "m": [0, 3, 7],
    "7": [0, 4, 7, 10],
    "m7": [0, 3, 7, 10],
    "maj7": [0, 4, 7, 11],
    "sus": [0, 5, 7],
    "dim": [0, 3, 6],
}
HALL_SECONDS = 1.8
LOUDNESS = 0.11  # root mean square, so that all pieces sit equally far below the effects
CEILING = 0.85
STEREO_LAG = 379  # samples by which the hall answers later on the right


def _bars(words):
    return [bar.split() for bar in " ".join(words).split("|") if bar.strip()]


def _parse_chord(line, text):
    chord = re.fullmatch(r"([A-G])([#b]?)(.*)", text)
    if not chord:
        raise line.error(f"'{text}' is not a chord")
    # Roots lie from G below to F# above the octave's C, so that an accompaniment does not leap about.
    root = (instruments.pitch_class(chord[1], chord[2]) + 5) % 12 - 5
    return [root + interval for interval in line.choose(CHORD_SHAPES, chord[3], "kind of chord")]


def _steps(part, bars, first_bar, end_bar):
    """[start, length, token] in bars. The tokens of a bar share it evenly; '-' holds and '.' rests."""
    steps = []
    for bar in range(first_bar, end_bar):
        tokens = bars[(bar - first_bar) % len(bars)]
        for index, token in enumerate(tokens):
            if token != "-":
                steps.append([bar + index / len(tokens), 1 / len(tokens), token])
            elif steps:
                steps[-1][1] += 1 / len(tokens)
            else:
                raise part.error("there is no note to hold")
    return [step for step in steps if step[2] != "."]


def _pitch(part, token, chord, octave):
    if token in ("x", "o"):
        return chord[0] + 12 * octave
    if token.isdigit():
        octaves_up, position = divmod(int(token) - 1, len(chord))
        return chord[position] + 12 * (octave + octaves_up)
    return instruments.parse_note(part, token)


def _play_part(part, words, chords, bar_seconds, channels):
    part.choose(instruments.INSTRUMENTS, part.kind, "instrument")
    bars, octave, shift = _bars(words), int(part.value("octave", 4)), part.value("shift", 0)
    if not bars:
        raise part.error("this part has no notes")
    first, last = part.values("bars", 2, f"1,{len(chords)}")
    track = []
    for start, length, token in _steps(part, bars, int(first) - 1, min(int(last), len(chords))):
        harmony = chords[int(start)]
        chord = harmony[int(start % 1 * len(harmony) + 1e-6)]
        for note in token.split("+"):
            pitch = _pitch(part, note, chord, octave) + shift
            sound = instruments.play(part.kind, pitch, round(length * bar_seconds, 3))
            if note == "o":
                sound = dsp.scaled(sound, 0.45)
            dsp.mix_into(track, sound, round(start * bar_seconds * dsp.RATE))
    angle, gain = (part.value("pan", 0) + 1) * math.pi / 4, part.value("gain", 1)
    for channel, share in zip(channels, (math.cos(angle), math.sin(angle))):
        dsp.mix_into(channel, dsp.scaled(track, gain * share))


def _read_score(line):
    """The chords of each bar, and the parts with their words. A line that begins with | continues the one above."""
    staves = []
    for child in line.children:
        if child.kind == "|" and staves:
            staves[-1][1].extend(["|", *child.words])
        else:
            staves.append((child, list(child.words)))
    if not staves or staves[0][0].kind != "chords":
        raise line.error("a piece begins with a 'chords' line")
    chords = [[_parse_chord(staves[0][0], chord) for chord in bar] for bar in _bars(staves[0][1])]
    return chords, staves[1:]


def render(line, _variant):
    chords, parts = _read_score(line)
    bar_seconds = line.value("beats", 4) * 60 / line.value("tempo")
    length = dsp.count(len(chords) * bar_seconds)
    left, right = channels = [[0.0] * length, [0.0] * length]
    for part, words in parts:
        _play_part(part, words, chords, bar_seconds, channels)

    wet = line.value("reverb", 0.3) / 6
    hall = dsp.reverberation([(first + second) * wet for first, second in zip(left, right)], HALL_SECONDS)
    dsp.mix_into(left, hall + [0.0] * STEREO_LAG)
    dsp.mix_into(right, hall, STEREO_LAG)

    if line.kind == "music" and line.flag("loop", True):
        # What still rings at the end is heard over the beginning, as it would be on the second time round.
        for channel in channels:
            while len(channel) > length:
                last_round = (len(channel) - 1) // length * length
                dsp.mix_into(channel, channel[last_round:])
                del channel[last_round:]

    power = math.sqrt(sum(map(mul, left, left)) / length)
    if not power:
        raise line.error("this piece is silent")
    gain = min(LOUDNESS * line.value("volume", 1) / power, CEILING / dsp.loudest(channels))
    return [dsp.scaled(channel, gain) for channel in channels]
