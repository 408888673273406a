// Guillotine packer over lists of int sizes: fills bins of a given size one
// after the other, opening a new bin whenever the remaining items no longer
// fit, optionally turning items.  Nodes live in one vector addressed by
// index, so it suits large item counts.
#pragma once

#include <vector>

// An item (size, id, rotated and placed flags) or a node: a free rectangle
// (id -1, no children) or a taken one (the item's size, id and rotated flag,
// the two remainders as children).
struct PackRect {
    int x = 0, y = 0, w = 0, h = 0;
    int id = -1;
    int child1 = -1, child2 = -1;
    bool rotated = false;
    bool placed = false;
};

// Finds the first unplaced item, in packing order, that fits a free
// rectangle, in O(log^2 n) per query and removal instead of a scan.
class PackFitIndex {
public:
    // items in packing order; their positions are the answers.
    void Build(const std::vector<PackRect>& items);
    // Smallest position of a remaining item with w <= maxW and h <= maxH, or -1.
    int First(int maxW, int maxH) const;
    void Remove(int pos);

private:
    int m_count = 0;
    int m_leaves = 1;      // power of two >= m_count
    int m_depth = 0;       // log2(m_leaves)
    std::vector<int> m_widths;                 // ascending
    std::vector<int> m_widthRank;              // position -> leaf
    std::vector<int> m_itemHeight;             // position -> h
    std::vector<std::vector<int>> m_heights;   // per depth: h sorted within each block
    std::vector<std::vector<int>> m_ids;       // per depth: positions in the same order
    std::vector<std::vector<int>> m_minTree;   // per depth: a min tree per block
};

struct FreeRectPacker {
    int binW = 0, binH = 0;
    int placedCount = 0;
    std::vector<PackRect> items;
    std::vector<PackRect> nodes;
    std::vector<int> binRoots;   // node index of each bin's root
    PackFitIndex fit;   // over items; built by PackFreeRects, updated by Split

    // Places the first fitting items into the free node and its remainders.
    void Fill(int node, bool allowRotate);
    // The node takes the item; the two guillotine remainders become its children.
    void Split(int node, int item);
    // Appends id, x, y, rotated of the node's subtree: node, first remainder's
    // subtree, second remainder's chain.
    void Collect(int node, std::vector<int>& out) const;
};

// sizes: w0, h0, w1, h1, ...; item k has id k.  Replaces result with one
// vector per bin of (id, x, y, rotated) records.  The bin grows to the widest
// and the tallest item, so every item is placed and the result is true.
// maxBins > 0 stops after that many bins (false when items are left over),
// for callers that only want to know whether one bin holds everything.
bool PackFreeRects(FreeRectPacker& packer, const std::vector<int>& sizes, std::vector<std::vector<int>>& result,
                   int binW, int binH, bool allowRotate, int maxBins = 0);
