// The k-d tree behind k-means++ (the filtering method): every node covers a
// contiguous range of the reordered point indices and knows the bounding box,
// the coordinate sum and the own cost of its points, so a Lloyd step assigns
// whole nodes to a centre once every other centre is pruned.
//
// Memory: one header per node (O(n)); the three vectors of d floats (sum, box
// centre, box half-size) are kept only for the nodes of at least minStored
// points, largest first, while a budget of floats lasts (by default what
// keeps all the tree's bytes within half the points' block).  Every other node's vectors are recomputed from its points
// with the same single-precision expressions, so results do not depend on
// what is kept: minStored 1 with an unbounded budget is the full layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "KeepAlive/KeepAlive.h"

constexpr int kKmeansMinStoredPoints = 32;
constexpr size_t kKmeansUnboundedFloats = SIZE_MAX;

struct KmeansTreeNode {
    int count = 0;          // positions first .. first + count - 1 of the index list
    int first = 0;
    float cost = 0;         // squared distances of its points to their mean
    int lower = -1;         // children by node number, -1 for a leaf
    int upper = -1;
    int seedCluster = 0;    // seeding: the one nearest seed of all its points, -1 mixed
    int64_t vectors = -1;   // its sum, box centre and half-size in the vector block; -1 recomputed
};

class KmeansTree {
public:
    // The points (n rows of d floats) stay the caller's and must outlive the
    // tree.  storedFloats 0: Bytes() stays within half the points' block.
    KmeansTree(int n, int d, const float* points, int minStored = kKmeansMinStoredPoints, size_t storedFloats = 0);
    KmeansTree(const KmeansTree&) = delete;
    KmeansTree& operator=(const KmeansTree&) = delete;

    // k-means++ seeding of k centres (k * d floats) from the project generator.
    void SeedPlusPlus(int k, float* centres);
    // One Lloyd step: the cost of the points against the centres as given,
    // then each centre moved to the mean of its points (the invalid pattern,
    // every byte 0xFF, when it has none); assignment (n, or null) gets each
    // point's centre.
    float KmeansStep(int k, float* centres, int* assignment);

    // Names the attempt in the keep-alive text.
    void SetAttempt(int attempt) { m_attempt = attempt; }

    int PointCount() const { return m_n; }
    int Dimension() const { return m_d; }
    // The reordered point indices: position i of the tree holds point Order()[i].
    const std::vector<int>& Order() const { return m_order; }
    const std::vector<KmeansTreeNode>& Nodes() const { return m_nodes; }
    int StoredNodes() const { return m_storedNodes; }
    // Everything the tree holds: headers, index list, kept vectors and its
    // working buffers (distances, scratch); not the points.
    size_t Bytes() const;

    static bool IsInvalid(const float* centre, int d);
    static void SetInvalid(float* centre, int d);

private:
    const float* Point(int position) const { return m_points + size_t(m_order[size_t(position)]) * size_t(m_d); }
    bool IsLeaf(const KmeansTreeNode& node) const { return node.lower < 0; }

    int BuildNode(int first, int last, int depth);
    void ChooseStored(int minStored, size_t storedFloats);
    void FinishNode(int node, float* sum, int level);

    // The node's vectors: kept, or recomputed into scratch (the box into one
    // shared buffer, the sum into the level's buffer).
    void Box(int node, const float*& centre, const float*& half);
    const float* Sum(int node, int level);
    void SumInto(int node, float* out, int level);
    float* Scratch(int level);

    float NodeCost(const KmeansTreeNode& node, const float* sum, const float* centre) const;
    bool ShouldPrune(const float* boxCentre, const float* boxHalf, const float* centres, int best, int test) const;
    float SquaredDistance(const float* a, const float* b) const;

    float NodeStep(int node, size_t candFirst, size_t candCount, const float* centres, int* assignment);
    float SeedUpdate(int node, int c, const float* centres);
    void SetSeedCluster(int node, int c);
    void Pulse();

    int m_n = 0;
    int m_d = 0;
    const float* m_points = nullptr;
    std::vector<KmeansTreeNode> m_nodes;
    std::vector<int> m_order;
    std::vector<float> m_vectors;
    int m_storedNodes = 0;

    // Working buffers.
    std::vector<float> m_box;        // 2 d: a recomputed box
    std::vector<float> m_scratch;    // sums, one d row per level of smaller-child descent
    std::vector<float> m_mean;       // d: the mean of a node while it is built
    std::vector<float> m_distances;  // n: seeding, by tree position
    std::vector<int> m_cands;        // the candidate lists of the node step, stacked
    std::vector<float> m_sums;       // k d: the step's sums
    std::vector<int> m_counts;       // k

    KeepAliveTimer m_timer;
    int m_attempt = 0;
    int m_step = 0;
};

// The attempts of k-means++ on a built tree, as KmeansPlusPlus runs them:
// seeding and Lloyd steps until the cost stops falling, the attempt with the
// lowest final cost kept (the first of equal ones).
float KmeansAttempts(KmeansTree& tree, int k, int attempts, float* centres, int* assignment);
