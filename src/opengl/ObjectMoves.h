// Object moves and their trails.
#pragma once

#include "Math3D/Math3D.h"

// Starts (or, with extend, lengthens) the object's move from one point to another.
void ObjectAnimStart(int object, const Vec3f& from, const Vec3f& to, bool arc, bool randomDelay, bool extend);
// Ends the object's move at once.
void ObjectAnimStop(int object);
