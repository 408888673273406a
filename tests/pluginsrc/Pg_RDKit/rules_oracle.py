#!/usr/bin/python3
"""The rule filters' descriptors of the records of an SD file read as the
program reads them (unsanitised, hydrogens kept), each on a sanitised copy,
with RDKit's own Python bindings, and whether each of the six rules passes,
printed as JSON: per record null when RDKit refuses the copy, else
{"mw", "logp", "mr", "hbd", "hba", "rot", "atoms", "tpsa", "charge",
"heavy", "rings", "fails": [six booleans]}.

The rules are written out here from their table, apart from the program's
code; values compared in single precision are rounded to it first.
"""
import json
import struct
import sys

from rdkit import Chem
from rdkit.Chem import Crippen, Descriptors, rdMolDescriptors


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def fails(d):
    mw, logp, mr, tpsa, charge = f32(d["mw"]), d["logp"], f32(d["mr"]), f32(d["tpsa"]), d["charge"]
    hbd, hba, rot, atoms, heavy, rings = d["hbd"], d["hba"], d["rot"], d["atoms"], d["heavy"], d["rings"]
    return [
        mw > 500 or logp > 5.0 or hbd > 5 or hba > 10,
        mw < 160 or mw > 480 or logp < -0.4 or logp > 5.6 or atoms < 20 or atoms > 70 or mr < 40 or mr > 130,
        rot > 10 or tpsa > 140,
        mw < 200 or mw > 500 or logp < -5.0 or logp > 5.0 or hbd > 5 or hba > 10 or charge < -2 or charge > 2
        or rot > 8 or heavy < 15 or heavy > 50,
        mw > 300 or logp > 3.0 or hbd > 3 or hba > 3 or rot > 3,
        mw >= 400 or rings < 1 or rot >= 5 or hbd > 5 or hba > 10 or logp >= 5.0,
    ]


def describe(mol):
    if mol is None:
        return None
    m = Chem.Mol(mol)
    try:
        Chem.SanitizeMol(m)
    except Exception:
        return None
    d = {
        "mw": Descriptors.ExactMolWt(m),
        "logp": Crippen.MolLogP(m),
        "mr": Crippen.MolMR(m),
        "hbd": rdMolDescriptors.CalcNumHBD(m),
        "hba": rdMolDescriptors.CalcNumHBA(m),
        "rot": rdMolDescriptors.CalcNumRotatableBonds(m),
        "atoms": m.GetNumAtoms(onlyExplicit=False),
        "tpsa": rdMolDescriptors.CalcTPSA(m),
        "charge": sum(a.GetFormalCharge() for a in m.GetAtoms()),
        "heavy": m.GetNumHeavyAtoms(),
        "rings": len(Chem.GetSSSR(m)),
    }
    d["fails"] = fails(d)
    return d


def main():
    supplier = Chem.SDMolSupplier(sys.argv[1], sanitize=False, removeHs=False, strictParsing=True)
    print(json.dumps([describe(mol) for mol in supplier]))


if __name__ == "__main__":
    main()
