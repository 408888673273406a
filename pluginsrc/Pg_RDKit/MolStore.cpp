/*
 * Keeps the per-object chemistry rows (atom-selection bit vectors, the two perception flags and
 * the bond unit) in vectors owned by one file-local holder, and republishes plain data pointers to
 * them after every reallocation, so the globals point at the current storage, or are null when it
 * is empty. The table's allocation, growth and release arrive through Pg_ObjectsAlloc,
 * Pg_GrowObjects and Pg_FreeObjects, which size the rows to n and the molecule store to n + 1
 * slots. Growth keeps only the rows of objects that still exist and resets the rest. Molecules and
 * selections are owned here, and the holder's destructor frees what is left when the process ends.
 */
#include "Pg_RDKit/MolStore.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <DataStructs/ExplicitBitVect.h>
#include <GraphMol/ROMol.h>

#include "Object/ObjectTable.h"
#include "Pg_RDKit/MolDisplayList.h"
#include "Pg_RDKit/SDReader.h"
#include "molspecific/PgHooks.h"
#include "sirelmain/Diagnostics.h"

std::vector<RDKit::ROMol*> g_molStore;
ExplicitBitVect** g_atomSelection = nullptr;
int* g_stereoPerceived = nullptr;
int* g_aromPerceived = nullptr;
float* g_bondUnit = nullptr;
std::vector<int> g_molScaffoldLists;

namespace {

// Storage behind the plain array pointers above.
struct ChemArrays {
    std::vector<ExplicitBitVect*> selection;
    std::vector<int> stereo;
    std::vector<int> arom;
    std::vector<float> bondUnit;

    // The store owns its molecules and selections until the process ends.
    ~ChemArrays()
    {
        for (ExplicitBitVect* bv : selection) delete bv;
        for (RDKit::ROMol* mol : g_molStore) delete mol;
        g_molStore.clear();
    }
};

// The single owner of the row storage; its destructor runs during static destruction and also
// deletes whatever molecules g_molStore still holds.
ChemArrays s_chem;

template <class T>
T* DataOrNull(std::vector<T>& v)
{
    // An empty vector's data() need not be null, so the null is returned explicitly; this keeps
    // the rule that the globals are null while no table is allocated.
    return v.empty() ? nullptr : v.data();
}

// Must follow every assign, resize or release, since any of them may move a buffer and leave the
// old pointer dangling.
void PointChemArrays()
{
    g_atomSelection = DataOrNull(s_chem.selection);
    g_stereoPerceived = DataOrNull(s_chem.stereo);
    g_aromPerceived = DataOrNull(s_chem.arom);
    g_bondUnit = DataOrNull(s_chem.bondUnit);
}

template <class T>
void Release(std::vector<T>& v)
{
    // Swapping with an empty temporary gives up the capacity, which clear() would keep.
    std::vector<T>().swap(v);
}

// Rows of the old arrays that growth keeps: the objects that exist.
size_t KeptRows(size_t oldRows, int n)
{
    // Example: 10 old rows, g_objCount 7 and n 12 keep 7 rows; rows 7 to 11 are refilled with
    // defaults.
    return std::min({oldRows, size_t(std::max(g_objCount, 0)), size_t(n)});
}

void DeleteSelections(size_t from)
{
    for (size_t i = from; i < s_chem.selection.size(); ++i) {
        // Each pointer is nulled after its delete, so a later resize or DeleteSelections cannot
        // free it a second time.
        delete s_chem.selection[i];
        s_chem.selection[i] = nullptr;
    }
}

RDKit::ROMol* Molecule(int obj)
{
    // Bounded by the store's size only; the store has one slot more than the table's rows.
    if (obj < 0 || size_t(obj) >= g_molStore.size()) return nullptr;
    return g_molStore[size_t(obj)];
}

bool HasChemRow(int obj) { return obj >= 0 && size_t(obj) < s_chem.selection.size(); }

// The table's n rows and one slot more.  A molecule past them belongs to no
// object any more: it is deleted, not dropped.
void FitStoreToRows(int n)
{
    // Example: with n 5, slots 6 and up are deleted and nulled, slot 5 is kept, and the resize to
    // 6 then drops only null slots.
    for (size_t i = size_t(n) + 1; i < g_molStore.size(); ++i) {
        delete g_molStore[i];
        g_molStore[i] = nullptr;
    }
    MolStoreResize(n + 1);
}

}  // namespace

void ObjChemArraysAlloc(int n)
{
    // The old selections are freed first, because assign would overwrite their pointers without
    // deleting them.
    DeleteSelections(0);
    const size_t rows = size_t(std::max(n, 0));
    s_chem.selection.assign(rows, nullptr);
    s_chem.stereo.assign(rows, 0);
    s_chem.arom.assign(rows, 0);
    PointChemArrays();
}

void ObjChemArraysGrow(int n)
{
    const size_t rows = size_t(std::max(n, 0));
    const size_t keep = KeptRows(s_chem.selection.size(), n);
    // Selections past the kept rows are deleted before the truncation; kept rows retain their bit
    // vectors and new rows start null.
    DeleteSelections(keep);
    s_chem.selection.resize(keep);
    s_chem.selection.resize(rows, nullptr);
    // Truncating to the smaller of the current size and keep, then extending with zeros, clears
    // the flags of every row that was not kept.
    s_chem.stereo.resize(std::min(s_chem.stereo.size(), keep));
    s_chem.stereo.resize(rows, 0);
    s_chem.arom.resize(std::min(s_chem.arom.size(), keep));
    s_chem.arom.resize(rows, 0);
    PointChemArrays();
}

void ObjChemArraysFree()
{
    DeleteSelections(0);
    Release(s_chem.selection);
    Release(s_chem.stereo);
    Release(s_chem.arom);
    PointChemArrays();
}

void Pg_ObjectsAlloc(int n)
{
    // A negative count is traced and ignored, leaving every array as it was.
    if (n < 0) {
        DEBUG_TRACE("Pg_ObjectsAlloc: %d rows\n", n);
        return;
    }
    // The bond unit starts at 1.0 in every row.
    s_chem.bondUnit.assign(size_t(n), 1.0f);
    ObjChemArraysAlloc(n);
    FitStoreToRows(n);
}

void Pg_GrowObjects(int n)
{
    if (n < 0) {
        DEBUG_TRACE("Pg_GrowObjects: %d rows\n", n);
        return;
    }
    // Bond units follow the same keep rule as the other rows; new rows get 1.0.
    const size_t keep = KeptRows(s_chem.bondUnit.size(), n);
    s_chem.bondUnit.resize(keep);
    s_chem.bondUnit.resize(size_t(n), 1.0f);
    ObjChemArraysGrow(n);
    FitStoreToRows(n);
}

void Pg_FreeObjects()
{
    // Entries of -1 are harmless here, since DeleteDisplayList ignores names below 1.
    for (int list : g_molScaffoldLists) DeleteDisplayList(list);
    Release(g_molScaffoldLists);

    // The objects' own display lists end with the table.
    if (g_objList) {
        for (int obj = 0; obj < g_objCount; ++obj) {
            DeleteDisplayList(g_objList[obj]);
            // Reset to -1 so that nothing deletes the same list again.
            g_objList[obj] = -1;
        }
    }

    ObjChemArraysFree();
    Release(s_chem.bondUnit);
    PointChemArrays();
    // The records the reader refused go with the set they were read into.
    g_refusedRecords.clear();
    g_refusedRecords.shrink_to_fit();
}

void MolStoreResize(int n)
{
    if (n < 0) {
        DEBUG_TRACE("MolStoreResize: %d slots\n", n);
        return;
    }
    // Shrinking drops slots without deleting their molecules, so trailing slots must already be
    // null.
    g_molStore.resize(size_t(n), nullptr);
}

void MolStoreClear(int n)
{
    for (RDKit::ROMol*& mol : g_molStore) {
        delete mol;
        mol = nullptr;
    }
    g_molStore.clear();
    MolStoreResize(n);
}

void ObjAtomSelectionNew(int obj)
{
    RDKit::ROMol* mol = Molecule(obj);
    if (!mol || !HasChemRow(obj)) {
        DEBUG_TRACE("ObjAtomSelectionNew! %d\n", obj);
        return;
    }
    // An existing selection is kept even when its size no longer matches; ObjAtomSelectionRefit
    // handles that case.
    if (g_atomSelection[obj]) return;
    g_atomSelection[obj] = new ExplicitBitVect(mol->getNumAtoms());  // all clear
}

bool ObjAtomSelectionRefit(int obj)
{
    RDKit::ROMol* mol = Molecule(obj);
    if (!mol || !HasChemRow(obj)) {
        DEBUG_TRACE("ObjAtomSelectionRefit! %d\n", obj);
        return false;
    }
    ExplicitBitVect*& bv = g_atomSelection[obj];
    // Example: a molecule that had 12 atoms and still has 12 keeps its selection and returns
    // false; 12 becoming 20 gives a new, cleared one and true.
    if (bv && bv->getNumBits() == mol->getNumAtoms()) return false;
    delete bv;
    bv = nullptr;
    ObjAtomSelectionNew(obj);
    return true;
}

void ObjAtomSelectionClear(int obj)
{
    ExplicitBitVect* bv = HasChemRow(obj) ? g_atomSelection[obj] : nullptr;
    if (!bv) return;
    // clearBits() leaves the vector's count of set bits stale.
    *bv = ExplicitBitVect(bv->getNumBits());
}

float ObjBondUnit(int obj)
{
    const RDKit::ROMol* mol = Molecule(obj);
    // No molecule, no bonds or no conformer gives the neutral unit 1.0.
    if (!mol || mol->getNumBonds() == 0 || mol->getNumConformers() == 0) return 1.0f;

    const RDKit::Bond* chosen = nullptr;
    for (const RDKit::Bond* b : mol->bonds()) {
        const RDKit::Bond::BondType t = b->getBondType();
        if ((t == RDKit::Bond::DOUBLE || t == RDKit::Bond::AROMATIC) && b->getBeginAtom()->getAtomicNum() == 6 &&
            b->getEndAtom()->getAtomicNum() == 6) {
            chosen = b;
            break;
        }
    }
    // Without a C=C or aromatic C:C bond, the first bond sets the unit.
    if (!chosen) chosen = mol->getBondWithIdx(0);

    const RDKit::Conformer& conf = mol->getConformer();
    const RDGeom::Point3D& a = conf.getAtomPos(chosen->getBeginAtomIdx());
    const RDGeom::Point3D& b = conf.getAtomPos(chosen->getEndAtomIdx());
    // In double: the squares of coordinates that fit a float may not.
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    const double dz = a.z - b.z;
    // Example: a C=C bond 1.33 long gives 1.33 / 1.4 = 0.95; a bond 2.8 long gives 2.0.
    const float unit = float(std::sqrt(dx * dx + dy * dy + dz * dz) / 1.4);
    // A zero length or a NaN or infinite result falls back to 1.0, so the value can always be used
    // as a divisor.
    return unit == 0.0f || !std::isfinite(unit) ? 1.0f : unit;
}

bool ObjIs3D(int obj)
{
    const RDKit::ROMol* mol = Molecule(obj);
    return mol && mol->getNumConformers() > 0 && mol->getConformer().is3D();
}

QString ObjMolName(int obj)
{
    const RDKit::ROMol* mol = Molecule(obj);
    std::string name;
    // No molecule or no _Name property both give a null QString.
    if (!mol || !mol->getPropIfPresent(RDKit::common_properties::_Name, name)) return QString();
    return QString::fromStdString(name);
}
