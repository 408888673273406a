#!/usr/bin/python3
"""Groups the readable records of an SD file by the values of one data field,
with RDKit's own Python reading, as the program's regrouping must: prints JSON
[[value, [object indices]], ...] with the values in plain text order, a record
without the field under the empty value, and object indices counting the
readable records only."""
import json
import sys

from rdkit import Chem

path, field = sys.argv[1], sys.argv[2]
groups = {}
obj = 0
for mol in Chem.SDMolSupplier(path, sanitize=False, removeHs=False):
    if mol is None:
        continue
    value = mol.GetProp(field) if mol.HasProp(field) else ""
    groups.setdefault(value, []).append(obj)
    obj += 1
# Python orders str by code point, as the program orders UTF-16 text here (ASCII values).
json.dump(sorted(groups.items()), sys.stdout)
