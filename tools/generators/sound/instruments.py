"""The band. An instrument turns a frequency and a note length in seconds into a signal."""

import functools
import re

from sound import dsp

_SEMITONES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
_ACCIDENTALS = {"": 0, "#": 1, "b": -1}


def pitch_class(letter, accidental):
    return (_SEMITONES[letter] + _ACCIDENTALS[accidental]) % 12


def parse_note(line, text):
    """A note such as F#4, in semitones above C0."""
    note = re.fullmatch(r"([A-G])([#b]?)(\d)", text)
    if not note:
        raise line.error(f"'{text}' is not a note")
    return _SEMITONES[note[1]] + _ACCIDENTALS[note[2]] + 12 * int(note[3])


def frequency_of(semitones):
    return 440 * 2 ** ((semitones - 57) / 12)


def _struck(partials, ring_on):
    """Sounds on for `ring_on` seconds after the note's end."""

    def play(frequency, seconds):
        length = min(seconds + ring_on, 5 * partials[0][2])
        return dsp.faded(dsp.ring(dsp.count(length), frequency, partials), 0.003, min(ring_on, length / 2))

    return play


def _sustained(harmonics, attack, release, vibrato=0.0, chorus=0.0, bite=0.0):
    """Blown or bowed. `chorus` detunes two players against a third; `bite` stresses the start of each note."""

    def play(frequency, seconds):
        length = dsp.count(seconds * 0.94 + release)
        table, pitch = dsp.wave_table(harmonics, frequency), [frequency] * length
        signal = dsp.oscillate(table, dsp.vibrato(pitch, vibrato, 5.2, onset=0.35) if vibrato else pitch)
        for detune in (1 - chorus, 1 + chorus * 0.8) if chorus else ():
            dsp.mix_into(signal, dsp.scaled(dsp.oscillate(table, [frequency * detune] * length), 0.45))
        if bite:
            dsp.mix_into(signal, dsp.product(signal, dsp.decay(length, 0.12, bite)))
        return dsp.faded(signal, min(attack, seconds / 2), release)

    return play


def _drum(seconds, skin=None, rattle=None, attack=0.001):
    """`skin` is (first Hz, last Hz, strength) and `rattle` is (centre Hz, strength). Drums ignore their note."""

    def play(_frequency, _seconds):
        length = dsp.count(seconds)
        signal = [0.0] * length
        if skin:
            start, end, strength = skin
            pitch = [end + bend for bend in dsp.decay(length, 0.025, start - end)]
            dsp.mix_into(signal, dsp.oscillate(dsp.wave_table([strength], start), pitch))
        if rattle:
            dsp.mix_into(signal, dsp.scaled(dsp.noise([rattle[0]] * length, 1.2), rattle[1]))
        return dsp.faded(dsp.product(signal, dsp.decay(length, seconds / 4.5)), attack, seconds / 4)

    return play


INSTRUMENTS = {
    "harp": _struck([(1, 0.7, 0.55), (2, 0.3, 0.3), (3, 0.13, 0.16), (4, 0.06, 0.09)], 0.7),
    "lute": _struck([(1, 0.5, 0.35), (2, 0.36, 0.25), (3, 0.24, 0.15), (4, 0.13, 0.1), (5, 0.09, 0.06)], 0.25),
    "bell": _struck([(1, 0.65, 0.5), (2.003, 0.16, 0.3), (3.01, 0.1, 0.14), (5.4, 0.06, 0.05)], 0.9),
    "marimba": _struck([(1, 0.9, 0.16), (4, 0.2, 0.035), (9.8, 0.05, 0.012)], 0.3),
    "bass": _struck([(1, 0.75, 0.6), (2, 0.4, 0.35), (3, 0.18, 0.18), (4, 0.07, 0.1)], 0.07),
    "timpani": _struck([(1, 0.8, 0.35), (1.5, 0.35, 0.22), (1.98, 0.22, 0.15), (2.44, 0.14, 0.07)], 0.7),
    "flute": _sustained([0.55, 0.14, 0.06, 0.015], 0.045, 0.12, vibrato=0.005),
    "reed": _sustained([0.36, 0.1, 0.24, 0.06, 0.1, 0.02, 0.03], 0.03, 0.08, vibrato=0.004),
    "horn": _sustained([0.34, 0.25, 0.16, 0.1, 0.06, 0.035, 0.02], 0.035, 0.11, vibrato=0.003, bite=0.5),
    "strings": _sustained([0.25, 0.13, 0.085, 0.055, 0.04, 0.025, 0.016, 0.01], 0.22, 0.35, chorus=0.004),
    "cello": _sustained([0.26, 0.2, 0.14, 0.09, 0.07, 0.045, 0.03, 0.02], 0.012, 0.05, chorus=0.003, bite=0.6),
    "choir": _sustained([0.3, 0.17, 0.09, 0.02, 0.01], 0.4, 0.5, vibrato=0.005, chorus=0.005),
    "kick": _drum(0.28, skin=(150, 52, 1.1)),
    "tom": _drum(0.4, skin=(190, 98, 0.9), rattle=(500, 0.12)),
    "snare": _drum(0.2, skin=(260, 185, 0.35), rattle=(2800, 0.6)),
    "shaker": _drum(0.09, rattle=(7000, 0.45), attack=0.012),
    "cymbal": _drum(1.6, rattle=(6500, 0.4), attack=0.004),
}


@functools.cache
def play(instrument, semitones, seconds):
    """One note. The result is shared: do not change it."""
    return INSTRUMENTS[instrument](frequency_of(semitones), seconds)
