#!/usr/bin/python3
"""What RDKit's own Python bindings make of SMILES, as JSON:

  pick CSV       the lines of a "SMILES","id" file (counted from 1) whose
                 molecule has a double bond that can be E or Z (outside rings
                 between two atoms of more than one neighbour, or in a ring
                 of 8 atoms or more), each as [line, SMILES, the canonical
                 isomeric SMILES of the parsed text]
  sdf SDF PROP   per record of an SD file, its data field PROP and its
                 canonical isomeric SMILES
  canon FILE     the canonical isomeric SMILES of every line of FILE

A double bond left open ("either" in an SD file) and one not given at all
both stay unspecified in the canonical SMILES: "sdf" and "canon" rank the
atoms as for the parsed text.
"""
import csv
import json
import sys

from rdkit import Chem, RDLogger

RDLogger.DisableLog("rdApp.*")


def can_be_e_or_z(mol):
    rings = mol.GetRingInfo()
    for b in mol.GetBonds():
        if b.GetBondType() != Chem.BondType.DOUBLE:
            continue
        if b.IsInRing():
            if rings.MinBondRingSize(b.GetIdx()) >= 8:
                return True
        elif b.GetBeginAtom().GetDegree() > 1 and b.GetEndAtom().GetDegree() > 1:
            return True
    return False


def canonical(mol):
    """As for the text: written, read again and written."""
    return Chem.MolToSmiles(Chem.MolFromSmiles(Chem.MolToSmiles(mol)))


def main():
    mode = sys.argv[1]
    if mode == "pick":
        out = []
        with open(sys.argv[2], newline="") as f:
            for line, row in enumerate(csv.reader(f), start=1):
                mol = Chem.MolFromSmiles(row[0])
                if mol is not None and can_be_e_or_z(mol):
                    out.append([line, row[0], Chem.MolToSmiles(mol)])
        json.dump(out, sys.stdout)
    elif mode == "sdf":
        out = []
        for mol in Chem.SDMolSupplier(sys.argv[2]):
            out.append(None if mol is None else [mol.GetProp(sys.argv[3]), canonical(mol)])
        json.dump(out, sys.stdout)
    elif mode == "canon":
        with open(sys.argv[2]) as f:
            json.dump([canonical(Chem.MolFromSmiles(line.strip())) for line in f], sys.stdout)
    else:
        sys.exit("unknown mode " + mode)


if __name__ == "__main__":
    main()
