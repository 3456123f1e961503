#!/usr/bin/env python3
"""Writes the app's four sound effects to resources/sounds/ as 16-bit mono WAV files.

Each sound is a few soft bell-like notes: a sine with a quieter octave and twelfth above it,
a short attack and an exponential decay, so that nothing clicks. The output is the same on every run.
"""
import math
import struct
import sys
import wave
from pathlib import Path

RATE = 22050
PEAK = 0.45  # of full scale, leaving room for notes that overlap


def note_frequency(name):
    """Frequency of a note such as "C5" or "F#4" in equal temperament (A4 = 440 Hz)."""
    steps = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    pitch, octave = name[:-1], int(name[-1])
    semitones = steps[pitch[0]] + (1 if pitch.endswith("#") else 0) + 12 * (octave - 4)
    return 440.0 * 2 ** (semitones / 12)


def bell(frequency, seconds, decay):
    attack = int(0.006 * RATE)
    samples = []
    for i in range(int(seconds * RATE)):
        t = i / RATE
        envelope = min(1.0, i / attack) * math.exp(-t * decay)
        # The last 10 ms fade to zero so that a note never ends on a step.
        envelope *= min(1.0, (seconds - t) / 0.010)
        tone = (math.sin(2 * math.pi * frequency * t)
                + 0.30 * math.sin(2 * math.pi * 2 * frequency * t)
                + 0.12 * math.sin(2 * math.pi * 3 * frequency * t))
        samples.append(envelope * tone / 1.42)
    return samples


def sequence(notes, total_seconds):
    """Notes given as (start in seconds, note name, length in seconds, decay per second)."""
    mix = [0.0] * int(total_seconds * RATE)
    for start, name, length, decay in notes:
        offset = int(start * RATE)
        for i, value in enumerate(bell(note_frequency(name), length, decay)):
            if offset + i < len(mix):
                mix[offset + i] += value
    loudest = max(abs(value) for value in mix)
    return [value * PEAK / loudest for value in mix]


SOUNDS = {
    # The result screen opens: a rising major arpeggio.
    "result": sequence([(0.00, "C5", 0.30, 9), (0.09, "E5", 0.30, 9), (0.18, "G5", 0.32, 8)], 0.50),
    # A result image comes on screen: a light two-note chime.
    "finished": sequence([(0.00, "G5", 0.22, 12), (0.08, "C6", 0.24, 11)], 0.32),
    # The network failed: two low, falling, soft notes.
    "err": sequence([(0.00, "E4", 0.22, 10), (0.14, "C4", 0.28, 9)], 0.42),
    # The save-and-share popup opens: an arpeggio that ends on a high sparkle.
    "saveMusic": sequence([(0.00, "C5", 0.30, 8), (0.08, "E5", 0.30, 8), (0.16, "G5", 0.30, 8),
                           (0.26, "C6", 0.36, 7)], 0.62),
}


def write_wav(path, samples):
    with wave.open(str(path), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", round(value * 32767)) for value in samples))


def main():
    root = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parents[2] / "resources"
    folder = root / "sounds"
    folder.mkdir(parents=True, exist_ok=True)
    for name, samples in SOUNDS.items():
        write_wav(folder / (name + ".wav"), samples)


if __name__ == "__main__":
    main()
