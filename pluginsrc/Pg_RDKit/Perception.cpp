/*
 * Perceives chemistry on the stored molecules (aromaticity, stereochemistry, canonical SMILES),
 * redepicts them in 2D, minimises the current object one step per call and mirrors 2D depictions.
 * Changes made through OnCopy run on a copy that replaces the stored molecule only when every
 * RDKit step succeeded, so a refused molecule stays as it was. The per-object flags
 * g_aromPerceived and g_stereoPerceived record work already done, and later calls return early on
 * them. Batch commands do nothing while a fingerprint pass runs, then pick objects through
 * ChosenObjects and walk them with a progress bar. After a molecule is replaced, callers refit its
 * atom selection and update the bond unit, 3D flag and scale.
 */
#include "Pg_RDKit/Perception.h"

#include <cmath>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include <QCoreApplication>

#include <ForceField/ForceField.h>
#include <GraphMol/Depictor/RDDepictor.h>
#include <GraphMol/DistGeomHelpers/Embedder.h>
#include <GraphMol/FileParsers/MolFileStereochem.h>
#include <GraphMol/ForceFieldHelpers/UFF/Builder.h>
#include <GraphMol/MolOps.h>
#include <GraphMol/MolTransforms/MolTransforms.h>
#include <GraphMol/RWMol.h>
#include <GraphMol/SmilesParse/SmilesParse.h>
#include <GraphMol/SmilesParse/SmilesWrite.h>

#include "GLDrawer/GLDrawer.h"
#include "Object/ObjectProps.h"
#include "Object/ObjectSelection.h"
#include "Object/ObjectTable.h"
#include "Pg_RDKit/MolStore.h"
#include "Preferences/Options.h"
#include "PropListClass/PropList.h"
#include "Undo/UndoHelpers.h"
#include "molspecific/PgHooks.h"
#include "sirelmain/Diagnostics.h"
#include "sirelmain/MainHelpers.h"
#include "sirelmain/MainState.h"
#include "tomove/Lasso.h"

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("", text); }

// The trace line of a refused object, from the function that refused it.
void TraceRefused(const char* function, int obj) { DebugTrace(__FILE__, function, __LINE__, "%s! %d\n", function, obj); }

// Runs the steps on a copy of the object's molecule and stores the copy
// only when RDKit accepted every step.
bool OnCopy(int obj, const char* function, const std::function<void(RDKit::RWMol&)>& steps)
{
    RDKit::ROMol* mol = ObjMolecule(obj);
    if (!mol) {
        TraceRefused(function, obj);
        return false;
    }
    try {
        // The unique_ptr frees the copy when a step throws, so the stored molecule is untouched on
        // failure.
        auto copy = std::make_unique<RDKit::RWMol>(*mol);
        steps(*copy);
        // The old molecule is deleted only after every step has succeeded.
        delete g_molStore[size_t(obj)];
        g_molStore[size_t(obj)] = copy.release();
        return true;
    } catch (...) {
        TraceRefused(function, obj);
        return false;
    }
}

const RDKit::Conformer* DefaultConformer(const RDKit::ROMol& mol)
{
    // Null without a conformer, so steps that read coordinates skip stereo detection instead of
    // failing.
    return mol.getNumConformers() > 0 ? &mol.getConformer() : nullptr;
}

// Atom and double-bond stereochemistry from the default conformer.
void StereoFromConformer(RDKit::RWMol& mol)
{
    if (const RDKit::Conformer* conf = DefaultConformer(mol)) {
        RDKit::DetectAtomStereoChemistry(mol, conf);
        RDKit::DetectBondStereoChemistry(mol, conf);
    }
}

// Isomeric, canonical, not Kekulé, nothing explicit, not random, not rooted.
std::string DefaultSmiles(const RDKit::ROMol& mol) { return RDKit::MolToSmiles(mol, true, false, -1, true, false, false, false); }


// The chosen objects of the batch commands: the selection order list when
// one set is current, the selected objects in index order for all sets.
std::vector<int> ChosenObjects()
{
    std::vector<int> chosen;
    // With a current selection set, the selection order list is used as given, dropping only
    // indexes outside the table.
    if (g_curSelSet >= 0) {
        for (int obj : g_selOrder)
            if (obj >= 0 && obj < g_objCount) chosen.push_back(obj);
        return chosen;
    }
    for (int obj = 0; obj < g_objCount; ++obj)
        if (g_objSelected[obj]) chosen.push_back(obj);
    return chosen;
}

// Walks the chosen objects, or every live, unhidden object, updating the
// progress before each even-numbered one; "Stop" ends the walk.
void BatchWalk(const std::vector<int>& chosen, const std::function<void(int obj)>& act)
{
    // An empty choice means every object that is neither deleted nor hidden; the progress total is
    // then the whole table.
    if (chosen.empty()) {
        MainProgressCreate(g_objCount, QString());
        for (int obj = 0; obj < g_objCount; ++obj) {
            if (g_objDeleted[obj] || g_objHidden[obj]) continue;
            // The progress is checked on objects 0, 2, 4 and so on; a false return stops the walk
            // before that object is handled.
            if (obj % 2 == 0 && !MainProgressUpdate(obj, QString())) break;
            act(obj);
        }
    } else {
        MainProgressCreate(int(chosen.size()), QString());
        for (size_t k = 0; k < chosen.size(); ++k) {
            // k counts positions in the chosen list, not object indexes.
            if (k % 2 == 0 && !MainProgressUpdate(int(k), QString())) break;
            act(chosen[k]);
        }
    }
    MainProgressClose();
}

void RedepictAndRedraw(int obj)
{
    // A refused redepiction leaves the object, its scale and its flags unchanged.
    if (!ObjRedepict(obj)) return;
    ObjCenterReplaced(obj);
    // The bond unit and 3D flag are recomputed from the new conformer before ObjGenListHomeColor
    // is called.
    g_bondUnit[obj] = ObjBondUnit(obj);
    g_objIs3D[obj] = ObjIs3D(obj) ? 1 : 0;
    ObjGenListHomeColor(obj);
}

void PerceiveWalk(bool (*perceive)(int), const char* canceled)
{
    if (MoleculesBusy()) return;
    const int atomObj = g_atomSelObject;
    // With a valid atom-selection object and searchAllGroups off, only objects in that object's
    // group are perceived; deleted objects are always skipped.
    const bool restricted = atomObj >= 0 && atomObj < g_objCount && !g_opt.searchAllGroups;
    const int group = restricted ? g_objGroup[atomObj] : -1;
    // g_setReady stays 0 for the whole walk and is set back to 1 on both the cancel path and the
    // normal end.
    g_setReady = 0;
    MainProgressCreate(g_objCount, QString());
    for (int obj = 0; obj < g_objCount; ++obj) {
        if (g_objDeleted[obj]) continue;
        if (!restricted || g_objGroup[obj] == group) perceive(obj);
        // Progress is checked every 100 objects, after that object was perceived; cancelling
        // leaves the remaining objects unperceived and shows the given message.
        if (obj % 100 == 0 && !MainProgressUpdate(obj, QString())) {
            MainProgressClose();
            MainInfoPopup(Tr(canceled), 2);
            g_setReady = 1;
            return;
        }
    }
    MainProgressClose();
    g_setReady = 1;
}

// The minimisation's state between frames.
struct MinimizeState {
    int object = -1;
    bool embedded = false;
    bool failed = false;  // the object cannot be embedded: no retry until it changes
};
// One state for the session; it resets whenever the current object changes.
MinimizeState s_minimize;

// The object's molecule sanitised, with explicit hydrogens at coordinates,
// embedded by plain distance geometry (seed 2390); null when the embedding
// failed.
std::unique_ptr<RDKit::RWMol> Embedded(const RDKit::ROMol& stored)
{
    auto mol = std::make_unique<RDKit::RWMol>(stored);
    // A molecule sanitizeMol refuses throws here; ObjMinimizeStep catches it and counts the object
    // as one that cannot be embedded.
    RDKit::MolOps::sanitizeMol(*mol);
    // All hydrogens are made explicit and given coordinates.
    RDKit::MolOps::addHs(*mol, false, true, nullptr, false);
    const unsigned maxIterations = 30;
    const int seed = 2390;
    // clearConfs true replaces the conformers the copy had with the embedded one.
    const bool clearConfs = true, useRandomCoords = false;
    const double boxSizeMult = 2.0;
    const bool randNegEig = true;
    const unsigned numZeroFail = 1;
    const std::map<int, RDGeom::Point3D>* coordMap = nullptr;
    const double optimizerForceTol = 1e-3;
    const bool ignoreSmoothingFailures = false, enforceChirality = true, useExpTorsionAnglePrefs = false,
               useBasicKnowledge = false, verbose = false;
    const double basinThresh = 5.0;
    const bool onlyHeavyAtomsForRMS = false;
    // This overload embeds with one thread.
    const int id = RDKit::DGeomHelpers::EmbedMolecule(
        *mol, maxIterations, seed, clearConfs, useRandomCoords, boxSizeMult, randNegEig, numZeroFail, coordMap,
        optimizerForceTol, ignoreSmoothingFailures, enforceChirality, useExpTorsionAnglePrefs, useBasicKnowledge,
        verbose, basinThresh, onlyHeavyAtomsForRMS);
    // A negative conformer id means the embedding failed.
    if (id < 0) return nullptr;
    return mol;
}

}  // namespace

void ObjCenterReplaced(int obj, float share)
{
    // Uniform scale on all three axes; example: share 0.8, cell width 100 and ObjCenter 20 give s
    // = 4.
    const float s = share * g_cellWidth / ObjCenter(obj);
    g_objScale[obj] = Vec3f(s, s, s);
    // A new or moved molecule: a save writes its coordinates.
    MainSetWindowModified(true);
}

RDGeom::Point3D MolCentroid(const RDKit::ROMol& mol, const RDKit::Conformer& conf)
{
    // The centroid skips hydrogens when the molecule has at least one other atom; an all-hydrogen
    // molecule uses every atom.
    bool heavy = false;
    for (const RDKit::Atom* a : mol.atoms())
        if (a->getAtomicNum() != 1) {
            heavy = true;
            break;
        }
    return MolTransforms::computeCentroid(conf, heavy);
}

RDKit::ROMol* ObjMolecule(int obj)
{
    // Bounded by g_objCount as well, so the store's extra slot past the rows is never returned.
    if (obj < 0 || obj >= g_objCount || size_t(obj) >= g_molStore.size()) return nullptr;
    return g_molStore[size_t(obj)];
}

bool MoleculesBusy()
{
    // Shows the popup and returns true, so callers stop before touching any molecule.
    if (!FingerprintPassRunning()) return false;
    MainInfoPopup(Tr("Fingerprint calculation ongoing. Cancel to proceed"), 1);
    return true;
}

bool ObjAromaticity(int obj)
{
    if (g_aromPerceived[obj]) return true;
    // A stereo flag counts as aromaticity done, and records that without touching the molecule.
    if (g_stereoPerceived[obj]) {
        g_aromPerceived[obj] = 1;
        return true;
    }
    const bool ok = OnCopy(obj, "ObjAromaticity", [](RDKit::RWMol& mol) {
        RDKit::MolOps::sanitizeMol(mol);
        RDKit::MolOps::setAromaticity(mol, RDKit::MolOps::AROMATICITY_DEFAULT);
    });
    if (ok) g_aromPerceived[obj] = 1;
    return ok;
}

void MolPerceiveFully(RDKit::RWMol& mol)
{
    // Stereo from the conformer is detected before assignStereochemistry, so the assignment sees
    // the tags read from the coordinates.
    RDKit::MolOps::cleanUp(mol);
    RDKit::MolOps::sanitizeMol(mol);
    RDKit::MolOps::setAromaticity(mol, RDKit::MolOps::AROMATICITY_DEFAULT);
    StereoFromConformer(mol);
    RDKit::MolOps::assignStereochemistry(mol, false, false, false);
}

bool ObjPerceive(int obj)
{
    // Already perceived objects are neither copied nor traced again.
    if (g_stereoPerceived[obj]) return true;
    if (!OnCopy(obj, "ObjPerceive", MolPerceiveFully)) return false;
    g_stereoPerceived[obj] = 1;
    // Full perception includes aromaticity, so both flags are set.
    g_aromPerceived[obj] = 1;
    return true;
}

bool ObjPerceiveForSave(int obj, const char* caller)
{
    // The caller's name goes into the trace line of a refused object.
    if (g_stereoPerceived[obj]) return true;
    const bool ok = OnCopy(obj, caller, [](RDKit::RWMol& mol) {
        RDKit::MolOps::sanitizeMol(mol);
        if (const RDKit::Conformer* conf = DefaultConformer(mol)) RDKit::DetectBondStereoChemistry(mol, conf);
    });
    if (ok) g_stereoPerceived[obj] = 1;
    return ok;
}

std::string ObjSmiles(int obj)
{
    // Only a not yet perceived object is copied; it gets atom stereo from its conformer, not
    // double-bond stereo.
    if (!g_stereoPerceived[obj]) {
        const bool ok = OnCopy(obj, "ObjSmiles", [](RDKit::RWMol& mol) {
            RDKit::MolOps::cleanUp(mol);
            RDKit::MolOps::sanitizeMol(mol);
            if (const RDKit::Conformer* conf = DefaultConformer(mol)) RDKit::DetectAtomStereoChemistry(mol, conf);
        });
        // A refused molecule gives an empty string, which Pg_CanonicalSmiles skips.
        if (!ok) return std::string();
        g_stereoPerceived[obj] = 1;
    }
    try {
        // Reads the stored molecule, which is the new copy when perception just replaced it.
        return DefaultSmiles(*g_molStore[size_t(obj)]);
    } catch (...) {
        TraceRefused("ObjSmiles", obj);
        return std::string();
    }
}

bool ObjRedepict(int obj)
{
    // Full perception comes first; when it fails, nothing is replaced.
    if (!ObjPerceive(obj)) return false;
    const RDKit::ROMol& old = *g_molStore[size_t(obj)];
    std::unique_ptr<RDKit::RWMol> mol;
    try {
        const std::string smiles = DefaultSmiles(old);
        RDKit::SmilesParserParams params;
        params.sanitize = true;
        params.allowCXSMILES = true;
        params.strictCXSMILES = true;
        params.parseName = true;
        // Hydrogens are removed when the SMILES is parsed back.
        params.removeHs = true;
        params.useLegacyStereo = true;
        mol.reset(RDKit::SmilesToMol(smiles, params));
        if (mol) {
            RDDepict::compute2DCoords(*mol, nullptr, false, true, 0, 0, 0, false, false);
            StereoFromConformer(*mol);
        }
    } catch (...) {
        mol.reset();
    }
    if (!mol) {
        TraceRefused("ObjRedepict", obj);
        return false;
    }
    std::string name;
    // The name is carried over, since the SMILES written from the old molecule has none.
    if (old.getPropIfPresent(RDKit::common_properties::_Name, name))
        mol->setProp(RDKit::common_properties::_Name, name);
    delete g_molStore[size_t(obj)];
    g_molStore[size_t(obj)] = mol.release();
    // The new depiction is flat, so the 3D flag is cleared and the rotation reset to identity.
    g_objIs3D[obj] = 0;
    g_objRotation[obj] = Quatf(1, 0, 0, 0);
    // Hydrogens read from the file are gone: the atom selection is remade.
    ObjAtomSelectionRefit(obj);
    return true;
}

void Pg_To2D()
{
    if (MoleculesBusy()) return;
    const std::vector<int> chosen = ChosenObjects();
    // With nothing chosen, a valid current object is redepicted alone; without one, BatchWalk
    // covers every visible object.
    if (chosen.empty() && g_currentObject >= 0 && g_currentObject < g_objCount) {
        RedepictAndRedraw(g_currentObject);
    } else {
        BatchWalk(chosen, RedepictAndRedraw);
    }
    g_needRedraw = true;
}

void Pg_CanonicalSmiles()
{
    if (MoleculesBusy()) return;
    const QString name = QStringLiteral(" Smile");
    const UndoToolRun run(Tr("canonical SMILES"));
    BatchWalk(ChosenObjects(), [&name](int obj) {
        const std::string smiles = ObjSmiles(obj);
        if (!smiles.empty()) ObjectSetAttribforLoop(obj, name, QString::fromStdString(smiles), true, true);
    });
    // The attribute is registered and its type invalidated once, after the walk, and also when no
    // object got a value.
    PropListAdd(name, true);
    PropListInvalidateType(name);
}

void ObjAromaticityAll()
{
    PerceiveWalk(ObjAromaticity, "Aromaticity detection canceled\nSubsequent structure searches might be inaccurate");
}

void ObjPerceiveAll()
{
    PerceiveWalk(ObjPerceive, "Chirality detection canceled\nSubsequent structure searches might be inaccurate");
}

void ObjMinimizeStep()
{
    const int obj = g_currentObject;
    if (obj < 0 || obj >= g_objCount) {
        s_minimize = MinimizeState();
        return;
    }
    // The worker reads the molecule this would replace.
    if (FingerprintPassRunning()) return;
    // Switching objects starts again with embedding and clears an earlier failure.
    if (obj != s_minimize.object) s_minimize = MinimizeState{obj, false, false};
    RDKit::ROMol* stored = ObjMolecule(obj);
    // A failed object is not retried until the current object changes.
    if (s_minimize.failed || !stored) return;

    std::unique_ptr<RDKit::RWMol> embedded;
    // Only the first frame embeds; later frames minimise the stored molecule, which that first
    // frame replaced with the embedded one.
    if (!s_minimize.embedded) {
        // A refused molecule counts as one that cannot be embedded.
        try {
            embedded = Embedded(*stored);
        } catch (...) {
            embedded.reset();
        }
        if (!embedded) {
            s_minimize.failed = true;
            DEBUG_TRACE("cannot embed object %d in 3D\n", obj);
            return;
        }
        s_minimize.embedded = true;
    }
    try {
        RDKit::ROMol& working = embedded ? *embedded : *stored;
        // UFF on the default conformer, ignoring interactions between fragments.
        std::unique_ptr<ForceFields::ForceField> field(RDKit::UFF::constructForceField(working, 100.0, -1, true));
        field->initialize();
        // One iteration per call, so each frame moves the molecule one step.
        field->minimize(1, 1e-8, 1e-6);
        field.reset();
        auto kekule = std::make_unique<RDKit::RWMol>(working);
        // The result is Kekulized with aromatic flags cleared before it replaces the stored
        // molecule.
        RDKit::MolOps::Kekulize(*kekule, true, 100);
        delete g_molStore[size_t(obj)];
        g_molStore[size_t(obj)] = kekule.release();
    } catch (...) {
        // A failure sets no flag, so the next call tries again.
        return;
    }
    // Embedding added hydrogens, so the atom count may have changed and the selection is refitted.
    ObjAtomSelectionRefit(obj);
    ObjGenListHomeColor(obj);
    g_objIs3D[obj] = ObjIs3D(obj) ? 1 : 0;
    ObjCenterReplaced(obj);
}

void ObjFlip(int obj, bool vertical)
{
    RDKit::ROMol* mol = ObjMolecule(obj);
    if (!mol || mol->getNumConformers() == 0) return;
    RDKit::Conformer& conf = mol->getConformer();
    // Only 2D conformers with atoms are mirrored.
    if (conf.is3D() || conf.getNumAtoms() == 0) return;
    const RDGeom::Point3D c = MolCentroid(*mol, conf);
    for (RDGeom::Point3D& p : conf.getPositions()) {
        // Mirror about the centroid; example: c.x 3 and p.x 5 give 1.
        if (vertical)
            p.y = 2 * c.y - p.y;
        else
            p.x = 2 * c.x - p.x;
    }
    for (RDKit::Bond* b : mol->bonds()) {
        // Swapping wedges and dashes keeps the depicted stereochemistry after the mirror.
        if (b->getBondDir() == RDKit::Bond::BEGINWEDGE)
            b->setBondDir(RDKit::Bond::BEGINDASH);
        else if (b->getBondDir() == RDKit::Bond::BEGINDASH)
            b->setBondDir(RDKit::Bond::BEGINWEDGE);
    }
    MainSetWindowModified(true);
}
