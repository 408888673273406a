#include "Cluster/ClusterPlacement.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QString>

#include "Camera/Camera.h"
#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterCompact.h"
#include "Cluster/ClusterRegistry.h"
#include "Cluster/SceneLimits.h"
#include "GLDrawer/GLDrawer.h"
#include "GLDrawer/MouseKeyboard.h"
#include "GroupPlot/GroupPlot.h"
#include "Preferences/Options.h"
#include "Undo/UndoHelpers.h"
#include "opengl/ObjectMoves.h"
#include "opengl/Picking.h"
#include "sirelmain/Diagnostics.h"
#include "tomove/Journal.h"

Box3f g_sceneBounds = Box3f::Empty();
bool g_sceneBoundsValid = false;
int ClustDrag = -1;
ClusterClass* g_innerDragGroup = nullptr;
Vec3f g_easeTable[201];

namespace {

// A super group's frame is its slot area.
const Box3f& Frame(const ClusterClass* g) { return g->isSuper ? g->slotArea : g->contentBox; }

// Widens into by box placed at `at`; an empty box adds nothing.
void UnionAt(Box3f& into, const Box3f& box, const Vec3f& at)
{
    if (!box.IsEmpty()) BoxUnion(into, box.Translated(at));
}

}  // namespace

void EaseTableFill()
{
    auto s = [](int i) { return 1.0 / (1.0 + std::exp(-0.04 * (i - 100))); };
    const double s0 = s(0);
    const double range = s(200) - s0;
    for (int i = 0; i <= 200; ++i) {
        const float progress = float((s(i) - s0) / range);
        g_easeTable[i] = Vec3f(progress, progress, float(100 - std::abs(100 - i)) / 100.0f);
    }
}

// ---------------------------------------------------------------- placement

void ClusterClass::LogMove(bool undoStep) const
{
    LogWrite(LOG_CLUSTER_MOVE, FullName(), LogPositionText(position.x, position.y, undoStep));
}

void ClusterClass::PlaceInnerGroup()
{
    if (!innerGroup) return;
    innerGroup->position = Vec3f(position.x - 0.5f * cellWidth, position.y - 0.5f * cellHeight,
                                 position.z + (innerGroup->depthOffset - depthOffset) * g_camera.depthUnit);
}

void ClusterClass::Place(const Vec3f& pos, bool journal, bool markParent)
{
    PlaceImpl(pos, journal, markParent, false, false);
}

void ClusterClass::PlaceFixed(const Vec3f& pos, bool journal, bool markParent)
{
    PlaceImpl(pos, journal, markParent, true, false);
}

// evenIfEqual: the final placement of an animation, which must journal its
// end point even when the last frame already put the group there.
void ClusterClass::PlaceImpl(const Vec3f& pos, bool journal, bool markParent, bool evenFixed, bool evenIfEqual)
{
    if (fixed && !evenFixed) return;
    if (!evenIfEqual && Vec3AlmostEqual(pos, position)) return;
    const Vec3f old = position;
    const Vec3f delta = pos - old;
    position = pos;
    if (isSuper && g_innerDragGroup != this) PlaceInnerGroup();
    MarkMoved(true);
    if (isSuper && !animating) {
        for (ClusterClass* sub : subGroups) {
            if (!sub) continue;
            if (evenFixed)
                sub->PlaceFixed(sub->position + delta, journal, true);
            else
                sub->ShiftBy(delta, journal);
        }
    }
    if (markParent && parent) parent->MarkChangedUp();
    // An animation's end belongs to the step its start pushed, or to none.
    if (journal) LogMove(evenIfEqual && animating ? animRecorded : g_undoRecording);
    const Vec3f from = dragStartPos == kNoPosition ? old : dragStartPos;
    if (evenFixed) {
        UndoPushClusterMoveFixed(QStringLiteral("PlaceFixed"), this, from, position);
        dragStartPos = kNoPosition;
    } else if (!dragging) {
        // An animation records one step when it starts, not every frame.
        if (animating) return;
        UndoPushClusterMove(dragStartPos == kNoPosition ? QStringLiteral("place") : QStringLiteral("place oldpos"),
                            this, from, position);
        dragStartPos = kNoPosition;
    }
    if (!animating) g_sceneBoundsValid = false;
}

void ClusterClass::ShiftBy(const Vec3f& delta, bool journal)
{
    if (fixed && (!parent || parent->fixed)) return;
    // Each sub-group's own shift marks its subtree: marking the whole subtree
    // at every level would cost depth x subtree.
    const bool shiftsSubs = isSuper && !animating;
    if (shiftsSubs) {
        MarkMovedHere();
        for (ClusterClass* sub : subGroups) {
            if (!sub) continue;
            // A fixed sub-group of a fixed group stays, marked all the same.
            if (sub->fixed && fixed) sub->MarkMoved(true);
            sub->ShiftBy(delta, journal);
        }
    } else {
        MarkMoved(true);
    }
    position += delta;
    if (isSuper) PlaceInnerGroup();
    if (journal) LogMove(g_undoRecording);
    if (!animating) g_sceneBoundsValid = false;
}

void ClusterLogPosition(int i)
{
    ClusterClass* g = ClusterGroupAt(i);
    if (!g) {
        DEBUG_TRACE("ClusterLogPosition!\n");
        return;
    }
    // It pushes no undo command: a resume makes no step of it, nor ends
    // there the step of the drag whose flights are still landing.
    LogWrite(LOG_CLUSTER_MOVE, g->FullName(), LogPositionText(g->position.x, g->position.y, false));
}

// ---------------------------------------------------------------- animation

void ClusterClass::AnimateStart(const Vec3f& from, const Vec3f& to, bool journal)
{
    if (fixed || Vec3AlmostEqual(position, to)) return;
    if (Vec3AlmostEqual(from, to) || g_dOptions.noAnim || g_dOptions.noGroupAnim) {
        Place(to, journal, true);
        return;
    }
    // Where the group was to come to rest: its sub-groups keep their places
    // relative to that.
    const Vec3f resting = animating ? animTo : position;
    animStartTick = g_tickNow;
    animFrom = from;
    animTo = to;
    animating = true;
    animStep = 0;
    animJournal = journal;
    animRecorded = journal && g_undoRecording;
    if (isSuper) {
        for (ClusterClass* sub : subGroups) {
            if (!sub || sub->fixed) continue;
            // A sub-group's own move that has started is carried along, not
            // dropped: it ends where that move ends, shifted with this group,
            // and is journalled as it was to be.
            const bool ownMove = sub->animating && sub->animJournal;
            const bool ownRecorded = sub->animRecorded;
            const Vec3f end = (sub->animating ? sub->animTo : sub->position) - resting;
            sub->AnimateStart(from + (sub->position - position), to + end, false);
            if (ownMove && sub->animating) {
                sub->animJournal = true;
                sub->animRecorded = ownRecorded;
            }
        }
    }
    dragStartPos = kNoPosition;
    if (journal) UndoPushClusterMove(QStringLiteral("ClusterClass::AnimateStart"), this, from, to);
    Place(from, false, true);
    g_sceneBoundsValid = false;
}

void ClusterClass::AnimateStep()
{
    animFirstStep = animStep == 0;
    const uint32_t elapsed = g_tickNow - animStartTick;
    const double duration = g_dOptions.animDuration;
    // A duration that is not a number above 0 finishes at once.
    int step = 201;
    if (std::isfinite(duration) && duration > 0) {
        // Multiplied first: 1005 ms of 1000 is step 201, not 200.99999.
        const double s = double(elapsed) * 200.0 / duration;
        if (s < 201.0) step = int(s);
    }
    animStep = step;
    if (step > 200) {
        AnimateStop();
        return;
    }
    const Vec3f& e = g_easeTable[step];
    const Vec3f point(animFrom.x + (animTo.x - animFrom.x) * e.x, animFrom.y + (animTo.y - animFrom.y) * e.y,
                      animFrom.z + (animTo.z - animFrom.z) * e.y);
    if (isSuper) {
        // Fixed sub-groups follow frame by frame; one undo step per frame
        // would bury the user's own steps, so these placements record none.
        bool off = false;
        for (ClusterClass* sub : subGroups) {
            if (!sub || !sub->fixed) continue;
            if (!off) UndoRecordingOff();
            off = true;
            sub->PlaceFixed(point + (sub->position - position), false, false);
        }
        if (off) UndoRecordingRestore();
    }
    Place(point, false, true);
}

void ClusterClass::AnimateStop()
{
    if (animating) {
        UndoRecordingOff();
        // Fixed sub-groups follow only the frames; the end point takes them
        // along even when the last frame fell short of it.
        if (isSuper)
            for (ClusterClass* sub : subGroups)
                if (sub && sub->fixed) sub->PlaceFixed(animTo + (sub->position - position), false, false);
        PlaceImpl(animTo, animJournal, true, false, true);
        UndoRecordingRestore();
    }
    animating = false;
    animFirstStep = false;
}

void ClusterClass::AnimateCancel()
{
    animating = false;
    animFirstStep = false;
    for (ClusterClass* sub : subGroups)
        if (sub) sub->AnimateCancel();
}

// ---------------------------------------------------------------- drag

int ClustDragStart(int i)
{
    ClusterClass* g = ClusterGroupAt(i);
    if (!g) {
        DEBUG_TRACE("ClustDragStart!\n");
        return 0;
    }
    const int started = g->DragStart();
    if (started == 1) ClustDrag = i;
    return started;
}

int ClusterClass::DragStart()
{
    if (fixed) return 0;
    dragStartPos = position;
    if (isSuper && innerGroup && innerGroup == g_rootInnerCluster) {
        // The objects area of the super group was grabbed: its inner group alone moves.
        g_innerDragGroup = this;
        innerGroup->grabOffset = g_mouseWorld - position;
        return 1;
    }
    StartDragging();
    return 1;
}

void ClusterClass::StartDragging()
{
    dragging = true;
    grabOffset = g_mouseWorld - position;
    if (isSuper) {
        // The sub-groups follow as a whole, whatever lies under the mouse.
        for (ClusterClass* sub : subGroups) {
            if (!sub || sub->fixed) continue;
            sub->dragStartPos = sub->position;
            sub->StartDragging();
        }
        return;
    }
    for (int object : slotObject)
        if (object >= 0) ObjectAnimStop(object);
}

void ClusterClass::DragMove(bool inPlane, bool markParent)
{
    ClusterClass* moving = this;
    if (g_innerDragGroup && innerGroup) {
        moving = innerGroup;
        markParent = true;
    }
    const Vec3f& m = g_mouseWorld;
    Vec3f pos;
    if (inPlane) {
        pos = Vec3f(m.x - moving->grabOffset.x, m.y - moving->grabOffset.y, g_camera.depthUnit);
    } else {
        // Lifted towards the camera.  The field of view goes to the tangent as
        // it is stored, in degrees.
        const Vec3f& e = g_camera.eye;
        const float d = g_camera.distance;
        const float t = std::tan(g_camera.fov);
        const float w = moving->slotArea.Width();
        const float h = moving->slotArea.Height();
        const Box3f& handle = moving->handleBox;
        const float a = -(w - e.x) / t;
        const float b = (h - e.y) * -g_camera.aspect / t;
        const float k = std::max(a, b);
        pos = Vec3f((e.x - m.x) * k / d + e.x - (handle.minX + handle.maxX) * 0.5f,
                    (e.y - m.y) * k / d + e.y - (handle.minY + handle.maxY) * 0.5f, e.z + k);
    }
    moving->Place(pos, false, markParent);
}

void ClusterClass::DragEnd(bool resetDepth, bool journal)
{
    if (isSuper && g_innerDragGroup) {
        if (innerGroup) innerGroup->DragEnd(false, false);
        g_innerDragGroup = nullptr;
        dragStartPos = kNoPosition;  // the group itself stayed
        return;
    }
    dragging = false;
    titleDirty = true;
    Vec3f pos = position;
    if (resetDepth) pos.z = g_camera.depthUnit * depthOffset;
    Place(pos, journal, true);
    // Dropped where it was dragged to, nothing was placed: the drag is still
    // one step, from where it started.  No start is left behind for a later
    // placement to take as its own.
    if (dragStartPos != kNoPosition) {
        if (!Vec3AlmostEqual(dragStartPos, position)) {
            if (journal) LogMove(g_undoRecording);
            UndoPushClusterMove(QStringLiteral("place oldpos"), this, dragStartPos, position);
        }
        dragStartPos = kNoPosition;
    }
    if (isSuper) StopFollowing();
}

void ClusterClass::DragCancel()
{
    if (isSuper && g_innerDragGroup == this) {
        g_innerDragGroup = nullptr;
    } else {
        dragging = false;
        titleDirty = true;
        if (isSuper) StopFollowing();
    }
    dragStartPos = kNoPosition;
}

// The sub-groups followed this group's drag: its step moves them back, so
// their drags end without a step or a start of their own.  Hidden ones were
// started too: none may stay flagged as dragged.
void ClusterClass::StopFollowing()
{
    for (ClusterClass* sub : subGroups) {
        if (!sub) continue;
        sub->dragging = false;
        sub->titleDirty = true;
        sub->dragStartPos = kNoPosition;
        if (sub->isSuper) sub->StopFollowing();
    }
}

void ClusterDragEnd(ClusterClass* g)
{
    if (!g || !g->dragging) return;
    g->DragEnd(!g_dOptions.mode3D && g_dOptions.dragClusterInPlane, true);
    // Lifted off the plane: it settles on its level under the mouse, a step of its own.
    if (!g_dOptions.dragClusterInPlane)
        g->AnimateStart(g->position, Vec3f(g_mouseWorld.x, g_mouseWorld.y, g_camera.depthUnit * g->depthOffset),
                        true);
}

void ClustDragDrop()
{
    if (ClustDrag == -1) return;
    const int i = ClustDrag;
    ClusterClass* g = ClusterGroupAt(i);
    if (!g) {
        DEBUG_TRACE("ClustDragDrop! %d\n", i);
        ClustDrag = -1;
        return;
    }
    // A merge may have ended the drag already (the group dropped is then the
    // one it went into); room is made around it all the same.
    if (g->dragging || (g->isSuper && g_innerDragGroup == g)) {
        if (g_innerDragGroup == g)
            g->DragEnd(false, true);
        else
            ClusterDragEnd(g);
    }
    DoMakeRoom(i, 1, 10);
    ClustDrag = -1;
}

void ClustDragCancel()
{
    if (ClustDrag == -1) return;
    if (ClusterClass* g = ClusterGroupAt(ClustDrag)) g->DragCancel();
    ClustDrag = -1;
}

// ---------------------------------------------------------------- scene box and scaling

namespace {

bool InSceneBox(const ClusterClass* g)
{
    return g && !g->parent && g->parentId < 0 && g->memberCount >= 0 && !g->hidden;
}

void UnionGroup(Box3f& box, const ClusterClass* g)
{
    const Vec3f& at = g->animating ? g->animTo : g->position;
    UnionAt(box, Frame(g), at);
    UnionAt(box, g->titleBox, at);
}

}  // namespace

void ClusterSceneBoundsGrow(const Box3f& before, const ClusterClass* added)
{
    // The plot panels follow groups of their own: the full pass then.
    if (g_groupPlotOn || !added) {
        g_sceneBoundsValid = false;
        return;
    }
    Box3f box = before;
    if (InSceneBox(added)) UnionGroup(box, added);
    g_sceneBounds = box;
    g_sceneBoundsValid = true;
}

void ClusterSceneBoundsResized(const ClusterClass* g, const Box3f& before)
{
    if (!g_sceneBoundsValid || !g || before == g->slotArea) return;
    const Box3f& b = g_sceneBounds;
    const auto inside = [&b](const Box3f& a) {
        return a.minX > b.minX && a.maxX < b.maxX && a.minY > b.minY && a.maxY < b.maxY;
    };
    if (!inside(before.Translated(g->position)) || !inside(g->slotArea.Translated(g->position)))
        g_sceneBoundsValid = false;
}

Box3f ClusterSceneBounds()
{
    if (g_sceneBoundsValid) return g_sceneBounds;
    Box3f box = Box3f::Empty();
    const int n = ClusterCountedGroups();
    for (int id = 0; id < n; ++id) {
        const ClusterClass* g = (*g_clusters)[size_t(id)];
        if (!InSceneBox(g)) continue;
        UnionGroup(box, g);
    }
    if (g_groupPlotOn) {
        const Box3f panels = GroupPlotBounds();
        if (!panels.IsEmpty()) BoxUnion(box, panels);
    }
    g_sceneBounds = box;
    g_sceneBoundsValid = true;
    return box;
}

void ClusterInvalidateBounds() { g_sceneBoundsValid = false; }

void ClusterHomothety(float factor)
{
    LogWrite(LOG_HOMOTHETY, QString::number(double(factor), 'g', 6), QString());
    const int n = ClusterCountedGroups();
    for (int id = 0; id < n; ++id) {
        ClusterClass* g = (*g_clusters)[size_t(id)];
        if (!g || g->parent || g->parentId >= 0 || g->memberCount < 0) continue;
        g->AnimateStop();
        g->Place(g->position * factor, false, true);
    }
}

bool ClusterHomothetyFits(float factor)
{
    const int n = ClusterCountedGroups();
    for (int id = 0; id < n; ++id) {
        const ClusterClass* g = (*g_clusters)[size_t(id)];
        if (!g || g->parent || g->parentId >= 0 || g->memberCount < 0 || g->fixed) continue;
        if (!SceneCoordinateFits(g->position.x * factor) || !SceneCoordinateFits(g->position.y * factor)) return false;
    }
    return true;
}

void ClusterSetDepthScale(float factor)
{
    if (!g_clusters) return;
    for (ClusterClass* g : *g_clusters) {
        if (!g) continue;
        g->position.z = factor * g->depthOffset;
        if (g->innerGroup) g->innerGroup->position.z = factor * g->innerGroup->depthOffset;
    }
}

// ---------------------------------------------------------------- super-group fitting

namespace {

void FitSuper(ClusterClass& s, bool makeRoom)
{
    const float cw = s.cellWidth;
    const float ch = s.cellHeight;
    ClusterClass* inner = s.innerGroup;
    const bool innerMembers = inner && inner->memberCount > 0;

    Box3f extent = Box3f::Empty();
    for (ClusterClass* sub : s.subGroups) {
        if (!sub || sub->hidden) continue;
        UnionAt(extent, sub->titleBox, sub->position);
        UnionAt(extent, Frame(sub), sub->position);
        if (g_groupPlotOn) {
            GroupPlotFollowCluster(sub->id);
            const Box3f panel = GroupPlotPanelBox(sub->id);
            if (!panel.IsEmpty()) BoxUnion(extent, panel);
        }
    }

    const Vec3f oldPosition = s.position;
    const Box3f oldArea = s.slotArea;
    bool moves = false;
    if (extent.IsEmpty()) {
        // No visible sub-group: the frame wraps the inner group only.
        if (innerMembers) {
            const Box3f& c = inner->contentBox;
            s.position = Vec3f(inner->position.x - 0.5f * cw + c.maxX + cw, inner->position.y + c.maxY + 0.5f * ch,
                               g_camera.depthUnit * s.depthOffset);
            s.slotArea.minX = c.minX - c.maxX - 2 * cw;
            s.slotArea.minY = c.minY - c.maxY - 1.5f * ch;
            s.slotArea.minZ = 0;
            moves = true;
        }
    } else {
        if (innerMembers) {
            const Box3f area = inner->slotArea.Translated(inner->position);
            extent.minX = std::min(extent.minX, area.minX);
            extent.minY = std::min(extent.minY, area.minY);
            extent.maxX = std::max(extent.maxX, area.maxX);
            extent.maxY = std::max(extent.maxY, area.maxY);
        }
        s.position = Vec3f(extent.maxX + (innerMembers ? 0.5f : 1.0f) * cw, extent.maxY + 0.5f * ch,
                           g_camera.depthUnit * s.depthOffset);
        const Box3f before = s.slotArea;
        s.slotArea = Box3f(extent.minX - cw - s.position.x, extent.minY - ch - s.position.y, 0, 0, 0, 0);
        ClusterSceneBoundsResized(&s, before);
        moves = true;
    }
    if (moves) s.PlaceInnerGroup();

    // The frame is the slot area; titles centre on it.
    s.contentBox = s.slotArea;
    const float centre = s.contentBox.CentreX();
    for (Box3f* box : {&s.titleBox, &s.labelBox}) {
        const float dx = centre - box->CentreX();
        box->minX += dx;
        box->maxX += dx;
    }
    s.handleBox = Box3f(-0.5f * cw, 13, 0, 0, 0.5f * ch + s.slotArea.minY - s.contentBox.minY, 0);

    const bool positionChanged = !Vec3AlmostEqual(s.position, oldPosition);
    const bool areaChanged = int(s.slotArea.minX) != int(oldArea.minX) || int(s.slotArea.minY) != int(oldArea.minY);
    if (positionChanged || s.slotArea != oldArea) s.MarkMoved(true);
    if (makeRoom && (areaChanged || positionChanged)) {
        UndoRecordingOff();
        DoMakeRoom(s.id, 2, 10);
        UndoRecordingRestore();
    }
    s.titleDirty = true;
}

}  // namespace

void ClusterFitSuper(int group, bool makeRoom)
{
    ClusterClass* s = ClusterGroupAt(group);
    if (!s) {
        DEBUG_TRACE("ClusterFitSuper! %d\n", group);
        return;
    }
    if (!s->compacting && !s->animating && s->isSuper && s->innerGroup && s->memberCount > 0 && !s->hidden)
        FitSuper(*s, makeRoom);
    s->changed = false;
}

void ClusterFitChangedSupers(bool makeRoom)
{
    std::vector<ClusterClass*> supers;
    for (int id : ClusterFlaggedIds([](const ClusterClass* g) { return g->isSuper && g->changed && !g->hidden; }))
        supers.push_back((*g_clusters)[size_t(id)]);
    // Inner levels first: a level is fitted around sub-groups already fitted.
    std::stable_sort(supers.begin(), supers.end(),
                     [](const ClusterClass* a, const ClusterClass* b) { return a->depthOffset > b->depthOffset; });
    for (ClusterClass* g : supers) ClusterFitSuper(g->id, makeRoom);
}
