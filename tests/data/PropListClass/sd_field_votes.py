#!/usr/bin/python3
"""Oracle of the property typing for real SD files.

Usage: sd_field_votes.py OUT.json FILE.sdf...

Reads the data fields of every record with RDKit and types each field by the
number vote of the property list: a value is a number when its whole text,
surrounding white space removed, has the shape sign, digits with at most one
".", exponent; "NUMERIC" when the numbers outnumber the other non-empty
values.  Otherwise the field is "ALPHANUM" when none of its values could be a
date (only digits, blanks and date separators), else left untyped (null).
Minimum, maximum and mean are computed in single precision, summing in object
order as the program does.
"""
import json
import math
import re
import struct
import sys

from rdkit import Chem, RDLogger

RDLogger.DisableLog("rdApp.*")

NUMBER = re.compile(r"[+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?")
MAY_BE_DATE = re.compile(r"[0-9\s+\-/:.,TtZz]*[0-9][0-9\s+\-/:.,TtZz]*")


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def number(text):
    t = text.strip()
    if not NUMBER.fullmatch(t):
        return None
    v = float(t)
    return v if math.isfinite(v) else None


def vote(values):
    present = [v for v in values if v is not None]
    non_empty = [v for v in present if v != ""]
    numbers = [n for n in (number(v) for v in non_empty) if n is not None]
    out = {"defined": len(non_empty), "undefined": len(values) - len(non_empty), "valid": len(numbers)}
    if len(numbers) > len(non_empty) - len(numbers):
        total = 0.0
        for n in numbers:
            total = f32(total + f32(n))
        out.update(type="NUMERIC", min=min(f32(n) for n in numbers), max=max(f32(n) for n in numbers),
                   mean=f32(total / len(numbers)))
    elif any(MAY_BE_DATE.fullmatch(v) for v in non_empty):
        out["type"] = None
    else:
        out["type"] = "ALPHANUM"
    return out


def read(path):
    records = []
    for mol in Chem.SDMolSupplier(path, sanitize=False, removeHs=False, strictParsing=False):
        if mol is None:
            continue
        records.append({name: mol.GetProp(name) for name in mol.GetPropNames()})
    names = sorted({name for r in records for name in r})
    fields = {name: vote([r.get(name) for r in records]) for name in names}
    return {"path": path, "records": records, "fields": fields}


def main():
    out = {"files": [read(path) for path in sys.argv[2:]]}
    with open(sys.argv[1], "w", encoding="utf-8") as f:
        json.dump(out, f)


if __name__ == "__main__":
    main()
