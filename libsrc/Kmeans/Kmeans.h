// k-means++ clustering of points in single precision.
#pragma once

// Clusters n points of d floats (point i at points[i * d]) into at most k
// groups, attempts times, and keeps the run of the lowest cost: assignment
// (n entries, or null) receives each point's centre number 0 .. k - 1 and
// centres (k * d floats, or null) the centres, a centre that lost all its
// points as the invalid pattern (every byte 0xFF; its number is nobody's).
// The lowest cost, -1 when attempts is below 1.  Random numbers come from
// the project generator, which this does not seed.
//
// Bad input gives -1 and a trace line, with every assignment 0: n, k or d
// below 1, or a coordinate that is not a finite number.  Long runs keep the
// window painted through the keep-alive hook (KeepAlive/KeepAlive.h).
float KmeansPlusPlus(int n, int k, int d, const float* points, int attempts, float* centres, int* assignment);
