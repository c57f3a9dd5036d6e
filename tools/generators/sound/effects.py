"""Sound effects: a few layers of tones, noise and notes."""

from sound import dsp, instruments

WAVES = {
    "sine": [1],
    "soft": [0.85, 0, -0.1, 0, 0.035],
    "hollow": [0.8, 0, 0.27, 0, 0.16, 0, 0.1],
    "buzz": [0.55 / order for order in range(1, 17)],
}
# Semitones by which the variants of an effect differ from its recipe.
VARIANT_SHIFTS = [0, 1.5, -1.5, 3, -3]
ROOM_SECONDS = 0.9


def _sweep(layer, text, ratio):
    """Frequencies such as 900>300>500, spread evenly over the layer's length."""
    points = [layer.parse_number(point) * ratio for point in text.split(">")]
    if min(points) <= 0:
        raise layer.error("frequencies must be above 0")
    legs = list(zip(points, points[1:] or points))
    length = dsp.count(layer.value("length") / len(legs))
    sweep = [frequency for start, end in legs for frequency in dsp.glide(length, start, end)]
    depth, speed = layer.values("wobble", 2, 0)
    return dsp.vibrato(sweep, depth, speed) if depth else sweep


def _shaped(layer, signal):
    seconds, attack = len(signal) / dsp.RATE, layer.value("attack", 0.002)
    return dsp.faded(signal, attack, max(0.005, seconds - attack - layer.value("hold", 0)))


def _tone(layer, shift):
    pitch = _sweep(layer, layer.word(1, "frequencies"), 2 ** (shift / 12))
    table = dsp.wave_table(layer.choose(WAVES, layer.words[0], "wave"), max(pitch))
    return _shaped(layer, dsp.oscillate(table, pitch))


def _noise(layer, shift):
    centres = _sweep(layer, layer.word(0, "frequencies"), 2 ** (shift / 12))
    return _shaped(layer, dsp.noise(centres, layer.value("width", 1), seed=layer.text))


def _notes(layer, shift):
    instrument, step = layer.word(0, "an instrument"), layer.value("step", 0.08)
    layer.choose(instruments.INSTRUMENTS, instrument, "instrument")
    layer.word(1, "notes")
    length, signal = layer.value("length", step), []
    for index, chord in enumerate(layer.words[1:]):
        for note in chord.split("+"):
            sound = instruments.play(instrument, instruments.parse_note(layer, note) + shift, length)
            dsp.mix_into(signal, sound, round(index * step * dsp.RATE))
    return signal


LAYERS = {"tone": _tone, "noise": _noise, "notes": _notes}


def render(line, variant):
    shift, signal = VARIANT_SHIFTS[variant % len(VARIANT_SHIFTS)], []
    for layer in line.children:
        sound = dsp.scaled(layer.choose(LAYERS, layer.kind, "layer")(layer, shift), layer.value("gain", 1))
        times, gap = layer.values("repeat", 2, "1,0")
        for index in range(int(times)):
            dsp.mix_into(signal, sound, round((layer.value("at", 0) + index * gap) * dsp.RATE))
    if not any(signal):
        raise line.error("this effect is silent")
    room = line.value("reverb", 0)
    if room:
        dsp.mix_into(signal, dsp.scaled(dsp.reverberation(signal, ROOM_SECONDS), room / 3))
    return [dsp.scaled(signal, min(line.value("volume", 0.6), 1) / dsp.loudest([signal]))]
