// What a scene can hold: the bounds that positions and scale factors read
// from files (the journal, layout files) must keep.  A value outside them
// is no edit any session made: the record or file holding it is damaged.
//
// Positions are stored as floats and turned into ints by the layout code
// (cells, boxes, their sums): 1e7 world units (a million cells of 10) is
// far beyond any set's layout, below 2^24, where a float still resolves a
// unit, and far inside what an int holds.
#pragma once

#include <cfloat>
#include <cmath>

constexpr float kSceneMaxCoordinate = 1e7f;
// One scale factor (a homothety) maps a scene whose groups are a cell (10
// units) apart at least, and at most kSceneMaxCoordinate, onto another one.
constexpr float kSceneMinFactor = 1e-6f;
constexpr float kSceneMaxFactor = 1e6f;

// The value as the float that stores it, when that float is a coordinate a
// scene can hold.  Checked after the conversion: a double such as 1e39 is
// finite but no float.
inline bool SceneCoordinate(double value, float& out)
{
    if (!(std::fabs(value) <= double(FLT_MAX))) return false;  // not finite, or no float
    const float f = float(value);
    if (!(std::fabs(f) <= kSceneMaxCoordinate)) return false;
    out = f;
    return true;
}

inline bool SceneCoordinateFits(float value) { return std::fabs(value) <= kSceneMaxCoordinate; }

// The value as the float that stores it, when it is a scale factor a scene
// can take (1e-300 is a double but 0 as a float).
inline bool SceneFactor(double value, float& out)
{
    if (!(std::fabs(value) <= double(FLT_MAX))) return false;
    const float f = float(value);
    if (!(f >= kSceneMinFactor && f <= kSceneMaxFactor)) return false;
    out = f;
    return true;
}
