#!/usr/bin/python3
"""Reads an SD file with RDKit's own Python reading and prints, as JSON, the
object indices (readable records only) whose CLOGP lies outside [0, 3] or is
missing, and those that define P1: what the filter editor's rules on these
fields must drop and keep."""
import json
import sys

from rdkit import Chem

outside, p1 = [], []
obj = 0
for mol in Chem.SDMolSupplier(sys.argv[1], sanitize=False, removeHs=False):
    if mol is None:
        continue
    clogp = float(mol.GetProp("CLOGP")) if mol.HasProp("CLOGP") else None
    if clogp is None or not 0 <= clogp <= 3:
        outside.append(obj)
    if mol.HasProp("P1"):
        p1.append(obj)
    obj += 1
json.dump({"clogpOutside": outside, "p1": p1}, sys.stdout)
