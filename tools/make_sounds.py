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


# Shared pieces for the cues below.

def silence(seconds):
    return [0.0] * int(seconds * RATE)


def place(buf, clip, at, gain=1.0):
    start = int(at * RATE)
    for i, s in enumerate(clip):
        if start + i < len(buf):
            buf[start + i] += gain * s
    return buf


def noise(rng, n):
    return [rng.uniform(-1, 1) for _ in range(n)]


def highpass(samples, cutoff):
    return [s - l for s, l in zip(samples, lowpass(samples, cutoff))]


def bandpass(samples, centre, q):
    w = 2 * math.pi * centre / RATE
    alpha = math.sin(w) / (2 * q)
    a0 = 1 + alpha
    b0, b2 = alpha / a0, -alpha / a0
    a1, a2 = -2 * math.cos(w) / a0, (1 - alpha) / a0
    out, x1, x2, y1, y2 = [], 0.0, 0.0, 0.0, 0.0
    for x in samples:
        y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1, y2, y1 = x1, x, y1, y
        out.append(y)
    return out


def swept_band(samples, centre_at, damping):
    """Band-pass whose centre follows centre_at(t) (state-variable filter)."""
    low = band = 0.0
    out = []
    for i, x in enumerate(samples):
        f = 2 * math.sin(math.pi * min(centre_at(i / RATE), RATE / 7) / RATE)
        low += f * band
        high = x - low - damping * band
        band += f * high
        out.append(band)
    return out


def struck(seconds, partials, attack=0.001):
    """Decaying sine partials (freq, amp, decay per second) from one strike."""
    out = []
    for i in range(int(seconds * RATE)):
        t = i / RATE
        a = min(1.0, t / attack)
        out.append(a * sum(amp * math.sin(2 * math.pi * f * t) * math.exp(-t * d) for f, amp, d in partials))
    return out


def glide(seconds, freq_at, amp_at, harmonics=((1, 1.0),)):
    """A tone whose pitch and loudness follow freq_at(t) and amp_at(t)."""
    out, phase = [], 0.0
    for i in range(int(seconds * RATE)):
        t = i / RATE
        phase += 2 * math.pi * freq_at(t) / RATE
        out.append(amp_at(t) * sum(a * math.sin(k * phase) for k, a in harmonics))
    return out


def shaped(samples, env_at):
    return [s * env_at(i / RATE) for i, s in enumerate(samples)]


def hump(t, start, peak, end):
    """0 before start, rising to 1 at peak, falling back to 0 at end (sine shaped)."""
    if t <= start or t >= end:
        return 0.0
    if t < peak:
        return math.sin(0.5 * math.pi * (t - start) / (peak - start)) ** 2
    return math.cos(0.5 * math.pi * (t - peak) / (end - peak)) ** 2


def tick(rng, centre, seconds=0.012, q=2.0):
    """A tiny click: a few milliseconds of band-passed noise."""
    n = int(seconds * RATE)
    return shaped(bandpass(noise(rng, n), centre, q), lambda t: min(1.0, t / 0.0005) * math.exp(-t * 4.0 / seconds))


def stick_slip(rng, seconds, rate_at, amp_at, resonances, jitter=0.15):
    """A creak: a jittery train of impulses ringing a few wood resonances."""
    n = int(seconds * RATE)
    pulses, next_at = [0.0] * n, 0.0
    while next_at < seconds:
        i = int(next_at * RATE)
        if i < n:
            pulses[i] = amp_at(next_at) * rng.uniform(0.6, 1.0)
        next_at += (1 + rng.uniform(-jitter, jitter)) / max(1.0, rate_at(next_at))
    out = [0.0] * n
    for centre, q, gain in resonances:
        for i, s in enumerate(bandpass(pulses, centre, q)):
            out[i] += gain * s
    return out


def level(samples, peak):
    """The same samples scaled so their loudest one is peak (to mix parts by ear)."""
    top = max(1e-9, max(abs(s) for s in samples))
    return [s * peak / top for s in samples]


def fade_out(samples, seconds=0.02):
    n = min(len(samples), int(seconds * RATE))
    for k in range(n):
        samples[len(samples) - n + k] *= (n - k) / n
    return samples


# The cues.

def item_get(rng):
    """A pick-up: a bright two-note sparkle rising a fifth."""
    out = silence(0.7)
    for at, f in ((0.0, 1318.5), (0.085, 1975.5)):
        place(out, struck(0.6, ((f, 1.0, 7.0), (2 * f * 1.002, 0.3, 11.0), (3 * f, 0.08, 16.0)), attack=0.003), at)
    glitter = highpass(noise(rng, len(out)), 6000)
    place(out, shaped(glitter, lambda t: 0.12 * hump(t, 0.05, 0.12, 0.55)), 0.0)
    return fade_out(out)


def item_select(rng):
    """An item is selected: a soft short tick."""
    out = struck(0.1, ((1250, 0.6, 70.0), (2600, 0.2, 110.0)), attack=0.0015)
    place(out, tick(rng, 3200, 0.008), 0.0, 0.25)
    return fade_out(out, 0.01)


def view_open(rng):
    """A detail view opens: a soft paper swish rising in pitch."""
    seconds = 0.36
    band = lowpass(swept_band(noise(rng, int(seconds * RATE)), lambda t: 600 * (5.0 ** (t / seconds)), 0.35), 5000)
    return fade_out(shaped(band, lambda t: hump(t, 0.0, 0.24, seconds)))


def view_close(rng):
    """A view or panel closes: a soft swish falling in pitch."""
    seconds = 0.3
    band = lowpass(swept_band(noise(rng, int(seconds * RATE)), lambda t: 2800 * (0.2 ** (t / seconds)), 0.35), 5000)
    return fade_out(shaped(band, lambda t: hump(t, 0.0, 0.07, seconds)))


def screws(rng):
    """Screws come out: ratchet clicks and little rising squeaks."""
    out = silence(1.0)
    for k, at in enumerate((0.0, 0.3, 0.6)):
        for j in range(5):
            place(out, tick(rng, 2400 + 300 * j, 0.01, 3.0), at + 0.035 * j, 0.5)
        base = 1700 + 120 * k
        squeak = glide(0.12, lambda t, b=base: b + 900 * t / 0.12 + 40 * math.sin(2 * math.pi * 55 * t),
                       lambda t: hump(t, 0.0, 0.05, 0.12), ((1, 1.0), (2, 0.15)))
        place(out, squeak, at + 0.18, 0.2)
    return fade_out(out)


def flower_set(rng):
    """A flower set into a niche: a soft wooden clack, then a small chime."""
    out = silence(1.1)
    place(out, level(struck(0.2, ((420, 1.0, 40.0), (960, 0.45, 60.0), (1730, 0.2, 90.0))), 1.0), 0.0)
    place(out, level(tick(rng, 1800, 0.01), 0.3), 0.0)
    chime = struck(1.0, ((1046.5, 1.0, 4.5), (2093 * 1.004, 0.35, 7.0), (3140, 0.12, 10.0)), attack=0.005)
    place(out, level(chime, 0.7), 0.07)
    return fade_out(out)


def door_open(rng):
    """A wooden door swings open: a long low creak, then a thud against the stop."""
    out = silence(1.35)
    creak = stick_slip(rng, 0.85, lambda t: 38 + 60 * t + 12 * math.sin(2 * math.pi * 2.3 * t),
                       lambda t: hump(t, 0.0, 0.25, 0.85), ((520, 6.0, 1.0), (1100, 8.0, 0.6), (1900, 10.0, 0.25)))
    place(out, level(creak, 0.7), 0.0)
    thud = struck(0.4, ((68, 1.0, 12.0), (115, 0.6, 18.0), (240, 0.25, 30.0)), attack=0.002)
    place(thud, shaped(lowpass(noise(rng, len(thud)), 500), lambda t: min(1.0, t / 0.001) * math.exp(-t * 30)), 0.0, 1.2)
    place(out, level(thud, 1.0), 0.92)
    return fade_out(out)


def bow_shot(rng):
    """An arrow is loosed: a low string twang and a passing whoosh."""
    out = silence(0.75)
    twang = glide(0.4, lambda t: 110 + 25 * math.exp(-t * 60),
                  lambda t: min(1.0, t / 0.002) * math.exp(-t * 9),
                  ((1, 1.0), (2, 0.5), (3, 0.3), (4, 0.15), (5, 0.08)))
    seconds = 0.55
    whoosh = lowpass(swept_band(noise(rng, int(seconds * RATE)), lambda t: 1500 * (0.3 ** (t / seconds)), 0.4), 3000)
    place(out, level(twang, 1.0), 0.0)
    place(out, level(shaped(whoosh, lambda t: hump(t, 0.0, 0.14, seconds)), 0.6), 0.04)
    return fade_out(out)


def wood_thunk(rng):
    """A thunk into wood: a dull knock with a short quiver."""
    out = struck(0.42, ((150, 1.0, 20.0), (330, 0.55, 32.0), (610, 0.25, 50.0)), attack=0.001)
    place(out, shaped(lowpass(noise(rng, 2000), 1500), lambda t: min(1.0, t / 0.0005) * math.exp(-t * 120)), 0.0, 0.8)
    quiver = glide(0.3, lambda t: 240, lambda t: 0.2 * math.exp(-t * 10) * (0.5 + 0.5 * math.sin(2 * math.pi * 32 * t)))
    place(out, quiver, 0.02)
    return fade_out(out)


def hatch_open(rng):
    """A little hidden door springs open: a latch click, a clunk and a faint spring."""
    out = silence(0.6)
    place(out, tick(rng, 3000, 0.01, 3.0), 0.0, 0.7)
    place(out, struck(0.06, ((2100, 0.5, 90.0),)), 0.0)
    place(out, struck(0.35, ((240, 1.0, 22.0), (520, 0.5, 35.0), (900, 0.2, 50.0))), 0.12, 0.9)
    spring = glide(0.35, lambda t: 620 + 30 * math.sin(2 * math.pi * 9 * t), lambda t: 0.12 * math.exp(-t * 9))
    place(out, spring, 0.13)
    return fade_out(out)


def panel_open(rng):
    """A menu panel opens: two soft wooden pings, low then high."""
    out = silence(0.6)
    for at, f in ((0.0, 784.0), (0.11, 1046.5)):
        place(out, struck(0.45, ((f, 1.0, 14.0), (3.9 * f, 0.12, 40.0)), attack=0.002), at)
    place(out, tick(rng, 2000, 0.006), 0.0, 0.15)
    return fade_out(out)


def card_beep(rng):
    """A card key is read: two short clean electronic beeps."""
    out = silence(0.32)
    beep = glide(0.085, lambda t: 1760, lambda t: min(1.0, t / 0.004, (0.085 - t) / 0.006) * math.exp(-t * 12),
                 ((1, 1.0), (3, 0.1)))
    place(out, beep, 0.0)
    place(out, beep, 0.15)
    return out


def shutter(rng):
    """The camera keeps a photo: the blind's sharp click open, a breath of
    its slide, and the softer click shut."""
    out = silence(0.2)
    place(out, tick(rng, 3200, 0.01, 1.5), 0.0, 1.0)
    place(out, tick(rng, 900, 0.02, 1.2), 0.002, 0.5)
    slide = shaped(bandpass(noise(rng, int(0.05 * RATE)), 5000, 0.8), lambda t: math.sin(math.pi * t / 0.05) ** 2)
    place(out, slide, 0.01, 0.12)
    place(out, tick(rng, 2400, 0.012, 1.5), 0.07, 0.7)
    place(out, tick(rng, 700, 0.02, 1.2), 0.072, 0.4)
    return fade_out(out)


def zip_open(rng):
    """A rucksack zip pulled open: a quickening run of teeth, then the flap."""
    out = silence(0.7)
    at = 0.0
    while at < 0.42:
        place(out, tick(rng, 3500 + rng.uniform(-400, 400), 0.004, 1.5), at, 0.4 + 0.6 * hump(at, -0.05, 0.2, 0.45))
        at += 0.012 - 0.006 * at / 0.42
    flap = shaped(lowpass(noise(rng, int(0.25 * RATE)), 700), lambda t: hump(t, 0.0, 0.04, 0.25))
    place(out, flap, 0.42, 2.0)
    return fade_out(lowpass(out, 6000))


def slide_door(rng):
    """A sliding door rolls along its track: a low rumble with soft bumps."""
    seconds = 1.3
    roll = lowpass(lowpass(noise(rng, int(seconds * RATE)), 260), 260)
    out = shaped(roll, lambda t: hump(t, 0.0, 0.25, 1.2))
    place(out, glide(1.2, lambda t: 70 + 10 * t, lambda t: 0.02 * hump(t, 0.0, 0.3, 1.2)), 0.0)
    for at in (0.28, 0.61, 0.93):
        place(out, struck(0.12, ((95, 0.05, 35.0), (180, 0.03, 50.0))), at)
    place(out, struck(0.15, ((160, 0.06, 35.0), (380, 0.025, 50.0))), 1.15)
    return fade_out(out)


def key_insert(rng):
    """A key slides into a lock: a bumpy metal scrape and a seating click."""
    out = silence(0.5)
    seconds = 0.3
    scrape = bandpass(noise(rng, int(seconds * RATE)), 4200, 3.0)
    pins = lambda t: hump(t, 0.0, 0.05, seconds) * (0.45 + 0.55 * abs(math.sin(math.pi * 5 * t / seconds)))
    place(out, level(shaped(scrape, pins), 0.55), 0.0)
    place(out, level(struck(0.15, ((2500, 1.0, 60.0), (3710, 0.5, 80.0), (5230, 0.25, 110.0))), 0.8), 0.32)
    place(out, level(tick(rng, 3000, 0.008), 0.4), 0.32)
    return fade_out(out)


def key_turn(rng):
    """A key turns: a heavy metal clack of the bolt."""
    out = silence(0.4)
    place(out, shaped(bandpass(noise(rng, int(0.06 * RATE)), 1800, 1.5), lambda t: hump(t, 0.0, 0.03, 0.06)), 0.0, 0.25)
    place(out, struck(0.33, ((165, 1.0, 25.0), (430, 0.7, 35.0), (790, 0.45, 50.0), (1370, 0.2, 70.0))), 0.06)
    place(out, tick(rng, 1500, 0.012, 1.0), 0.06, 0.6)
    return fade_out(out)


def wipe(rng):
    """Wiping with a rag: three soft rubbing strokes."""
    seconds = 0.85
    body = bandpass(lowpass(noise(rng, int(seconds * RATE)), 2500), 1100, 0.6)
    strokes = ((0.0, 0.1, 0.28), (0.28, 0.38, 0.56), (0.56, 0.66, 0.85))
    return fade_out(shaped(body, lambda t: sum(hump(t, *s) for s in strokes) * (0.8 + 0.2 * math.sin(2 * math.pi * 23 * t))))


def match_fire(rng):
    """A match strikes and catches: a gritty scratch, then a soft whoomp of flame."""
    out = silence(1.1)
    seconds = 0.16
    grit = [rng.uniform(0.2, 1.0) if rng.random() < 0.3 else 0.1 for _ in range(int(seconds * RATE))]
    scratch = bandpass(noise(rng, len(grit)), 2600, 1.2)
    place(out, shaped([g * s for g, s in zip(grit, scratch)], lambda t: hump(t, 0.0, 0.03, seconds)), 0.0, 1.0)
    seconds = 0.85
    flame = lowpass(swept_band(noise(rng, int(seconds * RATE)), lambda t: 250 + 900 * hump(t, 0.0, 0.12, 0.9), 0.6), 2500)
    place(out, shaped(flame, lambda t: hump(t, 0.0, 0.09, seconds)), 0.17, 1.1)
    for _ in range(6):
        place(out, tick(rng, rng.uniform(1500, 3000), 0.005), rng.uniform(0.35, 0.95), 0.25)
    return fade_out(out)


def dig(rng):
    """Digging with a shovel: two crunches into soil."""
    out = silence(0.7)
    for at in (0.0, 0.34):
        n = int(0.22 * RATE)
        grains = [rng.uniform(0.3, 1.0) if rng.random() < 0.15 else 0.25 for _ in range(n)]
        soil = lowpass(noise(rng, n), 900)
        crunch = shaped([g * s for g, s in zip(grains, soil)], lambda t: math.exp(-t * 16) * min(1.0, t / 0.004))
        place(out, crunch, at)
        place(out, struck(0.15, ((85, 0.25, 25.0), (140, 0.12, 35.0))), at)
    return fade_out(out)


def bubble(freq, seconds=0.06):
    """A water drop's plop: a short sine rising in pitch."""
    return glide(seconds, lambda t: freq * (1 + 2.0 * t / seconds), lambda t: min(1.0, t / 0.002) * math.exp(-t * 60))


def cast(rng):
    """A fishing line cast: a thin whip through the air and a plop far off in water."""
    out = silence(0.95)
    seconds = 0.2
    whip = lowpass(swept_band(noise(rng, int(seconds * RATE)), lambda t: 800 * (4.0 ** (t / seconds)), 0.35), 5000)
    place(out, level(shaped(whip, lambda t: hump(t, 0.0, 0.15, seconds)), 0.8), 0.0)
    place(out, level(bubble(500, 0.08), 0.9), 0.62)
    splash = shaped(bandpass(noise(rng, int(0.12 * RATE)), 1600, 1.0), lambda t: min(1.0, t / 0.002) * math.exp(-t * 35))
    place(out, level(splash, 0.4), 0.62)
    return fade_out(out)


def splash(rng):
    """A fish splashes and is caught: three bubbly splashes."""
    out = silence(1.0)
    for at, size in ((0.0, 1.0), (0.24, 0.7), (0.45, 0.85)):
        n = int(0.22 * RATE)
        water = bandpass(noise(rng, n), 1400 + 400 * size, 0.8)
        place(out, shaped(water, lambda t: math.exp(-t * 18) * min(1.0, t / 0.005)), at, size)
        for _ in range(4):
            place(out, bubble(rng.uniform(450, 1100)), at + rng.uniform(0.0, 0.12), 0.3 * size)
    return fade_out(out)


def frog_hop(rng):
    """The frog hops: a springy boing and a tiny croak."""
    out = silence(0.6)
    boing = glide(0.38, lambda t: 260 + 220 * t + 70 * math.sin(2 * math.pi * 16 * t) * math.exp(-t * 7),
                  lambda t: min(1.0, t / 0.004) * math.exp(-t * 8), ((1, 1.0), (2, 0.2)))
    place(out, boing, 0.0)
    croak = glide(0.12, lambda t: 150 - 60 * t,
                  lambda t: hump(t, 0.0, 0.03, 0.12) * (0.5 + 0.5 * math.sin(2 * math.pi * 45 * t)) ** 2,
                  ((1, 0.6), (2, 1.0), (3, 0.5), (4, 0.25)))
    place(out, level(croak, 0.4), 0.4)
    return fade_out(out)


def shape_light(rng):
    """A shape lights up: a clear, soft glass tone."""
    out = struck(1.1, ((1568, 1.0, 3.5), (1571, 0.5, 3.5), (1568 * 2.76, 0.12, 9.0), (1568 * 5.4, 0.04, 15.0)), attack=0.02)
    return fade_out(out, 0.05)


def bell_lamp(rng):
    """A bell lamp lights: one ding of a small electric bell."""
    out = struck(0.8, ((2150, 1.0, 5.5), (2157, 0.6, 5.5), (2150 * 2.42, 0.25, 10.0), (2150 * 3.9, 0.08, 16.0), (1075, 0.15, 6.0)))
    place(out, tick(rng, 4000, 0.005), 0.0, 0.3)
    return fade_out(out, 0.05)


def coin_drop(rng):
    """A coin drops into the offering box: a clink, small rattles, and a knock on wood."""
    out = silence(1.0)
    ring = lambda: struck(0.3, ((2900, 1.0, 18.0), (4700 * rng.uniform(0.99, 1.01), 0.5, 26.0), (6600, 0.2, 34.0)))
    place(out, ring(), 0.0, 1.0)
    for at, gain in ((0.2, 0.45), (0.3, 0.35), (0.37, 0.28), (0.42, 0.22), (0.455, 0.16), (0.48, 0.12)):
        place(out, struck(0.1, ((2900, 1.0, 50.0), (4700, 0.4, 60.0))), at, gain)
        place(out, tick(rng, 3500, 0.004), at, gain * 0.5)
    place(out, struck(0.35, ((210, 1.0, 20.0), (470, 0.45, 32.0), (860, 0.2, 48.0))), 0.56, 0.55)
    return fade_out(out)


def sizzle(rng):
    """A fish is set on the fire: a soft sizzle with little pops."""
    seconds = 1.3
    hiss = lowpass(bandpass(noise(rng, int(seconds * RATE)), 4200, 0.8), 6000)
    wander = lowpass(noise(rng, len(hiss)), 12)
    out = [h * (0.6 + 4.0 * abs(w)) * hump(i / RATE, 0.0, 0.12, seconds) for i, (h, w) in enumerate(zip(hiss, wander))]
    for _ in range(14):
        place(out, tick(rng, rng.uniform(2000, 4500), 0.003, 1.5), rng.uniform(0.05, 1.15), rng.uniform(0.5, 1.2))
    return fade_out(out)


def tree_door(rng):
    """A small tree door opens: a light, short wooden creak and a tap."""
    out = silence(0.7)
    creak = stick_slip(rng, 0.5, lambda t: 110 + 120 * t, lambda t: hump(t, 0.0, 0.15, 0.5),
                       ((1300, 7.0, 1.0), (2300, 9.0, 0.5)))
    place(out, level(creak, 1.0), 0.0)
    place(out, level(struck(0.15, ((380, 1.0, 40.0), (870, 0.5, 60.0))), 0.45), 0.52)
    return fade_out(out)


def battery_in(rng):
    """A battery snaps into a box: a plastic snap and a short electric hum."""
    out = silence(0.75)
    place(out, level(tick(rng, 2600, 0.012, 1.5), 1.0), 0.0)
    place(out, level(struck(0.04, ((1800, 1.0, 120.0),)), 0.6), 0.0)
    hum = glide(0.6, lambda t: 118 + 4 * t, lambda t: hump(t, 0.0, 0.06, 0.6),
                ((1, 1.0), (2, 0.55), (3, 0.35), (4, 0.15), (5, 0.08)))
    place(out, level(hum, 0.45), 0.07)
    return fade_out(out)


def lock_click(rng):
    """A press on a lock's button: a short, soft mechanical click and its tiny release."""
    out = silence(0.08)
    place(out, level(tick(rng, 2200, 0.006, 2.0), 0.6), 0.0)
    place(out, level(struck(0.05, ((820, 1.0, 110.0), (1930, 0.35, 160.0))), 0.55), 0.0)
    place(out, level(tick(rng, 3100, 0.004, 2.5), 0.2), 0.03)
    return fade_out(lowpass(out, 7000), 0.01)


def lock_solved(rng):
    """The press that solves a lock: its click, then a bright chime of two notes rising a fourth."""
    out = silence(0.75)
    place(out, level(tick(rng, 2400, 0.006, 2.0), 0.45), 0.0)
    place(out, level(struck(0.05, ((900, 1.0, 100.0),)), 0.35), 0.0)
    for at, f in ((0.035, 1568.0), (0.145, 2093.0)):
        note = struck(0.75 - at, ((f, 1.0, 6.5), (f * 1.003, 0.4, 6.5), (2.01 * f, 0.3, 12.0), (3.0 * f, 0.08, 18.0)), attack=0.002)
        place(out, level(note, 0.55), at)
    return fade_out(out, 0.04)


def lock_open(rng):
    """A lock opens: its latch lets go, a small drawer slides out on wood, knocks its stop and a little chime rings."""
    out = silence(0.85)
    place(out, level(tick(rng, 3000, 0.008, 3.0), 0.35), 0.0)
    seconds = 0.5
    rub = bandpass(lowpass(noise(rng, int(seconds * RATE)), 1800), 700, 0.8)
    grain = lambda t: hump(t, 0.0, 0.12, seconds) * (0.75 + 0.25 * math.sin(2 * math.pi * 17 * t))
    place(out, level(shaped(rub, grain), 0.4), 0.02)
    creak = stick_slip(rng, seconds, lambda t: 70 + 50 * t, lambda t: hump(t, 0.0, 0.2, seconds),
                       ((900, 7.0, 1.0), (1600, 9.0, 0.4)))
    place(out, level(creak, 0.2), 0.02)
    place(out, level(struck(0.35, ((210, 1.0, 28.0), (480, 0.5, 40.0), (880, 0.2, 60.0))), 0.7), 0.5)
    place(out, level(tick(rng, 1400, 0.008), 0.3), 0.5)
    chime = struck(0.33, ((2349, 1.0, 10.0), (2353, 0.5, 10.0), (2349 * 2.7, 0.1, 18.0)), attack=0.003)
    place(out, level(chime, 0.45), 0.52)
    return fade_out(out, 0.05)


def mill(rng):
    """The water wheel's mill starts: the axle creaks, water pours, and a wooden pestle thumps into its mortar."""
    seconds = 1.5
    out = silence(seconds)
    n = len(out)
    water = bandpass(noise(rng, n), 1800, 0.7)
    wander = level(lowpass(noise(rng, n), 9), 1.0)
    pour = [w * (0.4 + 0.6 * abs(v)) * hump(i / RATE, 0.0, 0.4, seconds + 0.3) for i, (w, v) in enumerate(zip(water, wander))]
    place(out, level(pour, 0.2), 0.0)
    for _ in range(18):
        place(out, level(bubble(rng.uniform(400, 1200), 0.05), 0.08), rng.uniform(0.05, 1.4))
    rumble = lowpass(lowpass(noise(rng, n), 140), 140)
    place(out, level(shaped(rumble, lambda t: hump(t, 0.0, 0.7, seconds + 0.2)), 0.3), 0.0)
    creak = stick_slip(rng, 0.6, lambda t: 28 + 20 * t, lambda t: hump(t, 0.0, 0.2, 0.6),
                       ((380, 6.0, 1.0), (760, 8.0, 0.5)))
    place(out, level(creak, 0.25), 0.0)
    for at, gain in ((0.18, 0.75), (0.68, 0.9), (1.12, 1.0)):
        thump = struck(0.35, ((72, 1.0, 14.0), (128, 0.7, 20.0), (260, 0.35, 32.0), (520, 0.12, 50.0)), attack=0.003)
        hit = shaped(lowpass(noise(rng, len(thump)), 600), lambda t: min(1.0, t / 0.001) * math.exp(-t * 40))
        place(thump, level(hit, 0.8), 0.0)
        place(out, level(thump, gain), at)
    return fade_out(out, 0.08)


def suzu_bell(rng):
    """Pulling a shrine bell: a cluster of small round bells jingles in a few shakes and rings down."""
    out = silence(1.2)
    pitches = (2960.0, 3380.0, 3720.0, 4150.0, 4610.0)
    for at, gain in ((0.0, 1.0), (0.2, 0.85), (0.39, 0.7), (0.57, 0.5), (0.74, 0.3)):
        for _ in range(7):
            f = rng.choice(pitches) * rng.uniform(0.995, 1.005)
            when = at + rng.uniform(0.0, 0.07)
            strength = gain * rng.uniform(0.4, 1.0)
            bell = struck(0.45, ((f, 1.0, 11.0), (f * 1.007, 0.5, 11.0), (f * 1.68, 0.35, 18.0), (f * 2.53, 0.12, 26.0)),
                          attack=0.0008)
            place(out, bell, when, strength)
            place(out, level(tick(rng, rng.uniform(4500, 6500), 0.004, 2.0), 0.6), when, strength)
    return fade_out(lowpass(out, 9000), 0.06)


def shrine_open(rng):
    """The offering box awakens: a deep, softly struck gong whose shimmer blooms and fades."""
    seconds = 1.5
    f = 110.0
    out = level(struck(seconds, ((f, 1.0, 2.2), (f * 1.006, 0.6, 2.2), (f * 1.51, 0.55, 3.0), (f * 2.03, 0.45, 3.6),
                                 (f * 2.48, 0.3, 4.5), (f * 3.07, 0.2, 5.5), (f * 3.72, 0.12, 7.0)), attack=0.018), 1.0)
    shimmer = silence(seconds)
    for k, (ratio, wobble) in enumerate(((11.3, 3.1), (13.9, 4.3), (16.6, 2.7), (19.2, 5.2), (23.5, 3.7))):
        swell = lambda t, w=wobble, k=k: hump(t, 0.02, 0.35 + 0.06 * k, seconds + 0.3) * (0.6 + 0.4 * math.sin(2 * math.pi * w * t))
        place(shimmer, glide(seconds, lambda t, r=ratio: f * r * (1 - 0.004 * t), swell), 0.0)
    place(out, level(shimmer, 0.22), 0.0)
    thump = shaped(lowpass(noise(rng, int(0.08 * RATE)), 300), lambda t: min(1.0, t / 0.004) * math.exp(-t * 45))
    place(out, level(thump, 0.3), 0.0)
    air = shaped(highpass(lowpass(noise(rng, int(seconds * RATE)), 7000), 3000), lambda t: hump(t, 0.05, 0.5, seconds))
    place(out, level(air, 0.04), 0.0)
    return fade_out(out, 0.15)


def no_pair(rng):
    """Two things that do not go together: a dull, short double knock."""
    out = silence(0.22)
    for at, gain in ((0.0, 1.0), (0.09, 0.7)):
        knock = struck(0.12, ((220, 1.0, 38.0), (330, 0.35, 55.0), (610, 0.12, 80.0)), attack=0.002)
        place(out, knock, at, gain)
        place(out, lowpass(tick(rng, 900, 0.01), 2500), at, 0.2 * gain)
    return fade_out(out, 0.02)


def put_back(rng):
    """An item is put back: the select tick, falling and a little lower."""
    out = struck(0.12, ((980, 0.6, 60.0), (760, 0.35, 45.0), (1900, 0.12, 100.0)), attack=0.002)
    place(out, tick(rng, 2200, 0.008), 0.0, 0.2)
    return fade_out(out, 0.015)

def lock_held(rng):
    """A lock set right but held by its chain: the latch knocks against the padlock and the chain's links jangle."""
    out = silence(0.6)
    for k, at in enumerate((0.0, 0.13)):
        place(out, level(struck(0.12, ((180, 1.0, 40.0), (420, 0.5, 60.0))), 0.6 - 0.15 * k), at)
        place(out, level(tick(rng, 1500, 0.01, 2.0), 0.4), at)
    at = 0.03
    while at < 0.45:
        f = rng.uniform(2600, 4800)
        place(out, level(struck(0.05, ((f, 1.0, 90.0), (f * 1.37, 0.5, 120.0))), rng.uniform(0.15, 0.35) * (1 - at)), at)
        at += rng.uniform(0.02, 0.06)
    return fade_out(out, 0.03)


NEW_CUES = (
    ("item_get.wav", item_get),
    ("lock_held.wav", lock_held),
    ("item_select.wav", item_select),
    ("view_open.wav", view_open),
    ("view_close.wav", view_close),
    ("screws.wav", screws),
    ("flower_set.wav", flower_set),
    ("door_open.wav", door_open),
    ("bow_shot.wav", bow_shot),
    ("wood_thunk.wav", wood_thunk),
    ("hatch_open.wav", hatch_open),
    ("panel_open.wav", panel_open),
    ("card_beep.wav", card_beep),
    ("zip_open.wav", zip_open),
    ("slide_door.wav", slide_door),
    ("key_insert.wav", key_insert),
    ("key_turn.wav", key_turn),
    ("wipe.wav", wipe),
    ("match_fire.wav", match_fire),
    ("dig.wav", dig),
    ("cast.wav", cast),
    ("splash.wav", splash),
    ("frog_hop.wav", frog_hop),
    ("shape_light.wav", shape_light),
    ("bell_lamp.wav", bell_lamp),
    ("coin_drop.wav", coin_drop),
    ("sizzle.wav", sizzle),
    ("tree_door.wav", tree_door),
    ("battery_in.wav", battery_in),
    ("lock_click.wav", lock_click),
    ("lock_solved.wav", lock_solved),
    ("lock_open.wav", lock_open),
    ("mill.wav", mill),
    ("suzu_bell.wav", suzu_bell),
    ("shrine_open.wav", shrine_open),
    ("no_pair.wav", no_pair),
    ("put_back.wav", put_back),
    ("shutter.wav", shutter),
)


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    rng = random.Random(1200)
    write("step.wav", footstep(rng))
    write("step_wood.wav", wooden_step(rng))
    write("page_chime.wav", chime(rng))
    # Each newer cue seeds its own generator from its file name, so adding or
    # reordering cues never changes the others.
    for name, make in NEW_CUES:
        write(name, make(random.Random(name)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
