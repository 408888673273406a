// The hover zoom: objects passed over with Alt and Control held while zoomed
// out rise toward the camera into the middle of the view and sink back.
#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>

#include "Camera/Camera.h"
#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterRegistry.h"
#include "Coloring/ColoredDispOptions.h"
#include "GLDrawer/GLDrawer.h"
#include "GLDrawer/MouseKeyboard.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "molspecific/PgDrawHooks.h"
#include "opengl/GLStateCache.h"
#include "opengl/ObjectDrawing.h"
#include "opengl/Overview.h"
#include "opengl/Picking.h"
#include "opengl/PortDrawing.h"
#include "opengl/TextRenderer.h"
#include "platform/Platform.h"

namespace {

// Phases: 0..4 rising, 5..79 shown, 80..100 sinking, above 100 finished.
constexpr int kShown = 5, kSinking = 80, kFinished = 100;
// Any phase past the end will do; this one keeps the arithmetic in range.
constexpr double kPhaseCap = 1000;

size_t HistorySize()
{
    // The three history vectors run in parallel. Taking the shortest length keeps any index below
    // it valid in all of them.
    return std::min({g_hoverObjects.size(), g_hoverStates.size(), g_hoverTicks.size()});
}

// The phase reached after elapsed ms of a duration, scaled to span.
int PhaseAfter(uint32_t elapsed, double duration, double span, int offset)
{
    // A zero, negative or NaN duration jumps straight to phase 101, so the entry finishes at once.
    if (!(duration > 0)) return kFinished + 1;
    const double p = double(elapsed) * span / duration;
    // Example: 500 ms elapsed of a 1000 ms duration with span 81 gives 40.5, truncated to 40. The
    // cap keeps a huge elapsed time in range for the int conversion.
    return int(std::min(p, kPhaseCap)) + offset;
}

const ClusterClass* CellGroup(int obj)
{
    // Returns null for an object outside the table, for no group table, or for a group with a
    // negative memberCount.
    if (obj < 0 || obj >= g_objCount || !g_objGroup) return nullptr;
    const ClusterClass* g = ClusterGroupAt(g_objGroup[obj]);
    if (!g || g->memberCount < 0) return nullptr;
    while (g->isSuper && g->innerGroup) g = g->innerGroup;
    return g;
}

template <typename T>
void Permute(std::vector<T>& v, const std::vector<size_t>& order)
{
    // Rewrites v[i] from the old v[order[i]]. It is static per element type, so its storage is
    // reused.
    static std::vector<T> copy;
    copy.assign(v.begin(), v.end());
    for (size_t i = 0; i < order.size(); ++i) v[i] = copy[order[i]];
}

}  // namespace

void HoverZoomUpdate(std::vector<float>& heights, std::vector<int>& finished)
{
    const size_t n = HistorySize();
    // heights gets one entry per history entry, and finished lists the indices that are already
    // past kFinished.
    heights.assign(n, 0);
    finished.clear();
    // F is the full lift height, 0.9 of the camera eye's z.
    const float F = 0.9f * g_camera.eye.z;
    const double D = g_dOptions.animDuration;
    const bool control = g_mouse.control;
    // Unless both Control and Alt are held, every entry that is not yet sinking is moved to phase
    // 81, so it starts going down this frame.
    if (!(control && g_mouse.alt))
        for (size_t i = 0; i < n; ++i)
            if (g_hoverStates[i] < kSinking) g_hoverStates[i] = kSinking + 1;

    for (size_t i = 0; i < n; ++i) {
        const int c = g_hoverStates[i];
        const uint32_t T = TickDiff(g_tickNow, g_hoverTicks[i]);
        if (c > kFinished) {
            heights[i] = 0;
            finished.push_back(int(i));
            continue;
        }
        int next;
        if (c < kShown) {
            // While rising, the height grows linearly: phase 2 gives 0.4 F.
            heights[i] = float(c) / kShown * F;
            // While rising or shown, the next phase is the elapsed time over the duration, scaled
            // to 81.
            next = PhaseAfter(T, D, 81, 0);
        } else if (c < kSinking) {
            heights[i] = F;
            next = PhaseAfter(T, D, 81, 0);
        } else {
            // Phase 80 still sits at full height, and the height then falls linearly: phase 90
            // gives 0.5 F and phase 100 gives 0.
            heights[i] = c == kSinking ? F : float(kFinished - c) / 20 * F;
            // While sinking, the next phase is 80 plus the elapsed time over half the duration,
            // scaled to 20. With a duration of 1000, 250 ms gives 90.
            next = PhaseAfter(T, D / 2, 20, kSinking);
        }
        // Control held on the entry's object keeps it up.
        if (g_hoverObjects[i] == ObjSelect && c > kShown && control) {
            if (c < kSinking) {
                // A shown entry is pinned to phase 6.
                next = 6;
                // The tick is moved back by 6/81 of the duration plus 100. A duration of 810 moves
                // it back 160. The 4e9 cap keeps the value inside uint32_t.
                const double back = std::max(D, 0.0) * 6 / 81 + 100;
                g_hoverTicks[i] = g_tickNow - uint32_t(std::ceil(std::min(back, 4e9)));
            } else {
                // A sinking entry jumps back to phase 20, which is inside the shown range.
                next = 20;
            }
            heights[i] = F;
        }
        g_hoverStates[i] = next;
    }
}

void HoverZoomSort(std::vector<float>& heights, std::vector<int>& finished)
{
    // Puts the entries in order of height, lowest first, so the drawing loops reach higher entries
    // later. Ties put the higher index first.
    const size_t n = std::min(HistorySize(), heights.size());
    static std::vector<size_t> order, place;
    order.resize(n);
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&heights](size_t a, size_t b) {
        if (heights[a] != heights[b]) return heights[a] < heights[b];
        return a > b;
    });
    // The four vectors get the same order, so each index still refers to one entry across all of
    // them.
    Permute(g_hoverObjects, order);
    Permute(g_hoverStates, order);
    Permute(g_hoverTicks, order);
    Permute(heights, order);
    place.resize(n);
    // place is the inverse of order. With heights [3, 1, 2], order is [1, 2, 0] and place is [2,
    // 0, 1], so finished {0} becomes {2}.
    for (size_t i = 0; i < n; ++i) place[order[i]] = i;
    for (int& f : finished)
        if (f >= 0 && size_t(f) < n) f = int(place[size_t(f)]);
}

// Takes finished by value because the indices are rewritten as entries move.
void HoverZoomRemove(std::vector<int> finished)
{
    for (size_t k = 0; k < finished.size(); ++k) {
        const size_t n = HistorySize();
        const int at = finished[k];
        if (at < 0 || size_t(at) >= n) continue;
        const size_t last = n - 1;
        // Removes an entry by moving the last one into its slot and shrinking by one. The order is
        // not kept, which is why the vectors are sorted again each frame.
        g_hoverObjects[size_t(at)] = g_hoverObjects[last];
        g_hoverStates[size_t(at)] = g_hoverStates[last];
        g_hoverTicks[size_t(at)] = g_hoverTicks[last];
        g_hoverObjects.resize(last);
        g_hoverStates.resize(last);
        g_hoverTicks.resize(last);
        // A later index that pointed at the moved last entry now points at its new slot. From n =
        // 5 and finished {1, 4}, removing 1 moves entry 4 into slot 1, so the 4 becomes 1.
        for (size_t j = k + 1; j < finished.size(); ++j)
            if (finished[j] == int(last)) finished[j] = at;
    }
}

HoverLabelPlace HoverLabelAnchor(int slot, float x0, float y0, float x1, float y1, float size)
{
    // The low two bits pick the corner: 0 lower-left, 1 upper-left, 2 upper-right, 3 lower-right.
    // Upper places drop by size so the text stays inside, and right marks right-aligned text.
    switch (slot & 3) {
    case 0: return {x0, y0, false};
    case 3: return {x1, y0, true};
    case 1: return {x0, y1 - size, false};
    default: return {x1, y1 - size, true};
    }
}

void DrawObjectLabelsAt(int object, const Vec3f& lowerLeft, float x1, float y1, float size)
{
    // Draws nothing for size 0, for an object outside the table, or without a drawable large font.
    if (size == 0 || object < 0 || object >= g_objCount || !g_fontLarge || !g_fontLarge->Drawable()) return;
    const OGLFT::FastTexture& font = *g_fontLarge;
    // Labels sit 0.2 above the lifted rectangle.
    const float z = lowerLeft.z + 0.2f;
    // The colour is set only when slot 0 is active. Otherwise the caller's current colour is used.
    if (g_colorOpts.active[0]) glColor4fv(g_dOptions.foreColor);
    for (int slot = 0; slot < 4; ++slot) {
        if (!g_colorOpts.active[slot] || !g_objLabel[slot]) continue;
        const QString& label = g_objLabel[slot][object];
        if (label.isEmpty()) continue;
        // Each label is cut to titleLength before the Latin-1 conversion.
        const QByteArray text = LabelCut(label, g_dOptions.titleLength).toLatin1();
        const HoverLabelPlace p = HoverLabelAnchor(slot, lowerLeft.x, lowerLeft.y, x1, y1, size);
        // With sceneFlagC, labels are drawn boxed in the back and fore colours.
        if (g_dOptions.sceneFlagC) {
            if (p.right)
                font.DrawBoxedRight(p.x, p.y, z, size, text.constData(), g_dOptions.backColor, g_dOptions.foreColor);
            else
                font.DrawBoxed(p.x, p.y, z, size, text.constData(), g_dOptions.backColor, g_dOptions.foreColor);
        } else if (p.right) {
            font.DrawRight(p.x, p.y, z, size, text.constData());
        } else {
            font.Draw(p.x, p.y, z, size, text.constData());
        }
    }
}

void DrawHoverZoom()
{
    // With an empty history the function returns before any GL state is changed.
    if (HistorySize() == 0) return;
    static std::vector<float> heights;
    static std::vector<int> finished;
    HoverZoomUpdate(heights, finished);
    Vec3f t0, t1;
    // t0 and t1 are the corners the lifted rectangles move toward, and Z is their depth.
    CameraScreenBoxToWorld(0.9f, t0, t1);
    const float Z = t0.z;
    // Sorting comes after the update, so finished holds indices into the sorted vectors that
    // HoverZoomRemove uses at the end.
    HoverZoomSort(heights, finished);

    // Each entry's lifted rectangle, lowest first; none for an object gone
    // from the table or its group.
    struct Lifted {
        int object;
        const ClusterClass* cell;
        Vec3f low, high;
    };
    static std::vector<Lifted> lifted;
    lifted.clear();
    const size_t n = HistorySize();
    for (size_t i = 0; i < n; ++i) {
        const int obj = g_hoverObjects[i];
        const ClusterClass* g = CellGroup(obj);
        // An entry whose object has no group, no positive cell size or an empty box gets no
        // rectangle, but it stays in the history.
        if (!g || !(g->cellWidth > 0) || !(g->cellHeight > 0)) continue;
        const Box3f b = g->ObjectBox(obj);
        if (b.IsEmpty()) continue;
        const float z = heights[i];
        // f is the lift as a fraction of Z. A height of 0 keeps the object's own box, and a height
        // equal to Z reaches the target box. A zero or non-finite Z gives 0.
        const float f = Z != 0 && std::isfinite(Z) ? z / Z : 0;
        lifted.push_back({obj, g,
                          Vec3f(b.minX + (t0.x - b.minX) * f, b.minY + (t0.y - b.minY) * f, z),
                          Vec3f(b.maxX + (t1.x - b.maxX) * f, b.maxY + (t1.y - b.maxY) * f, z)});
    }

    GLStateEnable(GL_LINE_SMOOTH);
    GLStateLineWidth(1.7f);
    glMatrixMode(GL_MODELVIEW);
    GLStateDisable(GL_TEXTURE_2D);
    GLStateEnable(GL_BLEND);
    GLStateBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glColor4f(1, 1, 1, 0.5f);
    glBegin(GL_LINES);
    for (const Lifted& e : lifted) {
        const Box3f b = e.cell->ObjectBox(e.object);
        // Lines join the object box corners at z 0 to points a sixth of the width inside the
        // lifted corners.
        const float sixth = (e.high.x - e.low.x) / 6;
        glVertex3f(b.minX, b.minY, 0);
        glVertex3f(e.low.x + sixth, e.low.y, e.low.z);
        glVertex3f(b.maxX, b.maxY, 0);
        glVertex3f(e.high.x - sixth, e.high.y, e.high.z);
    }
    glEnd();

    // With sceneFlagA, a white textured backing quad is drawn under each lifted rectangle.
    if (g_dOptions.sceneFlagA) {
        GLStateEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, g_tex3dButtons);
        GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glColor4f(1, 1, 1, 1);
        for (const Lifted& e : lifted) {
            const bool solid = g_objIs3D && g_objIs3D[e.object];
            // Objects flagged in g_objIs3D get their backing quad without depth writes.
            if (solid) GLStateDepthMask(false);
            glBegin(GL_QUADS);
            glTexCoord2f(0, 0);
            glVertex3f(e.low.x, e.low.y, e.low.z);
            glTexCoord2f(1, 0);
            glVertex3f(e.high.x, e.low.y, e.low.z);
            glTexCoord2f(1, 1);
            glVertex3f(e.high.x, e.high.y, e.low.z);
            glTexCoord2f(0, 1);
            glVertex3f(e.low.x, e.high.y, e.low.z);
            glEnd();
            if (solid) GLStateDepthMask(true);
        }
        // Depth writes are on, and texturing and blending are off, for the objects drawn next.
        GLStateDepthMask(true);
        GLStateDisable(GL_TEXTURE_2D);
        GLStateDisable(GL_BLEND);
    }

    for (const Lifted& e : lifted) {
        glPushMatrix();
        // Moves to the rectangle's centre, 0.1 above it.
        glTranslatef((e.low.x + e.high.x) / 2, (e.low.y + e.high.y) / 2, e.low.z + 0.1f);
        // The scale maps one cell onto the rectangle. A 20-wide cell in a 60-wide rectangle scales
        // by 3.
        glScalef((e.high.x - e.low.x) / e.cell->cellWidth, (e.high.y - e.low.y) / e.cell->cellHeight, 1);
        // The hooks draw at the object's position: the origin here.
        const Vec3f saved = g_objPos[e.object];
        // The object's position is moved to the origin for the draw call and restored after it, so
        // the object appears inside the pushed matrix.
        g_objPos[e.object] = Vec3f(0, 0, 0.1f);
        Pg_DrawObjectScaled(e.object, 0, 1);
        g_objPos[e.object] = saved;
        glPopMatrix();
    }

    GLStateEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, g_tex3dButtons);
    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    GLStateEnable(GL_BLEND);
    GLStateBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1, 1, 1, 1);
    for (const Lifted& e : lifted) {
        // Only the entry for ObjSelect gets labels.
        if (e.object != ObjSelect) continue;
        const float f = Z != 0 && std::isfinite(Z) ? e.low.z / Z : 0;
        // Example: propTextSize 10 at distance 200 with f = 0.5 gives a size of 5.
        const float size = g_dOptions.propTextSize * 0.005f * g_camera.distance * f;
        DrawObjectLabelsAt(e.object, e.low, e.high.x, e.high.y, size);
    }
    GLStateDisable(GL_TEXTURE_2D);
    GLStateDisable(GL_BLEND);

    // Removal comes after drawing, so finished entries are still drawn at height 0 in this frame.
    HoverZoomRemove(finished);
    GLStateEnable(GL_LINE_SMOOTH);
    // Line smoothing is left on. The width is 1.7 below a camera distance of 150 and 1 otherwise.
    GLStateLineWidth(g_camera.distance < 150 ? 1.7f : 1.0f);
}
