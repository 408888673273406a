// Object moves and their trails.
#pragma once

#include <vector>

#include <QList>

#include "Math3D/Math3D.h"

struct FloatLabel;

// A move's path: an eased segment of 201 points, then 100 points resting at
// its end; a new move may wait up to 100 points at its start first.
constexpr int kAnimEaseSteps = 201;
constexpr int kAnimMoveSteps = 301;   // points in play per segment
constexpr int kAnimPathExtra = 303;   // points stored per segment
constexpr int kMaxTrails = 200;
constexpr int kTrailPoints = 10;

// One move trail: its object, whether it is in use, ten points and a colour.
struct AnimTrail {
    int object = -1;
    bool active = false;
    Vec3f points[kTrailPoints];
    float colour[4] = {1, 1, 1, 1};
};

// The current view's move queues and trails (pointers into the view).
extern QList<int>* g_animQueue;     // moves started that have no trail yet
extern QList<int>* g_trailObjects;  // objects with a trail, at most 200
extern std::vector<AnimTrail>* g_trails;
extern int* g_trailCount;           // trails in use
// Divisor of the trails' follow step (2 once the scene exists).
extern float g_trailSmoothing;

// Starts (or, with extend, lengthens) the object's move from one point to another.
void ObjectAnimStart(int object, const Vec3f& from, const Vec3f& to, bool arc, bool randomDelay, bool extend);
// Ends the object's move at once.
void ObjectAnimStop(int object);
// A move has ended: its trail is let go.
void ObjectAnimTrailRelease(int object);
// Starts the waiting moves of the current view's queue.
void ObjectAnimQueueStep();
// Frees every trail record of the current view.
void AnimTrailsClear();
// The follow step's divisor back to 2; no trail records, no trailing objects.
void AnimTrailsReset();
// The trails behind moving objects; the floating labels (1: the world's).
void DrawAnimationTrails();
void DrawFloatLabels(int mode);

// Path points first .. first + 302: the eased segment from one point to the
// other (arcing up to two thirds of the camera distance with arc), then the
// end point; the path grows when shorter.
void AnimPathFill(std::vector<Vec3f>& path, int first, const Vec3f& from, const Vec3f& to, bool arc, float distance);
// Point 0 takes the head; unless frozen, each later point moves to the sum
// of itself and the point before it divided by smoothing, tail first.
void TrailFollow(AnimTrail& trail, const Vec3f& head, bool frozen, float smoothing);
// How far the label has flown, 0 .. 1.
float FloatLabelProgress(const FloatLabel& label);
