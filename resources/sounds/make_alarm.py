#!/usr/bin/env python3
"""Writes yudetama-alarm.wav, the timer's own alarm sound: three soft bell
notes going up, then a rest, two seconds in all, so that it loops as an
alarm. Mono, 16-bit PCM at 22050 Hz; the same bytes on every run.

    python3 resources/sounds/make_alarm.py [OUTPUT]
"""
import math
import os
import struct
import sys
import wave

RATE = 22050
LENGTH = 2.0  # seconds, rest included
# (start in seconds, frequency in Hz): C6, E6, G6.
NOTES = [(0.00, 1046.50), (0.22, 1318.51), (0.44, 1567.98)]
# A bell's partials: (ratio to the note, loudness, decay per second).
PARTIALS = [(1.0, 1.00, 3.2), (2.0, 0.35, 5.0), (3.01, 0.12, 8.0), (4.17, 0.05, 11.0)]
PEAK = 0.55  # of full scale: loud enough to wake, not harsh


def sample(t):
    value = 0.0
    for start, freq in NOTES:
        dt = t - start
        if dt < 0:
            continue
        attack = min(1.0, dt / 0.004)  # 4 ms, no click
        for ratio, loud, decay in PARTIALS:
            value += attack * loud * math.exp(-decay * dt) * math.sin(2 * math.pi * freq * ratio * dt)
    return value


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "yudetama-alarm.wav")
    count = int(RATE * LENGTH)
    raw = [sample(i / RATE) for i in range(count)]
    # Fade the tail to silence so the loop joins without a click.
    fade = int(RATE * 0.3)
    for i in range(fade):
        raw[count - fade + i] *= 1 - (i + 1) / fade
    scale = PEAK / max(abs(v) for v in raw)
    frames = b"".join(struct.pack("<h", int(round(v * scale * 32767))) for v in raw)
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


if __name__ == "__main__":
    main()
