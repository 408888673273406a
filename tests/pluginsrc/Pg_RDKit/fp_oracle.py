#!/usr/bin/python3
"""Writes the fingerprint file the program must write for an SD file, with
RDKit's own Python bindings: for every record, in order, "<index> <L>"
followed by the L bytes of its 1024-bit path fingerprint, back to back.
Usage: fp_oracle.py <sd file> <output file>"""
import sys

from rdkit import Chem

supplier = Chem.SDMolSupplier(sys.argv[1], sanitize=False, removeHs=False)
with open(sys.argv[2], "wb") as out:
    for index, mol in enumerate(supplier):
        if mol is None:
            sys.exit("record %d cannot be read" % index)
        pickle = Chem.RDKFingerprint(mol, 1, 4, 1024, 2, True, 0.0, 128, True, True).ToBinary()
        out.write(b"%d %d" % (index, len(pickle)))
        out.write(pickle)
