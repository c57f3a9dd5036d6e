"""Signal building blocks. A signal is a list of floats; whole-list operations keep plain Python fast enough."""

import array
import itertools
import math
import random
import sys
from operator import add, mul

RATE = 32000
_TABLE_SIZE = 4096


def count(seconds):
    return max(1, round(seconds * RATE))


def scaled(signal, gain):
    return [sample * gain for sample in signal]


def product(first, second):
    return list(map(mul, first, second))


def mix_into(target, signal, start=0):
    """Adds `signal` to `target`, which grows as needed."""
    end = start + len(signal)
    target.extend([0.0] * (end - len(target)))
    target[start:end] = map(add, target[start:end], signal)


def decay(length, seconds, start=1.0):
    """Falls to a third about every `seconds`."""
    return list(itertools.accumulate(itertools.repeat(math.exp(-1 / (seconds * RATE)), length - 1), mul, initial=start))


def glide(length, start, end):
    """Runs from `start` to `end` by equal ratios, as pitches are heard."""
    return list(itertools.accumulate(itertools.repeat((end / start) ** (1 / length), length - 1), mul, initial=start))


def faded(signal, attack, release):
    """Fades both ends in place, over so many seconds."""
    rise, fall = min(count(attack), len(signal)), min(count(release), len(signal))
    signal[:rise] = [sample * index / rise for index, sample in enumerate(signal[:rise])]
    signal[-fall:] = [sample * (1 - index / fall) ** 2 for index, sample in enumerate(signal[-fall:], 1)]
    return signal


def vibrato(frequencies, depth, speed, onset=0.0):
    """Bends the pitch by `depth` of itself, reaching full depth after `onset` seconds."""
    turn, rise = math.tau * speed / RATE, count(onset)
    return [
        frequency * (1 + depth * math.sin(index * turn) * (index / rise if index < rise else 1))
        for index, frequency in enumerate(frequencies)
    ]


def wave_table(harmonics, frequency):
    """One period with the given strengths of harmonics, without those too high for the sample rate."""
    table = [0.0] * _TABLE_SIZE
    for order, strength in enumerate(harmonics, 1):
        if strength and order * frequency < RATE * 0.45:
            turn = math.tau * order / _TABLE_SIZE
            table = [sample + strength * math.sin(index * turn) for index, sample in enumerate(table)]
    return table


def oscillate(table, frequencies):
    step, mask = _TABLE_SIZE / RATE, _TABLE_SIZE - 1
    return [table[int(phase * step) & mask] for phase in itertools.accumulate(frequencies)]


def ring(length, frequency, partials):
    """A struck or plucked body: each partial is (ratio to the frequency, strength, seconds of decay)."""
    signal = [0.0] * length
    for ratio, strength, seconds in partials:
        if ratio * frequency < RATE * 0.45:
            turn = math.tau * ratio * frequency / RATE
            levels = decay(min(length, count(seconds * 7)), seconds, strength)
            mix_into(signal, [level * math.sin(index * turn) for index, level in enumerate(levels)])
    return signal


def noise(centres, width=1.0, seed=0):
    """Noise of steady loudness in a band around each centre frequency. A small `width` whistles."""
    dice, signal = random.Random(seed), []
    first = second = 0.0
    for centre in centres:
        tuning = math.tan(math.pi * min(centre, RATE * 0.45) / RATE)
        band = (first + tuning * (dice.uniform(-1, 1) - second)) / (1 + tuning * (tuning + width))
        first, second = 2 * band - first, second + 2 * tuning * band
        signal.append(band * math.sqrt(width / tuning) * (1 + tuning) * 0.7)
    return signal


def _recirculate(signal, delay, feedback):
    """The signal and its fading echoes, worked out one delay's worth at a time."""
    echoed = signal[:delay]
    for start in range(delay, len(signal), delay):
        earlier = echoed[start - delay : start]
        # Averaging neighbours dulls each echo a little, as air and walls do.
        duller = map(add, earlier, [echoed[start - delay - 1] if start > delay else 0.0] + earlier)
        gain = feedback / 2
        echoed += [sample + gain * echo for sample, echo in zip(signal[start : start + delay], duller)]
    return echoed


def _diffuse(signal, delay):
    """An all-pass filter, which smears echoes without colouring them."""
    state, output = [0.0] * delay, []
    for start in range(0, len(signal), delay):
        fresh = [sample + 0.6 * old for sample, old in zip(signal[start : start + delay], state)]
        output += [old - 0.6 * new for old, new in zip(state, fresh)]
        state = fresh
    return output


def reverberation(signal, seconds):
    """Only the room's answer to the signal, `seconds` longer than it."""
    signal = signal + [0.0] * count(seconds)
    room = []
    for delay in (947, 1187, 1361, 1583):
        feedback = 0.001 ** (delay / RATE / seconds)
        mix_into(room, _recirculate(signal, delay, feedback)[:-delay], delay)
    return _diffuse(_diffuse(room, 353), 131)


def loudest(channels):
    return max(max(max(channel), -min(channel)) for channel in channels)


def to_pcm(channels):
    """Interleaved 16-bit little-endian samples of channels that stay within -1 to 1."""
    samples = array.array("h", bytes(2 * len(channels) * len(channels[0])))
    for index, channel in enumerate(channels):
        samples[index :: len(channels)] = array.array("h", [int(sample * 32767) for sample in channel])
    if sys.byteorder == "big":
        samples.byteswap()
    return samples.tobytes()
