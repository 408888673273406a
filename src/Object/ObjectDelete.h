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

// A label of the text flies for 200 frames from the centre of the object's
// cell towards the eye.
void ObjectAddFloatLabel(int obj, const QString& text);

// Deletes the object without taking it out of the table: it leaves its
// group, home group, selection and the current object (with its own undo
// record and journal record).
void ObjectDelete(int obj);
// Puts a deleted object back into the group and home group at their slots
// (free slots elsewhere when those are taken); true when it was restored.
bool ObjectUndelete(int obj, int group, int slot, int homeGroup, int homeSlot);
// Tag command k (0..9): the tag text into the tag property of the object
// under the mouse, or of the selection when that object is selected; when
// the tag property is the grouping property the objects move into the group
// of that name instead.  One undo step.
void ObjectTag(int k);
