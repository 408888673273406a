/*
 * Groups objects by a common scaffold and lays each group's members over that scaffold, with the
 * matched atoms highlighted in red. The Murcko command writes each chosen object's Murcko scaffold
 * SMILES into the " Murcko" property and regroups by it, then rebuilds each group's scaffold from
 * the group's short name. The MCS command keeps the current groups and searches the maximum common
 * substructure of each group's members. Both commands first release the previous run's per-object
 * highlight lists and per-group scaffold entries, then share BuildGroup. BuildGroup places a
 * scaffold in 2D within a cell, stores it in g_scaffoldLists and aligns each live member on it
 * through AlignMember.
 */
#include "Pg_RDKit/Scaffolds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include <QCoreApplication>

#include <GraphMol/ChemTransforms/ChemTransforms.h>
#include <GraphMol/Depictor/RDDepictor.h>
#include <GraphMol/FMCS/FMCS.h>
#include <GraphMol/MolAlign/AlignMolecules.h>
#include <GraphMol/MolOps.h>
#include <GraphMol/QueryAtom.h>
#include <GraphMol/QueryBond.h>
#include <GraphMol/RWMol.h>
#include <GraphMol/SmilesParse/SmartsWrite.h>
#include <GraphMol/SmilesParse/SmilesParse.h>
#include <GraphMol/SmilesParse/SmilesWrite.h>
#include <GraphMol/Substruct/SubstructMatch.h>

#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterRegistry.h"
#include "GLDrawer/GLDrawer.h"
#include "KeepAlive/KeepAlive.h"
#include "Object/ObjectProps.h"
#include "Object/ObjectRegroup.h"
#include "Object/ObjectSelection.h"
#include "Object/ObjectTable.h"
#include "Pg_RDKit/MolDisplayList.h"
#include "Pg_RDKit/MolStore.h"
#include "Pg_RDKit/Perception.h"
#include "PropListClass/PropList.h"
#include "Undo/UndoHelpers.h"
#include "molspecific/PgHooks.h"
#include "molspecific/PgOptions.h"
#include "sirelmain/Diagnostics.h"
#include "sirelmain/MainHelpers.h"

namespace {

const QString kMurcko = QStringLiteral(" Murcko");
// Opaque red (RGBA), used for every matched-atom highlight and every per-object Murcko scaffold
// list.
const float kHighlight[4] = {1.0f, 0.0f, 0.0f, 1.0f};

// Steps 1 to 3 of both commands: the last run's highlights and scaffolds go.
void ReleaseScaffolds()
{
    g_pgOptions.scaffoldsBuilt = false;
    for (int list : g_molScaffoldLists)
        if (list != -1) DeleteDisplayList(list);
    // Resized to the current object count with -1 meaning no list, so each object index has a slot
    // whatever the count was before; a negative count gives an empty vector.
    g_molScaffoldLists.assign(size_t(std::max(g_objCount, 0)), -1);
    for (ScaffEntry* entry : g_scaffoldLists) ScaffListDelete(entry);
    g_scaffoldLists.clear();
}

// Hidden objects count as not live, so neither command touches them.
bool Live(int obj) { return obj >= 0 && obj < g_objCount && !g_objDeleted[obj] && !g_objHidden[obj]; }

// The objects a Murcko run works on. For selection sets 0 to 3 it is the recorded selection order
// as it stands, and for the current selection (-1) the live selected objects in index order. When
// that yields none, or g_curSelSet has any other value, it is every live object.
std::vector<int> ChosenObjects()
{
    std::vector<int> chosen;
    if (g_curSelSet >= 0 && g_curSelSet < 4) {
        chosen = g_selOrder;
    } else if (g_curSelSet == -1) {
        for (int obj = 0; obj < g_objCount; ++obj)
            if (Live(obj) && g_objSelected[obj]) chosen.push_back(obj);
    }
    if (chosen.empty())
        for (int obj = 0; obj < g_objCount; ++obj)
            if (Live(obj)) chosen.push_back(obj);
    return chosen;
}

// The live members of the group's tree, in the order the group gives.
std::vector<int> LiveMembers(const ClusterClass& group)
{
    std::vector<int> members;
    for (int obj : group.CollectObjects())
        if (Live(obj)) members.push_back(obj);
    return members;
}

// Aligns one member on a placed scaffold (fit false: the scaffold has no
// extent, so only the highlight is made).  False when the member has no
// molecule.
bool AlignMember(int obj, const RDKit::ROMol& scaffold, bool fit, const char* caller)
{
    RDKit::ROMol* mol = ObjMolecule(obj);
    if (!mol) return false;
    // An empty scaffold aligns nothing, yet the member is not counted as missing.
    if (scaffold.getNumAtoms() == 0) return true;
    RDKit::SubstructMatchParameters params;
    // Only the first match is used, with recursive queries allowed and chirality following the
    // user option.
    params.maxMatches = 1;
    params.uniquify = true;
    params.recursionPossible = true;
    params.useChirality = g_pgOptions.useChirality;
    params.useQueryQueryMatches = false;
    RDKit::MatchVectType match;  // (scaffold atom, member atom)
    try {
        const std::vector<RDKit::MatchVectType> matches = RDKit::SubstructMatch(*mol, scaffold, params);
        // No match, or a matching error, leaves the member as it is and still returns true: only a
        // member without a molecule is reported missing.
        if (matches.empty()) return true;
        match = matches.front();
    } catch (...) {
        DebugTrace(__FILE__, caller, __LINE__, "%s! %d cannot be matched\n", caller, obj);
        return true;
    }
    // SubstructMatch gives (scaffold atom, member atom) pairs; sorting orders them by scaffold
    // atom, and the swap gives alignMol its (probe, reference) map with the member as probe.
    std::sort(match.begin(), match.end());
    RDKit::MatchVectType atomMap;  // (member atom, scaffold atom) in scaffold order
    atomMap.reserve(match.size());
    for (const auto& pair : match) atomMap.emplace_back(pair.second, pair.first);

    if (fit) {
        try {
            // Moves the member onto the scaffold's coordinates without reflection, in at most 50
            // iterations.
            RDKit::MolAlign::alignMol(*mol, scaffold, -1, -1, &atomMap, nullptr, false, 50);
        } catch (...) {
            DebugTrace(__FILE__, caller, __LINE__, "%s! %d cannot be aligned\n", caller, obj);
            return true;
        }
    }
    // Runs also when fit is false, so a member of a scaffold without extent is still recentred and
    // recoloured.
    ObjCenterReplaced(obj, 0.45f);
    ObjGenListHomeColor(obj);

    try {
        RDKit::RWMol highlight(*mol);
        std::vector<bool> matched(mol->getNumAtoms(), false);
        for (const auto& pair : match) matched[size_t(pair.second)] = true;
        // Removing from the highest index down keeps the indices not yet visited valid, so matched
        // stays in step with highlight. For example, a 5-atom member matched on atoms 1 to 3 loses
        // atom 4, then atom 0.
        for (int atom = int(highlight.getNumAtoms()) - 1; atom >= 0; --atom)
            if (!matched[size_t(atom)]) highlight.removeAtom(unsigned(atom));
        MolScaffGenList(obj, highlight, kHighlight);
    } catch (...) {
        DebugTrace(__FILE__, caller, __LINE__, "%s! %d cannot be highlighted\n", caller, obj);
    }
    return true;
}

// Places the group's scaffold, keeps it as the group's entry and aligns the
// members; adds the members without a molecule to missing.
void BuildGroup(int group, std::unique_ptr<RDKit::RWMol> scaffold, const std::vector<int>& members, bool perceive,
                const char* caller, KeepAliveTimer* timer, std::set<int>& missing)
{
    // r is the scaffold's radius before scaling; a placement error leaves the group's slot null
    // and its members unaligned.
    float r = 0;
    try {
        r = ScaffoldPlace(*scaffold);
    } catch (...) {
        DebugTrace(__FILE__, caller, __LINE__, "%s! the scaffold of group %d cannot be placed\n", caller, group);
        return;
    }
    auto* entry = new ScaffEntry;
    // The entry takes the molecule from the unique_ptr; ScaffListDelete disposes of the entry on
    // the next run.
    entry->mol = scaffold.release();
    ScaffGenList(entry);
    // Both commands size g_scaffoldLists to the group count before calling, so this slot exists.
    g_scaffoldLists[size_t(group)] = entry;
    char text[64];
    for (int obj : members) {
        if (timer && timer->Due()) {
            std::snprintf(text, sizeof text, "scaffolds: group %d of %d", group + 1, g_clusterCount);
            KeepAlive(text);
        }
        // Rings and aromaticity to match against, as every consumer perceives first.
        if (perceive && ObjMolecule(obj) && !ObjPerceive(obj)) continue;
        // A member whose perception fails is skipped without being counted missing; one without a
        // molecule reaches AlignMember, which returns false. Alignment is fitted only when r > 0.
        if (!AlignMember(obj, *entry->mol, r > 0, caller)) missing.insert(obj);
    }
}

// The Murcko decomposition of a perceived molecule (its coordinates kept),
// sanitised, cleaned up and sanitised again.
std::unique_ptr<RDKit::RWMol> MurckoScaffold(const RDKit::ROMol& mol)
{
    // MurckoDecompose may return null; an empty molecule is then sanitised in its place.
    std::unique_ptr<RDKit::ROMol> decomposed(RDKit::MurckoDecompose(mol));
    auto scaffold = decomposed ? std::make_unique<RDKit::RWMol>(*decomposed) : std::make_unique<RDKit::RWMol>();
    // cleanUp standardises groups the decomposition left, and the second sanitisation refreshes
    // what it changed.
    RDKit::MolOps::sanitizeMol(*scaffold);
    RDKit::MolOps::cleanUp(*scaffold);
    RDKit::MolOps::sanitizeMol(*scaffold);
    return scaffold;
}

// Shared with McsProgress through the callback's user pointer: the group number for the progress
// bar, and whether Stop ended the search.
struct McsSearch {
    KeepAliveTimer timer;
    int group = 0;
    bool stopped = false;
};

// Keeps the window alive during one search and ends it after "Stop".
bool McsProgress(const RDKit::MCSProgressData&, const RDKit::MCSParameters&, void* data)
{
    auto* search = static_cast<McsSearch*>(data);
    // Returning true lets findMCS continue; false after Stop makes it end early, and stopped tells
    // the caller the result is incomplete.
    if (!search->timer.Due()) return true;
    if (MainProgressUpdate(search->group, QString())) return true;
    search->stopped = true;
    return false;
}

}  // namespace

// ---------------------------------------------------------------- steps

std::string MurckoScaffoldSmiles(const RDKit::ROMol& mol) { return RDKit::MolToSmiles(*MurckoScaffold(mol), false); }

// Reads a group's name back as a query scaffold. It is parsed first as SMILES without sanitising,
// so its written aromaticity and hydrogens stay as given. It then gets a property cache and ring
// information, and each atom and bond becomes a query atom and query bond. If SMILES parsing fails
// or that conversion throws, the text is read as SMARTS. The result is null when that fails too,
// and the caller owns it.
RDKit::RWMol* ScaffoldFromName(const QString& name)
{
    const std::string text = name.toStdString();
    std::unique_ptr<RDKit::RWMol> mol;
    try {
        RDKit::SmilesParserParams params;
        params.sanitize = false;
        params.removeHs = false;
        params.allowCXSMILES = false;
        params.parseName = false;
        mol.reset(RDKit::SmilesToMol(text, params));
    } catch (...) {
        mol.reset();
    }
    if (mol) {
        try {
            mol->updatePropertyCache(false);
            RDKit::MolOps::findSSSR(*mol);
            for (RDKit::Atom* atom : mol->atoms()) {
                RDKit::QueryAtom query(*atom);
                // replaceAtom stores a copy, so the stack query may go at the end of each
                // iteration.
                mol->replaceAtom(atom->getIdx(), &query);
            }
            for (RDKit::Bond* bond : mol->bonds()) {
                RDKit::QueryBond query(*bond);
                mol->replaceBond(bond->getIdx(), &query);
            }
            return mol.release();
        } catch (...) {
            mol.reset();
        }
    }
    try {
        // Reached also when SmilesToMol returned null without throwing.
        return RDKit::SmartsToMol(text);
    } catch (...) {
        return nullptr;
    }
}

// Gives the scaffold 2D coordinates, moves their centroid to the origin, then turns and scales
// them through ScaffoldOrient. Returns the unscaled radius, or 0 for an empty scaffold, which gets
// no coordinates.
float ScaffoldPlace(RDKit::ROMol& scaffold)
{
    if (scaffold.getNumAtoms() == 0) return 0;
    RDDepict::compute2DCoords(scaffold);
    RDKit::Conformer& conf = scaffold.getConformer();
    const RDGeom::Point3D c = MolCentroid(scaffold, conf);
    for (RDGeom::Point3D& p : conf.getPositions()) p -= c;
    return ScaffoldOrient(conf);
}

// Turns the coordinates about the origin so the farthest atom lies on the negative x axis, and
// scales them so that atom sits 0.45 cell widths out. Returns its distance before scaling. For
// example, with the farthest atom at (3, 4, 0), r = 5, cosine -0.6 and sine 0.8, which puts it at
// (-5, 0); with a cell width of 100 the scale 9 puts it at (-45, 0).
float ScaffoldOrient(RDKit::Conformer& conf)
{
    RDGeom::POINT3D_VECT& positions = conf.getPositions();
    float largest = 0;
    // positions.size() marks that no atom lies beyond the origin; only a strictly greater distance
    // replaces the farthest, so the first of equally far atoms is kept.
    size_t farthest = positions.size();
    for (size_t i = 0; i < positions.size(); ++i) {
        const float x = float(positions[i].x), y = float(positions[i].y), z = float(positions[i].z);
        const float d2 = x * x + y * y + z * z;
        if (d2 > largest) {
            largest = d2;
            farthest = i;
        }
    }
    const float r = std::sqrt(largest);
    // One atom (or all on the origin): no direction to turn to, no size to scale.
    if (farthest == positions.size() || !(r > 0) || !std::isfinite(r)) return 0;
    const float x = float(positions[farthest].x), y = float(positions[farthest].y);
    const float cosine = -x / r, sine = y / r;
    const float s = 0.45f * g_cellWidth / r;
    for (RDGeom::Point3D& p : positions) {
        const double px = p.x, py = p.y;
        p.x = (double(cosine) * px - double(sine) * py) * double(s);
        p.y = (double(sine) * px + double(cosine) * py) * double(s);
        p.z = p.z * double(s);
    }
    return r;
}

// ---------------------------------------------------------------- Murcko

void Pg_MurckoGroups()
{
    // No set open: nothing to decompose, regroup or align.
    if (g_objCount <= 0 || MoleculesBusy()) return;
    // Clears the last run's highlights and scaffold entries before any new value is written.
    ReleaseScaffolds();

    const std::vector<int> chosen = ChosenObjects();
    const int n = int(chosen.size());
    std::set<int> missing;
    // Alive until the function returns, so every attribute change and the regrouping below happen
    // within this one run.
    const UndoToolRun run(QCoreApplication::translate("", "Murcko"));
    if (n > 0) {
        MainProgressCreate(n, QString());
        KeepAliveTimer timer;
        // Progress is updated each fifth of the way and whenever the timer is due; below five
        // objects every is 0 and each object updates it. For example, n = 12 gives every = 2, with
        // updates at i = 0, 2, 4 and so on. Stop ends the loop, and later objects keep their old
        // value.
        const int every = n / 5;
        for (int i = 0; i < n; ++i) {
            if (every == 0 || i % every == 0 || timer.Due()) {
                timer.Restart();
                if (!MainProgressUpdate(i, QString())) break;
            }
            const int obj = chosen[size_t(i)];
            if (!ObjMolecule(obj)) {
                missing.insert(obj);
                continue;
            }
            if (!ObjPerceive(obj)) continue;  // traced; the old value stays
            std::string smiles;
            std::unique_ptr<RDKit::RWMol> scaffold;
            try {
                scaffold = MurckoScaffold(*ObjMolecule(obj));
                smiles = RDKit::MolToSmiles(*scaffold, false);
            } catch (...) {
                DEBUG_TRACE("Pg_MurckoGroups! %d has no scaffold\n", obj);
                continue;
            }
            // The scaffold keeps the molecule's coordinates, so its highlight lies over the
            // object's own atoms.
            MolScaffGenList(obj, *scaffold, kHighlight);
            ObjectSetAttribforLoop(obj, kMurcko, QString::fromStdString(smiles), true, true);
        }
    }
    MainProgressClose();
    // Marked built even after Stop; the regrouping uses whatever values the objects now hold.
    g_pgOptions.scaffoldsBuilt = true;
    g_scaffoldGrouping = kMurcko;

    // The property is registered and its type recomputed before the objects are regrouped by it.
    PropListAdd(kMurcko, true);
    PropListInvalidateType(kMurcko);
    ObjectRecluster(kMurcko, 7);

    // One slot per new group; a group that gets no scaffold keeps null.
    g_scaffoldLists.assign(size_t(std::max(g_clusterCount, 0)), nullptr);
    KeepAliveTimer timer;
    for (int g = 0; g < g_clusterCount; ++g) {
        const ClusterClass* group = ClusterGroupAt(g);
        if (!group || group->memberCount < 0) continue;
        // A group whose short name parses neither as SMILES nor as SMARTS gets no scaffold.
        std::unique_ptr<RDKit::RWMol> scaffold(ScaffoldFromName(group->shortName));
        if (!scaffold) continue;
        // Members are perceived before matching; the timer keeps the window alive during the
        // alignment pass.
        BuildGroup(g, std::move(scaffold), LiveMembers(*group), true, "Pg_MurckoGroups", &timer, missing);
    }
    if (!missing.empty()) DEBUG_TRACE("Pg_MurckoGroups: %d objects without a molecule\n", int(missing.size()));
    g_needRedraw = true;
}

// ---------------------------------------------------------------- MCS

void Pg_McsAlignGroups()
{
    // Unlike the Murcko command, the current groups are kept and only the scaffolds and highlights
    // are rebuilt.
    if (g_objCount <= 0 || MoleculesBusy()) return;
    ReleaseScaffolds();
    const int count = std::max(g_clusterCount, 0);
    g_scaffoldLists.assign(size_t(count), nullptr);

    MainProgressCreate(count, QString());
    std::set<int> missing;
    for (int g = 0; g < count; ++g) {
        // One progress step per group; Stop here leaves this and later groups without a scaffold.
        if (!MainProgressUpdate(g, QString())) break;
        const ClusterClass* group = ClusterGroupAt(g);
        if (!group || group->memberCount < 0) continue;
        const std::vector<int> members = LiveMembers(*group);
        // A common substructure needs two members, checked on the live members and again on those
        // with a molecule.
        if (members.size() < 2) continue;

        std::vector<RDKit::ROMOL_SPTR> copies;
        for (int obj : members) {
            // The search runs on copies held by shared pointers, so the objects' molecules are not
            // touched; the copies are dropped once it returns.
            if (const RDKit::ROMol* mol = ObjMolecule(obj))
                copies.emplace_back(new RDKit::ROMol(*mol));
            else
                missing.insert(obj);
        }
        if (copies.size() < 2) continue;

        McsSearch search;
        search.group = g;
        RDKit::MCSParameters params;
        params.ProgressCallback = McsProgress;
        params.ProgressCallbackUserData = &search;
        RDKit::MCSResult result;
        try {
            result = RDKit::findMCS(copies, &params);
        } catch (...) {
            DEBUG_TRACE("Pg_McsAlignGroups! no common substructure for group %d\n", g);
            continue;
        }
        copies.clear();
        if (search.stopped) break;  // that group counts as not done

        std::unique_ptr<RDKit::RWMol> scaffold;
        try {
            // The MCS result is SMARTS text, read back as a query scaffold.
            scaffold.reset(RDKit::SmartsToMol(result.SmartsString));
        } catch (...) {
            scaffold.reset();
        }
        if (!scaffold) continue;
        // No perception and no keep-alive timer: members are aligned as their molecules stand.
        BuildGroup(g, std::move(scaffold), members, false, "Pg_McsAlignGroups", nullptr, missing);
    }
    MainProgressClose();
    // Marked built even when Stop ended the loop, with the groups done so far kept.
    g_pgOptions.scaffoldsBuilt = true;
    if (!missing.empty()) DEBUG_TRACE("Pg_McsAlignGroups: %d objects without a molecule\n", int(missing.size()));
    g_needRedraw = true;
}
