#!/usr/bin/python3
"""The descriptor batch's line for each of the first COUNT records of an SD
file, computed with RDKit's own Python bindings from the record read as the
program reads it (unsanitised, hydrogens kept) and sanitised on a copy.

Usage: desc_oracle.py FILE COUNT
Prints one line per record: "FAIL" when a step raised or the 3D preparation
failed, else "OK", a tab, the non-isomeric SMILES, a tab and the 1236 values
of every family (blank-separated, repr), in the program's column order.

The arguments are the ones the program fixes; Python's own defaults differ
in places (EmbedMolecule defaults to ETKDG here).
"""
import sys

from rdkit import Chem, RDLogger
from rdkit.ForceField import rdForceField  # noqa: F401  (registers the force-field class)
from rdkit.Chem import rdDistGeom, rdForceFieldHelpers
from rdkit.Chem import rdMolDescriptors as r

RDLogger.DisableLog("rdApp.*")


def global_values(m):
    logp, mr = r.CalcCrippenDescriptors(m, includeHs=True)
    return [logp, mr, r.CalcLabuteASA(m, includeHs=True), r.CalcTPSA(m, includeSandP=False),
            r._CalcMolWt(m, False), r.CalcExactMolWt(m, False)]


def lipinski(m):
    counts = [r.CalcNumLipinskiHBA, r.CalcNumLipinskiHBD, r.CalcNumRotatableBonds, r.CalcNumHBD, r.CalcNumHBA,
              r.CalcNumAmideBonds, r.CalcNumHeteroatoms, r.CalcNumRings, r.CalcNumAromaticRings,
              r.CalcNumSaturatedRings, r.CalcNumAliphaticRings, r.CalcNumAromaticHeterocycles,
              r.CalcNumSaturatedHeterocycles, r.CalcNumAliphaticHeterocycles, r.CalcNumAromaticCarbocycles,
              r.CalcNumSaturatedCarbocycles, r.CalcNumAliphaticCarbocycles, r.CalcFractionCSP3,
              r.CalcNumSpiroAtoms, r.CalcNumBridgeheadAtoms, r.CalcNumHeterocycles]
    return [float(f(m)) for f in counts] + [float(Chem.GetFormalCharge(m))]


def vsa(m):
    return list(r.SlogP_VSA_(m)) + list(r.SMR_VSA_(m)) + list(r.PEOE_VSA_(m))


def chi(m):
    fs = [r.CalcChi0v, r.CalcChi1v, r.CalcChi2v, r.CalcChi3v, r.CalcChi4v, r.CalcChi0n, r.CalcChi1n,
          r.CalcChi2n, r.CalcChi3n, r.CalcChi4n, r.CalcHallKierAlpha, r.CalcKappa1, r.CalcKappa2, r.CalcKappa3]
    return [f(m) for f in fs]


def mqn_autocorr(m):
    return [float(x) for x in r.MQNs_(m)] + list(r.CalcAUTOCORR2D(m))


def prepare_3d(m):
    m = Chem.RWMol(Chem.AddHs(m, addCoords=True))
    if rdDistGeom.EmbedMolecule(m, randomSeed=239, useExpTorsionAnglePrefs=False, useBasicKnowledge=False) < 0:
        ps = rdDistGeom.ETKDG()
        ps.randomSeed = 1234
        if rdDistGeom.EmbedMolecule(m, ps) < 0:
            return None
    ff = rdForceFieldHelpers.UFFGetMoleculeForceField(m, vdwThresh=10.0, ignoreInterfragInteractions=True)
    ff.Initialize()
    if ff.Minimize(maxIts=1000, forceTol=1e-4, energyTol=1e-6) != 0:
        return None
    ff.CalcEnergy()
    return m


def getaway(m):
    """RDKit's GETAWAY, where a molecule has no atom pair more than D < 8
    bonds apart, reads memory it never wrote for the lags past D and for the
    totals: the program gives those "nan" (Hk and HT, HATSk and HATS, Rk, RT,
    Rk+, RT+ of every weighting)."""
    if len(Chem.GetMolFrags(m)) > 1:  # RDKit takes minutes; the program gives none
        return [float("nan")] * 273
    values = list(r.CalcGETAWAY(m, precision=2))
    diameter = int(Chem.GetDistanceMatrix(m).max())
    if diameter < 8:
        nan = float("nan")
        for w in range(7):
            h, rk = 4 + 20 * w, 147 + 18 * w
            hats = h + 10
            for lag in range(diameter + 1, 9):
                values[h + lag] = values[hats + lag] = values[rk + lag - 1] = values[rk + 8 + lag] = nan
            values[h + 9] = values[hats + 9] = values[rk + 8] = values[rk + 17] = nan
    return values


def three_d(m):
    shape = [r.CalcRadiusOfGyration(m), r.CalcEccentricity(m), r.CalcAsphericity(m), r.CalcSpherocityIndex(m),
             r.CalcInertialShapeFactor(m), r.CalcPBF(m)]
    pmi = [r.CalcPMI1(m), r.CalcPMI2(m), r.CalcPMI3(m), r.CalcNPR1(m), r.CalcNPR2(m)]
    return (shape + pmi + list(r.CalcAUTOCORR3D(m)) + list(r.CalcWHIM(m, thresh=0.001)) + list(r.GetUSR(m))
            + list(r.CalcMORSE(m, confId=0)) + list(r.CalcRDF(m, confId=0)) + getaway(m))


def line(mol):
    try:
        m = Chem.RWMol(mol)
        Chem.SanitizeMol(m)
        smiles = Chem.MolToSmiles(m, isomericSmiles=False)
        values = global_values(m) + lipinski(m) + vsa(m) + chi(m) + mqn_autocorr(m)
        m3 = prepare_3d(m)
        if m3 is None:
            return "FAIL"
        values += three_d(m3)
    except Exception:
        return "FAIL"
    return "OK\t%s\t%s" % (smiles, " ".join(repr(float(v)) for v in values))


def main():
    path, count = sys.argv[1], int(sys.argv[2])
    supplier = Chem.SDMolSupplier(path, sanitize=False, removeHs=False, strictParsing=True)
    out = []
    for k in range(count):
        out.append(line(supplier[k]) if supplier[k] is not None else "FAIL")
    print("\n".join(out))


if __name__ == "__main__":
    main()
