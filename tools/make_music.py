#!/usr/bin/env python3
"""Composes the game's two pieces of music into content/temple/sounds/.

music_grounds.wav  plays while the player explores the shrine grounds at dusk.
                   A slow, quiet piece in the in scale on D (D Eb G A Bb): a
                   breathy shakuhachi-like flute sings over plucked koto, a
                   temple bowl rings at the start of each half, a soft drum
                   taps now and then, a faint reed drone holds the harmony,
                   and wind and bell crickets run under it all.
                   16 bars of 4 at 72 beats a minute: 53.3 s, made to loop.
music_ending.wav   plays on the last screen after the escape. Warmer and
                   brighter, in the yo scale on G (G A B D E): a koto melody
                   over rolling koto arpeggios and a soft reed chord, the flute
                   joining as a second voice and then a descant.
                   12 bars of 4 at 84 beats a minute: 34.3 s, also made to loop.

Everything is synthesised here (Karplus-Strong strings, sine partials, shaped
noise) with fixed random seeds, so running this again gives the same files
byte for byte. Each piece is rendered with a tail (ringing strings, the bowl,
the reverb) and the tail is folded back onto the start; the sustained parts
(drone, wind) are periodic over the loop. So the end of each file runs
straight into its beginning with no seam. Mono, 16-bit, 22050 Hz; each file
is scaled to an RMS of about 0.1 with its peak below -3 dBFS, well under the
sound cues (which peak at 0.85).
"""
import math
import random
import struct
import sys
import wave
from pathlib import Path

RATE = 22050
OUT = Path(__file__).resolve().parent.parent / "content" / "temple" / "sounds"
TAIL = 9.0            # seconds rendered past the loop's end, then folded onto its start
TARGET_RMS = 0.10
MAX_PEAK = 0.70       # -3.1 dBFS
TWO_PI = 2 * math.pi


def midi_hz(note):
    return 440.0 * 2 ** ((note - 69) / 12)


def pole(cutoff):
    """Coefficient of a one-pole low-pass: y += pole * (x - y)."""
    return 1 - math.exp(-TWO_PI * cutoff / RATE)


# The instruments. Each returns a list of samples, loud about alike at velocity 1.

def koto(freq, seconds, rng, velocity=1.0, t60=2.4):
    """A plucked koto string: Karplus-Strong with an all-pass for exact tuning,
    excited near the bridge, plus the click of the plectrum."""
    n = int(seconds * RATE)
    period = RATE / freq
    delay = int(period - 0.6)          # whole samples; the averaging adds half a sample
    frac = period - 0.5 - delay        # the rest, made by the all-pass
    c = (1 - frac) / (1 + frac)
    gain = 10 ** (-3 / (t60 * freq))   # loss per trip round the string
    # The string starts in the bent shape the plectrum leaves (a triangle with
    # its apex near the bridge) plus a little noise, duller for softer plucks.
    soft = 0.6 - 0.4 * velocity
    pick = max(1, int(delay * 0.2))
    buf, y = [], 0.0
    for i in range(delay):
        y = (1 - soft) * rng.uniform(-1, 1) + soft * y
        shape = i / pick if i < pick else (delay - i) / (delay - pick)
        buf.append(shape + 0.45 * y)
    mean = sum(buf) / delay
    buf = [b - mean for b in buf]
    out = [0.0] * n
    idx, prev, ax, ay = 0, 0.0, 0.0, 0.0
    for i in range(n):
        x = buf[idx]
        out[i] = x
        avg = gain * 0.5 * (x + prev)
        prev = x
        ay = c * avg + ax - c * ay
        ax = avg
        buf[idx] = ay
        idx += 1
        if idx == delay:
            idx = 0
    # Loudness is judged over the first quarter second, but the first sharp
    # edge of a high string is kept from standing out above the rest.
    head = out[:int(0.25 * RATE)]
    rms = math.sqrt(sum(s * s for s in head) / len(head))
    scale = velocity * min(0.35 / max(1e-9, rms), 1.0 / max(1e-9, max(abs(s) for s in head)))
    lp, click_n = 0.0, int(0.004 * RATE)
    for i in range(n):
        out[i] *= scale
        if i < click_n:
            x = rng.uniform(-1, 1)
            lp += 0.5 * (x - lp)
            out[i] += (x - lp) * 0.12 * velocity * (1 - i / click_n)
    fade = int(0.05 * RATE)
    for k in range(fade):
        out[n - fade + k] *= (fade - k) / fade
    return out


def shakuhachi(freq, seconds, rng, velocity=1.0, fresh=True):
    """A soft bamboo flute: a nearly pure tone with a little breath noise and a
    vibrato that grows on long notes. A fresh note (not slurred from the one
    before) starts with a puff of breath and slides up into its pitch.
    Rendered a little past its length for the release."""
    release = 0.18
    n = int((seconds + release) * RATE)
    attack = min(0.13 if fresh else 0.05, seconds * 0.4)
    vib_rate = 4.9 + rng.uniform(-0.4, 0.4)
    vib_depth = 0.16 if seconds > 0.8 else 0.0
    a_hi, a_lo = pole(1900), pole(350)
    phase, vphase = rng.uniform(0, TWO_PI), rng.uniform(0, TWO_PI)
    hi = hi2 = lo = 0.0
    out = []
    for i in range(n):
        t = i / RATE
        semis = -0.7 * math.exp(-t / 0.05) if fresh else 0.0
        if vib_depth:
            semis += vib_depth * min(1.0, max(0.0, (t - 0.4) / 0.9)) * math.sin(vphase)
        vphase += TWO_PI * vib_rate / RATE
        phase += TWO_PI * freq * (1 + 0.0578 * semis) / RATE   # 2 ** (semis / 12), near enough
        if t < attack:
            env = 0.5 - 0.5 * math.cos(math.pi * t / attack)
        elif t < seconds:
            env = 0.86 + 0.14 * math.sin(math.pi * (t - attack) / max(1e-3, seconds - attack))
        else:
            env = 0.86 * (0.5 + 0.5 * math.cos(math.pi * (t - seconds) / release))
        tone = math.sin(phase) + 0.2 * math.sin(2 * phase) + 0.07 * math.sin(3 * phase)
        x = rng.uniform(-1, 1)
        hi += a_hi * (x - hi)
        hi2 += a_hi * (hi - hi2)
        lo += a_lo * (hi2 - lo)
        breath = (hi2 - lo) * (1 + 0.5 * math.sin(phase))
        puff = 0.8 * math.exp(-t / 0.035) * min(1.0, t / 0.006) if fresh else 0.0
        out.append(velocity * (env * tone + breath * (0.2 * env + puff)))
    return out


def bowl(freq, seconds, rng, velocity=1.0):
    """A temple bowl struck with a padded mallet: inharmonic partials, each a
    slowly beating pair, fading over several seconds."""
    n = int(seconds * RATE)
    partials = ((1.0, 1.0, 0.45), (2.74, 0.5, 0.7), (5.22, 0.24, 1.2), (8.6, 0.1, 2.0), (12.6, 0.04, 3.0))
    oscs = []
    for ratio, amp, decay in partials:
        f = freq * ratio
        if f * 1.02 > RATE / 2:
            continue
        beat = 0.35 + 0.12 * ratio
        for side in (-0.5, 0.5):
            oscs.append((TWO_PI * (f + side * beat) / RATE, 0.5 * amp, math.exp(-decay / RATE),
                         rng.uniform(0, TWO_PI)))
    out = [0.0] * n
    for w, amp, fall, ph in oscs:
        a = amp
        for i in range(n):
            out[i] += a * math.sin(w * i + ph)
            a *= fall
    attack = int(0.006 * RATE)
    lp = 0.0
    for i in range(n):
        if i < attack:
            out[i] *= i / attack
        if i < int(0.08 * RATE):     # the dull thud of the mallet
            lp += 0.02 * (rng.uniform(-1, 1) - lp)
            out[i] += 3.0 * lp * math.exp(-i / (0.02 * RATE))
        out[i] *= velocity
    fade = int(0.3 * RATE)
    for k in range(fade):
        out[n - fade + k] *= (fade - k) / fade
    return out


def drum(rng, velocity=1.0):
    """A soft low drum struck with a padded stick: a falling low tone and a
    muffled thump."""
    n = int(1.3 * RATE)
    a = pole(260)
    phase, lp, out = 0.0, 0.0, []
    for i in range(n):
        t = i / RATE
        f = 56 + 38 * math.exp(-t / 0.05)
        phase += TWO_PI * f / RATE
        lp += a * (rng.uniform(-1, 1) - lp)
        body = math.sin(phase) * math.exp(-t * 4.5) + 0.15 * math.sin(2.02 * phase) * math.exp(-t * 9)
        thump = 2.5 * lp * math.exp(-t * 28)
        out.append(velocity * min(1.0, t / 0.004) * (body + thump))
    fade = int(0.1 * RATE)
    for k in range(fade):
        out[n - fade + k] *= (fade - k) / fade
    return out


def cricket_chirp(freq, seconds, pulse_rate, rng):
    """One ring of a bell cricket: a high pure tone in quick pulses that swells
    and dies away."""
    n = int(seconds * RATE)
    wobble = rng.uniform(0, TWO_PI)
    out, phase = [], 0.0
    for i in range(n):
        t = i / RATE
        phase += TWO_PI * freq * (1 + 0.004 * math.sin(TWO_PI * 7 * t + wobble)) / RATE
        pulse = math.sin(math.pi * pulse_rate * t) ** 2
        env = min(1.0, t / 0.03) * (1 - t / seconds) ** 1.5
        out.append(math.sin(phase) * pulse * env)
    return out


def reed_drone(length, bar, chords, level, brightness):
    """A soft reed chord held under the music (like a sho), one chord a bar,
    cross-faded over the bar lines. Every partial is tuned to a whole number of
    cycles in the loop, so the drone is periodic and runs over the seam."""
    loop_s = length / RATE
    detune = round(0.22 * loop_s)       # cycles per loop between a voice's two reeds
    fade = int(0.8 * RATE)
    out = [0.0] * length
    for b, notes in enumerate(chords):
        voices = []
        for note in notes:
            for ratio, amp in ((1, 1.0), (2, brightness), (3, 0.35 * brightness)):
                cycles = round(midi_hz(note) * ratio * loop_s)
                for side in (0, detune):
                    voices.append((TWO_PI * (cycles + side) / length, 0.5 * amp / len(notes)))
        start, span = b * bar - fade // 2, bar + fade
        for j in range(span):
            w = j / fade if j < fade else (span - j) / fade if j > span - fade else 1.0
            i = (start + j) % length
            out[i] += level * w * sum(a * math.sin(k * i) for k, a in voices)
    return out


def wind(length, rng, level, swells):
    """Dusk wind in the trees: band-limited noise swelling slowly. The filters
    run twice round the loop and the swells are whole cycles of it, so the end
    runs into the start."""
    noise = [rng.uniform(-1, 1) for _ in range(length)]
    a_hi, a_lo = pole(480), pole(90)
    hi = hi2 = lo = 0.0
    out = [0.0] * length
    for k in range(2 * length):
        i = k % length
        hi += a_hi * (noise[i] - hi)
        hi2 += a_hi * (hi - hi2)
        lo += a_lo * (hi2 - lo)
        if k >= length:
            out[i] = hi2 - lo
    rms = math.sqrt(sum(s * s for s in out) / length)
    p1, p2 = rng.uniform(0, TWO_PI), rng.uniform(0, TWO_PI)
    for i in range(length):
        x = TWO_PI * i / length
        env = 0.55 + 0.3 * math.sin(swells * x + p1) + 0.15 * math.sin((2 * swells + 1) * x + p2)
        out[i] *= level * max(0.05, env) / rms
    return out


# Effects and assembly.

def reverb(samples, wet):
    """A small hall for the temple grounds (parallel damped combs, then
    all-passes), mixed into the dry sound."""
    n = len(samples)
    acc = [0.0] * n
    for d in (557, 593, 641, 677, 709, 743):
        buf, idx, filt = [0.0] * d, 0, 0.0
        for i in range(n):
            y = buf[idx]
            acc[i] += y
            filt = 0.7 * y + 0.3 * filt
            buf[idx] = samples[i] + 0.86 * filt
            idx = idx + 1 if idx + 1 < d else 0
    for d in (278, 220, 170):
        buf, idx = [0.0] * d, 0
        for i in range(n):
            b = buf[idx]
            x = acc[i]
            buf[idx] = x + 0.5 * b
            acc[i] = b - 0.5 * x
            idx = idx + 1 if idx + 1 < d else 0
    return [s + wet * a / 6 for s, a in zip(samples, acc)]


class Score:
    """A piece being written: a buffer as long as the loop plus its tail, in
    which notes are placed by beat."""

    def __init__(self, bpm, beats, rng):
        assert (RATE * 60) % bpm == 0, "a beat must be a whole number of samples"
        self.beat = RATE * 60 // bpm
        self.length = beats * self.beat
        self.rng = rng
        self.dry = [0.0] * (self.length + int(TAIL * RATE))

    def add(self, beat, samples, gain, jitter=0.0):
        """Place samples at a beat, a few milliseconds late at most (a player's hand)."""
        start = int(round(beat * self.beat)) + int(self.rng.uniform(0, jitter) * RATE)
        assert start + len(samples) <= len(self.dry), "tail too short"
        buf = self.dry
        for j, s in enumerate(samples):
            buf[start + j] += gain * s

    def seconds(self, beats):
        return beats * self.beat / RATE

    def fold(self, samples):
        """The loop: whatever rings past the end is laid over the start."""
        out = [0.0] * self.length
        for i, s in enumerate(samples):
            out[i % self.length] += s
        return out


def play_koto(score, notes, gain, ring=3.0, t60=2.4):
    """(beat, midi note, velocity) plucks."""
    for beat, note, vel in notes:
        score.add(beat, koto(midi_hz(note), ring, score.rng, vel, t60), gain, jitter=0.012)


def play_flute(score, phrase, gain):
    """(beat, midi note, length in beats) notes; a note that follows another
    without a rest is slurred (no puff, no slide, a little softer)."""
    end = None
    for beat, note, length in phrase:
        slur = end is not None and abs(beat - end) < 1e-6
        sound = shakuhachi(midi_hz(note), score.seconds(length), score.rng,
                           velocity=0.85 if slur else 1.0, fresh=not slur)
        score.add(beat, sound, gain)
        end = beat + length


def accompany(score, chords, patterns, gain):
    """Koto accompaniment: each bar plays its pattern of (beat, chord tone,
    velocity) on that bar's chord (tones listed low to high)."""
    notes = []
    for bar, (chord, pattern) in enumerate(zip(chords, patterns)):
        for beat, tone, vel in pattern:
            notes.append((bar * 4 + beat, chord[tone], vel))
    play_koto(score, notes, gain)


def crickets(score, insects, gain):
    """Crickets chirping over the whole loop, each at its own pace with rests
    (freq, chirp seconds, pulses a second, seconds between chirps)."""
    rng = score.rng
    loop_s = score.length / RATE
    for freq, chirp_s, pulses, every in insects:
        t = rng.uniform(0, every)
        while t < loop_s:
            length = chirp_s * rng.uniform(0.8, 1.2)
            score.add(t * RATE / score.beat, cricket_chirp(freq, length, pulses, rng),
                      gain * rng.uniform(0.6, 1.0))
            t += every * rng.uniform(0.8, 1.25)
            if rng.random() < 0.18:      # now and then the insect falls silent a while
                t += rng.uniform(3.0, 7.0)


# The pieces.

def grounds():
    """The shrine grounds at dusk, in the in scale on D (D Eb G A Bb).

    Four phrases of four bars, A A' B A'': the flute's first phrase falls from D
    to A and answers itself lower; the second climbs to G and settles on the low
    D; the third rises to the high Bb, the one bright moment, and sinks back to
    A; the last is a quiet echo of the first, ending on the low D. The koto
    alone answers with a little rising figure, and the flute's pick-up on A,
    held across the loop's seam, leads into the first phrase again."""
    rng = random.Random("music_grounds")
    s = Score(72, 64, rng)

    D = (50, 57, 62, 69)    # D3 A3 D4 A4: open fifths, the home chord
    Bb = (46, 58, 62, 63)   # Bb2 Bb3 D4 Eb4
    A = (45, 57, 62, 67)    # A2 A3 D4 G4: suspended, leads home
    G = (43, 55, 58, 62)    # G2 G3 Bb3 D4
    Eb = (51, 58, 63, 67)   # Eb3 Bb3 Eb4 G4: the darkest colour, once
    chords = [D, D, Bb, A,  D, D, G, A,  G, Eb, G, A,  D, Bb, D, A]

    OPEN = [(0, 0, 0.8), (0.06, 1, 0.5), (2, 2, 0.4), (3, 3, 0.34)]
    FLOW = [(0, 0, 0.8), (1, 1, 0.4), (1.5, 2, 0.36), (2, 3, 0.42), (3, 2, 0.34)]
    SPARSE = [(0, 0, 0.8), (2.5, 1, 0.4)]
    BASS = [(0, 0, 0.8), (0.06, 1, 0.5)]
    patterns = [OPEN, FLOW, OPEN, FLOW,  OPEN, FLOW, OPEN, SPARSE,
                FLOW, FLOW, FLOW, OPEN,  OPEN, SPARSE, OPEN, BASS]
    accompany(s, chords, patterns, 0.55)

    flute = [
        # A (bars 1-4): from D down to A, then answered lower.
        (1, 74, 2.5), (3.5, 75, 0.5), (4, 74, 1.0), (5, 70, 1.0), (6, 69, 2.0),
        (9, 67, 1.0), (10, 69, 0.5), (10.5, 70, 1.5), (12, 69, 3.0),
        # A' (bars 5-8): climbs to G, comes down to the low D.
        (17, 74, 1.5), (18.5, 75, 0.5), (19, 79, 2.0), (21, 75, 1.0), (22, 74, 2.0),
        (24.5, 70, 1.0), (25.5, 69, 0.5), (26, 67, 2.0), (28, 69, 1.0), (29, 62, 2.5),
        # B (bars 9-12): up to the high Bb and slowly back to A.
        (33, 79, 2.0), (35, 81, 1.0), (36, 82, 2.5), (38.5, 81, 0.5), (39, 79, 1.0),
        (40, 75, 2.0), (42, 74, 1.0), (43, 75, 1.0), (44, 74, 1.5), (45.5, 70, 0.5), (46, 69, 2.0),
        # A'' (bars 13-16): the first phrase remembered, ending low.
        (49, 74, 2.0), (51, 70, 1.0), (52, 69, 1.5), (53.5, 67, 0.5), (54, 69, 2.0),
        (57, 63, 1.0), (58, 62, 3.0),
        # The pick-up into bar 1, held over the loop's seam.
        (63, 69, 2.0),
    ]
    play_flute(s, flute, 0.30)

    # The koto answers in the flute's rests: a two-note sigh at the end of A,
    # and the figure of the last bar that hands back to the flute's pick-up.
    play_koto(s, [(15, 81, 0.42), (15.5, 79, 0.36),
                  (60, 69, 0.5), (60.5, 70, 0.44), (61, 74, 0.55), (62, 75, 0.48),
                  (62.5, 74, 0.42)], 0.55)

    # The bowl opens each half; the drum marks the end of A' and of the loop.
    s.add(0, bowl(midi_hz(57), 9.0, rng, 0.7), 0.22)
    s.add(32, bowl(midi_hz(55), 9.0, rng, 0.6), 0.22)
    for beat, vel in ((30, 0.5), (31, 0.75), (62, 0.5), (63, 0.75)):
        s.add(beat, drum(rng, vel), 0.30)

    crickets(s, ((4350, 0.45, 38, 2.1), (3720, 0.3, 52, 3.3)), 0.018)

    played = s.fold(reverb(s.dry, 0.9))
    drone = reed_drone(s.length, 4 * s.beat,
                       [(50, 57)] * 2 + [(46, 58), (45, 57)] + [(50, 57)] * 2 + [(43, 55), (45, 57)]
                       + [(43, 55), (51, 58), (43, 55), (45, 57)] + [(50, 57), (46, 58), (50, 57), (45, 57)],
                       0.035, 0.3)
    air = wind(s.length, rng, 0.03, 3)
    return [p + d + a for p, d, a in zip(played, drone, air)]


def ending():
    """After the escape, in the yo scale on G (G A B D E), warmer and brighter.

    Three phrases of four bars, A B A': the koto sings a rising melody that
    answers itself higher (A); the flute joins below it while the koto climbs
    to the high D and falls back (B); the koto brings back the first phrase with
    the flute floating above it, and both come to rest on G, from which the
    loop starts again."""
    rng = random.Random("music_ending")
    s = Score(84, 48, rng)

    G = (43, 55, 59, 62)    # G2 G3 B3 D4
    Em = (40, 52, 55, 59)   # E2 E3 G3 B3
    D = (50, 57, 62, 64)    # D3 A3 D4 E4
    A = (45, 57, 62, 64)    # A2 A3 D4 E4
    chords = [G, G, Em, D,  G, Em, A, D,  Em, A, D, G]

    ROLL = [(0, 0, 0.7), (0.5, 1, 0.34), (1, 2, 0.32), (1.5, 3, 0.36),
            (2, 1, 0.4), (2.5, 2, 0.3), (3, 3, 0.34), (3.5, 2, 0.3)]
    accompany(s, chords, [ROLL] * len(chords), 0.36)

    melody = [
        # A (bars 1-4): rises to G and is answered a step higher.
        (0, 74, 0.9), (1, 76, 0.7), (1.5, 79, 0.85), (3, 76, 0.7),
        (4, 74, 0.85), (5.5, 71, 0.6), (6, 74, 0.8),
        (8, 76, 0.85), (9, 79, 0.7), (9.5, 81, 0.85), (11, 83, 0.8),
        (12, 81, 0.85), (13.5, 79, 0.6), (14, 74, 0.8),
        # B (bars 5-8): climbs to the high D, falls back to D.
        (16, 79, 0.85), (17.5, 81, 0.6), (18, 83, 0.8), (19, 86, 0.8),
        (20, 83, 0.85), (22, 81, 0.7), (23, 79, 0.7),
        (24, 76, 0.85), (25.5, 79, 0.6), (26, 81, 0.75), (27, 76, 0.7),
        (28, 74, 0.85), (29.5, 74, 0.4),
        # A' (bars 9-12): the first phrase again, coming home to G.
        (32, 74, 0.9), (33, 76, 0.7), (33.5, 79, 0.85), (35, 81, 0.75),
        (36, 83, 0.85), (37.5, 81, 0.6), (38, 79, 0.8),
        (40, 76, 0.85), (41, 79, 0.7), (42, 74, 0.75), (43, 71, 0.7),
        (44, 71, 0.8), (45.5, 69, 0.6), (46, 67, 0.9),
        (47, 69, 0.5), (47.5, 71, 0.55),      # the pick-up back to the start
    ]
    play_koto(s, melody, 0.7, ring=3.2, t60=2.8)

    flute = [
        # B: a second voice under the koto.
        (16.5, 71, 3.5), (20, 74, 2.0), (22, 76, 2.0), (24, 79, 3.0), (27, 76, 1.0), (28, 71, 3.5),
        # A': a descant above it, landing on G with the koto.
        (32, 83, 3.0), (35, 81, 1.0), (36, 79, 2.0), (38, 81, 2.0),
        (40, 83, 2.5), (42.5, 81, 0.5), (43, 79, 1.0), (44, 79, 3.5),
    ]
    play_flute(s, flute, 0.13)

    # A small bowl greets each return of the melody; the drum marks the
    # sections and leads into A'.
    s.add(0, bowl(midi_hz(67), 8.0, rng, 0.5), 0.16)
    s.add(32, bowl(midi_hz(74), 8.0, rng, 0.45), 0.16)
    for beat, vel in ((0, 0.6), (16, 0.55), (30.5, 0.4), (31, 0.6), (32, 0.6)):
        s.add(beat, drum(rng, vel), 0.28)

    crickets(s, ((4500, 0.4, 40, 3.4),), 0.012)

    played = s.fold(reverb(s.dry, 0.8))
    pads = {"G": (55, 59, 62), "Em": (52, 55, 59), "D": (50, 57, 62), "A": (57, 62, 64)}
    names = ["G", "G", "Em", "D",  "G", "Em", "A", "D",  "Em", "A", "D", "G"]
    drone = reed_drone(s.length, 4 * s.beat, [pads[n] for n in names], 0.05, 0.4)
    air = wind(s.length, rng, 0.018, 2)
    return [p + d + a for p, d, a in zip(played, drone, air)]


def write(name, samples):
    """Scale to the music's level (RMS TARGET_RMS, peak at most MAX_PEAK) and
    write mono 16-bit WAV."""
    n = len(samples)
    rms = math.sqrt(sum(s * s for s in samples) / n)
    peak = max(abs(s) for s in samples)
    scale = min(TARGET_RMS / rms, MAX_PEAK / peak)
    ints = [int(round(max(-1.0, min(1.0, s * scale)) * 32767)) for s in samples]
    with wave.open(str(OUT / name), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(struct.pack("<%dh" % n, *ints))
    print("%s: %.2f s, peak %.1f dBFS, RMS %.3f" % (
        name, n / RATE, 20 * math.log10(peak * scale), rms * scale))


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    write("music_grounds.wav", grounds())
    write("music_ending.wav", ending())
    return 0


if __name__ == "__main__":
    sys.exit(main())
