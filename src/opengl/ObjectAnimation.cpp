// Object moves along eased paths, the trails behind up to 200 of them and the
// floating labels.
#include "opengl/ObjectMoves.h"

#include <GL/glew.h>

#include <algorithm>

#include "Camera/Camera.h"
#include "Cluster/ClusterPlacement.h"
#include "ColorPicker/HsvRgb.h"
#include "GLDrawer/GLDrawer.h"
#include "Object/ObjectDelete.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "opengl/GLStateCache.h"
#include "opengl/TextRenderer.h"
#include "sirelmain/Diagnostics.h"

// Moves objects along per-object frame paths built from the shared ease table, gives some moving
// objects a fading trail, and advances floating labels. ObjectAnimStart writes an object's path
// and end frame and appends it to g_animQueue. ObjectAnimQueueStep later drains that queue in
// random order into trail records until kMaxTrails objects are listed in g_trailObjects. Each
// DrawAnimationTrails call pulls every active trail toward its object's current position, so
// trails move only as often as frames are drawn. ObjectAnimStop and ObjectAnimTrailRelease end
// trails, and the last release frees every record at once.
float g_trailSmoothing = 2;

namespace {

// False for an index outside the object table or while g_objAnimPath is null, so callers may index
// the path arrays after it passes.
bool ValidObject(int obj) { return obj >= 0 && obj < g_objCount && g_objAnimPath; }

// Linear search for the first record of the object, whether active or lingering after release;
// null when it has none.
AnimTrail* TrailOf(int obj)
{
    for (AnimTrail& t : *g_trails)
        if (t.object == obj) return &t;
    return nullptr;
}

// Every point starts at the object's current position, so a fresh or reused record draws no streak
// from old points.
void TrailArm(AnimTrail& t, int obj)
{
    t.object = obj;
    t.active = true;
    std::fill(std::begin(t.points), std::end(t.points), g_objPos[obj]);
}

}  // namespace

// Writes kAnimEaseSteps eased points from path[first] on, then pads with `to` up to first +
// kAnimPathExtra; the vector grows but never shrinks, and the fill needs kAnimPathExtra of at
// least kAnimEaseSteps. x follows e.x and y follows e.y. z either interpolates from.z to to.z by
// e.y or, for an arc, is distance * e.z / 1.5 whatever the endpoints' z: camera distance 30 and
// e.z 0.5 give a height of 10.
void AnimPathFill(std::vector<Vec3f>& path, int first, const Vec3f& from, const Vec3f& to, bool arc, float distance)
{
    const int size = first + kAnimPathExtra;
    if (int(path.size()) < size) path.resize(size_t(size));
    for (int i = 0; i < kAnimEaseSteps; ++i) {
        const Vec3f& e = g_easeTable[i];
        const float z = arc ? distance * e.z / 1.5f : from.z + (to.z - from.z) * e.y;
        path[size_t(first + i)] = Vec3f(from.x + (to.x - from.x) * e.x, from.y + (to.y - from.y) * e.y, z);
    }
    std::fill(path.begin() + first + kAnimEaseSteps, path.begin() + size, to);
}

void ObjectAnimStart(int object, const Vec3f& from, const Vec3f& to, bool arc, bool randomDelay, bool extend)
{
    // The redraw flag is raised even when the object is rejected below.
    g_needRedraw = true;
    if (!ValidObject(object)) {
        DEBUG_TRACE("ObjectAnimStart %d\n", object);
        return;
    }
    std::vector<Vec3f>& path = g_objAnimPath[object];
    // Without animation the path holds only the two endpoints on the plane at z 0, and the object
    // is neither flagged as animating nor queued for a trail.
    if (g_dOptions.noAnim) {
        path.assign({Vec3f(from.x, from.y, 0), Vec3f(to.x, to.y, 0)});
        g_objAnimEnd[object] = 2;
        g_objAnimFrame[object] = 0;
        g_objAnimStart[object] = 0;
        return;
    }
    const int end = g_objAnimEnd[object];
    // Extending needs a move still running: frames left before the end, and an end that is not
    // negative.
    if (extend && g_objAnimFrame[object] < end && end >= 0) {
        // The frame index follows the longer path at the next frame: the
        // object jumps forward along it.
        AnimPathFill(path, end, from, to, arc, g_camera.distance);
        g_objAnimEnd[object] = end + kAnimMoveSteps;
        return;
    }
    // A hold of RandomInt(0, 100) frames at `from` staggers objects started together; the path
    // begins with that many copies of `from`.
    const int delay = randomDelay ? RandomInt(0, 100) : 0;
    path.assign(size_t(delay), from);
    AnimPathFill(path, delay, from, to, arc, g_camera.distance);
    g_objAnimStart[object] = g_tickNow;
    g_objAnimEnd[object] = delay + kAnimMoveSteps;
    g_objAnimFrame[object] = 0;
    g_objAnimating[object] = 1;
    // The same object can be queued twice; ObjectAnimQueueStep skips one whose trail is already
    // active.
    g_animQueue->append(object);
}

void ObjectAnimStop(int object)
{
    if (object < 0 || object >= g_objCount) {
        DEBUG_TRACE("ObjectAnimStop %d", object);
        return;
    }
    if (!g_objAnimating || !g_objAnimating[object]) return;
    // The frame jumps to the end, so the move counts as finished.
    g_objAnimFrame[object] = g_objAnimEnd[object];
    g_objAnimating[object] = 0;
    ObjectAnimTrailRelease(object);
}

void ObjectAnimQueueStep()
{
    QList<int>& queue = *g_animQueue;
    QList<int>& trailing = *g_trailObjects;
    // Nothing happens while the queue is empty or the trail list is full, not even pruning.
    if (queue.isEmpty() || trailing.size() >= kMaxTrails) return;
    // Runs backwards so removeAt keeps the unvisited indices valid; stopped or out-of-range
    // objects leave the queue.
    for (int i = queue.size() - 1; i >= 0; --i) {
        const int obj = queue[i];
        if (obj < 0 || obj >= g_objCount || !g_objAnimating[obj]) queue.removeAt(i);
    }
    int room = kMaxTrails - trailing.size();
    // Each pick leaves the queue, and a skipped pick still uses up one unit of room: with room 2
    // and one object queued twice, only one trail is armed.
    while (!queue.isEmpty() && room-- > 0) {
        const int pick = RandomInt(0, queue.size() - 1);
        const int obj = queue[pick];
        queue.removeAt(pick);
        AnimTrail* lingering = TrailOf(obj);
        // Moved again while its trail runs: it keeps that trail.
        if (lingering && lingering->active) continue;
        trailing.append(obj);
        // Under noAnim the object is listed, but it gets no trail record and the count is not
        // raised.
        if (g_dOptions.noAnim) continue;
        // An object moved again while its ended trail lingers takes that
        // record back, so the count stays the number of records in use.
        if (lingering) {
            TrailArm(*lingering, obj);
        } else {
            AnimTrail t;
            TrailArm(t, obj);
            // A new record gets a random hue at full saturation, brightness from 0.5 to 1 and
            // alpha from 0.5 to 1.
            HsvToRgb(t.colour, RandomFloat(0, 360), 1, 0.5f + RandomFloat(0, 0.5f));
            t.colour[3] = RandomFloat(0.5f, 1);
            g_trails->push_back(t);
        }
        ++*g_trailCount;
    }
}

void ObjectAnimTrailRelease(int object)
{
    // The object leaves g_trailObjects even when its trail has already ended; only an active trail
    // lowers the count.
    AnimTrail* t = TrailOf(object);
    if (!t) return;
    QList<int>& trailing = *g_trailObjects;
    trailing.removeOne(object);
    if (!t->active) return;
    t->active = false;
    // While other trails remain active, the ended record lingers for reuse. At zero every record
    // and the list are dropped: releasing the second of two active trails frees both records.
    if (--*g_trailCount > 0) return;
    *g_trailCount = 0;
    AnimTrailsClear();
    trailing.clear();
}

void AnimTrailsClear()
{
    // Swapping with an empty vector releases the storage as well as the records.
    std::vector<AnimTrail>().swap(*g_trails);
}

void AnimTrailsReset()
{
    // The default, with which TrailFollow takes midpoints.
    g_trailSmoothing = 2;
    AnimTrailsClear();
    g_trailObjects->clear();
    *g_trailCount = 0;
}

void TrailFollow(AnimTrail& trail, const Vec3f& head, bool frozen, float smoothing)
{
    // The head always snaps to the object; freezing pauses only the points behind it.
    trail.points[0] = head;
    if (frozen) return;
    // Works from the tail forward, so each point mixes with its neighbour's value from the last
    // frame, except point 1, which uses the new head. With smoothing 2 this is the midpoint: a
    // point at 0 behind a head at 10 moves to 5. Other values scale the sum instead.
    for (int k = kTrailPoints - 1; k >= 1; --k)
        trail.points[k] = (trail.points[k] + trail.points[k - 1]) / smoothing;
}

void DrawAnimationTrails()
{
    if (g_dOptions.noAnim || g_trails->empty()) return;
    GLStateEnable(GL_BLEND);
    // Additive blending with depth writes off lets overlapping trails brighten without hiding each
    // other.
    GLStateBlendFunc(GL_ONE, GL_ONE);
    GLStateDepthMask(false);
    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    GLStateEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, g_texGradient);
    const bool frozen = g_dOptions.screenFrozen != 0;
    // Each segment is a strip raised by 1% of the camera distance, which is 2 units at distance
    // 200.
    const float rise = 0.01f * g_camera.distance;
    glBegin(GL_QUADS);
    for (AnimTrail& t : *g_trails) {
        if (!t.active || t.object < 0 || t.object >= g_objCount) continue;
        if (g_objFiltered[t.object] && !g_dOptions.showFiltered) continue;
        // Trails advance only here, once per drawn frame; the trails of filtered objects skipped
        // above keep their old points.
        TrailFollow(t, g_objPos[t.object], frozen, g_trailSmoothing);
        for (int k = 0; k < kTrailPoints - 1; ++k) {
            // Colour and alpha fall by a tenth per segment from the head, so segment 3 is drawn at
            // 0.7.
            const float f = 1 - float(k) / 10;
            glColor4f(t.colour[0] * f, t.colour[1] * f, t.colour[2] * f, t.colour[3] * f);
            const Vec3f& a = t.points[k];
            const Vec3f& b = t.points[k + 1];
            // The texture coordinate is current state, so both lower corners get u 0 and both
            // raised corners u 1 across the gradient.
            glTexCoord2f(0, 0);
            glVertex3f(a.x, a.y, a.z);
            glTexCoord2f(1, 0);
            glVertex3f(a.x, a.y + rise, a.z);
            glVertex3f(b.x, b.y + rise, b.z);
            glTexCoord2f(0, 0);
            glVertex3f(b.x, b.y, b.z);
        }
    }
    glEnd();
    // Depth writes stay off: the passes that need them switch them on.
    glMatrixMode(GL_MODELVIEW);
}

float FloatLabelProgress(const FloatLabel& label)
{
    // A count of 0 or less shows the label at its end and lets it expire.
    return label.frames > 0 ? float(label.frame) / float(label.frames) : 1.0f;
}

void DrawFloatLabels(int draw)
{
    // Redraws keep being requested while any label exists, even on calls with draw 0, which return
    // before the labels advance.
    if (g_nbFloatLabels == 0) return;
    g_needRedraw = true;
    if (!draw) return;
    glColor4fv(g_dOptions.foreColor);
    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    GLStateDisable(GL_DEPTH_TEST);
    GLStateEnable(GL_BLEND);
    GLStateBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GLStateEnable(GL_TEXTURE_2D);
    if (g_fontLarge)
        for (const FloatLabel* label : g_floatLabels) {
            // The label slides from start to end and grows with progress: frame 30 of 60 places it
            // halfway at size 2.75.
            const float g = FloatLabelProgress(*label);
            const Vec3f at = label->start + (label->end - label->start) * g;
            g_fontLarge->Draw(at.x, at.y, at.z, 5.5f * g, label->text.toLatin1().constData());
        }
    // Runs backwards so erase leaves the unvisited indices valid. Each call advances a label by 3
    // frames, and once past its count the label is deleted, freeing the memory the list points to,
    // and g_nbFloatLabels is lowered.
    for (size_t i = g_floatLabels.size(); i-- > 0;) {
        FloatLabel* label = g_floatLabels[i];
        label->frame += 3;
        if (label->frame <= label->frames) continue;
        delete label;
        g_floatLabels.erase(g_floatLabels.begin() + ptrdiff_t(i));
        --g_nbFloatLabels;
    }
    GLStateDisable(GL_TEXTURE_2D);
    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    GLStateEnable(GL_BLEND);
    GLStateEnable(GL_DEPTH_TEST);
}
