#!/usr/bin/env python3
"""Synthesises every sound of the game into content/sounds/<name>.wav (16-bit mono).

Nothing is recorded: the voices are harmonic sources shaped by formant filters, the world
is filtered noise, the birds are FM chirps. Every sound has its own seeded generator, so
a run always writes the same bytes. `--check` only verifies that the files are up to date.

    python3 tools/make_sounds.py [--check]
"""
import math
import os
import random
import struct
import sys
import wave

RATE = 22050
OUT = os.path.join(os.path.dirname(__file__), "..", "content", "sounds")
TAU = 2.0 * math.pi


# ---- what the levels place ------------------------------------------------------------------
# The level generators put these objects into their scenes (from make_sounds import ...), so
# every level sounds the same way.
AMBIENCE = {"name": "Ambience", "components": [
    {"type": "Ambience", "wind": "sounds/amb_wind", "birds": "sounds/amb_birds",
     "crickets": "sounds/amb_crickets", "water": "sounds/amb_water", "rain": "sounds/amb_rain"}]}
UI_SOUND = {"name": "UiSound", "components": [{"type": "AudioSource"},
                                               {"type": "ClickSound", "clip": "sounds/ui_click"}]}
# Fields of the player's GamePlay component.
GAMEPLAY_SOUNDS = {"eatSound": "sounds/eat", "drinkSound": "sounds/drink", "levelUpSound": "sounds/levelup",
                   "growthSound": "sounds/growth", "reviveSound": "sounds/revive"}


# ---- building blocks -------------------------------------------------------------------------

def silence(seconds):
    return [0.0] * int(seconds * RATE)


def mix_into(dst, src, at=0.0, gain=1.0):
    start = int(at * RATE)
    if start + len(src) > len(dst):
        dst.extend([0.0] * (start + len(src) - len(dst)))
    for i, v in enumerate(src):
        dst[start + i] += v * gain
    return dst


def envelope(n, attack, release, curve=3.0):
    """Fast attack, exponential-ish release over the whole length."""
    a = max(1, int(attack * RATE))
    r = max(1, int(release * RATE))
    out = []
    for i in range(n):
        if i < a:
            e = i / a
        else:
            e = 1.0
        tail = n - i
        if tail < r:
            e *= (tail / r) ** curve
        out.append(e)
    return out


def decay(n, seconds):
    k = 1.0 / max(1e-4, seconds * RATE)
    return [math.exp(-i * k) for i in range(n)]


def noise(rng, n):
    return [rng.uniform(-1.0, 1.0) for _ in range(n)]


def onepole_lp(x, cutoff):
    a = math.exp(-TAU * cutoff / RATE)
    y, out = 0.0, []
    for v in x:
        y = (1 - a) * v + a * y
        out.append(y)
    return out


def onepole_hp(x, cutoff):
    low = onepole_lp(x, cutoff)
    return [a - b for a, b in zip(x, low)]


class Biquad:
    """Band-pass with constant peak gain (RBJ); the centre may move every sample."""

    def __init__(self, q):
        self.q = q
        self.x1 = self.x2 = self.y1 = self.y2 = 0.0

    def step(self, x, freq):
        w = TAU * min(freq, RATE * 0.45) / RATE
        alpha = math.sin(w) / (2 * self.q)
        cw = math.cos(w)
        a0 = 1 + alpha
        b0, b2 = alpha / a0, -alpha / a0
        a1, a2 = -2 * cw / a0, (1 - alpha) / a0
        y = b0 * x + b2 * self.x2 - a1 * self.y1 - a2 * self.y2
        self.x2, self.x1 = self.x1, x
        self.y2, self.y1 = self.y1, y
        return y


def bandpass(x, freq, q):
    f = Biquad(q)
    if callable(freq):
        return [f.step(v, freq(i / RATE)) for i, v in enumerate(x)]
    return [f.step(v, freq) for v in x]


def contour(points):
    """A piecewise-linear function of time from [(t, value), ...]."""
    def f(t):
        if t <= points[0][0]:
            return points[0][1]
        for (t0, v0), (t1, v1) in zip(points, points[1:]):
            if t <= t1:
                return v0 + (v1 - v0) * (t - t0) / max(1e-9, t1 - t0)
        return points[-1][1]
    return f


def normalise(x, peak):
    m = max((abs(v) for v in x), default=0.0)
    if m <= 0:
        return x
    k = peak / m
    return [v * k for v in x]


def fade_edges(x, seconds=0.004):
    n = min(len(x) // 2, int(seconds * RATE))
    for i in range(n):
        x[i] *= i / n
        x[-1 - i] *= i / n
    return x


def make_loop(render, seconds, overlap=0.5):
    """Renders seconds + overlap and folds the tail over the head, so the loop has no seam."""
    x = render(seconds + overlap)
    n, o = int(seconds * RATE), int(overlap * RATE)
    out = x[:n]
    for i in range(o):
        k = i / o
        out[i] = out[i] * k + x[n + i] * (1 - k)
    return out


# ---- animal voices -----------------------------------------------------------------------------

def voice(rng, seconds, f0, formants, harmonics=14, tilt=1.0, breath=0.1, rough=0.0, rough_rate=30.0,
          vibrato=(0.0, 5.0), jitter=0.004, attack=0.03, release=0.2, amp=None):
    """A throat: a harmonic source whose pitch follows f0(t), shaped by formants [(freq, q, gain)]."""
    n = int(seconds * RATE)
    phase = 0.0
    src = []
    vib_depth, vib_rate = vibrato
    wander = 0.0
    for i in range(n):
        t = i / RATE
        wander += (rng.uniform(-1, 1) - wander) * 0.002
        f = f0(t) * (1 + vib_depth * math.sin(TAU * vib_rate * t) + jitter * wander * 10)
        phase += TAU * f / RATE
        s = 0.0
        for k in range(1, harmonics + 1):
            if f * k > RATE * 0.45:
                break
            s += math.sin(k * phase) / (k ** tilt)
        if rough:
            s *= 1 - rough * (0.5 + 0.5 * math.sin(TAU * rough_rate * t + rng.uniform(0, 0.3)))
        s += breath * rng.uniform(-1, 1) * 3
        src.append(s)
    out = [0.0] * n
    for freq, q, gain in formants:
        band = bandpass(src, freq, q)
        for i in range(n):
            out[i] += band[i] * gain
    env = envelope(n, attack, release, 2.0) if amp is None else [amp(i / RATE) for i in range(n)]
    return [v * e for v, e in zip(out, env)]


# Each species: the pitch of its throat, its formants, how noisy and rough it is.
SPECIES = {
    "deer": dict(f0=520, formants=[(900, 4, 1.0), (2400, 6, 0.5)], tilt=1.1, breath=0.08, rough=0.15),
    "hare": dict(f0=1500, formants=[(2600, 5, 1.0), (4200, 6, 0.4)], tilt=1.3, breath=0.05, rough=0.0),
    "boar": dict(f0=95, formants=[(420, 3, 1.0), (1100, 4, 0.6)], tilt=0.8, breath=0.5, rough=0.6, rough_rate=22),
    "zebra": dict(f0=330, formants=[(800, 4, 1.0), (1900, 5, 0.6)], tilt=0.9, breath=0.2, rough=0.35),
    "wolf": dict(f0=420, formants=[(700, 5, 1.0), (1600, 6, 0.35)], tilt=1.4, breath=0.04, rough=0.0),
    "bear": dict(f0=75, formants=[(350, 2.5, 1.0), (900, 3, 0.7)], tilt=0.7, breath=0.7, rough=0.7, rough_rate=27),
    "tiger": dict(f0=110, formants=[(480, 2.5, 1.0), (1200, 3, 0.6)], tilt=0.75, breath=0.5, rough=0.55, rough_rate=33),
    "cougar": dict(f0=620, formants=[(1300, 3, 1.0), (2900, 4, 0.5)], tilt=0.8, breath=0.35, rough=0.25, rough_rate=40),
    "leopard": dict(f0=140, formants=[(520, 3, 1.0), (1300, 3.5, 0.6)], tilt=0.8, breath=0.45, rough=0.5, rough_rate=30),
}


def species_voice(name, kind, seed):
    p = SPECIES[name]
    rng = random.Random(seed)
    base = p["f0"]
    common = dict(formants=p["formants"], tilt=p["tilt"], breath=p["breath"], rough=p["rough"],
                  rough_rate=p.get("rough_rate", 30.0))
    if kind == "call":
        if name == "wolf":  # a howl: a long rise, a held note, a fall
            return voice(rng, 2.6, contour([(0, base * 0.8), (0.5, base * 1.25), (1.8, base * 1.3), (2.6, base * 0.85)]),
                         vibrato=(0.012, 5.5), attack=0.25, release=0.8, **common)
        if name == "hare":  # a few thin squeaks
            out = silence(0.9)
            for k in range(3):
                s = voice(rng, 0.12, contour([(0, base), (0.06, base * 1.3), (0.12, base * 1.1)]),
                          attack=0.01, release=0.06, **common)
                mix_into(out, s, 0.08 + k * 0.25, 1.0 - 0.2 * k)
            return out
        if name == "boar":  # a run of grunts
            out = silence(1.4)
            for k in range(4):
                g = voice(rng, 0.22, contour([(0, base * 1.1), (0.22, base * 0.85)]), attack=0.02, release=0.12,
                          **common)
                mix_into(out, g, 0.05 + k * 0.3 + rng.uniform(-0.03, 0.03), rng.uniform(0.7, 1.0))
            return out
        if name == "zebra":  # the yelping bray: alternating high and low barks
            out = silence(1.6)
            for k in range(5):
                hi = k % 2 == 0
                f = base * (1.6 if hi else 1.0)
                b = voice(rng, 0.2, contour([(0, f), (0.2, f * 0.9)]), attack=0.015, release=0.1, **common)
                mix_into(out, b, 0.05 + k * 0.28, 1.0 if hi else 0.8)
            return out
        if name == "deer":  # two short bleats
            out = silence(1.1)
            for k in range(2):
                b = voice(rng, 0.35, contour([(0, base), (0.1, base * 1.2), (0.35, base * 0.8)]),
                          vibrato=(0.03, 11), attack=0.02, release=0.2, **common)
                mix_into(out, b, 0.05 + k * 0.5)
            return out
        if name == "cougar":  # a rasping scream
            return voice(rng, 1.2, contour([(0, base * 0.8), (0.25, base * 1.2), (1.2, base * 0.7)]),
                         vibrato=(0.02, 7), attack=0.05, release=0.5, **common)
        # the big cats and the bear: a roar that swells and falls
        return voice(rng, 1.6, contour([(0, base * 0.9), (0.35, base * 1.5), (1.6, base * 0.8)]),
                     attack=0.12, release=0.7, **common)
    if kind == "hurt":  # a sharp, higher yelp
        f = base * 1.6
        return voice(rng, 0.32, contour([(0, f * 1.2), (0.32, f * 0.8)]), attack=0.008, release=0.2, **common)
    if kind == "attack":  # a snarl: rough, low, short
        f = base * (0.7 if base > 200 else 1.0)
        c = dict(common)
        c["rough"] = max(0.5, common["rough"])
        c["breath"] = common["breath"] + 0.2
        return voice(rng, 0.45, contour([(0, f), (0.15, f * 1.2), (0.45, f * 0.9)]), attack=0.02, release=0.2, **c)
    if kind == "death":  # a falling moan, then silence
        return voice(rng, 1.1, contour([(0, base * 1.1), (1.1, base * 0.55)]), attack=0.03, release=0.7, **common)
    raise ValueError(kind)


# ---- the world ---------------------------------------------------------------------------------

def wind(seconds, seed=11):
    rng = random.Random(seed)
    n = int(seconds * RATE)
    raw = noise(rng, n)
    # Gusts: a slow random walk of the loudness and the pitch of the whistle.
    gust = contour([(t * seconds / 8, rng.uniform(0.35, 1.0)) for t in range(9)])
    howl = contour([(t * seconds / 6, rng.uniform(350, 900)) for t in range(7)])
    # Three poles: a soft roar of air, no hiss on top.
    low = onepole_lp(onepole_lp(onepole_lp(raw, 500), 500), 500)
    band = onepole_lp(bandpass(raw, howl, 2.5), 1500)
    return [(2.5 * l + 0.35 * b) * gust(i / RATE) for i, (l, b) in enumerate(zip(low, band))]


def chirp(rng, seconds, f_from, f_to, fm_ratio, fm_index):
    n = int(seconds * RATE)
    out = []
    phase = mphase = 0.0
    env = envelope(n, seconds * 0.2, seconds * 0.6, 2.0)
    for i in range(n):
        t = i / n
        f = f_from + (f_to - f_from) * (t * t if f_to > f_from else math.sqrt(t))
        mphase += TAU * f * fm_ratio / RATE
        phase += TAU * f / RATE
        out.append(math.sin(phase + fm_index * math.sin(mphase)) * env[i])
    return out


def birds(seconds, seed=21):
    rng = random.Random(seed)
    out = silence(seconds)
    # A handful of singers, each with its own song that it repeats with small changes.
    for singer in range(4):
        base = rng.uniform(2200, 4200)
        notes = [(rng.uniform(0.04, 0.12), rng.uniform(0.8, 1.4), rng.uniform(0.8, 1.4)) for _ in range(rng.randint(3, 7))]
        gain = rng.uniform(0.25, 0.6)
        t = rng.uniform(0, 2.0)
        while t < seconds - 1.5:
            at = t
            for length, a, b in notes:
                c = chirp(rng, length, base * a, base * b, rng.choice([0.5, 1.0, 2.0]), rng.uniform(0.2, 1.2))
                mix_into(out, c, at, gain)
                at += length + rng.uniform(0.02, 0.06)
            t = at + rng.uniform(1.5, 4.0)
    return out


def crickets(seconds, seed=31):
    rng = random.Random(seed)
    out = silence(seconds)
    for c in range(5):
        carrier = rng.uniform(3800, 5200)
        pulse = rng.uniform(0.012, 0.02)
        gap = rng.uniform(0.018, 0.03)
        chirps = rng.randint(3, 5)
        period = rng.uniform(0.45, 0.9)
        gain = rng.uniform(0.3, 0.7)
        t = rng.uniform(0, period)
        n = int(pulse * RATE)
        while t < seconds:
            for k in range(chirps):
                p = [math.sin(TAU * carrier * i / RATE) * math.sin(math.pi * i / n) for i in range(n)]
                mix_into(out, p, t + k * (pulse + gap), gain)
            t += period * rng.uniform(0.95, 1.05)
    return out[: int(seconds * RATE)]


def water(seconds, seed=41):
    rng = random.Random(seed)
    n = int(seconds * RATE)
    bed = onepole_lp(onepole_lp(onepole_hp(noise(rng, n), 200), 1400), 2000)
    out = [v * 0.5 for v in bed]
    # Bubbles: short sines whose pitch rises as they burst.
    t = 0.0
    while t < seconds - 0.1:
        length = rng.uniform(0.02, 0.07)
        f0 = rng.uniform(350, 1400)
        m = int(length * RATE)
        phase = 0.0
        bub = []
        for i in range(m):
            phase += TAU * f0 * (1 + 1.5 * i / m) / RATE
            bub.append(math.sin(phase) * math.exp(-5 * i / m))
        mix_into(out, bub, t, rng.uniform(0.2, 0.6))
        t += rng.expovariate(28.0)
    return out[:n]


def rain(seconds, seed=45):
    rng = random.Random(seed)
    n = int(seconds * RATE)
    # The hiss of many drops far and near: noise with its lows and its sharpest highs taken off,
    # breathing slowly with the shower.
    hiss = onepole_lp(onepole_lp(onepole_hp(noise(rng, n), 900), 5200), 7000)
    swell = contour([(t * seconds / 6, rng.uniform(0.75, 1.0)) for t in range(7)])
    out = [v * 0.9 * swell(i / RATE) for i, v in enumerate(hiss)]
    # Close drops on leaves and ground: short clicks of filtered noise.
    t = 0.0
    while t < seconds - 0.05:
        m = int(rng.uniform(0.004, 0.012) * RATE)
        drop = bandpass(noise(rng, m), rng.uniform(1500, 4500), 3.0)
        drop = [v * math.exp(-6 * i / m) for i, v in enumerate(drop)]
        mix_into(out, drop, t, rng.uniform(0.3, 1.0))
        t += rng.expovariate(45.0)
    return out[:n]


# ---- the player's actions and the interface -------------------------------------------------

def footstep(seed, run):
    rng = random.Random(seed)
    length = 0.09 if run else 0.13
    n = int(length * RATE)
    # Paws on grass and earth: a soft low thump under a few crackles of leaves.
    thump = onepole_lp(noise(rng, n), 260 if run else 200)
    crackle = bandpass(noise(rng, n), rng.uniform(1800, 3200), 1.2)
    env = envelope(n, 0.004, length * 0.8, 2.5)
    grains = [0.0] * n
    for _ in range(rng.randint(3, 6)):
        at = rng.randint(0, n // 2)
        for i in range(min(60, n - at)):
            grains[at + i] += rng.uniform(-1, 1) * math.exp(-i / 12)
    grains = onepole_lp(grains, 4000)
    step = [(4.0 * a + (0.5 if run else 0.3) * b + 0.4 * g) * e for a, b, g, e in zip(thump, crackle, grains, env)]
    return onepole_hp(step, 45)  # no offset left under the thump


def hit(seed=51):
    rng = random.Random(seed)
    n = int(0.35 * RATE)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        phase += TAU * (55 + 90 * math.exp(-t * 30)) / RATE
        out.append(math.sin(phase) * math.exp(-t * 12))
    smack = onepole_lp(noise(rng, n), 2500)
    d = decay(n, 0.03)
    return [a + 0.6 * b * e for a, b, e in zip(out, smack, d)]


def swipe(seed):
    rng = random.Random(seed)
    seconds = 0.26
    n = int(seconds * RATE)
    centre = contour([(0, 3500), (seconds, 700)])
    band = bandpass(noise(rng, n), centre, 1.6)
    env = [math.sin(math.pi * min(1.0, (i / n) * 1.3)) ** 2 for i in range(n)]
    return [b * e for b, e in zip(band, env)]


def bell(freq, seconds, index=2.0, ratio=1.4):
    n = int(seconds * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        e = math.exp(-t * 4.0 / seconds)
        out.append(math.sin(TAU * freq * t + index * e * math.sin(TAU * freq * ratio * t)) * e)
    return out


def levelup():
    out = silence(1.3)
    for k, semis in enumerate([0, 4, 7, 12]):
        f = 523.25 * 2 ** (semis / 12)
        mix_into(out, bell(f, 0.9, 1.5, 2.0), k * 0.11, 0.8)
    return out


def sparkle(rng, seconds, count, low, high):
    out = silence(seconds)
    for _ in range(count):
        mix_into(out, bell(rng.uniform(low, high), 0.25, 1.0, 3.0), rng.uniform(0, seconds - 0.3), rng.uniform(0.1, 0.3))
    return out


def growth(seed=61):
    rng = random.Random(seed)
    seconds = 2.2
    n = int(seconds * RATE)
    out = [0.0] * n
    for semis in (0, 7, 12, 16):
        f = 196.0 * 2 ** (semis / 12)
        for i in range(n):
            t = i / RATE
            e = min(1.0, t / 1.2) * min(1.0, (seconds - t) / 0.6)
            out[i] += (math.sin(TAU * f * t) + 0.3 * math.sin(TAU * 2 * f * t)) * e * 0.25
    mix_into(out, sparkle(rng, seconds, 18, 1800, 4200), 0.0, 1.0)
    return out


def revive(seed=71):
    rng = random.Random(seed)
    seconds = 1.8
    n = int(seconds * RATE)
    rise = contour([(0, 220), (1.2, 880), (seconds, 880)])
    phase = 0.0
    out = []
    for i in range(n):
        t = i / RATE
        phase += TAU * rise(t) / RATE
        e = min(1.0, t / 0.3) * min(1.0, (seconds - t) / 0.5)
        out.append((math.sin(phase) + 0.4 * math.sin(2 * phase) + 0.2 * math.sin(3 * phase)) * e * 0.35)
    mix_into(out, sparkle(rng, seconds, 14, 2000, 5000), 0.2, 1.0)
    return out


def magic(seed=81):
    rng = random.Random(seed)
    seconds = 0.7
    n = int(seconds * RATE)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = 400 + 1100 * t / seconds
        phase += TAU * f / RATE
        e = math.sin(math.pi * t / seconds)
        out.append(math.sin(phase + 2.5 * math.sin(phase * 1.5)) * e * 0.5)
    mix_into(out, sparkle(rng, seconds, 8, 2500, 5500), 0.0, 0.8)
    return out


def eat(seed=91):
    rng = random.Random(seed)
    out = silence(1.0)
    # Bites: a crunch of filtered noise with a wet low body, three times.
    for k in range(3):
        n = int(0.16 * RATE)
        crunch = bandpass(noise(rng, n), rng.uniform(900, 1500), 0.9)
        body = onepole_lp(noise(rng, n), 300)
        env = envelope(n, 0.005, 0.12, 2.0)
        grit = [1.0 if rng.random() < 0.3 else 0.4 for _ in range(n)]
        bite = [(c * g + 2.0 * b) * e for c, b, e, g in zip(crunch, body, env, grit)]
        mix_into(out, bite, 0.05 + k * 0.3 + rng.uniform(-0.02, 0.02))
    return out


def drink(seed=101):
    rng = random.Random(seed)
    out = silence(1.0)
    # Laps: each a tongue-flick splash and a small bubble.
    for k in range(4):
        n = int(0.09 * RATE)
        splash = bandpass(noise(rng, n), 1800, 1.5)
        env = envelope(n, 0.003, 0.07, 2.5)
        mix_into(out, [s * e for s, e in zip(splash, env)], 0.05 + k * 0.23, 0.6)
        m = int(0.05 * RATE)
        f0 = rng.uniform(500, 800)
        phase = 0.0
        bub = []
        for i in range(m):
            phase += TAU * f0 * (1 + 1.2 * i / m) / RATE
            bub.append(math.sin(phase) * math.exp(-4 * i / m))
        mix_into(out, bub, 0.09 + k * 0.23, 0.5)
    return out


def click(seed=111):
    rng = random.Random(seed)
    n = int(0.05 * RATE)
    tick = bandpass(noise(rng, n), 2600, 3.0)
    body = [math.sin(TAU * 1200 * i / RATE) for i in range(n)]
    d = decay(n, 0.008)
    return [(t + 0.5 * b) * e for t, b, e in zip(tick, body, d)]


def music(seconds=16.0):
    """A slow, calm loop for the menu: soft chords under a plucked pentatonic line."""
    rng = random.Random(121)
    out = silence(seconds + 2.0)
    chords = [[0, 7, 12, 16], [-3, 4, 9, 12], [-7, 0, 5, 9], [-5, 2, 7, 11]]
    root = 220.0
    bar = seconds / 4
    for k, chord in enumerate(chords):
        n = int((bar + 1.0) * RATE)
        pad = [0.0] * n
        for semis in chord:
            f = root * 2 ** (semis / 12)
            for i in range(n):
                t = i / RATE
                pad[i] += math.sin(TAU * f * t + 0.3 * math.sin(TAU * 0.5 * t)) * 0.12
        env = [min(1.0, (i / RATE) / 0.8) * min(1.0, max(0.0, (bar + 1.0 - i / RATE) / 1.0)) for i in range(n)]
        mix_into(out, [p * e for p, e in zip(pad, env)], k * bar)
    scale = [0, 2, 4, 7, 9, 12, 14, 16]
    t = 0.0
    while t < seconds - 0.5:
        f = root * 2 * 2 ** (rng.choice(scale) / 12)
        mix_into(out, bell(f, 1.2, 0.8, 1.0), t, 0.25)
        t += rng.choice([0.5, 0.5, 1.0, 0.75])
    n = int(seconds * RATE)
    for i in range(int(2.0 * RATE)):  # the tail of the last bar rings into the start
        if n + i < len(out):
            out[i] += out[n + i]
    return out[:n]


# ---- the catalogue -----------------------------------------------------------------------------

def catalogue():
    """name -> (render function, peak). Effects peak at -3 dBFS, beds quieter, so mixes have headroom."""
    sounds = {
        "amb_wind": (lambda: make_loop(wind, 9.0), 0.5),
        "amb_birds": (lambda: make_loop(birds, 12.0), 0.5),
        "amb_crickets": (lambda: make_loop(crickets, 6.0), 0.45),
        "amb_water": (lambda: make_loop(water, 7.0), 0.5),
        "amb_rain": (lambda: make_loop(rain, 8.0), 0.5),
        "music_menu": (music, 0.5),
        "hit": (hit, 0.7),
        "swipe_1": (lambda: swipe(201), 0.5),
        "swipe_2": (lambda: swipe(202), 0.5),
        "swipe_3": (lambda: swipe(203), 0.55),
        "magic_cast": (magic, 0.55),
        "eat": (eat, 0.6),
        "drink": (drink, 0.6),
        "levelup": (levelup, 0.6),
        "growth": (growth, 0.6),
        "revive": (revive, 0.6),
        "ui_click": (click, 0.5),
    }
    for k in range(3):
        sounds["step_walk_%d" % (k + 1)] = ((lambda k=k: footstep(300 + k, False)), 0.45)
        sounds["step_run_%d" % (k + 1)] = ((lambda k=k: footstep(400 + k, True)), 0.55)
    for i, name in enumerate(sorted(SPECIES)):
        for j, kind in enumerate(("call", "hurt", "attack", "death")):
            sounds["%s_%s" % (name, kind)] = ((lambda name=name, kind=kind, s=1000 + i * 10 + j:
                                               species_voice(name, kind, s)), 0.7 if kind != "call" else 0.6)
    return sounds


def encode(samples):
    frames = bytearray()
    for v in samples:
        frames += struct.pack("<h", int(round(max(-1.0, min(1.0, v)) * 32767)))
    return bytes(frames)


def write_wav(path, samples):
    tmp = path + ".tmp"
    with wave.open(tmp, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(encode(samples))
    os.replace(tmp, path)


def main():
    check = "--check" in sys.argv[1:]
    os.makedirs(OUT, exist_ok=True)
    stale = []
    for name, (render, peak) in sorted(catalogue().items()):
        samples = fade_edges(normalise(render(), peak)) if not name.startswith(("amb_", "music_")) \
            else normalise(render(), peak)
        path = os.path.join(OUT, name + ".wav")
        if check:
            try:
                with wave.open(path, "rb") as w:
                    same = w.readframes(w.getnframes()) == encode(samples)
            except (OSError, wave.Error):
                same = False
            if not same:
                stale.append(name)
            continue
        write_wav(path, samples)
        print("wrote", os.path.relpath(path), "%.2f s" % (len(samples) / RATE))
    if stale:
        print("out of date (run python3 tools/make_sounds.py):", ", ".join(stale))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
