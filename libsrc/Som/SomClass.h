// A self-organising (Kohonen) map on a torus: rows by columns nodes, each a
// weight vector of the samples' dimension.  Training pulls the best-matching
// node and its neighbourhood towards each sample over four epochs of radius
// 4, 3, 2 and 1; afterwards each sample is classified by its best match.
#pragma once

#include <vector>

struct SomNode {
    std::vector<float> weights;
    SomNode* right = nullptr;  // next column
    SomNode* left = nullptr;   // previous column
    SomNode* up = nullptr;     // previous row
    SomNode* down = nullptr;   // next row
    bool visited = false;      // during one neighbourhood update
};

class SomClass {
public:
    SomClass() = default;
    ~SomClass();
    SomClass(const SomClass&) = delete;
    SomClass& operator=(const SomClass&) = delete;

    // A new map of rows x columns nodes (the old nodes released), weights
    // drawn from the project generator in 0 .. 1, row by row; the links wrap
    // in both directions.
    void Build(int rows, int columns, int dimension);
    // Each sample once per epoch in a random order.  Reports "sample:%d
    // radius:%d" through the keep-alive hook at every 100th sample and
    // whenever 200 ms of work passed.  A map without nodes or a sample shorter
    // than the dimension: a trace line and nothing changes.
    void Train(const std::vector<std::vector<float>>& samples);
    // The node nearest to the sample (squared distance), the first row by
    // row on ties: its row and column, and the distance.  1e30 with row and
    // column untouched for a map without nodes or a short sample.
    float BestMatchingUnit(const std::vector<float>& sample, int& row, int& column) const;
    // Releases every node.
    void Clear();
    // One neighbourhood update from the node (Train clears the visited
    // flags first): the node moves r / 10 of the way to the sample, then the
    // walk goes right, left and up with r - 1 and on down with r; a visited
    // node is not moved again.
    void UpdateNeighbourhood(SomNode* node, const std::vector<float>& sample, int r);

    int dimension = 0;
    int rows = 0;
    int columns = 0;
    std::vector<std::vector<SomNode*>> grid;  // owned

private:
    bool Usable(const char* function) const;
    SomNode* Nearest(const std::vector<float>& sample, int* row, int* column, float* distance) const;
};
