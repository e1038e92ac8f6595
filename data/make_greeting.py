#!/usr/bin/env python3
"""Writes greeting.wav, Kestrune's start-up chime.

A rising three-note chime (C6, E6, G6, then the C7 octave on top) made of
soft bell-like tones: each note swells in over 12 ms and dies away
exponentially; the last 80 ms fade to silence. About one second,
22050 Hz, 16-bit mono. The output is the same on every run.

Usage: make_greeting.py [output.wav]   (default: greeting.wav beside this script)
"""

import math
import os
import struct
import sys
import wave

RATE = 22050
LENGTH_S = 1.05
PEAK = 0.5            # of full scale: a greeting, not an alarm
ATTACK_S = 0.012
FADE_OUT_S = 0.08

# (start in seconds, frequency in Hz, loudness, decay time constant in seconds)
NOTES = [
    (0.00, 1046.50, 1.00, 0.30),
    (0.11, 1318.51, 0.90, 0.30),
    (0.22, 1567.98, 0.85, 0.35),
    (0.33, 2093.00, 0.55, 0.40),
]

# Partials of a soft bell: (multiple of the note, relative level, decay factor)
PARTIALS = [
    (1.0, 1.00, 1.0),
    (2.0, 0.30, 0.6),
    (3.0, 0.10, 0.4),
]


def note_sample(t, freq, loudness, decay):
    if t < 0:
        return 0.0
    attack = min(1.0, t / ATTACK_S)
    swell = math.sin(attack * math.pi / 2) ** 2
    value = 0.0
    for multiple, level, decay_factor in PARTIALS:
        envelope = math.exp(-t / (decay * decay_factor))
        value += level * envelope * math.sin(2 * math.pi * freq * multiple * t)
    return loudness * swell * value


def render():
    count = int(RATE * LENGTH_S)
    samples = []
    for i in range(count):
        t = i / RATE
        value = sum(note_sample(t - start, freq, loud, decay) for start, freq, loud, decay in NOTES)
        left = (count - i) / RATE
        if left < FADE_OUT_S:
            value *= left / FADE_OUT_S
        samples.append(value)
    peak = max(abs(v) for v in samples)
    scale = PEAK * 32767 / peak
    return [int(round(v * scale)) for v in samples]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "greeting.wav")
    samples = render()
    with wave.open(target, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(struct.pack("<%dh" % len(samples), *samples))


if __name__ == "__main__":
    main()
