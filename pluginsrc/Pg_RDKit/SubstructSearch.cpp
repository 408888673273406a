/*
 * Searches build an RDKit query molecule, either from the atoms marked on the atom-selection
 * object or from MOL text, and pass it to Run. Run clears the selection and sends each object that
 * passes a filter through Search::Match. Match uses the first match only: it sets the matched
 * atoms' bits in the object's atom selection, selects the object and counts the hit. When
 * aligning, it also moves the molecule onto the query and refreshes its centre and drawing.
 */
#include "Pg_RDKit/SubstructSearch.h"

#include <memory>

#include <DataStructs/ExplicitBitVect.h>
#include <GraphMol/MolAlign/AlignMolecules.h>
#include <GraphMol/RWMol.h>
#include <GraphMol/Substruct/SubstructMatch.h>

#include "GLDrawer/GLDrawer.h"
#include "Object/ObjectSelection.h"
#include "Object/ObjectTable.h"
#include "Pg_RDKit/MolStore.h"
#include "Pg_RDKit/Perception.h"
#include "Pg_RDKit/SDReader.h"
#include "Preferences/Options.h"
#include "Undo/UndoHelpers.h"
#include "molspecific/PgClipboard.h"
#include "molspecific/PgOptions.h"
#include "sirelmain/Diagnostics.h"
#include "tomove/Lasso.h"

namespace {

// The query is held by reference, so it must outlive the walk; hits accumulates over every Match
// call of one search.
struct Search {
    const RDKit::ROMol& query;
    const char* function;  // names the search in trace lines
    bool align;
    bool resetRotation;
    int hits = 0;

    // Matches one object and, on a hit, highlights, selects and aligns it.
    void Match(int obj)
    {
        RDKit::ROMol* mol = ObjMolecule(obj);
        if (!mol) return;
        RDKit::SubstructMatchParameters params;
        // A single unique match is enough for highlighting and alignment.
        params.maxMatches = 1;
        params.uniquify = true;
        params.recursionPossible = true;
        params.useChirality = g_pgOptions.useChirality;
        params.useQueryQueryMatches = false;
        std::vector<RDKit::MatchVectType> matches;
        try {
            matches = RDKit::SubstructMatch(*mol, query, params);
        } catch (...) {
            DebugTrace(__FILE__, function, __LINE__, "%s! %d\n", function, obj);
            return;
        }
        if (matches.empty()) return;
        const RDKit::MatchVectType& match = matches.front();  // (query atom, molecule atom)

        ObjAtomSelectionRefit(obj);
        // Matched atom indices outside the bit vector's size are skipped, not set.
        if (ExplicitBitVect* bits = g_atomSelection[obj])
            for (const auto& pair : match)
                if (unsigned(pair.second) < bits->getNumBits()) bits->setBit(unsigned(pair.second));
        ++hits;
        ObjectSelect(obj);
        if (!align) return;

        // alignMol takes (probe atom, reference atom) pairs, so the match's (query, molecule)
        // pairs are swapped.
        RDKit::MatchVectType atomMap;  // (molecule atom, query atom)
        atomMap.reserve(match.size());
        for (const auto& pair : match) atomMap.emplace_back(pair.second, pair.first);
        try {
            // No reflection, at most 50 iterations; a throw here leaves the object selected and
            // counted but not moved.
            RDKit::MolAlign::alignMol(*mol, query, -1, -1, &atomMap, nullptr, false, 50);
        } catch (...) {
            DebugTrace(__FILE__, function, __LINE__, "%s! %d\n", function, obj);
            return;
        }
        ObjCenterReplaced(obj);
        // Hits from a MOL-text search lose their rotation, reset to the identity quaternion.
        if (resetRotation) g_objRotation[obj] = Quatf(1, 0, 0, 0);
        ObjGenListHomeColor(obj);
    }
};

// The walk of both searches, with undo recording off and the selection
// cleared first.
int Run(Search& search, bool (*searched)(int obj, int atomObj), int atomObj)
{
    // The highlighting and alignment made during the walk are not recorded as undo steps.
    UndoRecordingOff();
    ObjectClearSelection();
    for (int obj = 0; obj < g_objCount; ++obj)
        if (searched(obj, atomObj)) search.Match(obj);
    UndoRecordingRestore();
    g_needRedraw = true;
    return search.hits;
}

}  // namespace

int ObjFindFragment()
{
    const int atomObj = g_atomSelObject;
    const RDKit::ROMol* source = ObjMolecule(atomObj);
    if (!source) return 0;
    // A find-only search runs even while molecules are busy; one that aligns, and so moves
    // coordinates, returns 0.
    if (!g_opt.findOnly && MoleculesBusy()) return 0;

    std::unique_ptr<RDKit::RWMol> query;
    try {
        query = std::make_unique<RDKit::RWMol>(*source);
        const ExplicitBitVect* marked = g_atomSelection[atomObj];
        // Atoms go from the highest index down, so a removal does not renumber atoms still to be
        // tested; with no selection bits, every atom goes.
        for (int atom = int(query->getNumAtoms()) - 1; atom >= 0; --atom)
            if (!marked || unsigned(atom) >= marked->getNumBits() || !marked->getBit(unsigned(atom)))
                query->removeAtom(unsigned(atom));
    } catch (...) {
        DEBUG_TRACE("ObjFindFragment! %d\n", atomObj);
        return 0;
    }
    // Nothing marked: no search, and the selection stays as it is.
    if (query->getNumAtoms() == 0) return 0;

    Search search{*query, "ObjFindFragment", !g_opt.findOnly, false};
    return Run(
        search,
        [](int obj, int atomObj) {
            // Deleted and hidden objects are skipped, and so is any object outside the
            // atom-selection object's group unless all groups are searched.
            return !g_objDeleted[obj] && !g_objHidden[obj] &&
                   (g_opt.searchAllGroups || g_objGroup[obj] == g_objGroup[atomObj]);
        },
        atomObj);
}

int ObjFindFromMolBlock(const std::string& molBlock)
{
    std::unique_ptr<RDKit::ROMol> read(MolFromSDString(molBlock));
    if (!read) return 0;
    if (!g_opt.findOnly && MoleculesBusy()) return 0;

    std::unique_ptr<RDKit::RWMol> query;
    try {
        query = std::make_unique<RDKit::RWMol>(*read);
        // Perception runs only when matching will use chirality or aromaticity.
        if (g_pgOptions.useChirality || g_pgOptions.useAromaticity) MolPerceiveFully(*query);
    } catch (...) {
        DEBUG_TRACE("ObjFindFromMolBlock! the query cannot be perceived\n");
        return 0;
    }
    if (query->getNumAtoms() == 0) return 0;

    Search search{*query, "ObjFindFromMolBlock", !g_opt.findOnly, true};
    // The filter ignores its second argument, so -1 is passed.
    return Run(
        search, [](int obj, int) { return !g_objDeleted[obj]; }, -1);
}

int ObjAlignFromMolBlock(const std::string& molBlock)
{
    // The flag stays cleared after the call, so later searches also align until it is set again.
    g_opt.findOnly = false;
    return ObjFindFromMolBlock(molBlock);
}

int Pg_FindFromClipboard()
{
    g_opt.findOnly = true;
    return ObjFindFromMolBlock(SDstringFromClipBoard());
}

int Pg_AlignFromClipboard() { return ObjAlignFromMolBlock(SDstringFromClipBoard()); }
