// k-means++ clustering of points in single precision.
#pragma once

// Clusters n points of d floats (point i at points[i * d]) into at most k
// groups, attempts times, and keeps the run of the lowest cost: assignment
// (n entries, or null) receives each point's centre number 0 .. k - 1 and
// centres (k * d floats, or null) the centres.  The lowest cost, -1 when
// attempts is below 1.
float KmeansPlusPlus(int n, int k, int d, const float* points, int attempts, float* centres, int* assignment);
