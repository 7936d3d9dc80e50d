#!/usr/bin/env python3
"""Synthesises Lumitap's nine embedded sounds into resources/sounds/<id>.wav.

Each file is a RIFF WAVE image of mono PCM with a fixed rate, width, sample
count, chunk order and trailing bytes, as the program and its tests expect.
Deterministic: running it again writes the same bytes. Standard library only.

    python3 scripts/gen-sounds.py [output-folder]
"""

import math
import os
import random
import struct
import sys

TAU = 2 * math.pi


def env(t, attack, length, release):
    """Linear attack and release around a flat middle, all in seconds."""
    return max(0.0, min(1.0, t / attack if attack else 1.0, (length - t) / release if release else 1.0))


def beep(rate, n):
    length = n / rate
    return [0.55 * env(t, 0.008, length, 0.012) * math.sin(TAU * 880 * t) for t in (i / rate for i in range(n))]


def chord(rate, n):
    length = n / rate
    notes = [523.25, 659.25, 783.99, 1046.50]  # C major, strummed
    out = []
    for i in range(n):
        t = i / rate
        v = 0.0
        for k, f in enumerate(notes):
            s = t - 0.018 * k
            if s > 0:
                v += (math.sin(TAU * f * s) + 0.3 * math.sin(TAU * 2 * f * s)) * math.exp(-s / 0.45) * min(1, s / 0.004)
        out.append(0.22 * v * env(t, 0, length, 0.03))
    return out


def click(rate, n, freq, decay, times, rng):
    out = [0.0] * n
    for start in times:
        for i in range(int(start * rate), n):
            t = max(0.0, i / rate - start)
            e = math.exp(-t / decay)
            if e < 0.002:
                break
            out[i] += 0.8 * e * (0.6 * math.sin(TAU * freq * t) + 0.4 * (rng.random() * 2 - 1))
    return out


def ding(rate, n):
    length = n / rate
    f = 1568.0
    partials = [(1.0, 1.0, 0.30), (2.76, 0.35, 0.12), (5.40, 0.15, 0.05)]  # ratio, level, decay (s)
    return [0.55 * env(t, 0.001, length, 0.02) *
            sum(a * math.exp(-t / d) * math.sin(TAU * f * r * t) for r, a, d in partials) / 1.5
            for t in (i / rate for i in range(n))]


def bark(rate, n, barks, rng):
    """Barks of (start, length, pitch from, pitch to): a buzzy voice with breath, falling in pitch."""
    out = [0.0] * n
    for start, length, f0, f1 in barks:
        phase = 0.0
        low = 0.0
        for i in range(int(start * rate), min(n, int((start + length) * rate))):
            t = max(0.0, i / rate - start)
            f = f0 + (f1 - f0) * (t / length) ** 0.7
            phase += f / rate
            # Harmonics weighted towards the 700-1500 Hz mouth resonance.
            voice = sum(math.sin(TAU * k * phase) / k * (1.6 if 700 < k * f < 1500 else 1.0) for k in range(1, 9))
            low += 0.35 * ((rng.random() * 2 - 1) - low)
            e = min(1.0, t / 0.008) * math.exp(-t / (length * 0.35)) * env(t, 0, length, 0.015)
            out[i] += 0.42 * e * (voice * 0.8 + 0.9 * low)
    return out


def pop(rate, n):
    out = []
    phase = 0.0
    for i in range(n):
        t = i / rate
        f = 150 + 750 * math.exp(-t / 0.006)
        phase += f / rate
        out.append(0.85 * min(1.0, i / 2) * math.exp(-t / 0.010) * math.sin(TAU * phase))
    return out


def chime(rate, n):
    """Two quick rising notes for the About box."""
    out = []
    split = int(0.035 * rate)
    for i in range(n):
        f, t0, t1 = (1318.51, 0, split) if i < split else (1760.0, split, n)
        t, length = (i - t0) / rate, (t1 - t0) / rate
        out.append(0.5 * env(t, 0.003, length, 0.010 if i < split else 0.030) *
                   (math.sin(TAU * f * t) + 0.25 * math.sin(TAU * 2 * f * t)) / 1.25)
    return out


def pcm8(values):
    return bytes(max(0, min(255, round(128 + 127 * v))) for v in values)


def pcm16(values):
    return b"".join(struct.pack("<h", max(-32768, min(32767, round(32767 * v)))) for v in values)


def chunk(fourcc, body):
    """A chunk with its pad byte when the body is odd."""
    return fourcc + struct.pack("<I", len(body)) + body + (b"\0" if len(body) % 2 else b"")


def fmt(rate, bits, extended=False):
    block = bits // 8
    body = struct.pack("<HHIIHH", 1, 1, rate, rate * block, block, bits)
    return chunk(b"fmt ", body + (struct.pack("<H", 0) if extended else b""))


def info(*entries):
    return chunk(b"LIST", b"INFO" + b"".join(chunk(k, v.encode() + b"\0") for k, v in entries))


def riff(chunks, trailing=b"", form_length=None):
    body = b"WAVE" + b"".join(chunks)
    length = len(body) if form_length is None else form_length
    return b"RIFF" + struct.pack("<I", length) + body + trailing


def build():
    rng = random.Random(1303)
    files = {}

    files[101] = riff([fmt(8000, 8), chunk(b"data", pcm8(beep(8000, 2528)))])

    data = pcm8(chord(22050, 24938))
    files[102] = riff([fmt(22050, 8, True), chunk(b"fact", struct.pack("<I", 24938)), chunk(b"data", data)],
                      trailing=b"\0\0")

    # Metadata a sound editor appended without growing the form: never played.
    files[103] = riff([fmt(11025, 8), chunk(b"data", pcm8(click(11025, 378, 2600, 0.0012, [0.0], rng)))],
                      trailing=info((b"ICMT", "Click from Lumitap sounds")))

    files[104] = riff([fmt(22050, 8), chunk(b"data", pcm8(click(22050, 3704, 1100, 0.004, [0.0, 0.075], rng)))])

    data = pcm8(ding(22050, 11530))
    files[105] = riff([fmt(22050, 8, True), chunk(b"fact", struct.pack("<I", 11530)), chunk(b"data", data)],
                      trailing=b"\0\0")

    files[106] = riff([fmt(44100, 8), chunk(b"data", pcm8(bark(44100, 10640, [(0.005, 0.23, 520, 300)], rng)))])

    # An odd data chunk whose pad byte the form's length leaves out, and two more bytes after it.
    data = pcm8(bark(22050, 13301, [(0.01, 0.2, 360, 210), (0.33, 0.26, 340, 190)], rng))
    body = [fmt(22050, 8), chunk(b"data", data)]
    unpadded = 4 + sum(len(c) for c in body) - 1
    files[107] = riff(body, trailing=b"\0\0", form_length=unpadded)

    files[108] = riff([fmt(11025, 8), chunk(b"data", pcm8(pop(11025, 466)))], trailing=b"\0\0")

    samples = 3724 // 2
    files[999] = riff([
        fmt(22050, 16, True),
        chunk(b"data", pcm16(chime(22050, samples))),
        chunk(b"fact", struct.pack("<I", samples)),
        chunk(b"DISP", struct.pack("<I", 1) + b"Lumitap\0"),
        chunk(b"DISP", struct.pack("<I", 1) + b"About\0"),
        info((b"INAM", "About"), (b"ISFT", "Lumitap gen-sounds")),
    ])
    return files


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources", "sounds")
    os.makedirs(out, exist_ok=True)
    for sound_id, image in build().items():
        with open(os.path.join(out, f"{sound_id}.wav"), "wb") as f:
            f.write(image)


if __name__ == "__main__":
    main()
