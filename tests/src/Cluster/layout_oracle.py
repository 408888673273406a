#!/usr/bin/python3
"""Decodes the slot-order text of a layout record independently of Qt:
Base64, then zlib after a 4-byte big-endian length of the raw bytes, which
are little-endian values of 2 bytes (or of the width given after the text).
Prints the values, blank-separated."""
import base64
import sys
import zlib

packed = base64.b64decode(sys.argv[1], validate=True)
width = int(sys.argv[2]) if len(sys.argv) > 2 else 2
length = int.from_bytes(packed[:4], "big")
raw = zlib.decompress(packed[4:])
assert len(raw) == length, (len(raw), length)
print(" ".join(str(int.from_bytes(raw[i:i + width], "little")) for i in range(0, len(raw), width)))
