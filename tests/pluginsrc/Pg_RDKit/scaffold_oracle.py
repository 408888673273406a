#!/usr/bin/python3
"""What RDKit's own Python bindings give for the scaffold commands, as JSON:

  murcko SDF      per record read as the program reads it (unsanitised,
                  hydrogens kept) and perceived as it perceives: the
                  non-isomeric SMILES of MurckoDecompose, sanitised,
                  cleaned up and sanitised again; null when refused
  mcs SDF GROUPS  per group (GROUPS: JSON list of lists of record indices)
                  the smartsString of FindMCS over copies of the records
                  as read, and that SMARTS parsed and written back
  align JSON      per case {"probe": [[x, y, z], ...], "heavy": [bool, ...],
                  "steps": [{"ref": [[x, y, z], ...], "map": [[probe atom,
                  ref atom], ...]}, ...]}: the probe's coordinates after each
                  step's AlignMol (maxIters 50) onto the reference, each
                  followed by moving the heavy-atom centroid to the origin
                  (full precision)
"""
import json
import sys

from rdkit import Chem
from rdkit.Chem import rdFMCS, rdMolAlign, rdMolTransforms
from rdkit.Geometry import Point3D

from chem_oracle import perceived, records


def murcko(mol):
    if mol is None:
        return None
    try:
        scaffold = Chem.Mol(Chem.rdmolops.MurckoDecompose(perceived(mol)))
        Chem.SanitizeMol(scaffold)
        Chem.rdmolops.Cleanup(scaffold)
        Chem.SanitizeMol(scaffold)
        return Chem.MolToSmiles(scaffold, isomericSmiles=False)
    except Exception:
        return None


def points(n, coords):
    mol = Chem.RWMol()
    for _ in range(n):
        mol.AddAtom(Chem.Atom(6))
    conf = Chem.Conformer(n)
    for i, (x, y, z) in enumerate(coords):
        conf.SetAtomPosition(i, Point3D(x, y, z))
    mol.AddConformer(conf, assignId=True)
    return mol


def align(case):
    probe = points(len(case["probe"]), case["probe"])
    heavy = case["heavy"]
    for step in case["steps"]:
        ref = points(len(step["ref"]), step["ref"])
        rdMolAlign.AlignMol(probe, ref, atomMap=[tuple(p) for p in step["map"]], maxIters=50)
        conf = probe.GetConformer()
        pos = [conf.GetAtomPosition(i) for i in range(probe.GetNumAtoms())]
        chosen = [p for p, h in zip(pos, heavy) if h] or pos
        cx = sum(p.x for p in chosen) / len(chosen)
        cy = sum(p.y for p in chosen) / len(chosen)
        cz = sum(p.z for p in chosen) / len(chosen)
        for i, p in enumerate(pos):
            conf.SetAtomPosition(i, Point3D(p.x - cx, p.y - cy, p.z - cz))
    conf = probe.GetConformer()
    return [[conf.GetAtomPosition(i).x, conf.GetAtomPosition(i).y, conf.GetAtomPosition(i).z]
            for i in range(probe.GetNumAtoms())]


def main():
    mode = sys.argv[1]
    if mode == "murcko":
        out = [murcko(m) for m in records(sys.argv[2])]
    elif mode == "mcs":
        mols = records(sys.argv[2])
        out = []
        for group in json.loads(sys.argv[3]):
            smarts = rdFMCS.FindMCS([Chem.Mol(mols[i]) for i in group]).smartsString
            out.append([smarts, Chem.MolToSmarts(Chem.MolFromSmarts(smarts))])
    else:
        with open(sys.argv[2]) as f:
            out = [align(case) for case in json.load(f)]
    json.dump(out, sys.stdout)


if __name__ == "__main__":
    main()
