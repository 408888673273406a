#!/usr/bin/python3
"""Reads an SD file with RDKit's own Python reading and prints, as JSON, the
object indices (readable records only) whose two properties, as single
precision numbers, lie inside the box x0 <= x <= x1, y0 <= y <= y1, and how
many objects have both: what an Alt rectangle over a scatter plot of the two
properties must select.
Arguments: file, x property, y property, x0, x1, y0, y1."""
import json
import struct
import sys

from rdkit import Chem


def single(text):
    return struct.unpack("f", struct.pack("f", float(text)))[0]


path, xname, yname = sys.argv[1:4]
x0, x1, y0, y1 = (float(v) for v in sys.argv[4:8])
inside, both = [], 0
obj = 0
for mol in Chem.SDMolSupplier(path, sanitize=False, removeHs=False):
    if mol is None:
        continue
    if mol.HasProp(xname) and mol.HasProp(yname):
        both += 1
        x, y = single(mol.GetProp(xname)), single(mol.GetProp(yname))
        if x0 <= x <= x1 and y0 <= y <= y1:
            inside.append(obj)
    obj += 1
json.dump({"inside": inside, "both": both}, sys.stdout)
