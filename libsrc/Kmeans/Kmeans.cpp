/*
 * Checks the arguments and every coordinate, builds one k-d tree over the points and runs all
 * attempts on it. Each attempt seeds, repeats Lloyd steps until the cost stops falling, and copies
 * out its centres and assignment only when its final cost is the lowest so far.
 */
#include "Kmeans/Kmeans.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Kmeans/KmeansTree.h"
#include "sirelmain/Diagnostics.h"

float KmeansAttempts(KmeansTree& tree, int k, int attempts, float* centres, int* assignment)
{
    const size_t d = size_t(tree.Dimension());
    std::vector<float> current(size_t(k) * d);
    float best = 0;
    bool kept = false;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        tree.SetAttempt(attempt);
        tree.SeedPlusPlus(k, current.data());
        float last = tree.KmeansStep(k, current.data(), nullptr);
        float cost = last;
        for (;;) {
            cost = tree.KmeansStep(k, current.data(), nullptr);
            // Not "cost >= last": a cost that is not a number ends the run too.
            if (!(cost < last)) break;
            last = cost;
        }
        // The first attempt is always stored, even with a cost that is not a number; a later one
        // must be strictly lower, so ties keep the earlier one.
        if (kept && !(cost < best)) continue;
        kept = true;
        best = cost;
        // This extra step fills the assignment against the loop's last centres and moves current
        // once more before the copy below.
        if (assignment) tree.KmeansStep(k, current.data(), assignment);
        if (centres) std::copy(current.begin(), current.end(), centres);
    }
    return best;
}

float KmeansPlusPlus(int n, int k, int d, const float* points, int attempts, float* centres, int* assignment)
{
    if (attempts < 1) {
        DEBUG_TRACE("KmeansPlusPlus! %d attempts\n", attempts);
        return -1;
    }
    if (n < 1 || k < 1 || d < 1 || !points) {
        DEBUG_TRACE("KmeansPlusPlus! %d points, %d centres, dimension %d\n", n, k, d);
        if (assignment && n > 0) std::fill_n(assignment, n, 0);
        return -1;
    }
    // Seeding would never reach a cutoff drawn from a total that is not a number.
    const size_t size = size_t(n) * size_t(d);
    // The index runs in size_t since n * d can exceed int; the failing point and coordinate come
    // back by dividing by d.
    for (size_t i = 0; i < size; ++i) {
        if (std::isfinite(points[i])) continue;
        DEBUG_TRACE("KmeansPlusPlus! point %d, coordinate %d is not a finite number\n", int(i / size_t(d)),
                    int(i % size_t(d)));
        if (assignment) std::fill_n(assignment, n, 0);
        return -1;
    }
    KmeansTree tree(n, d, points);
    return KmeansAttempts(tree, k, attempts, centres, assignment);
}
