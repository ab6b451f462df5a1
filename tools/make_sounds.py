#!/usr/bin/env python3
"""Synthesises the game's short sound cues into content/temple/sounds/.

Every cue is made here from sine partials and shaped noise, with a fixed
random seed, so running this again gives the same files byte for byte.
"""
import math
import random
import struct
import sys
import wave
from pathlib import Path

RATE = 44100
OUT = Path(__file__).resolve().parent.parent / "content" / "temple" / "sounds"


def write(name, samples):
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = 0.85 / peak
    frames = b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s * scale)) * 32767)) for s in samples)
    with wave.open(str(OUT / name), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


def lowpass(samples, cutoff):
    a = math.exp(-2 * math.pi * cutoff / RATE)
    out, y = [], 0.0
    for s in samples:
        y = (1 - a) * s + a * y
        out.append(y)
    return out


def footstep(rng):
    """A step on gravel: two close crunches of filtered noise."""
    n = int(0.16 * RATE)
    noise = [rng.uniform(-1, 1) for _ in range(n)]
    body = lowpass(noise, 1800)
    grit = [a - b for a, b in zip(noise, lowpass(noise, 3500))]
    out = []
    for i in range(n):
        t = i / RATE
        env = math.exp(-t * 38) + 0.6 * math.exp(-max(0.0, t - 0.055) * 45) * (t > 0.055)
        out.append(env * (0.8 * body[i] + 0.25 * grit[i]))
    return out


def wooden_step(rng):
    """A step on the shrine's boards: a hollow wooden knock."""
    n = int(0.22 * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        tone = sum(a * math.sin(2 * math.pi * f * t) * math.exp(-t * d)
                   for f, a, d in ((190, 1.0, 22), (410, 0.5, 35), (730, 0.25, 55)))
        click = rng.uniform(-1, 1) * math.exp(-t * 180) * 0.6
        out.append(tone + click)
    return out


def chime(rng):
    """A small temple bell for turning a page of the story."""
    n = int(1.4 * RATE)
    partials = ((880, 1.0, 3.2), (1760 * 1.003, 0.45, 4.5), (2640 * 0.998, 0.25, 6.0), (3960, 0.12, 8.0))
    out = []
    for i in range(n):
        t = i / RATE
        attack = min(1.0, t / 0.004)
        out.append(attack * sum(a * math.sin(2 * math.pi * f * t) * math.exp(-t * d) for f, a, d in partials))
    return out


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    rng = random.Random(1200)
    write("step.wav", footstep(rng))
    write("step_wood.wav", wooden_step(rng))
    write("page_chime.wav", chime(rng))
    return 0


if __name__ == "__main__":
    sys.exit(main())
