/*
 * Runs a temporary strip of objects, drawn as framed pictures in a row on the plane z = -30 under
 * the strip's own perspective camera at z = 55. Each entry has a slot in slotPos. Stepping,
 * scrolling, dragging and flinging move the slots, and the entries follow by eased animation or by
 * jumping. The cursor is the entry whose slot is nearest x = 0. Draw fills screenBoxes, which
 * HitTest reads to pop a hovered entry toward the eye; the TmpWindow functions act on the current
 * view's strip, and a drag starts on the entry HitTest last hovered.
 */
#include "tomove/TempWindow.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterPlacement.h"
#include "Cluster/ClusterRegistry.h"
#include "GLDrawer/GLDrawer.h"
#include "GLDrawer/MouseKeyboard.h"
#include "Object/ObjectGroups.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "molspecific/PgDrawHooks.h"
#include "opengl/GLStateCache.h"
#include "opengl/PortDrawing.h"
#include "platform/Platform.h"
#include "tomove/PortClass.h"

bool g_tmpDragActive = false;
// Holds the drag's start tick, then, after TmpWindowDragEnd, the drag's duration in ticks.
uint32_t g_tmpDragTick = 0;
int g_tmpDragStart[2] = {0, 0};
float g_tmpDragSpeed = 0;
// Drag timing reads the clock through this pointer, so the clock can be swapped.
uint32_t (*g_tmpWindowClock)() = PlatformTickCount;

namespace {

// Row height, strip plane and eye position on z; the eye looks at the origin.
constexpr float kRowY = -30, kPlaneZ = -30, kEyeZ = 55;
// Height of a popped entry on the plane z = 0.
constexpr float kPopY = -17.5f;

// Null while no view is current, which makes every TmpWindow function a no-op.
TemporaryWindow* Current() { return g_port ? g_port->tmpWindow.get() : nullptr; }

// The group the object is drawn in: its cell size frames its picture.
const ClusterClass* GroupOf(int object)
{
    if (object < 0 || object >= g_objCount || !g_objGroup) return nullptr;
    const ClusterClass* group = objgroups::GroupAt(g_objGroup[object]);
    // Groups with a negative memberCount are treated as gone.
    return group && group->memberCount >= 0 ? group : nullptr;
}

}  // namespace

TemporaryWindow::TemporaryWindow() = default;
TemporaryWindow::~TemporaryWindow() = default;

void TemporaryWindow::Layout()
{
    const int* vp = g_viewport;
    // The aspect comes from the viewport with each side at least 1; the near plane is one cell
    // width away.
    projection.Perspective(45, float(std::max(vp[2], 1)) / float(std::max(vp[3], 1)), g_cellWidth, 10000);
    modelview.LookAt(Vec3f(0, 0, kEyeZ), Vec3f(0, 0, 0), Vec3f(0, 1, 0));
    // Maps a window x to the strip plane. The unprojected point lies on a ray from the eye at (0,
    // 0, 55), so scaling its x by (kPlaneZ - kEyeZ) / (Z - kEyeZ) gives where that ray meets z =
    // -30; a point already at Z = -30 keeps its x.
    const auto edge = [this, vp](double wx, float fallback) {
        double X = 0, Y = 0, Z = 0;
        // A failed unprojection, a point level with the eye or a non-finite result keeps the
        // previous edge.
        if (!UnProjectPoint(wx, 0, 0.5, modelview, projection, vp, &X, &Y, &Z) || Z == kEyeZ) return fallback;
        const double x = X * (kPlaneZ - kEyeZ) / (Z - kEyeZ);
        return std::isfinite(x) ? float(x) : fallback;
    };
    rightEdge = edge(double(vp[0]) + double(vp[2]), rightEdge);
    leftEdge = edge(double(vp[0]), leftEdge);
}

void TemporaryWindow::Clear()
{
    // Refreshes the edges before the entries are dropped.
    Layout();
    count = 0;
    cursor = hovered = dragEntry = -1;
    flinging = false;
    entries.clear();
    slotPos.clear();
    screenBoxes.clear();
    entryOf.clear();
}

void TemporaryWindow::MoveEntry(TmpEntry& e, const Vec3f& to, uint32_t now)
{
    // With animation off or a non-positive duration the entry jumps straight to its target.
    if (g_dOptions.noAnim || g_dOptions.animDuration <= 0) {
        e.pos = to;
        e.animating = false;
        return;
    }
    // PlaceEntry advances this animation each frame, measured from animStart.
    e.animFrom = e.pos;
    e.animTo = to;
    e.animStart = now;
    e.animStep = 0;
    e.animating = true;
}

void TemporaryWindow::FinishAnimations()
{
    for (TmpEntry& e : entries)
        if (e.animating) {
            e.pos = e.animTo;
            e.animating = false;
        }
}

void TemporaryWindow::Add(int object)
{
    if (object < 0) return;
    // Adding an object that is already in the strip removes it, so Add toggles.
    if (entryOf.count(object)) {
        Remove(object);
        return;
    }
    // A lost cursor is recomputed first so the new entry lands next to the centred one.
    if (cursor < 0 && !entries.empty()) UpdateCursor();
    TmpEntry e;
    // The new entry goes right after the cursor.
    const int k = cursor + 1;
    e.object = object;
    e.index = k;
    const float w = g_cellWidth, h = g_cellHeight;
    const float box[6] = {-w / 2, -h / 2, 0, w / 2, h / 2, 0};
    std::copy(box, box + 6, e.box);
    const bool hadCursor = cursor >= 0;
    // No cursor here means an empty strip: the first entry sits at x 0 and becomes the cursor.
    if (!hadCursor) {
        e.pos = Vec3f(0, kRowY, kPlaneZ);
        entries.push_back(e);
        slotPos.push_back(e.pos);
        cursor = 0;
    } else {
        // Placed one cell right of the cursor's slot.
        e.pos = slotPos[size_t(cursor)] + Vec3f(g_cellWidth, 0, 0);
        if (size_t(k) < entries.size()) {
            entries.insert(entries.begin() + k, e);
            for (size_t i = size_t(k) + 1; i < entries.size(); ++i) entries[i].index = int(i);
            // Inserting in the middle moves later entries one index up, so one more slot is added
            // a cell past the last; ScrollTo below then moves every entry onto its slot.
            slotPos.push_back(slotPos.back() + Vec3f(g_cellWidth, 0, 0));
        } else {
            entries.push_back(e);
            slotPos.push_back(e.pos);
        }
        // Keeps entryOf, hovered and dragEntry on the same objects after the shift.
        for (size_t i = size_t(k); i < entries.size(); ++i) entryOf[entries[i].object] = int(i);
        if (hovered >= k) ++hovered;
        if (dragEntry >= k) ++dragEntry;
        // Scrolls the strip so the new entry is centred.
        ScrollTo(k);
    }
    // Also records the first entry, which the empty-strip branch leaves out of entryOf.
    entryOf[object] = int(std::find_if(entries.begin(), entries.end(),
                                       [object](const TmpEntry& x) { return x.object == object; }) -
                          entries.begin());
    count = int(entries.size());
    screenBoxes.resize(entries.size(), TmpBox{});
    Layout();
}

void TemporaryWindow::ScrollTo(int k)
{
    if (k < 0 || size_t(k) >= slotPos.size()) {
        // An index outside the slots drops the cursor.
        cursor = -1;
        return;
    }
    if (cursor < 0 || size_t(cursor) >= slotPos.size()) UpdateCursor();
    if (cursor < 0) return;
    // Cells between slot k and the cursor's slot. With the cursor at x 0 and slot k one cell to
    // the right, d = 1, and Step(-1, 1) shifts everything a cell left so k sits where the cursor
    // was.
    const float d = (slotPos[size_t(k)].x - slotPos[size_t(cursor)].x) / g_cellWidth;
    if (d < 0)
        Step(+1, -d);
    else
        Step(-1, d);
}

void TemporaryWindow::Step(int direction, float cells)
{
    if (entries.empty() || slotPos.empty()) return;
    float n = cells;
    const float s = n * g_cellWidth;
    if (direction > 0) {
        // Moving right, the first slot may not pass rightEdge. With the first slot at -10,
        // rightEdge 20, cell width 10 and 5 cells, n becomes 3 and the first slot stops at 20. If
        // it is already past the edge, n is negative and the strip moves back to the edge.
        if (slotPos.front().x + s > rightEdge) n = (rightEdge - slotPos.front().x) / g_cellWidth;
    } else if (slotPos.back().x - s < leftEdge) {
        // Moving left, the last slot likewise stops at leftEdge.
        n = (slotPos.back().x - leftEdge) / g_cellWidth;
    }
    const float dx = float(direction > 0 ? 1 : -1) * n * g_cellWidth;
    for (Vec3f& slot : slotPos) slot.x += dx;
    // Entries animate to their new slots, then the cursor moves to the slot nearest the centre.
    for (size_t i = 0; i < entries.size() && i < slotPos.size(); ++i) MoveEntry(entries[i], slotPos[i], g_tickNow);
    UpdateCursor();
}

void TemporaryWindow::UpdateCursor()
{
    cursor = -1;
    float best = 0;
    for (size_t i = 0; i < slotPos.size() && i < entries.size(); ++i) {
        const float d = std::fabs(slotPos[i].x);
        // Ties go to the later index: slots at -5 and 5 make index 1 the cursor.
        if (cursor < 0 || d <= best) {
            best = d;
            cursor = int(i);
        }
    }
}

void TemporaryWindow::Remove(int object)
{
    const auto it = entryOf.find(object);
    if (it == entryOf.end()) return;
    const int i = it->second;
    // A stale index only drops the mapping.
    if (i < 0 || size_t(i) >= entries.size()) {
        entryOf.erase(it);
        return;
    }
    // The strip first scrolls to the previous entry, or to the next one when the first entry is
    // removed.
    ScrollTo(i == 0 ? 1 : i - 1);
    entries.erase(entries.begin() + i);
    slotPos.erase(slotPos.begin() + i);
    for (size_t j = size_t(i); j < entries.size(); ++j) {
        entries[j].index = int(j);
        entryOf[entries[j].object] = int(j);
        slotPos[j].x -= g_cellWidth;
        // Closing the gap: the later entries follow their slotPos.
        if (!entries[j].popped) MoveEntry(entries[j], slotPos[j], g_tickNow);
    }
    entryOf.erase(object);
    --cursor;
    // hovered and dragEntry on the removed entry become -1; those after it move down one.
    const auto shift = [i](int& index) {
        if (index == i)
            index = -1;
        else if (index > i)
            --index;
    };
    shift(hovered);
    shift(dragEntry);
    count = int(entries.size());
    // With the last entry gone, Clear resets the cursor, the edges and the maps.
    if (entries.empty()) {
        Clear();
        return;
    }
    screenBoxes.resize(entries.size(), TmpBox{});
    // The cursor is recomputed only when it has fallen out of range.
    if (cursor < 0 || cursor >= count) UpdateCursor();
}

void TemporaryWindow::StopFling()
{
    flinging = false;
    FinishAnimations();
    for (size_t i = 0; i < entries.size() && i < slotPos.size(); ++i) {
        // Snaps every entry to its slot and ends every pop.
        entries[i].popped = false;
        entries[i].pos = slotPos[i];
    }
    UpdateCursor();
}

void TemporaryWindow::FlingStep(uint32_t now)
{
    if (!flinging || slotPos.empty()) return;
    // Distance is elapsed ticks times speed, in world units.
    const float d = float(TickDiff(now, flingTick)) * flingSpeed;
    flingTick = now;
    // The fling stops before the first slot would pass rightEdge when moving right, or the last
    // slot would pass leftEdge when moving left.
    const bool goOn = flingSpeed > 0 ? rightEdge >= slotPos.front().x + d : leftEdge <= slotPos.back().x + d;
    if (!goOn) {
        StopFling();
        return;
    }
    for (size_t i = 0; i < slotPos.size(); ++i) {
        slotPos[i].x += d;
        // During a fling, entries jump with their slots instead of animating.
        if (i < entries.size()) entries[i].pos = slotPos[i];
    }
    // Speed decays by 0.01 toward zero per call, that is per drawn frame: 0.025 becomes 0.015,
    // then 0.005, and the next step would change sign, so the fling stops.
    const float slower = flingSpeed > 0 ? flingSpeed - 0.01f : flingSpeed + 0.01f;
    if (slower == 0 || (slower > 0) != (flingSpeed > 0))
        StopFling();
    else
        flingSpeed = slower;
}

bool TemporaryWindow::PlaceEntry(TmpEntry& e, TmpBox& box)
{
    Vec3f lo, hi;
    // The screen box is taken from the position before this frame's animation step.
    ProjectPoint(e.pos + Vec3f(e.box[0], e.box[1], e.box[2]), modelview, projection, g_viewport, lo);
    ProjectPoint(e.pos + Vec3f(e.box[3], e.box[4], e.box[5]), modelview, projection, g_viewport, hi);
    box = TmpBox{lo.x, lo.y, lo.z, hi.x, hi.y, hi.z};

    if (e.animating) {
        const float duration = g_dOptions.animDuration;
        // The step 0..200 indexes g_easeTable. With duration 1000, 250 ticks give 250 * 2 / 1000 *
        // 200 = 100, the middle of the table, and the move ends at 500 ticks, half the duration.
        // Without a duration the entry finishes at once.
        const int step = duration > 0 ? int(float(TickDiff(g_tickNow, e.animStart)) * 2 / duration * 200) : 201;
        if (step > 200 || step < 0) {
            e.pos = e.animTo;
            e.animating = false;
        } else {
            e.animStep = step;
            const Vec3f& row = g_easeTable[step];
            const Vec3f& a = e.animFrom;
            const Vec3f& b = e.animTo;
            // The table's x column eases x; its y column eases both y and z.
            e.pos = Vec3f(a.x + (b.x - a.x) * row.x, a.y + (b.y - a.y) * row.y, a.z + (b.z - a.z) * row.y);
        }
    }

    const float left = float(g_viewport[0]), right = float(g_viewport[0] + g_viewport[2]);
    // A box wholly off either side gets its far edge set inside its near edge, so HitTest can
    // never match it, and false skips drawing.
    if (box[0] > right) {
        box[3] = right;
        return false;
    }
    if (box[3] < left) {
        box[0] = left;
        return false;
    }
    return true;
}

TmpBox TemporaryWindow::DrawEntry(TmpEntry& e)
{
    TmpBox box{};
    if (!PlaceEntry(e, box)) return box;
    const ClusterClass* group = GroupOf(e.object);
    // With no live group the box is still returned for hit testing, but nothing is drawn.
    if (!group) return box;
    const int vx = int(box[0]), vy = int(box[1]);
    const int vw = int(box[3] - box[0]), vh = int(box[4] - box[1]);
    // A box under one pixel in either direction draws nothing.
    if (vw < 1 || vh < 1) return box;
    // g_viewport is swapped for the picture's rectangle while the object draws, then restored.
    const int saved[4] = {g_viewport[0], g_viewport[1], g_viewport[2], g_viewport[3]};
    const int picture[4] = {vx, vy, vw, vh};
    glViewport(vx, vy, vw, vh);
    std::copy(picture, picture + 4, g_viewport);
    const float W = group->cellWidth, H = group->cellHeight;
    Mat4f p;
    // Half-extents of W / 2.1 and H / 2.1 frame the cell with a small margin.
    p.Ortho(-W / 2.1f, W / 2.1f, -H / 2.1f, H / 2.1f, g_cellWidth, 10000);
    Mat4f m;
    m.LookAt(Vec3f(0, 0, 10), Vec3f(0, 0, 0), Vec3f(0, 1, 0));
    const Vec3f& at = g_objPos[e.object];
    // Centres the object's layout position in the picture.
    m.Translate(-at.x, -at.y, -32);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(p.m);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(m.m);
    Pg_DrawObjectScaled(e.object, 0, 1);
    std::copy(saved, saved + 4, g_viewport);
    glViewport(saved[0], saved[1], saved[2], saved[3]);
    // Back to the strip's matrices for the next entry.
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection.m);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(modelview.m);
    return box;
}

void TemporaryWindow::Draw()
{
    if (count == 0 || entries.empty()) return;
    GLStateDisable(GL_TEXTURE_2D);
    GLStateDisable(GL_BLEND);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadMatrixf(projection.m);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadMatrixf(modelview.m);

    // Advances any fling before this frame's boxes are computed.
    FlingStep(g_tickNow);

    std::vector<size_t> order(entries.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // Entries are drawn from far to near, so popped entries at z 0 land on top; the stable sort
    // keeps index order among equal depths.
    std::stable_sort(order.begin(), order.end(),
                     [this](size_t a, size_t b) { return entries[a].pos.z < entries[b].pos.z; });
    screenBoxes.resize(entries.size(), TmpBox{});
    for (size_t i : order) {
        TmpEntry& e = entries[i];
        GLStateDisable(GL_TEXTURE_2D);
        GLStateDisable(GL_DEPTH_TEST);
        GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        const auto rect = [&e] {
            glBegin(GL_QUADS);
            glVertex3f(e.pos.x + e.box[0], e.pos.y + e.box[1], e.pos.z);
            glVertex3f(e.pos.x + e.box[3], e.pos.y + e.box[1], e.pos.z);
            glVertex3f(e.pos.x + e.box[3], e.pos.y + e.box[4], e.pos.z);
            glVertex3f(e.pos.x + e.box[0], e.pos.y + e.box[4], e.pos.z);
            glEnd();
        };
        // White fill with a black frame, swapped in colour mode.
        const float fill = g_colorMode ? 0.0f : 1.0f;
        glColor4f(fill, fill, fill, 1);
        rect();
        // A popped entry that is no longer hovered returns to its slot once its pop animation has
        // ended.
        if (e.popped && !e.animating && int(i) != hovered) {
            if (i < slotPos.size()) MoveEntry(e, slotPos[i], g_tickNow);
            e.popped = false;
        }
        GLStateLineWidth(1);
        GLStatePolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        glColor4f(1 - fill, 1 - fill, 1 - fill, 1);
        rect();
        GLStateEnable(GL_DEPTH_TEST);
        // Boxes are stored by entry index, not by drawing order, which is how HitTest reads them.
        screenBoxes[i] = DrawEntry(e);
    }

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    GLStateEnable(GL_DEPTH_TEST);
}

int TemporaryWindow::HitTest(float px, float py)
{
    for (size_t i = 0; i < entries.size() && i < screenBoxes.size(); ++i) {
        const TmpBox& b = screenBoxes[i];
        // A strict test in window coordinates against the boxes from the last Draw.
        if (!(b[0] < px && px < b[3] && b[1] < py && py < b[4])) continue;
        TmpEntry& e = entries[i];
        // The entry already hovered returns early, so it pops only once.
        if (hovered == int(i)) return e.object;
        hovered = int(i);
        // No pop during a drag, during a fling, or when the entry is already popped.
        if (!g_tmpDragActive && !flinging && !e.popped) {
            // Starts from the animation target if the entry is moving. Scaling x by -kEyeZ / (z -
            // kEyeZ) keeps the entry on the same ray from the eye: from z -30, x 10 becomes about
            // 6.5 at z 0, so the popped entry keeps its screen x.
            const Vec3f from = e.animating ? e.animTo : e.pos;
            const float denominator = from.z - kEyeZ;
            const float x = denominator != 0 ? from.x * -kEyeZ / denominator : from.x;
            MoveEntry(e, Vec3f(x, kPopY, 0), g_tickNow);
            e.popped = true;
        }
        return e.object;
    }
    hovered = -1;
    return -1;
}

bool TemporaryWindow::StripXAt(float wx, float wy, float& x) const
{
    double X = 0, Y = 0, Z = 0;
    if (!UnProjectPoint(wx, wy, 0.5, modelview, projection, g_viewport, &X, &Y, &Z) || Z == kEyeZ) return false;
    const double r = X * (kPlaneZ - kEyeZ) / (Z - kEyeZ);
    if (!std::isfinite(r)) return false;
    x = float(r);
    return true;
}

void TemporaryWindow::DragTo(float x)
{
    if (dragEntry < 0 || size_t(dragEntry) >= slotPos.size()) return;
    // Shifts every slot by the distance that puts the dragged entry's slot at x; entries jump
    // without animation.
    const float d = x - slotPos[size_t(dragEntry)].x;
    FinishAnimations();
    for (size_t i = 0; i < slotPos.size(); ++i) {
        slotPos[i].x += d;
        if (i < entries.size()) entries[i].pos = slotPos[i];
    }
}

void TemporaryWindow::StartFling(float speed, uint32_t now)
{
    flinging = true;
    flingSpeed = speed;
    flingTick = now;
    // Pending animations finish and pops end, so the fling moves everything together.
    FinishAnimations();
    for (TmpEntry& e : entries) e.popped = false;
}

// ---------------------------------------------------------------- the current view's strip

void TmpWindowAddObject(int object)
{
    if (TemporaryWindow* t = Current()) t->Add(object);
}

void TmpWindowRemove(int object)
{
    if (TemporaryWindow* t = Current()) t->Remove(object);
}

void TmpWindowClear()
{
    if (TemporaryWindow* t = Current()) t->Clear();
}

void TmpWindowNext()
{
    if (TemporaryWindow* t = Current()) t->Step(+1, 1);
}

void TmpWindowPrevious()
{
    if (TemporaryWindow* t = Current()) t->Step(-1, 1);
}

int TmpWindowHitTest()
{
    TemporaryWindow* t = Current();
    return t ? t->HitTest(float(g_mouse.x), float(g_mouse.y)) : -1;
}

void TmpWindowLayout()
{
    TemporaryWindow* t = Current();
    // Only a strip with entries is laid out.
    if (t && t->count > 0) t->Layout();
}

int TmpWindowDragStart()
{
    TemporaryWindow* t = Current();
    if (!t) return -1;
    g_tmpDragTick = g_tmpWindowClock();
    g_tmpDragStart[0] = g_mouse.x;
    g_tmpDragStart[1] = g_mouse.y;
    g_tmpDragActive = true;
    // The drag takes the entry HitTest last hovered; with none it is -1, though the drag still
    // counts as active.
    t->dragEntry = t->hovered;
    return t->dragEntry;
}

void TmpWindowDragMove()
{
    TemporaryWindow* t = Current();
    // A drag moves the strip only while its dragged entry is in range.
    if (!t || !g_tmpDragActive || t->dragEntry < 0 || t->dragEntry >= t->count) return;
    float x = 0;
    if (!t->StripXAt(float(g_mouse.x), float(g_mouse.y), x)) return;
    t->DragTo(x);
}

bool TmpWindowDragEnd()
{
    TemporaryWindow* t = Current();
    // With no strip, no active drag or no dragged entry, the drag flag clears and true is
    // returned.
    if (!t || !g_tmpDragActive || t->dragEntry < 0) {
        g_tmpDragActive = false;
        return true;
    }
    t->dragEntry = -1;
    g_tmpDragActive = false;
    const uint32_t now = g_tmpWindowClock();
    // From here g_tmpDragTick holds the duration, at least 1 so the speed division is defined.
    g_tmpDragTick = std::max<uint32_t>(TickDiff(now, g_tmpDragTick), 1);
    const float dx = float(g_mouse.x - g_tmpDragStart[0]), dy = float(g_mouse.y - g_tmpDragStart[1]);
    // Speed is the straight-line screen distance per tick, vertical movement included.
    g_tmpDragSpeed = std::sqrt(dx * dx + dy * dy) / float(g_tmpDragTick);
    // A drag held for 500 ticks or more only re-centres the cursor.
    if (g_tmpDragTick > 499) {
        t->UpdateCursor();
        return false;
    }
    // Below 0.001 pixels per tick nothing more happens.
    if (g_tmpDragSpeed < 0.001f) return true;
    // The fling goes left when dx is below 1 and right otherwise, at a tenth of the drag speed:
    // 200 pixels in 100 ticks give 0.2.
    t->StartFling(dx < 1 ? -g_tmpDragSpeed / 10 : g_tmpDragSpeed / 10, now);
    return false;
}

void TmpWindowDraw(PortClass* view)
{
    // Draws the given view's strip, which need not be the current one.
    if (view && view->tmpWindow) view->tmpWindow->Draw();
}
