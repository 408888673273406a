#!/usr/bin/python3
"""Reads an SD file with RDKit's own Python reading and prints, as JSON, the
object indices (readable records only) whose AMW lies outside [200, 300] or
is missing, and those whose ISM contains "cl" in any case: what the program's
filter rules on these fields must drop and keep."""
import json
import sys

from rdkit import Chem

outside, with_cl = [], []
obj = 0
for mol in Chem.SDMolSupplier(sys.argv[1], sanitize=False, removeHs=False):
    if mol is None:
        continue
    amw = float(mol.GetProp("AMW")) if mol.HasProp("AMW") else None
    if amw is None or not 200 <= amw <= 300:
        outside.append(obj)
    if mol.HasProp("ISM") and "cl" in mol.GetProp("ISM").lower():
        with_cl.append(obj)
    obj += 1
json.dump({"outside": outside, "withCl": with_cl}, sys.stdout)
