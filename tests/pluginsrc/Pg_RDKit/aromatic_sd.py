#!/usr/bin/python3
"""Writes an SD file whose aromatic bonds are type 4, as RDKit writes with
kekulisation off: the first <count> records of the input, perceived and
written aromatic, with two molecules RDKit cannot kekulise put among them
(aromatic rings with a pyrrole-type nitrogen whose hydrogen is not given),
at positions 3 and <count> + 1.  Every record keeps its name and fields; the
two added ones carry the field "Kind".
Usage: aromatic_sd.py <input sd> <output sd> <count>"""
import sys

from rdkit import Chem
from rdkit.Chem import AllChem


def undetermined(name, smiles):
    mol = Chem.MolFromSmiles(smiles, sanitize=False)
    mol.UpdatePropertyCache(strict=False)
    AllChem.Compute2DCoords(mol)
    mol.SetProp("_Name", name)
    mol.SetProp("Kind", "not kekulisable")
    return mol


source, target, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
mols = [m for m in Chem.SDMolSupplier(source)][:count]
mols.insert(3, undetermined("pyrrole", "c1cc[n]c1"))
mols.append(undetermined("indole", "c1ccc2[n]ccc2c1"))
writer = Chem.SDWriter(target)
writer.SetKekulize(False)
for mol in mols:
    writer.write(mol)
writer.close()
