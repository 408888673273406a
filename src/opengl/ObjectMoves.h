// Object moves and their trails.
#pragma once

#include "Math3D/Math3D.h"

// One move trail: its object, whether it is in use, ten points and a colour.
struct AnimTrail {
    int object = -1;
    bool active = false;
    Vec3f points[10];
    float colour[4] = {1, 1, 1, 1};
};

// Starts (or, with extend, lengthens) the object's move from one point to another.
void ObjectAnimStart(int object, const Vec3f& from, const Vec3f& to, bool arc, bool randomDelay, bool extend);
// Ends the object's move at once.
void ObjectAnimStop(int object);
// Starts the waiting moves of the current view's queue.
void ObjectAnimQueueStep();
// Empties the current view's trail queue and trails.
void AnimTrailsReset();
