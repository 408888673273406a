#include "Packers/PackTree.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>

#include "platform/Platform.h"

PackNode g_packRoot;
FloatBox g_packBounds = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
std::pair<int, int> g_packWidestLeaf = {-1, -1};
std::pair<int, int> g_packTallestLeaf = {-1, -1};
bool g_packRandomMode = false;
int g_packAlternate = 0;

namespace {

// Growth stops here: every coordinate, sum and overlap product stays far
// inside the int and float ranges.
constexpr int64_t MAX_EXTENT = int64_t(1) << 30;
constexpr int MAX_GROWTHS = 100;

std::vector<PackNode*> s_insertStack;

void GrowTree(PackNode* start, int dw, int dh, std::vector<PackNode*>* touched);

std::vector<PackItem> MakeItems(const std::vector<int>& sizes)
{
    std::vector<PackItem> items(sizes.size() / 2);
    for (size_t k = 0; k < items.size(); ++k) {
        // A negative size would make overlapping placements; it counts as none.
        items[k].w = std::max(0, sizes[2 * k]);
        items[k].h = std::max(0, sizes[2 * k + 1]);
        items[k].id = int(k);
    }
    return items;
}

// Largest area first; equal areas keep id order so every build packs alike.
void SortByArea(std::vector<PackItem>& items)
{
    std::stable_sort(items.begin(), items.end(), [](const PackItem& a, const PackItem& b) {
        return int64_t(a.w) * a.h > int64_t(b.w) * b.h;
    });
}

// Positions into the item list in the order they are packed.
std::vector<size_t> VisitOrder(size_t n, bool randomOrder, bool firstItemFirst)
{
    std::vector<size_t> order;
    order.reserve(n);
    if (!randomOrder) {
        for (size_t k = 0; k < n; ++k) order.push_back(k);
        return order;
    }
    std::vector<size_t> remaining(n);
    for (size_t k = 0; k < n; ++k) remaining[k] = k;
    bool takeFront = firstItemFirst;
    while (!remaining.empty()) {
        size_t p = takeFront ? 0 : size_t(ProjectRand()) % remaining.size();
        takeFront = false;
        order.push_back(remaining[p]);
        remaining[p] = remaining.back();
        remaining.pop_back();
    }
    return order;
}

int64_t OverlapFigure(const PackItem& r)
{
    const FloatBox& b = g_packBounds;
    float fx = std::min(float(r.x + r.w), b[3]) - std::max(float(r.x), b[0]);
    float fy = std::min(float(r.y + r.h), b[4]) - std::max(float(r.y), b[1]);
    float p = fx * fy;
    if (p >= 9.0e18f) return INT64_MAX;
    if (p <= -9.0e18f) return INT64_MIN;
    return int64_t(p);
}

void WidenBounds(const PackItem& r)
{
    g_packBounds[0] = std::min(g_packBounds[0], float(r.x));
    g_packBounds[1] = std::min(g_packBounds[1], float(r.y));
    g_packBounds[3] = std::max(g_packBounds[3], float(r.x + r.w));
    g_packBounds[4] = std::max(g_packBounds[4], float(r.y + r.h));
}

bool RatioClose(int dw, int dh, float a)
{
    if (dh == 0) return false;   // an infinite ratio
    return std::fabs(float(dw) / float(dh) - a) <= 0.05;
}

// Growth for an item that did not fit: the deficits of the larger leaf
// statistic, shaped to the aspect a.  False when the growth would leave the
// int range.
bool GrowthFor(const PackItem& item, float a, int& dw, int& dh)
{
    std::pair<int, int> leaf = g_packWidestLeaf;
    if (int64_t(g_packTallestLeaf.first) * g_packTallestLeaf.second >
        int64_t(g_packWidestLeaf.first) * g_packWidestLeaf.second)
        leaf = g_packTallestLeaf;
    dw = item.w - leaf.first;
    dh = item.h - leaf.second;
    const float limit = float(MAX_EXTENT);
    if (float(dw) / a > float(dh)) {
        for (;;) {
            float q = float(dw) / a;
            if (q > limit || dw > MAX_EXTENT) return false;
            dh = int(q);
            if (RatioClose(dw, dh, a)) break;
            ++dw;
        }
    } else {
        for (;;) {
            float q = float(dh) * a;
            if (std::fabs(q) > limit || dh > MAX_EXTENT) return false;
            dw = int(q);
            if (RatioClose(dw, dh, a)) break;
            ++dh;
        }
    }
    return true;
}

// ---------------------------------------------------------------- subtree summaries
//
// Every node keeps sizes that cover its subtree's free leaves (see PackNode)
// and the number of its inner nodes.  A search skips a subtree whose sizes
// cannot hold the item, so an insertion costs about the depth of the tree
// instead of its size.

using Size = std::pair<int, int>;

// The sizes of a node from its children's (or its own rectangle).  The
// children's lists, each by growing width and falling height, are merged into
// the sizes no other covers; while there are too many, the two neighbours
// whose common cover adds the least area are replaced by it.  The largest
// width and the largest height stay exact.  True when they changed.
bool SummarizeSizes(PackNode* n)
{
    int w[2 * PACK_SUMMARY_SIZE];  // widest first until the end
    int h[2 * PACK_SUMMARY_SIZE];
    int count = 0;
    if (!n->left) {
        if (!n->used) {
            w[0] = n->rect.w;
            h[0] = n->rect.h;
            count = 1;
        }
    } else {
        const PackNode* l = n->left.get();
        const PackNode* r = n->right.get();
        int i = l->freeCount - 1, j = r->freeCount - 1;
        // Widest first, so a size is kept only when it is higher than every wider one.
        while (i >= 0 || j >= 0) {
            Size next;
            if (j < 0 || (i >= 0 && l->freeSizes[size_t(i)] > r->freeSizes[size_t(j)]))
                next = l->freeSizes[size_t(i--)];
            else
                next = r->freeSizes[size_t(j--)];
            if (count > 0 && h[count - 1] >= next.second) continue;
            w[count] = next.first;
            h[count] = next.second;
            ++count;
        }
        // Here by falling width and growing height; the neighbours whose
        // common cover adds the least area merge while there are too many.
        while (count > PACK_SUMMARY_SIZE) {
            int best = 0;
            int64_t bestArea = INT64_MAX;
            for (int k = 0; k + 1 < count; ++k) {
                const int64_t a = int64_t(w[k] - w[k + 1]) * (int64_t(h[k + 1]) - h[k]);
                if (a < bestArea) {
                    bestArea = a;
                    best = k;
                }
            }
            h[best] = h[best + 1];
            for (int k = best + 1; k + 1 < count; ++k) {
                w[k] = w[k + 1];
                h[k] = h[k + 1];
            }
            --count;
        }
    }
    // Stored by growing width.
    bool changed = count != n->freeCount;
    for (int k = 0; k < count; ++k) {
        const Size size(w[count - 1 - k], h[count - 1 - k]);
        if (!changed && n->freeSizes[size_t(k)] != size) changed = true;
        n->freeSizes[size_t(k)] = size;
    }
    n->freeCount = count;
    return changed;
}

void Summarize(PackNode* n)
{
    n->innerCount = n->left ? 1 + n->left->innerCount + n->right->innerCount : 0;
    SummarizeSizes(n);
}

// After an insertion below leaf's ancestors: their sizes change only as far
// up as they keep changing; their counts all change, but only the random
// order reads them.
void SummarizeUp(PackNode* leaf)
{
    Summarize(leaf);
    bool sizes = true;
    for (PackNode* n = leaf->parent; n && (sizes || g_packRandomMode); n = n->parent) {
        n->innerCount = 1 + n->left->innerCount + n->right->innerCount;
        if (sizes) sizes = SummarizeSizes(n);
    }
}

int WidestFree(const PackNode* n) { return n->freeCount > 0 ? n->freeSizes[size_t(n->freeCount - 1)].first : -1; }
int TallestFree(const PackNode* n) { return n->freeCount > 0 ? n->freeSizes[0].second : -1; }

// No free leaf of the subtree can hold the item.
bool NothingFits(const PackNode* n, const PackItem& item)
{
    const int count = n->freeCount;
    if (count <= 0 || WidestFree(n) < item.w || TallestFree(n) < item.h) return true;
    for (int k = 0; k < count; ++k) {
        const Size& size = n->freeSizes[size_t(k)];
        if (size.first >= item.w) return size.second < item.h;
    }
    return true;
}

PackNode* NewLeaf(PackNode* parent, const PackItem& rect)
{
    auto* leaf = new PackNode;
    leaf->rect = rect;
    leaf->parent = parent;
    Summarize(leaf);
    return leaf;
}

// Splits a free leaf larger than the item: the left child matches the item
// in one direction.
void SplitLeaf(PackNode* node, const PackItem& item)
{
    const PackItem& r = node->rect;
    const int dw = r.w - item.w;
    const int dh = r.h - item.h;
    node->stacked = !(dw > dh);
    // No summary until the insertion is done: the next one must count as changed.
    node->freeCount = -1;
    if (!node->stacked) {
        node->left.reset(NewLeaf(node, PackItem{r.x, r.y, item.w, r.h, -1}));
        node->right.reset(NewLeaf(node, PackItem{r.x + item.w, r.y, r.w - item.w, r.h, -1}));
    } else {
        node->left.reset(NewLeaf(node, PackItem{r.x, r.y, r.w, item.h, -1}));
        node->right.reset(NewLeaf(node, PackItem{r.x, r.y + item.h, r.w, r.h - item.h, -1}));
    }
}

// A free leaf as large as the item or larger takes it: split until a leaf
// matches it exactly, which becomes used.
PackNode* TakeLeaf(PackNode* node, const PackItem& item)
{
    for (;;) {
        PackItem& r = node->rect;
        if (r.w == item.w && r.h == item.h) {
            node->used = true;
            node->id = item.id;
            r.id = item.id;
            node->freeCount = 0;
            WidenBounds(r);
            return node;
        }
        SplitLeaf(node, item);
        node = node->left.get();
    }
}

// The child the walk visits first at an inner node: in random mode the
// alternation counter goes up by one and picks it, otherwise the child
// overlapping the placed items' box more (the left one on a tie).
bool RightFirst(const PackNode* node)
{
    if (g_packRandomMode) return ++g_packAlternate % 2 != 0;
    return OverlapFigure(node->left->rect) < OverlapFigure(node->right->rect);
}

// Depth-first search for a free leaf that takes the item, without recursion
// (a column of many items makes a deep tree); returns the leaf that took it.
PackNode* FullWalk(PackNode* start, const PackItem& item)
{
    s_insertStack.clear();
    s_insertStack.push_back(start);
    while (!s_insertStack.empty()) {
        PackNode* node = s_insertStack.back();
        s_insertStack.pop_back();
        for (;;) {
            if (node->left) {
                PackNode* first = node->left.get();
                PackNode* second = node->right.get();
                if (RightFirst(node)) std::swap(first, second);
                s_insertStack.push_back(second);
                s_insertStack.push_back(first);
                break;
            }
            if (node->used) break;
            PackItem& r = node->rect;
            if (r.w < item.w || r.h < item.h) {
                if (r.w > g_packWidestLeaf.first) g_packWidestLeaf = {r.w, r.h};
                if (r.h > g_packTallestLeaf.second) g_packTallestLeaf = {r.w, r.h};
                break;
            }
            return TakeLeaf(node, item);
        }
    }
    return nullptr;
}

// The same search, passing over every subtree whose summary shows that
// nothing fits: it meets the leaves that can take the item in the same order
// and takes the same one.  The alternation counter still counts the inner
// nodes of what is passed over, where the full walk would have visited them;
// the leaf statistics miss the leaves passed over.
PackNode* PrunedWalk(PackNode* start, const PackItem& item)
{
    // An entry that cannot fit stands only for its count.
    struct Entry {
        PackNode* node;
        bool fits;
    };
    static std::vector<Entry> stack;
    stack.clear();
    stack.push_back({start, !NothingFits(start, item)});
    while (!stack.empty()) {
        Entry e = stack.back();
        stack.pop_back();
        if (!e.fits) {
            if (g_packRandomMode) g_packAlternate += e.node->innerCount;
            continue;
        }
        PackNode* node = e.node;
        while (node->left) {
            PackNode* first = node->left.get();
            PackNode* second = node->right.get();
            bool firstFits = !NothingFits(first, item);
            bool secondFits = !NothingFits(second, item);
            if (g_packRandomMode) {
                if (RightFirst(node)) {
                    std::swap(first, second);
                    std::swap(firstFits, secondFits);
                }
                if (!firstFits) {
                    g_packAlternate += first->innerCount;
                    if (!secondFits) {
                        g_packAlternate += second->innerCount;
                        node = nullptr;
                        break;
                    }
                    node = second;
                    continue;
                }
                stack.push_back({second, secondFits});
                node = first;
            } else {
                // Sorted: only the order among children that may fit matters.
                if (!firstFits && !secondFits) {
                    node = nullptr;
                    break;
                }
                if (firstFits && secondFits) {
                    if (RightFirst(node)) std::swap(first, second);
                    stack.push_back({second, true});
                    node = first;
                } else {
                    node = firstFits ? first : second;
                }
            }
        }
        // A leaf's summary is its own size: one that may fit does.
        if (node) return TakeLeaf(node, item);
    }
    return nullptr;
}

// The statistic a full walk that found no place leaves: the first leaf, in
// the walk's order, of the largest width (or height).  Found by going down
// towards it, with the alternation counter following the walk from `counter`.
Size FirstLargestLeaf(const PackNode* node, bool wide, int counter)
{
    auto largest = [wide](const PackNode* n) { return wide ? WidestFree(n) : TallestFree(n); };
    const int target = largest(node);
    if (target < 0) return Size(-1, -1);
    while (node->left) {
        const PackNode* first = node->left.get();
        const PackNode* second = node->right.get();
        bool rightFirst;
        if (g_packRandomMode)
            rightFirst = ++counter % 2 != 0;
        else
            rightFirst = OverlapFigure(first->rect) < OverlapFigure(second->rect);
        if (rightFirst) std::swap(first, second);
        if (largest(first) == target) {
            node = first;
        } else {
            counter += first->innerCount;
            node = second;
        }
    }
    return Size(node->rect.w, node->rect.h);
}

// The packers' insertion: the pruned search, then the summaries brought up
// to date.  When it finds no place, the counter and the leaf statistics are
// set as the full walk leaves them.
PackItem* Insert(PackNode* root, const PackItem& item)
{
    const int alternate = g_packAlternate;
    if (PackNode* leaf = PrunedWalk(root, item)) {
        SummarizeUp(leaf);
        return &leaf->rect;
    }
    g_packAlternate = alternate + (g_packRandomMode ? root->innerCount : 0);
    g_packWidestLeaf = FirstLargestLeaf(root, true, alternate);
    g_packTallestLeaf = FirstLargestLeaf(root, false, alternate);
    return nullptr;
}

// A used leaf made larger: it becomes free and takes its item again at the
// same place, leaving a free remainder beside it.
void GrowUsedLeaf(PackNode* node, int dw, int dh, std::vector<std::tuple<PackNode*, int, int>>& work)
{
    const PackItem old = node->rect;
    if (dw > 0) {
        node->used = false;
        node->id = -1;
        node->rect.id = -1;
        node->rect.w += dw;
        PackNodeInsert(node, old);
        if (dh > 0) {
            node->rect.h += dh;
            work.emplace_back(node->right.get(), 0, dh);
            work.emplace_back(node->left.get(), 0, dh);
        }
    } else if (dh > 0) {
        node->used = false;
        node->id = -1;
        node->rect.id = -1;
        node->rect.h += dh;
        PackNodeInsert(node, old);
    }
}

}  // namespace

PackNode::~PackNode() { PackNodeFree(this); }

void PackNodeFree(PackNode* node)
{
    if (!node) return;
    std::vector<std::unique_ptr<PackNode>> pending;
    if (node->left) pending.push_back(std::move(node->left));
    if (node->right) pending.push_back(std::move(node->right));
    while (!pending.empty()) {
        std::unique_ptr<PackNode> n = std::move(pending.back());
        pending.pop_back();
        if (n->left) pending.push_back(std::move(n->left));
        if (n->right) pending.push_back(std::move(n->right));
    }
}

void PackNodeReset(PackNode* node)
{
    PackNodeFree(node);
    node->rect = PackItem();
    node->id = -1;
    node->used = false;
    node->stacked = false;
    Summarize(node);
}

float PackSaneAspect(float aspect)
{
    if (!std::isfinite(aspect) || aspect <= 0.0f) return 1.0f;
    return std::min(10000.0f, std::max(1.0f / 10000.0f, aspect));
}

PackItem* PackNodeInsert(PackNode* start, const PackItem& item)
{
    PackNode* leaf = FullWalk(start, item);
    return leaf ? &leaf->rect : nullptr;
}

void PackNodeGrow(PackNode* start, int dw0, int dh0) { GrowTree(start, dw0, dh0, nullptr); }

namespace {

void GrowTree(PackNode* start, int dw0, int dh0, std::vector<PackNode*>* touched)
{
    // Subtrees grow independently, so a work list replaces the recursion.
    std::vector<std::tuple<PackNode*, int, int>> work;
    work.emplace_back(start, dw0, dh0);
    while (!work.empty()) {
        PackNode* node;
        int dw, dh;
        std::tie(node, dw, dh) = work.back();
        work.pop_back();
        for (;;) {
            if (touched) touched->push_back(node);
            if (node->used) {
                GrowUsedLeaf(node, dw, dh, work);
                break;
            }
            PackItem& r = node->rect;
            if (dw > 0) {
                r.w += dw;
                if (dh > 0) r.h += dh;
                if (!node->left) break;
                PackNode* left = node->left.get();
                PackNode* right = node->right.get();
                if (!node->stacked) {
                    if (dh > 0) {
                        work.emplace_back(right, dw, dh);
                        node = left;
                        dw = 0;
                    } else {
                        node = right;
                        dh = 0;
                    }
                } else {
                    work.emplace_back(left, dw, 0);
                    node = right;
                }
            } else {
                if (dh <= 0) break;
                r.h += dh;
                if (!node->left) break;
                if (!node->stacked) {
                    work.emplace_back(node->right.get(), 0, dh);
                    node = node->left.get();
                } else {
                    node = node->right.get();
                }
            }
        }
    }
}

// Grows the packing tree and brings the summaries of the nodes it touched
// (the root and the nodes at the far edges) up to date, children first.
void Grow(int dw, int dh)
{
    static std::vector<PackNode*> touched;
    touched.clear();
    GrowTree(&g_packRoot, dw, dh, &touched);
    for (size_t k = touched.size(); k-- > 0;) Summarize(touched[k]);
}

}  // namespace

bool PackTreeGrow(const std::vector<int>& sizes, std::vector<std::vector<int>>& result, float aspect,
                  bool randomOrder, bool firstItemFirst)
{
    const float a = PackSaneAspect(aspect);
    std::vector<PackItem> items = MakeItems(sizes);
    g_packRandomMode = randomOrder;
    g_packAlternate = 0;
    if (!randomOrder) SortByArea(items);
    if (firstItemFirst) {
        auto it = std::find_if(items.begin(), items.end(), [](const PackItem& i) { return i.id == 0; });
        if (it != items.end()) std::rotate(items.begin(), it, it + 1);
    }
    PackNodeReset(&g_packRoot);
    g_packRoot.rect = PackItem{0, 0, 1, 1, -1};
    Summarize(&g_packRoot);
    g_packBounds = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};

    int64_t extentW = 1;
    int64_t extentH = 1;
    bool all = true;
    for (size_t p : VisitOrder(items.size(), randomOrder, firstItemFirst)) {
        PackItem& item = items[p];
        bool placed = false;
        for (int attempt = 0; attempt <= MAX_GROWTHS; ++attempt) {
            g_packWidestLeaf = {-1, -1};
            g_packTallestLeaf = {-1, -1};
            if (PackItem* r = Insert(&g_packRoot, item)) {
                item.x = r->x;
                item.y = r->y;
                placed = true;
                break;
            }
            if (attempt == MAX_GROWTHS) break;
            int dw = 0, dh = 0;
            if (!GrowthFor(item, a, dw, dh)) break;
            if (extentW + std::max(dw, 0) > MAX_EXTENT || extentH + std::max(dh, 0) > MAX_EXTENT) break;
            extentW += std::max(dw, 0);
            extentH += std::max(dh, 0);
            Grow(dw, dh);
        }
        if (!placed) all = false;
    }
    if (!all) return false;

    std::vector<int> bin;
    bin.reserve(items.size() * 4);
    for (const PackItem& item : items) {
        bin.push_back(item.id);
        bin.push_back(item.x);
        bin.push_back(item.y);
        bin.push_back(item.y);
    }
    result.push_back(std::move(bin));
    return true;
}

bool PackTreeFixed(const std::vector<int>& sizes, std::vector<std::vector<int>>& result, int binW, int binH,
                   bool randomOrder)
{
    std::vector<PackItem> items = MakeItems(sizes);
    g_packRandomMode = randomOrder;
    g_packAlternate = 0;
    if (!randomOrder) SortByArea(items);
    PackNodeReset(&g_packRoot);
    g_packRoot.rect = PackItem{0, 0, binW, binH, -1};
    Summarize(&g_packRoot);
    // A fresh box, so the result does not depend on the previous packing.
    g_packBounds = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};

    std::vector<bool> placed(items.size(), false);
    for (size_t p : VisitOrder(items.size(), randomOrder, false)) {
        g_packWidestLeaf = {-1, -1};
        g_packTallestLeaf = {-1, -1};
        if (PackItem* r = Insert(&g_packRoot, items[p])) {
            items[p].x = r->x;
            items[p].y = r->y;
            placed[p] = true;
        }
    }
    std::vector<int> bin;
    for (size_t k = 0; k < items.size(); ++k) {
        if (!placed[k]) continue;
        bin.push_back(items[k].id);
        bin.push_back(items[k].x);
        bin.push_back(items[k].y);
        bin.push_back(items[k].y);
    }
    result.push_back(std::move(bin));
    return true;
}
