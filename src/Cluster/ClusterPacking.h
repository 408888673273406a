// Group packing: lays the shown top-level groups out on the scene plane
// without overlap.  Footprints are measured in cells, packed by the rectangle
// packers and turned back into group positions; packed layouts grow from the
// origin towards negative x and y.  Every move goes through the animated,
// journalled and undoable moves of placement, one undo macro per operation.
#pragma once

#include <vector>

#include "Math3D/Box3f.h"

class ClusterClass;

// Packs every shown top-level group.  The argument is not used.
void ClusterPacking(int unused);
// Packs around the fixed groups, which keep their places relative to each other.
void ClusterPackingFixed();
// A row-by-row grid ordered by key: 0 name, 1 member count, 2 selected
// members, 3 filtered members, 4 mean view time.
void ClusterPackingSorted(int key);

// Packs the candidates whose bit in placed (one per group id) is clear
// together with the block already arranged, then moves the block's groups
// with it.
void ClusterPackingRest(const Box3f& block, std::vector<bool>& placed);
// Packs candidates whose bit is clear into rect and sets their bits.
void ClusterPackIntoHole(const Box3f& rect, std::vector<bool>& placed);
// Puts the hidden top-level groups in a column of titles one cell left of the
// leftmost box (x = 0 when there is none), when hidden groups are displayed.
void ClusterStackHiddenGroups(const std::vector<Box3f>& boxes);

// How far a group's footprint reaches right of and above its position: its
// title and frame, and its handle when asked (a plot panel is placed apart).
// The title reaches as far right as it overhangs the frame on the left,
// counted in whole units.  Packing puts this corner of a group on the corner
// of the cells it was given, so the footprint stays inside them in either
// look: the black-and-white frame has margins beyond the position.
struct PackReach {
    float right = 0;
    float top = 0;
};
PackReach ClusterPackReach(const ClusterClass* g, bool withHandle);

// What the last ClusterPacking or ClusterPackingRest did: packer runs, the
// start size s it settled on, and whether the free-rectangle packer ran.
struct ClusterPackingStats {
    int tries = 0;
    int size = 0;
    bool freeRects = false;
};
extern ClusterPackingStats g_clusterPackingStats;
