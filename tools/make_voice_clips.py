#!/usr/bin/env python3
"""Records the voice clips of the draw announcement (maintainer script; output is committed).

espeak-ng speaks the Chinese digits and a short intro; sox resamples them to raw PCM; this
script cuts or pads each clip to its exact data size and writes a plain 44-byte-header WAV.
Needs espeak-ng and sox (Debian packages)."""
import os
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "resources", "voice")

# file name, spoken text, data bytes (2 channels, 16 kHz, 8-bit unsigned)
DIGITS = [
    ("digit1.wav", "一", 11034), ("digit2.wav", "二", 12046), ("digit3.wav", "三", 9886),
    ("digit4.wav", "四", 10992), ("digit5.wav", "五", 10166), ("digit6.wav", "六", 11834),
    ("digit7.wav", "七", 13196), ("digit8.wav", "八", 9394), ("digit9.wav", "九", 10210),
    ("digit0.wav", "零", 13166),
]
INTRO = ("intro.wav", "开奖", 110000)  # 2 channels, 44.1 kHz, 16-bit signed


def raw_pcm(text, rate, bits, encoding, speed):
    with tempfile.TemporaryDirectory() as tmp:
        spoken = os.path.join(tmp, "spoken.wav")
        subprocess.run(["espeak-ng", "-v", "cmn", "-s", str(speed), "-w", spoken, text], check=True)
        raw = subprocess.run(
            ["sox", spoken, "-t", "raw", "-r", str(rate), "-c", "2", "-b", str(bits), "-e", encoding, "-",
             "silence", "1", "0.01", "0.5%", "reverse", "silence", "1", "0.01", "0.5%", "reverse"],
            check=True, stdout=subprocess.PIPE).stdout
    return raw


def wav(data, rate, bits):
    channels = 2
    block = channels * bits // 8
    header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE"
    header += b"fmt " + struct.pack("<IHHIIHH", 16, 1, channels, rate, rate * block, block, bits)
    header += b"data" + struct.pack("<I", len(data))
    return header + data


def fit(data, size, silence):
    if len(data) >= size:
        return data[:size]
    return data + silence * (size - len(data))


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, text, size in DIGITS:
        data = fit(raw_pcm(text, 16000, 8, "unsigned-integer", 220), size, b"\x80")
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(wav(data, 16000, 8))
    name, text, size = INTRO
    data = fit(raw_pcm(text, 44100, 16, "signed-integer", 260), size, b"\x00")
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(wav(data, 44100, 16))
    return 0


if __name__ == "__main__":
    sys.exit(main())
