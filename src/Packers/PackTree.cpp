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
}

float PackSaneAspect(float aspect)
{
    if (!std::isfinite(aspect) || aspect <= 0.0f) return 1.0f;
    return std::min(10000.0f, std::max(1.0f / 10000.0f, aspect));
}

PackItem* PackNodeInsert(PackNode* start, const PackItem& item)
{
    // Depth first, without recursion: a column of many items makes a deep tree.
    s_insertStack.clear();
    s_insertStack.push_back(start);
    while (!s_insertStack.empty()) {
        PackNode* node = s_insertStack.back();
        s_insertStack.pop_back();
        for (;;) {
            if (node->left) {
                PackNode* first = node->left.get();
                PackNode* second = node->right.get();
                if (!g_packRandomMode) {
                    if (OverlapFigure(node->left->rect) < OverlapFigure(node->right->rect)) std::swap(first, second);
                } else if (++g_packAlternate % 2 != 0) {
                    std::swap(first, second);
                }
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
            if (r.w == item.w && r.h == item.h) {
                node->used = true;
                node->id = item.id;
                r.id = item.id;
                WidenBounds(r);
                return &r;
            }
            const int dw = r.w - item.w;
            const int dh = r.h - item.h;
            node->left = std::make_unique<PackNode>();
            node->right = std::make_unique<PackNode>();
            if (dw > dh) {
                node->left->rect = PackItem{r.x, r.y, item.w, r.h, -1};
                node->right->rect = PackItem{r.x + item.w, r.y, r.w - item.w, r.h, -1};
            } else {
                node->left->rect = PackItem{r.x, r.y, r.w, item.h, -1};
                node->right->rect = PackItem{r.x, r.y + item.h, r.w, r.h - item.h, -1};
            }
            node = node->left.get();
        }
    }
    return nullptr;
}

void PackNodeGrow(PackNode* start, int dw0, int dh0)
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
                if (left->rect.y == right->rect.y) {
                    if (dh > 0) {
                        work.emplace_back(right, dw, dh);
                        node = left;
                        dw = 0;
                    } else {
                        node = right;
                        dh = 0;
                    }
                } else if (left->rect.x == right->rect.x) {
                    work.emplace_back(left, dw, 0);
                    node = right;
                } else {
                    break;
                }
            } else {
                if (dh <= 0) break;
                r.h += dh;
                if (!node->left) break;
                PackNode* left = node->left.get();
                PackNode* right = node->right.get();
                if (left->rect.y == right->rect.y) {
                    work.emplace_back(right, 0, dh);
                    node = left;
                } else if (left->rect.x == right->rect.x) {
                    node = right;
                } else {
                    break;
                }
            }
        }
    }
}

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
            if (PackItem* r = PackNodeInsert(&g_packRoot, item)) {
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
            PackNodeGrow(&g_packRoot, dw, dh);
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
    // A fresh box, so the result does not depend on the previous packing.
    g_packBounds = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};

    std::vector<bool> placed(items.size(), false);
    for (size_t p : VisitOrder(items.size(), randomOrder, false)) {
        g_packWidestLeaf = {-1, -1};
        g_packTallestLeaf = {-1, -1};
        if (PackItem* r = PackNodeInsert(&g_packRoot, items[p])) {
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
