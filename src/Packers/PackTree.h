// Binary-tree rectangle packers over lists of int sizes: PackTreeGrow grows
// its bin towards larger x and y while keeping a target aspect ratio,
// PackTreeFixed packs into a bin of fixed size and leaves out what does not
// fit.  They know nothing of groups: sizes in, cell positions out.  The tree
// and its statistics are process-wide: not reentrant, GUI thread only.
#pragma once

#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "Packers/FreeSpace.h"

constexpr int PACK_SUMMARY_SIZE = 8;

// A rectangle of cells at (x, y); id -1 while free.
struct PackItem {
    int x = 0, y = 0, w = 0, h = 0, id = -1;
};

// A node has either no child or two.  Children of a side-by-side split lie
// along x (right is further along x), of a stacked split along y; the node
// keeps which, since a split by an item with a zero side leaves both children
// at the same corner.
struct PackNode {
    std::unique_ptr<PackNode> left;
    std::unique_ptr<PackNode> right;
    PackNode* parent = nullptr;
    // Summary of the subtree, kept by the packers so a search skips subtrees
    // where nothing can fit: sizes (w, h) such that every free leaf fits in
    // one of them, at most PACK_SUMMARY_SIZE, by growing w and falling h;
    // and the number of nodes with children.  (Read first by a search, so
    // they come first.)
    int freeCount = 0;
    int innerCount = 0;
    std::array<std::pair<int, int>, PACK_SUMMARY_SIZE> freeSizes;
    PackItem rect;
    int id = -1;           // the item's id once taken
    bool used = false;     // a leaf holding an item
    bool stacked = false;  // the children lie along y

    PackNode() = default;
    PackNode(const PackNode&) = delete;
    PackNode& operator=(const PackNode&) = delete;
    ~PackNode();
};

extern PackNode g_packRoot;
// Around the items placed so far (z 0..1).
extern FloatBox g_packBounds;
// (width, height) of the widest and of the tallest free leaf too small for
// the item in the last failed insertion; (-1, -1) before each attempt.
// PackTreeGrow, which grows from them, keeps them as a walk of the whole
// tree finds them.
extern std::pair<int, int> g_packWidestLeaf;
extern std::pair<int, int> g_packTallestLeaf;
// false: items sorted by area, children chosen by overlap with g_packBounds;
// true: random item order, alternating children.
extern bool g_packRandomMode;
extern int g_packAlternate;

// A view aspect fit for packing: not a finite number above 0 gives 1, the
// rest is clamped to 1/10000..10000.
float PackSaneAspect(float aspect);

// sizes: w0, h0, w1, h1, ...; item k has id k.  Appends one bin vector of
// (id, x, y, y) per item in packing order and returns true, or appends
// nothing and returns false when an item still failed after 100 growths.
// Random order draws from ProjectRand.
bool PackTreeGrow(const std::vector<int>& sizes, std::vector<std::vector<int>>& result, float aspect,
                  bool randomOrder, bool firstItemFirst);
// Packs into binW x binH cells; appends one bin vector with the items that
// fit, (id, x, y, y) each.  Always true.
bool PackTreeFixed(const std::vector<int>& sizes, std::vector<std::vector<int>>& result, int binW, int binH,
                   bool randomOrder);

// The leaf rectangle that took the item, or null.  Walks every node it
// meets (the subtree summaries are neither read nor kept).
PackItem* PackNodeInsert(PackNode* node, const PackItem& item);
// Enlarges the subtree by dw and dh at its far edges; placed items stay put.
void PackNodeGrow(PackNode* node, int dw, int dh);
// Frees the children and makes the node an empty free leaf.
void PackNodeReset(PackNode* node);
// Frees the children (without recursion, so deep trees are safe).
void PackNodeFree(PackNode* node);
