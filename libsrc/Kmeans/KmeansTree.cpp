// Every float expression here is written once and used by both the kept and
// the recomputed vectors; the file builds without contraction into fused
// multiply-adds, so both give the same bits.
#include "Kmeans/KmeansTree.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>

#include "platform/Platform.h"

namespace {

// The bits of each coordinate of an invalid centre, as SetInvalid's 0xFF bytes leave them; the
// pattern is a float NaN, which compares unequal even to itself, so IsInvalid tests bits.
constexpr uint32_t kInvalidBits = 0xFFFFFFFFu;

// Smallest bits with 2 to the bits at least n, capped at 31 to keep the shift within int: n = 5
// gives 3, n = 8 gives 3, n of 1 or less gives 0.
int Log2Ceil(int n)
{
    int bits = 0;
    while (bits < 31 && (1 << bits) < n) ++bits;
    return bits;
}

}  // namespace

// Every coordinate must carry the pattern; d of 0 counts as invalid, since the loop never runs.
bool KmeansTree::IsInvalid(const float* centre, int d)
{
    for (int j = 0; j < d; ++j) {
        uint32_t bits;
        std::memcpy(&bits, centre + j, sizeof bits);
        if (bits != kInvalidBits) return false;
    }
    return true;
}

void KmeansTree::SetInvalid(float* centre, int d) { std::memset(centre, 0xFF, size_t(d) * sizeof(float)); }

// Order matters: BuildNode finishes before Bytes sizes the budget from the reserved headers,
// ChooseStored then hands out offsets in m_vectors, and only then can FinishNode fill the kept
// vectors.
KmeansTree::KmeansTree(int n, int d, const float* points, int minStored, size_t storedFloats)
    : m_n(n), m_d(d), m_points(points)
{
    m_order.resize(size_t(n));
    std::iota(m_order.begin(), m_order.end(), 0);
    // Every inner node has two non-empty children: at most 2n - 1 nodes, and
    // the vector never moves while nodes are built.
    m_nodes.reserve(size_t(2) * size_t(n) - 1);
    m_box.resize(size_t(2) * size_t(d));
    m_mean.resize(size_t(d));
    // One row of d floats per level: a sum pass goes one level deeper only into the smaller child,
    // of at most half the points, so levels stay within Log2Ceil(n); n = 1000 gives 13 rows.
    m_scratch.resize(size_t(Log2Ceil(n) + 3) * size_t(d));
    m_distances.resize(size_t(n));
    BuildNode(0, n - 1, 0);
    if (storedFloats == 0) {
        // Everything the tree holds stays within half the points' block:
        // the kept vectors get what the headers and buffers leave.
        const size_t half = size_t(n) * size_t(d) * sizeof(float) / 2;
        // m_vectors is still empty here, so rest is headers, index list and working buffers; with
        // n = 1000 and d = 100, half is 200000 bytes and the kept vectors get the difference, in
        // floats.
        const size_t rest = Bytes();
        storedFloats = half > rest ? (half - rest) / sizeof(float) : 0;
    }
    ChooseStored(minStored, storedFloats);
    FinishNode(0, Scratch(0), 0);
}

// Capacities, not sizes: reserved node slots count even when fewer nodes were built; the step's
// candidate, sum and count vectors are not included.
size_t KmeansTree::Bytes() const
{
    return m_nodes.capacity() * sizeof(KmeansTreeNode) + m_order.capacity() * sizeof(int) +
           (m_vectors.capacity() + m_box.capacity() + m_scratch.capacity() + m_mean.capacity() +
            m_distances.capacity()) *
               sizeof(float);
}

float* KmeansTree::Scratch(int level) { return m_scratch.data() + size_t(level) * size_t(m_d); }

// Runs in every recursive pass; the text is built and the hook called only when the timer is due.
void KmeansTree::Pulse()
{
    if (!m_timer.Due()) return;
    char text[64];
    std::snprintf(text, sizeof text, "kmeans attempt %d step %d", m_attempt, m_step);
    KeepAlive(text);
}

// ---------------------------------------------------------------- building

int KmeansTree::BuildNode(int first, int last, int depth)
{
    Pulse();
    // Nodes are numbered in the order built: a parent precedes its lower subtree, which precedes
    // its upper one. Indices, not references, are held across the recursive calls.
    const int index = int(m_nodes.size());
    m_nodes.emplace_back();
    const int count = last - first + 1;
    m_nodes[size_t(index)].count = count;
    m_nodes[size_t(index)].first = first;

    // The split dimension: the largest half-size, the lowest dimension on ties.
    const int d = m_d;
    int dim = 0;
    // Starts below any half-size, so dimension 0 is taken first and a later one only when strictly
    // larger.
    float largest = -1;
    float split = 0, low = 0;
    {
        float* lo = m_box.data();
        float* hi = lo + d;
        std::copy_n(Point(first), d, lo);
        std::copy_n(Point(first), d, hi);
        for (int p = first + 1; p <= last; ++p) {
            const float* x = Point(p);
            for (int j = 0; j < d; ++j) {
                lo[j] = std::min(lo[j], x[j]);
                hi[j] = std::max(hi[j], x[j]);
            }
        }
        for (int j = 0; j < d; ++j) {
            const float half = (hi[j] - lo[j]) * 0.5f;
            if (half > largest) {
                largest = half;
                dim = j;
            }
        }
        split = (lo[dim] + hi[dim]) * 0.5f;
        low = lo[dim];
    }
    // Such a leaf may hold several points; FinishNode and SumInto take its sum as its first point
    // times count.
    if (!(largest > 0)) return index;  // all points of the node coincide: a leaf

    // Two cursors: lower points (below the split) to the front.
    auto partition = [&](auto isLower) {
        // Example with split 2 over 3, 1, 2: b's 2 is upper so b moves; then 3 at a and 1 at b are
        // swapped; lower ends at 1 with the order 1, 3, 2.
        int a = first, b = last, lower = 0;
        while (a <= b) {
            bool placedLower = isLower(Point(a)[dim]);
            bool placedUpper = !isLower(Point(b)[dim]);
            if (!placedLower && !placedUpper) {
                std::swap(m_order[size_t(a)], m_order[size_t(b)]);
                placedLower = placedUpper = true;
            }
            if (placedLower) {
                ++a;
                ++lower;
            }
            if (placedUpper) --b;
        }
        return lower;
    };
    int lower = partition([split](float x) { return x < split; });
    // A centre that rounds onto the lowest value (or overflows) leaves one
    // side empty: split off the lowest value instead.
    if (lower == 0 || lower == count) lower = partition([low](float x) { return x <= low; });

    // lower is at least 1 and below count, so both ranges are non-empty; the lower child is built
    // first and gets index + 1.
    const int lowerChild = BuildNode(first, first + lower - 1, depth + 1);
    const int upperChild = BuildNode(first + lower, last, depth + 1);
    m_nodes[size_t(index)].lower = lowerChild;
    m_nodes[size_t(index)].upper = upperChild;
    return index;
}

void KmeansTree::ChooseStored(int minStored, size_t storedFloats)
{
    std::vector<int> large;
    for (size_t i = 0; i < m_nodes.size(); ++i)
        if (m_nodes[i].count >= minStored) large.push_back(int(i));
    // Largest nodes first; stable, so equal counts keep node order and the node built earlier
    // wins.
    std::stable_sort(large.begin(), large.end(),
                     [this](int a, int b) { return m_nodes[size_t(a)].count > m_nodes[size_t(b)].count; });
    const size_t each = size_t(3) * size_t(m_d);
    size_t used = 0;
    for (int i : large) {
        // Written as a subtraction since used never exceeds storedFloats, while used + each could
        // wrap at kKmeansUnboundedFloats. Example: 1000 floats with d = 100 keep three nodes at
        // offsets 0, 300 and 600.
        if (storedFloats - used < each) break;
        m_nodes[size_t(i)].vectors = int64_t(used);
        used += each;
        ++m_storedNodes;
    }
    m_vectors.assign(used, 0.0f);
}

// The sum of the node into sum (the buffer of its level), its own cost, and
// its kept vectors.  The larger child shares the parent's buffer and the
// smaller one takes the next level's, so the buffers in use grow with the
// logarithm of n; lower + upper is the same sum whichever was computed first.
void KmeansTree::FinishNode(int node, float* sum, int level)
{
    Pulse();
    KmeansTreeNode& self = m_nodes[size_t(node)];
    const int d = m_d;
    if (IsLeaf(self)) {
        const float* x = Point(self.first);
        const float count = float(self.count);
        for (int j = 0; j < d; ++j) sum[j] = x[j] * count;
        self.cost = 0;
    } else {
        const int lowerIndex = self.lower, upperIndex = self.upper;
        const bool lowerLarger = m_nodes[size_t(lowerIndex)].count >= m_nodes[size_t(upperIndex)].count;
        const int big = lowerLarger ? lowerIndex : upperIndex;
        const int small = lowerLarger ? upperIndex : lowerIndex;
        float* other = Scratch(level + 1);
        FinishNode(big, sum, level);
        FinishNode(small, other, level + 1);
        const float* lowerSum = lowerLarger ? sum : other;
        const float* upperSum = lowerLarger ? other : sum;
        const float count = float(self.count);
        // m_mean is one shared buffer, filled only after both children returned, so the recursion
        // cannot overwrite it while it is read.
        for (int j = 0; j < d; ++j) m_mean[size_t(j)] = (lowerSum[j] + upperSum[j]) / count;
        const KmeansTreeNode& lowerNode = m_nodes[size_t(lowerIndex)];
        const KmeansTreeNode& upperNode = m_nodes[size_t(upperIndex)];
        // Each child's cost moved onto the parent's mean; their sum is the squared distances of
        // all the node's points to that mean.
        const float own = NodeCost(upperNode, upperSum, m_mean.data()) + NodeCost(lowerNode, lowerSum, m_mean.data());
        for (int j = 0; j < d; ++j) sum[j] = lowerSum[j] + upperSum[j];
        m_nodes[size_t(node)].cost = own;
    }
    const KmeansTreeNode& done = m_nodes[size_t(node)];
    if (done.vectors >= 0) {
        float* kept = m_vectors.data() + done.vectors;
        std::copy_n(sum, d, kept);
        const float* centre = nullptr;
        const float* half = nullptr;
        // The kept block is still zero, so Box has to recompute from the points; the offset is
        // restored at once, and m_box's result is copied in behind the sum.
        m_nodes[size_t(node)].vectors = -1;  // computed from the points this once
        Box(node, centre, half);
        m_nodes[size_t(node)].vectors = kept - m_vectors.data();
        std::copy_n(centre, d, kept + d);
        std::copy_n(half, d, kept + 2 * d);
    }
}

// ---------------------------------------------------------------- vectors

void KmeansTree::Box(int node, const float*& centre, const float*& half)
{
    const KmeansTreeNode& self = m_nodes[size_t(node)];
    const int d = m_d;
    // Kept layout per node: sum, then box centre, then half-size, d floats each.
    if (self.vectors >= 0) {
        centre = m_vectors.data() + self.vectors + d;
        half = centre + d;
        return;
    }
    float* lo = m_box.data();
    float* hi = lo + d;
    std::copy_n(Point(self.first), d, lo);
    std::copy_n(Point(self.first), d, hi);
    for (int p = self.first + 1; p < self.first + self.count; ++p) {
        const float* x = Point(p);
        for (int j = 0; j < d; ++j) {
            lo[j] = std::min(lo[j], x[j]);
            hi[j] = std::max(hi[j], x[j]);
        }
    }
    // From bounds to centre and half-size in place: lo 1 and hi 5 give centre 3 and half 2.
    for (int j = 0; j < d; ++j) {
        const float l = lo[j], h = hi[j];
        lo[j] = (l + h) * 0.5f;
        hi[j] = (h - l) * 0.5f;
    }
    // Both point into m_box, so they hold only until the next recomputing Box call; NodeStep and
    // SeedUpdate finish with them before recursing.
    centre = lo;
    half = hi;
}

const float* KmeansTree::Sum(int node, int level)
{
    const KmeansTreeNode& self = m_nodes[size_t(node)];
    // A kept sum is returned in place; otherwise the result lives in the level's scratch row until
    // that row is reused.
    if (self.vectors >= 0) return m_vectors.data() + self.vectors;
    float* out = Scratch(level);
    SumInto(node, out, level);
    return out;
}

void KmeansTree::SumInto(int node, float* out, int level)
{
    const KmeansTreeNode& self = m_nodes[size_t(node)];
    const int d = m_d;
    if (self.vectors >= 0) {
        std::copy_n(m_vectors.data() + self.vectors, d, out);
    } else if (IsLeaf(self)) {
        const float* x = Point(self.first);
        const float count = float(self.count);
        for (int j = 0; j < d; ++j) out[j] = x[j] * count;
    } else {
        // Mirrors FinishNode's descent so a recomputed sum gets the same bits as a kept one;
        // swapping the two operands of the final addition does not change a float sum.
        const bool lowerLarger = m_nodes[size_t(self.lower)].count >= m_nodes[size_t(self.upper)].count;
        const int big = lowerLarger ? self.lower : self.upper;
        const int small = lowerLarger ? self.upper : self.lower;
        float* other = Scratch(level + 1);
        SumInto(big, out, level);
        SumInto(small, other, level + 1);
        for (int j = 0; j < d; ++j) out[j] = out[j] + other[j];
    }
}

// The sums over the d coordinates run in sixteen lanes, folded in one fixed
// order at the end: both layouts call these same kernels, so they agree to
// the bit, and the lanes keep the processor's adders busy.
namespace {

using Lanes = float __attribute__((vector_size(16)));

inline Lanes Load(const float* p)
{
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline float Fold(Lanes a, Lanes b, Lanes c, Lanes e)
{
    const Lanes s = (a + b) + (c + e);
    return (s[0] + s[1]) + (s[2] + s[3]);
}

}  // namespace

float KmeansTree::SquaredDistance(const float* a, const float* b) const
{
    const int d = m_d;
    Lanes s0 = {0, 0, 0, 0}, s1 = s0, s2 = s0, s3 = s0;
    int j = 0;
    // Whole blocks of 16 coordinates go through the lanes, the rest one by one after the fold: d =
    // 20 folds 16 and adds 4; d below 16 starts from 0.
    for (; j + 16 <= d; j += 16) {
        const Lanes x0 = Load(a + j) - Load(b + j), x1 = Load(a + j + 4) - Load(b + j + 4);
        const Lanes x2 = Load(a + j + 8) - Load(b + j + 8), x3 = Load(a + j + 12) - Load(b + j + 12);
        s0 += x0 * x0;
        s1 += x1 * x1;
        s2 += x2 * x2;
        s3 += x3 * x3;
    }
    float s = Fold(s0, s1, s2, s3);
    for (; j < d; ++j) {
        const float x = a[j] - b[j];
        s += x * x;
    }
    return s;
}

// own cost + count * |sum / count - centre|^2: the squared distances of the
// node's points to the centre.
float KmeansTree::NodeCost(const KmeansTreeNode& node, const float* sum, const float* centre) const
{
    const int d = m_d;
    const float count = float(node.count);
    const Lanes n = {count, count, count, count};
    Lanes s0 = {0, 0, 0, 0}, s1 = s0, s2 = s0, s3 = s0;
    int j = 0;
    for (; j + 16 <= d; j += 16) {
        const Lanes x0 = Load(sum + j) / n - Load(centre + j), x1 = Load(sum + j + 4) / n - Load(centre + j + 4);
        const Lanes x2 = Load(sum + j + 8) / n - Load(centre + j + 8);
        const Lanes x3 = Load(sum + j + 12) / n - Load(centre + j + 12);
        s0 += x0 * x0;
        s1 += x1 * x1;
        s2 += x2 * x2;
        s3 += x3 * x3;
    }
    float s = Fold(s0, s1, s2, s3);
    for (; j < d; ++j) {
        const float x = sum[j] / count - centre[j];
        s += x * x;
    }
    // Example in one dimension: points 0 and 2 have sum 2, count 2, cost 2; against centre 3 the
    // mean 1 is 2 away, giving 2 + 2 * 4 = 10, which equals 9 + 1.
    return node.cost + count * s;
}

// No point of the box is closer to test than to best: with u = test - best,
// |u|^2 >= 2 (corner - best) . u for the box corner farthest along u.
bool KmeansTree::ShouldPrune(const float* boxCentre, const float* boxHalf, const float* centres, int best,
                             int test) const
{
    // A centre is never pruned against itself, so the closest one always stays a candidate.
    if (best == test) return false;
    const int d = m_d;
    const float* b = centres + size_t(best) * size_t(d);
    const float* t = centres + size_t(test) * size_t(d);
    const Lanes zero = {0, 0, 0, 0};
    Lanes l0 = zero, l1 = zero, r0 = zero, r1 = zero;
    int j = 0;
    for (; j + 8 <= d; j += 8) {
        const Lanes u0 = Load(t + j) - Load(b + j), u1 = Load(t + j + 4) - Load(b + j + 4);
        const Lanes c0 = Load(boxCentre + j), c1 = Load(boxCentre + j + 4);
        const Lanes h0 = Load(boxHalf + j), h1 = Load(boxHalf + j + 4);
        // Per lane, the corner is the box's upper side where u is positive, else its lower side.
        const Lanes corner0 = u0 > zero ? c0 + h0 : c0 - h0;
        const Lanes corner1 = u1 > zero ? c1 + h1 : c1 - h1;
        l0 += u0 * u0;
        l1 += u1 * u1;
        r0 += (corner0 - Load(b + j)) * u0;
        r1 += (corner1 - Load(b + j + 4)) * u1;
    }
    float lhs = Fold(l0, l1, zero, zero), rhs = Fold(r0, r1, zero, zero);
    for (; j < d; ++j) {
        const float u = t[j] - b[j];
        lhs += u * u;
        const float corner = u > 0 ? boxCentre[j] + boxHalf[j] : boxCentre[j] - boxHalf[j];
        rhs += (corner - b[j]) * u;
    }
    // Example in one dimension: best 0, test 10, box 1 .. 3: u 10, corner 3, 100 >= 60, pruned.
    // Coinciding centres give 0 >= 0, so a duplicate is pruned, and so is a tie in distance.
    return lhs >= 2 * rhs;
}

// ---------------------------------------------------------------- Lloyd step

float KmeansTree::KmeansStep(int k, float* centres, int* assignment)
{
    ++m_step;
    const size_t d = size_t(m_d);
    // Only valid centres become candidates; an invalid one gets no points and stays invalid below.
    m_cands.clear();
    for (int c = 0; c < k; ++c)
        if (!IsInvalid(centres + size_t(c) * d, m_d)) m_cands.push_back(c);
    m_sums.assign(size_t(k) * d, 0.0f);
    m_counts.assign(size_t(k), 0);
    // With no valid centre the cost is 0 and every centre is set invalid.
    const float cost = m_cands.empty() ? 0.0f : NodeStep(0, 0, m_cands.size(), centres, assignment);
    for (int c = 0; c < k; ++c) {
        float* centre = centres + size_t(c) * d;
        const int count = m_counts[size_t(c)];
        // A centre with no points, a duplicate of an earlier one included, becomes the invalid
        // pattern and drops out of the candidates next step.
        if (count == 0) {
            SetInvalid(centre, m_d);
            continue;
        }
        const float scale = 1.0f / float(count);
        const float* sum = m_sums.data() + size_t(c) * d;
        for (size_t j = 0; j < d; ++j) centre[j] = sum[j] * scale;
    }
    return cost;
}

// The candidates are m_cands[candFirst .. candFirst + candCount); a node that
// splits further stacks its kept ones after them.
float KmeansTree::NodeStep(int node, size_t candFirst, size_t candCount, const float* centres, int* assignment)
{
    Pulse();
    const size_t d = size_t(m_d);
    const float* boxCentre = nullptr;
    const float* boxHalf = nullptr;
    Box(node, boxCentre, boxHalf);

    // The candidate nearest the box centre, the first on equal distances; every pruning test below
    // is against it.
    int closest = m_cands[candFirst];
    float closestDistance = SquaredDistance(boxCentre, centres + size_t(closest) * d);
    for (size_t i = 1; i < candCount; ++i) {
        const int c = m_cands[candFirst + i];
        const float distance = SquaredDistance(boxCentre, centres + size_t(c) * d);
        if (distance < closestDistance) {
            closestDistance = distance;
            closest = c;
        }
    }

    const KmeansTreeNode& self = m_nodes[size_t(node)];
    if (!IsLeaf(self)) {
        // Survivors are pushed after the current list, so children read a slice of a stack that
        // may still grow; indices are used because the vector can reallocate.
        const size_t keptFirst = m_cands.size();
        for (size_t i = 0; i < candCount; ++i) {
            const int c = m_cands[candFirst + i];
            if (!ShouldPrune(boxCentre, boxHalf, centres, closest, c)) m_cands.push_back(c);
        }
        const size_t kept = m_cands.size() - keptFirst;
        // One survivor means every point of the node goes to closest, and a leaf's coinciding
        // points have the box centre itself as their location; both fall through to the whole-node
        // assignment.
        if (kept > 1) {
            const int upper = self.upper, lower = self.lower;
            // Upper before lower, always, since the order of additions into m_sums decides the
            // bits.
            const float upperCost = NodeStep(upper, keptFirst, kept, centres, assignment);
            const float lowerCost = NodeStep(lower, keptFirst, kept, centres, assignment);
            m_cands.resize(keptFirst);
            return upperCost + lowerCost;
        }
        m_cands.resize(keptFirst);
    }

    // Scratch level 0 is free here: no other sum is in use on the way back up.
    const float* sum = Sum(node, 0);
    float* target = m_sums.data() + size_t(closest) * d;
    for (size_t j = 0; j < d; ++j) target[j] += sum[j];
    m_counts[size_t(closest)] += self.count;
    if (assignment)
        for (int p = self.first; p < self.first + self.count; ++p) assignment[m_order[size_t(p)]] = closest;
    return NodeCost(self, sum, centres + size_t(closest) * d);
}

// ---------------------------------------------------------------- seeding

void KmeansTree::SeedPlusPlus(int k, float* centres)
{
    m_step = 0;
    const size_t d = size_t(m_d);
    // Every node starts with seed 0, the first centre, as the one nearest seed of its points.
    for (KmeansTreeNode& node : m_nodes) node.seedCluster = 0;

    const int r1 = ProjectRand();
    const int r2 = ProjectRand();
    const int x = r1 * 32767 + r2;
    // The double modulo keeps a negative x in range: x = -7 with n = 5 gives -2, then 3.
    const int first = ((x % m_n) + m_n) % m_n;
    std::copy_n(Point(first), d, centres);
    float total = 0;
    for (int p = 0; p < m_n; ++p) {
        Pulse();
        // Distances are kept by tree position, the order the walk below reads them in.
        m_distances[size_t(p)] = SquaredDistance(Point(p), centres);
        total += m_distances[size_t(p)];
    }

    for (int c = 1; c < k; ++c) {
        int chosen = -1;
        float walkTotal = total;
        // After the first seed, total is SeedUpdate's node-cost sum, not the walk's own running
        // sum, so the walk can fall short of the cutoff; it then draws again.
        while (chosen < 0) {
            float cutoff = float(ProjectRand()) / float(PROJECT_RAND_MAX) * walkTotal;
            if (cutoff != cutoff) cutoff = 0;  // 0 x an infinite total
            float running = 0;
            for (int p = 0; p < m_n; ++p) {
                running += m_distances[size_t(p)];
                // A zero distance adds nothing, so such a position is chosen only as position 0
                // with cutoff 0; when every distance is 0, seeds repeat position 0.
                if (running >= cutoff) {
                    chosen = p;
                    break;
                }
            }
            // Squared distances too large for floats leave a total no walk
            // can reach: draw against the walk's own sum.
            if (chosen < 0 && !std::isfinite(walkTotal)) walkTotal = running;
        }
        std::copy_n(Point(chosen), d, centres + size_t(c) * d);
        // SeedUpdate also lowers the distances of the points that moved to the new seed, which the
        // next walk reads.
        total = SeedUpdate(0, c, centres);
    }
}

void KmeansTree::SetSeedCluster(int node, int c)
{
    KmeansTreeNode& self = m_nodes[size_t(node)];
    self.seedCluster = c;
    if (IsLeaf(self)) return;
    SetSeedCluster(self.lower, c);
    SetSeedCluster(self.upper, c);
}

// The cost of the node against the nearest seeds once seed c is added.
float KmeansTree::SeedUpdate(int node, int c, const float* centres)
{
    Pulse();
    const size_t d = size_t(m_d);
    const KmeansTreeNode& self = m_nodes[size_t(node)];
    // b is the seed nearest every point of the node, or -1 when they differ; a leaf never holds
    // -1.
    const int b = self.seedCluster;
    if (b != -1) {
        const float* boxCentre = nullptr;
        const float* boxHalf = nullptr;
        Box(node, boxCentre, boxHalf);
        // c cannot take any point: the node keeps b and its distances stay as they are. Tested
        // first, so a tie or a duplicate seed leaves the node with the older seed.
        if (ShouldPrune(boxCentre, boxHalf, centres, b, c)) return NodeCost(self, Sum(node, 0), centres + size_t(b) * d);
        // b cannot keep any point: the whole subtree moves to c and only its distances are
        // recomputed.
        if (ShouldPrune(boxCentre, boxHalf, centres, c, b)) {
            SetSeedCluster(node, c);
            const float* centre = centres + size_t(c) * d;
            for (int p = self.first; p < self.first + self.count; ++p)
                m_distances[size_t(p)] = SquaredDistance(Point(p), centre);
            return NodeCost(self, Sum(node, 0), centre);
        }
        // For a leaf's single location one of the two tests holds in exact arithmetic; when
        // rounding fails both, the leaf stays with b.
        if (IsLeaf(self)) return NodeCost(self, Sum(node, 0), centres + size_t(b) * d);
    }
    // Only inner nodes reach here, mixed ones or those neither test settled.
    const int upper = self.upper, lower = self.lower;
    const float upperCost = SeedUpdate(upper, c, centres);
    const float lowerCost = SeedUpdate(lower, c, centres);
    const int lowerCluster = m_nodes[size_t(lower)].seedCluster;
    // A node is pure again only when both children name the same seed.
    m_nodes[size_t(node)].seedCluster =
        lowerCluster == m_nodes[size_t(upper)].seedCluster && lowerCluster != -1 ? lowerCluster : -1;
    return upperCost + lowerCost;
}
