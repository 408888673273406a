// The plug-in's 31 commands: their actions (parent: the main window), the
// "Molecules" menu before Help, their toolbar buttons and icons, and the
// dispatcher.  Pg_AddActionNames, Pg_CreateMenu, Pg_AddToolbarActions,
// Pg_OnMenu, Pg_SyncActions and Pg_SetIcons, which the main window calls,
// are declared with the hooks (molspecific/PgHooks.h).
#pragma once

class QAction;
class QMenu;

// Command indices, in dispatch order (the position after the built-in names).
enum PgCommand {
    PgFindFragment, PgAlignFragment, PgWire, PgSticks, PgSpheres, PgHydrogens, PgAtomNames, PgMinimize, PgSali,
    PgLigandEfficiency, PgAlignClipboard, PgSom, PgKmean, PgKmeanProp, Pg3Dto2D, PgEditObject, PgSmiles, PgChirality,
    PgDescriptors, PgAromaticity, PgMolport, PgMcs, PgHideScaffold, PgMurcko, PgFilterLipinski, PgFilterGhose,
    PgFilterVeber, PgFilterReos, PgFilterRuleof3, PgFilterDrugLike, PgClearFilters,
    PgCommandCount
};

// The command's action; null before Pg_CreateMenu, after its window went,
// and for an index outside the table.
QAction* PgAction(int index);
// The "Molecules" menu; null before Pg_CreateMenu and after its window went.
QMenu* PgMenu();
