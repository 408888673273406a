#!/usr/bin/python3
"""Oracle of the spreadsheet tests, from RDKit's own SD reader.

sheet_oracle.py FILE sort PROP
    the object indices in a stable ascending sort of PROP's values as floats
sheet_oracle.py FILE formula A B
    per object, A * 2 - B formatted as the formula column writes it:
    "%.3e" below 0.001 or above 10000, else "%.3f"
"""
import sys

from rdkit import Chem


def main():
    path, mode = sys.argv[1], sys.argv[2]
    mols = list(Chem.SDMolSupplier(path, sanitize=False))
    if mode == "sort":
        values = [float(m.GetProp(sys.argv[3])) for m in mols]
        print(" ".join(str(i) for i in sorted(range(len(values)), key=lambda i: values[i])))
    elif mode == "formula":
        a, b = sys.argv[3], sys.argv[4]
        for m in mols:
            x = float(m.GetProp(a)) * 2 - float(m.GetProp(b))
            print(("%.3e" if x < 0.001 or x > 10000 else "%.3f") % x)
    else:
        sys.exit("unknown mode " + mode)


if __name__ == "__main__":
    main()
