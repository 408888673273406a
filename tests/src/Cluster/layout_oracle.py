#!/usr/bin/python3
"""Decodes the slot-order text of a layout record independently of Qt:
Base64, then zlib after a 4-byte big-endian length of the raw bytes, which
are 16-bit little-endian values.  Prints the values, blank-separated."""
import base64
import sys
import zlib

packed = base64.b64decode(sys.argv[1], validate=True)
length = int.from_bytes(packed[:4], "big")
raw = zlib.decompress(packed[4:])
assert len(raw) == length, (len(raw), length)
print(" ".join(str(int.from_bytes(raw[i:i + 2], "little")) for i in range(0, len(raw), 2)))
