/*
 * Keeps a rows-by-columns grid of heap-owned nodes, each a weight vector, linked to four
 * neighbours with wrap-around so the grid forms a torus. Build must run before BestMatchingUnit or
 * Train. Until then, or after a rejected size, the grid is empty and both calls only trace and
 * return. Train draws samples without repetition per radius and finds the closest node through
 * Nearest. UpdateNeighbourhood then pulls that node and its linked neighbours towards the sample,
 * using the visited flags as scratch state that Train clears before each sample.
 */
#include "Som/SomClass.h"

#include <cstdio>
#include <numeric>

#include "KeepAlive/KeepAlive.h"
#include "platform/Platform.h"
#include "sirelmain/Diagnostics.h"

namespace {
// Starting best distance and the result when nothing matches; a node wins only with a squared
// distance strictly below it.
constexpr float kFar = 1e30f;
}

SomClass::~SomClass() { Clear(); }

void SomClass::Clear()
{
    // grid owns the nodes, and Build calls this first, so rebuilding releases the old map.
    for (std::vector<SomNode*>& row : grid)
        for (SomNode* node : row) delete node;
    grid.clear();
}

void SomClass::Build(int rowCount, int columnCount, int dim)
{
    Clear();
    rows = rowCount;
    columns = columnCount;
    dimension = dim;
    // A rejected size leaves all three counts at zero and grid empty, which Usable then reports; a
    // dimension of 0 passes and gives nodes with no weights.
    if (rows < 1 || columns < 1 || dimension < 0) {
        DEBUG_TRACE("SomClass::Build! %d x %d, dimension %d\n", rows, columns, dimension);
        rows = columns = dimension = 0;
        return;
    }
    grid.assign(size_t(rows), std::vector<SomNode*>(size_t(columns), nullptr));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            auto* node = new SomNode;
            node->weights.resize(size_t(dimension));
            for (float& w : node->weights) w = float(ProjectRand()) / float(PROJECT_RAND_MAX);
            grid[size_t(r)][size_t(c)] = node;
        }
    // Links are set in a second pass because the right and down nodes must exist first; the modulo
    // wraps the last column to 0 and the last row to 0, so with one column a node is its own right
    // and left.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            SomNode* node = grid[size_t(r)][size_t(c)];
            SomNode* right = grid[size_t(r)][size_t((c + 1) % columns)];
            SomNode* down = grid[size_t((r + 1) % rows)][size_t(c)];
            node->right = right;
            right->left = node;
            node->down = down;
            down->up = node;
            node->visited = false;
        }
}

bool SomClass::Usable(const char* function) const
{
    if (grid.empty() || rows < 1 || columns < 1) {
        DebugTrace(__FILE__, function, __LINE__, "%s! the map has no node\n", function);
        return false;
    }
    return true;
}

SomNode* SomClass::Nearest(const std::vector<float>& sample, int* row, int* column, float* distance) const
{
    float best = kFar;
    SomNode* found = nullptr;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            SomNode* node = grid[size_t(r)][size_t(c)];
            float s = 0;
            for (int j = 0; j < dimension; ++j) {
                const float x = node->weights[size_t(j)] - sample[size_t(j)];
                s += x * x;
            }
            // The strict test keeps the first node in row-major order on ties; row and column are
            // written only when some node beats kFar.
            if (s < best) {
                best = s;
                found = node;
                *row = r;
                *column = c;
            }
        }
    *distance = best;
    return found;
}

float SomClass::BestMatchingUnit(const std::vector<float>& sample, int& row, int& column) const
{
    if (!Usable("SomClass::BestMatchingUnit")) return kFar;
    if (sample.size() < size_t(dimension)) {
        DEBUG_TRACE("SomClass::BestMatchingUnit! a sample of %d values for dimension %d\n", int(sample.size()),
                    dimension);
        return kFar;
    }
    // Copies keep the caller's row and column unchanged when Nearest finds no node.
    int r = row, c = column;
    float distance = kFar;
    if (Nearest(sample, &r, &c, &distance)) {
        row = r;
        column = c;
    }
    return distance;
}

void SomClass::UpdateNeighbourhood(SomNode* node, const std::vector<float>& sample, int r)
{
    // visited ends the walk, which on a torus would otherwise revisit nodes forever. With r = 2
    // the node moves 0.2 of the way and r becomes 1. Right, left and up each move 0.1 and stop,
    // then the loop goes down with r = 1, moves that node 0.1 and returns.
    while (!node->visited && r >= 1) {
        const float rate = float(r) / 10.0f;
        for (int j = 0; j < dimension; ++j) {
            float& w = node->weights[size_t(j)];
            // With rate 0.4, a weight 0 and a sample value 1 give 0.4.
            w = rate * (sample[size_t(j)] - w) + w;
        }
        node->visited = true;
        if (r < 2) return;
        --r;
        UpdateNeighbourhood(node->right, sample, r);
        UpdateNeighbourhood(node->left, sample, r);
        UpdateNeighbourhood(node->up, sample, r);
        node = node->down;
    }
}

void SomClass::Train(const std::vector<std::vector<float>>& samples)
{
    if (!Usable("SomClass::Train")) return;
    // Every sample is checked before any weight changes, so one short sample leaves the map
    // untouched.
    for (size_t i = 0; i < samples.size(); ++i)
        if (samples[i].size() < size_t(dimension)) {
            DEBUG_TRACE("SomClass::Train! sample %d has %d values for dimension %d\n", int(i),
                        int(samples[i].size()), dimension);
            return;
        }
    const int n = int(samples.size());
    std::vector<int> order(static_cast<size_t>(n));
    KeepAliveTimer timer;
    char text[64];
    // Radius 4 down to 1 means learning rates 0.4 down to 0.1 and a shrinking neighbourhood.
    for (int radius = 4; radius >= 1; --radius) {
        std::iota(order.begin(), order.end(), 0);
        int remaining = n;
        for (int i = 1; i <= n; ++i) {
            if (i % 100 == 0 || timer.Due()) {
                std::snprintf(text, sizeof text, "sample:%d radius:%d", i, radius);
                KeepAlive(text);
                timer.Restart();
            }
            // order[0 .. remaining) holds the indices not yet drawn this epoch. The drawn one is
            // swapped to the end and excluded, so each sample is used once per radius. With n = 3
            // and p = 0 first, order becomes 2 1 0 and remaining 2.
            const int p = ProjectRand() % remaining;
            const std::vector<float>& sample = samples[size_t(order[size_t(p)])];
            // Flags left from the previous sample would make its nodes skip this update.
            for (std::vector<SomNode*>& row : grid)
                for (SomNode* node : row) node->visited = false;
            int r = 0, c = 0;
            float distance = kFar;
            if (SomNode* best = Nearest(sample, &r, &c, &distance)) UpdateNeighbourhood(best, sample, radius);
            std::swap(order[size_t(p)], order[size_t(remaining - 1)]);
            --remaining;
        }
    }
}
