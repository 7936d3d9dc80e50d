"""Measures recorded audio: sound segments, their lengths and their frequencies.

Captures from SDL's disk driver are raw samples in the device format Lumitap
opens (see CAPTURE_* below, kept equal to kDeviceRate and friends in
src/platform/audio/deviceformat.h). WAV files of any PCM width are read too.
Python standard library only.
"""

import array
import sys
import wave
from dataclasses import dataclass

# The device format: 48000 Hz, signed 16-bit little-endian, one channel.
CAPTURE_RATE = 48000
CAPTURE_CHANNELS = 1
CAPTURE_SAMPLE_BYTES = 2

FULL_SCALE = 32768


def _to_list(raw: bytes) -> list:
    samples = array.array("h")
    samples.frombytes(raw[: len(raw) - len(raw) % 2])
    if sys.byteorder != "little":
        samples.byteswap()
    return samples.tolist()


def read_raw(path: str) -> list:
    """Samples of a raw S16LE mono capture (as written by SDL's disk driver)."""
    with open(path, "rb") as f:
        return _to_list(f.read())


def read_wav(path: str):
    """(samples as 16-bit values, sample rate) of a PCM WAV file; channels are averaged."""
    with wave.open(path, "rb") as w:
        width, channels, rate = w.getsampwidth(), w.getnchannels(), w.getframerate()
        raw = w.readframes(w.getnframes())
    if width == 1:
        values = [(b - 128) * 256 for b in raw]
    elif width == 2:
        values = _to_list(raw)
    else:
        values = [int.from_bytes(raw[i : i + width], "little", signed=True) >> (8 * width - 16)
                  for i in range(0, len(raw) - width + 1, width)]
    if channels > 1:
        values = [sum(values[i : i + channels]) // channels for i in range(0, len(values), channels)]
    return values, rate


def read_samples(path: str):
    """(samples, rate) of a WAV file or of a raw capture in the device format."""
    with open(path, "rb") as f:
        head = f.read(12)
    if head[:4] == b"RIFF" and head[8:12] == b"WAVE":
        return read_wav(path)
    return read_raw(path), CAPTURE_RATE


@dataclass
class Segment:
    start: int  # first sample above the threshold
    end: int  # one past the last sample above the threshold
    rate: int

    @property
    def start_ms(self) -> float:
        return self.start * 1000.0 / self.rate

    @property
    def length_ms(self) -> float:
        return (self.end - self.start) * 1000.0 / self.rate

    @property
    def end_ms(self) -> float:
        return self.end * 1000.0 / self.rate


def segments(samples, rate=CAPTURE_RATE, threshold=0.02, min_gap_ms=20.0, min_length_ms=0.5):
    """Stretches of sound: samples louder than threshold (a fraction of full scale),
    joined across quiet gaps shorter than min_gap_ms; shorter ones than min_length_ms are dropped."""
    level = threshold * FULL_SCALE
    gap = max(1, int(min_gap_ms * rate / 1000))
    found = []
    start = last = None
    for i, v in enumerate(samples):
        if v > level or v < -level:
            if start is None:
                start = i
            elif i - last > gap:
                found.append(Segment(start, last + 1, rate))
                start = i
            last = i
    if start is not None:
        found.append(Segment(start, last + 1, rate))
    return [s for s in found if s.length_ms >= min_length_ms]


def silences_inside(samples, segment, min_ms=0.5):
    """Lengths in ms of the runs of silent (zero) samples of at least min_ms inside a segment: a sound
    server that ran dry for a moment puts them there, and they are heard as a crackle."""
    shortest = max(1, int(min_ms * segment.rate / 1000))
    found, run = [], 0
    for v in samples[segment.start:segment.end]:
        if v == 0:
            run += 1
            continue
        if run >= shortest:
            found.append(run * 1000.0 / segment.rate)
        run = 0
    return found


def zero_crossings(samples, start=0, end=None):
    """Positions where the sign changes between start and end (zeros are skipped)."""
    end = len(samples) if end is None else end
    crossings = []
    prev = None
    for i in range(start, end):
        v = samples[i]
        if v == 0:
            continue
        sign = v > 0
        if prev is not None and sign != prev:
            crossings.append(i)
        prev = sign
    return crossings


def zero_crossing_frequency(samples, rate=CAPTURE_RATE, start=0, end=None):
    """Frequency in Hz estimated from the sign changes between start and end."""
    crossings = zero_crossings(samples, start, end)
    if len(crossings) < 3:
        return 0.0
    # Whole half-periods between the first and the last crossing.
    return (len(crossings) - 1) / 2.0 / ((crossings[-1] - crossings[0]) / rate)


def steady_frequency(samples, rate=CAPTURE_RATE, start=0, end=None):
    """Frequency in Hz from the typical half-period, unmoved by a dropout within the stretch."""
    crossings = zero_crossings(samples, start, end)
    halves = sorted(b - a for a, b in zip(crossings, crossings[1:]))
    if not halves:
        return 0.0
    typical = halves[len(halves) // 2]
    kept = [h for h in halves if h <= 1.5 * typical]
    return rate / (2.0 * sum(kept) / len(kept))


def segment_frequency(samples, seg: Segment):
    return zero_crossing_frequency(samples, seg.rate, seg.start, seg.end)


def peak(samples, start=0, end=None):
    end = len(samples) if end is None else end
    return max((abs(v) for v in samples[start:end]), default=0)


def describe(path: str, **kwargs) -> str:
    """One line per segment, for failure messages and by hand: python3 audio_analysis.py FILE."""
    samples, rate = read_samples(path)
    lines = [f"{len(samples)} samples at {rate} Hz ({len(samples) * 1000.0 / rate:.1f} ms)"]
    for s in segments(samples, rate, **kwargs):
        lines.append(f"  {s.start_ms:9.1f} ms  +{s.length_ms:8.1f} ms  {segment_frequency(samples, s):8.1f} Hz"
                     f"  peak {peak(samples, s.start, s.end)}")
    return "\n".join(lines)


if __name__ == "__main__":
    for p in sys.argv[1:]:
        print(p)
        print(describe(p))
