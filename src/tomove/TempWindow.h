// The temporary window: a strip of object pictures over the bottom of a
// view, in a perspective of its own.  The eye looks from (0, 0, 55) at the
// origin; entries rest on the row y = -30 of the plane z = -30, the one
// under the mouse lifts towards z = 0.  Each view owns one; the free
// functions work on the current view's (g_port).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "Math3D/Math3D.h"

class PortClass;

struct TmpEntry {
    float box[6] = {0, 0, 0, 0, 0, 0};  // around the position: (-w/2, -h/2, 0) .. (w/2, h/2, 0)
    Vec3f pos;
    int object = -1;
    int index = 0;
    bool popped = false;  // lifted because it was under the mouse
    bool animating = false;
    int animStep = 0;
    uint32_t animStart = 0;
    Vec3f animFrom, animTo;
};

// A window box: minimum x, y, z and maximum x, y, z.
using TmpBox = std::array<float, 6>;

class TemporaryWindow {
public:
    TemporaryWindow();
    ~TemporaryWindow();

    void Add(int object);     // adding an object already there removes it
    void Remove(int object);
    void Clear();
    void Step(int direction, float cells);
    void ScrollTo(int entry);
    void UpdateCursor();
    // The strip's matrices and edges for the current viewport (g_viewport).
    void Layout();
    void Draw();
    // Steps the entry's animation and projects its box; false (the box
    // collapsed at the viewport's edge) when it lies beside the viewport.
    bool PlaceEntry(TmpEntry& e, TmpBox& box);
    TmpBox DrawEntry(TmpEntry& e);
    // The object whose picture holds the window point strictly, else -1.
    int HitTest(float x, float y);
    void StopFling();
    // One frame of a running fling (the first part of Draw).
    void FlingStep(uint32_t now);
    // x on the plane z = -30 under the window point (wx, wy).
    bool StripXAt(float wx, float wy, float& x) const;
    // A strip drag: the grabbed entry's slot goes to x, every entry with it.
    void DragTo(float x);
    // speed in strip units per ms, negative to the left.
    void StartFling(float speed, uint32_t now);

    int count = 0;
    std::map<int, int> entryOf;  // object -> entry index
    int cursor = -1;
    int hovered = -1;
    int dragEntry = -1;
    std::vector<TmpEntry> entries;
    std::vector<TmpBox> screenBoxes;
    std::vector<Vec3f> slotPos;  // rest position of each entry ("slots" is a Qt keyword)
    Mat4f modelview;
    Mat4f projection;
    float rightEdge = 0, leftEdge = 0;
    bool flinging = false;
    float flingSpeed = 0;
    uint32_t flingTick = 0;

private:
    // Moves an entry to a point: at once with animations off, else eased from where it is.
    void MoveEntry(TmpEntry& e, const Vec3f& to, uint32_t now);
    void FinishAnimations();
};

// One strip drag at a time.
extern bool g_tmpDragActive;
extern uint32_t g_tmpDragTick;   // the press tick, then the drag's duration
extern int g_tmpDragStart[2];
extern float g_tmpDragSpeed;     // pixels per ms of the last drag
// The drags' clock (PlatformTickCount; tests point it at their own).
extern uint32_t (*g_tmpWindowClock)();

void TmpWindowAddObject(int object);
void TmpWindowRemove(int object);
void TmpWindowClear();
void TmpWindowNext();
void TmpWindowPrevious();
// Hit test at the mouse.
int TmpWindowHitTest();
// Lays the window out again when it has entries.
void TmpWindowLayout();
int TmpWindowDragStart();
void TmpWindowDragMove();
// True when the release is an ordinary click.
bool TmpWindowDragEnd();
void TmpWindowDraw(PortClass* view);
