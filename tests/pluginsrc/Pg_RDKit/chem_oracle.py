#!/usr/bin/python3
"""What RDKit's own Python bindings give for the records of an SD file read
as the program reads them (unsanitised, hydrogens kept), printed as JSON:

  smiles SDF                    per record: the canonical SMILES after
                                Cleanup and SanitizeMol, or null when RDKit
                                refuses the record
  match SDF QUERY CHIRAL PERCEIVE
                                per record: whether the query (first record
                                of the file QUERY, perceived fully when
                                PERCEIVE is 1) is a substructure, chirality
                                used when CHIRAL is 1
  align SDF QUERY CHIRAL PERCEIVE
                                per record that matches: [record, RMSD of
                                AlignMol onto the query with the match as
                                atom map]
"""
import json
import sys

from rdkit import Chem
from rdkit.Chem import rdMolAlign


def records(path):
    return list(Chem.SDMolSupplier(path, sanitize=False, removeHs=False, strictParsing=True))


def perceived(mol):
    """A copy perceived fully, as the program perceives a query."""
    mol = Chem.Mol(mol)
    Chem.rdmolops.Cleanup(mol)
    Chem.SanitizeMol(mol)
    Chem.SetAromaticity(mol)
    conf = mol.GetConformer()
    Chem.AssignChiralTypesFromBondDirs(mol, conf.GetId(), True)
    Chem.DetectBondStereoChemistry(mol, conf)
    Chem.AssignStereochemistry(mol, cleanIt=False, force=False, flagPossibleStereoCenters=False)
    return mol


def query_of(path, perceive):
    query = next(iter(Chem.SDMolSupplier(path, sanitize=False, removeHs=False, strictParsing=True)))
    return perceived(query) if perceive else query


def smiles(mol):
    if mol is None:
        return None
    try:
        mol = Chem.Mol(mol)
        Chem.rdmolops.Cleanup(mol)
        Chem.SanitizeMol(mol)
        return Chem.MolToSmiles(mol)
    except Exception:
        return None


def main():
    mode, path = sys.argv[1], sys.argv[2]
    mols = records(path)
    if mode == "smiles":
        out = [smiles(m) for m in mols]
    else:
        query = query_of(sys.argv[3], sys.argv[5] == "1")
        chiral = sys.argv[4] == "1"
        if mode == "match":
            out = [m is not None and m.HasSubstructMatch(query, useChirality=chiral) for m in mols]
        else:
            out = []
            for i, m in enumerate(mols):
                match = m.GetSubstructMatch(query, useChirality=chiral) if m is not None else ()
                if match:
                    atom_map = [(mol_atom, query_atom) for query_atom, mol_atom in enumerate(match)]
                    out.append([i, rdMolAlign.AlignMol(Chem.Mol(m), query, atomMap=atom_map, maxIters=50)])
    json.dump(out, sys.stdout)


if __name__ == "__main__":
    main()
