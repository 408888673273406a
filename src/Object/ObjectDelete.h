// Deleting and tagging objects, and the floating labels they show.
#pragma once

#include <vector>

#include <QString>

#include "Math3D/Math3D.h"

// A short text that flies from start to end over its frames.
struct FloatLabel {
    int frame = 0;       // frames drawn so far
    int frames = 200;    // frame count
    QString text;
    Vec3f start;
    Vec3f end;

    FloatLabel() = default;
    FloatLabel(const QString& text, const Vec3f& start, const Vec3f& end, int frames);
};

extern std::vector<FloatLabel*> g_floatLabels;  // owned; the scene deletes expired ones
extern int g_nbFloatLabels;

// Deletes the object: it leaves its group (with its own undo record).
void ObjectDelete(int obj);
// Puts a deleted object back into the group and home group at their slots;
// true when it was restored.
bool ObjectUndelete(int obj, int group, int slot, int homeGroup, int homeSlot);
