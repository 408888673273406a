// Object moves and their trails.
#pragma once

#include <vector>

#include <QList>

#include "Math3D/Math3D.h"

// One move trail: its object, whether it is in use, ten points and a colour.
struct AnimTrail {
    int object = -1;
    bool active = false;
    Vec3f points[10];
    float colour[4] = {1, 1, 1, 1};
};

// The current view's move queues and trails (pointers into the view).
extern QList<int>* g_animQueue;     // moves started that have no trail yet
extern QList<int>* g_trailObjects;  // objects with a trail, at most 200
extern std::vector<AnimTrail>* g_trails;
extern int* g_trailCount;           // trails in use

// Starts (or, with extend, lengthens) the object's move from one point to another.
void ObjectAnimStart(int object, const Vec3f& from, const Vec3f& to, bool arc, bool randomDelay, bool extend);
// Ends the object's move at once.
void ObjectAnimStop(int object);
// A move has ended: its trail is let go.
void ObjectAnimTrailRelease(int object);
// Starts the waiting moves of the current view's queue.
void ObjectAnimQueueStep();
// Empties the current view's trail queue and trails.
void AnimTrailsReset();
// The trails behind moving objects; the floating labels (1: the world's).
void DrawAnimationTrails();
void DrawFloatLabels(int mode);
