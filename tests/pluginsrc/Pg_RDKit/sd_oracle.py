#!/usr/bin/python3
"""Reads an SD file the way the program's reader must, with RDKit's own
Python bindings, and prints what every good record should become as JSON:
the supplier's record count and, per readable record, its name, its data
fields (name and value text, in RDKit's order), its atom count, its heavy-atom
centroid (the origin without atoms), the radius of the centred molecule and
whether its conformer is 3D.  Given several files, a list of these, one per
file."""
import json
import math
import sys

from rdkit import Chem
from rdkit.Chem import rdMolTransforms


def read(path):
    supplier = Chem.SDMolSupplier(path, sanitize=False, removeHs=False)
    out = {"length": len(supplier), "records": []}
    for i, mol in enumerate(supplier):
        if mol is None:
            continue
        conf = mol.GetConformer()
        atoms = mol.GetNumAtoms()
        c = rdMolTransforms.ComputeCentroid(conf, ignoreHs=True) if atoms else Chem.rdGeometry.Point3D(0, 0, 0)
        radius = 0.0
        for k in range(atoms):
            p = conf.GetAtomPosition(k)
            radius = max(radius, math.sqrt((p.x - c.x) ** 2 + (p.y - c.y) ** 2 + (p.z - c.z) ** 2))
        names = mol.GetPropNames(includePrivate=False, includeComputed=False)
        out["records"].append({
            "record": i,
            "name": mol.GetProp("_Name"),
            "props": [[n, mol.GetProp(n)] for n in names],
            "atoms": atoms,
            "centroid": [c.x, c.y, c.z],
            "radius": radius,
            "is3D": conf.Is3D(),
        })
    return out


files = [read(path) for path in sys.argv[1:]]
json.dump(files[0] if len(files) == 1 else files, sys.stdout)
