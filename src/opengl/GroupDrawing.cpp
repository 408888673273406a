/*
 * Draws the groups of the current view. DrawClusterLabels turns blending on and then runs, in a
 * fixed order, the group frames with their markers, the super groups, the titles, the handles, the
 * cell grid and the pulsing handles of fixed super groups. The GL-free helpers (grid counts and
 * segments, nine-patch vertices, title and loop boxes, the pulse) compute the geometry that those
 * passes send to GL. State changes go through the GLState wrappers. The file-scope batches
 * s_fills, s_lines and s_segments are shared by every pass, and each pass clears them before it
 * refills them.
 */
#include "opengl/GroupDrawing.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include <QString>

#include "Camera/Camera.h"
#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterPlacement.h"
#include "Cluster/ClusterRegistry.h"
#include "GLDrawer/GLDrawer.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "opengl/DrawWorld.h"
#include "opengl/GLStartup.h"
#include "opengl/GLStateCache.h"
#include "opengl/TextRenderer.h"
#include "opengl/VertexBatch.h"
#include "sirelmain/Diagnostics.h"
#include "sirelmain/MainState.h"

// DrawHandles uses this colour instead of the group's own colour for fixed groups.
float g_fixedGroupColor[4] = {0.5f, 0.5f, 0, 1};

namespace {

// Reused every frame: each pass calls Clear, adds its vertices, then calls Draw, so nothing
// carries over between passes.
VertexBatch s_fills, s_lines;
// Scratch output for GridSegments. It is cleared before each group so that one group's segments
// never join the next group's colour.
std::vector<Vec3f> s_segments;

// Takes the smaller of g_clusterCount and the registry size, and 0 when there is no registry. For
// example, a count of 12 with 10 entries gives 10, so GroupAt(i) for any i below this stays inside
// the vector.
int GroupCount() { return g_clusters ? std::min(g_clusterCount, int(g_clusters->size())) : 0; }

// Does no bounds check and may return a null entry. Callers keep i below GroupCount and pass the
// result through Live or a null test.
ClusterClass* GroupAt(int i) { return (*g_clusters)[size_t(i)]; }

// Live and shown: a hidden group counts with displayHidden when asked.
bool Live(const ClusterClass* g, bool evenHidden = false)
{
    // A negative memberCount always rules the group out. A hidden group passes only when the
    // caller asks for evenHidden and displayHidden is also set.
    return g && g->memberCount >= 0 && (!g->hidden || (evenHidden && g_dOptions.displayHidden));
}

bool GridOn() { return g_dOptions.gridLines && g_dOptions.sceneFlagJ && !g_dOptions.groupPictureMode; }

// Opens and closes its own glBegin/glEnd, so it must not be called inside an open run of quads or
// lines.
void LineLoop(const Box3f& b, float z)
{
    glBegin(GL_LINE_LOOP);
    glVertex3f(b.minX, b.minY, z);
    glVertex3f(b.maxX, b.minY, z);
    glVertex3f(b.maxX, b.maxY, z);
    glVertex3f(b.minX, b.maxY, z);
    glEnd();
}

void PulseColour()
{
    // Sets one grey for red, green and blue, so every fixed marker drawn after it in the same
    // frame pulses in step.
    const float c = FixedGroupPulse(g_tickNow);
    glColor4f(c, c, c, 1);
}

// Keeps the order of the points, so the pairs that GridSegments produced stay pairs in a GL_LINES
// batch.
void SegmentsInColour(const std::vector<Vec3f>& segments, const float rgba[4], VertexBatch& out)
{
    for (const Vec3f& p : segments) out.Add(p, rgba);
}

// Draws the titles with additive blending (ONE, ONE) in the foreground colour. It leaves blending
// on with that function and turns only texturing off at the end. Without the large font, no title
// is drawn.
void DrawTitles()
{
    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    GLStateEnable(GL_TEXTURE_2D);
    GLStateEnable(GL_BLEND);
    GLStateBlendFunc(GL_ONE, GL_ONE);
    glColor4fv(g_dOptions.foreColor);
    const bool bw = !g_colorMode;
    if (g_fontLarge)
        for (int i = 0; i < GroupCount(); ++i) {
            const ClusterClass* g = GroupAt(i);
            // Hidden groups get a title when displayHidden is set. Small titles are skipped at the
            // current camera distance.
            if (!Live(g, true) || !TitleShown(g->labelSize, g_camera.distance)) continue;
            const Vec3f at = TitleOrigin(*g, bw);
            // The temporary QByteArray lives until the end of the full expression, so constData
            // stays valid for the whole Draw call.
            g_fontLarge->Draw(at.x, at.y, at.z, g->labelSize, g->title.toLatin1().constData());
        }
    GLStateDisable(GL_TEXTURE_2D);
}

// Emits only vertices and texture coordinates, so it can run inside the caller's open GL_QUADS
// run. The third vertex takes maxZ and the other three take minZ.
void HandleQuad(const ClusterClass& g, bool textured)
{
    const Box3f b = g.handleBox.Translated(g.position);
    if (textured) glTexCoord2f(0, 0);
    glVertex3f(b.minX, b.minY, b.minZ);
    if (textured) glTexCoord2f(1, 0);
    glVertex3f(b.maxX, b.minY, b.minZ);
    if (textured) glTexCoord2f(1, 1);
    glVertex3f(b.maxX, b.maxY, b.maxZ);
    if (textured) glTexCoord2f(0, 1);
    glVertex3f(b.minX, b.maxY, b.minZ);
}

void DrawHandles()
{
    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    const bool bw = !g_colorMode;
    // In the black-and-white look the handles are textured and alpha-blended. In the colour look
    // they are plain, unblended quads.
    if (bw) {
        GLStateEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, g_texBoxHandle);
        GLStateEnable(GL_BLEND);
        GLStateBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        GLStateDisable(GL_TEXTURE_2D);
        GLStateDisable(GL_BLEND);
    }
    // A single quads run holds every handle. Only colour and vertex calls happen inside it,
    // because enable and bind calls are not allowed between glBegin and glEnd.
    glBegin(GL_QUADS);
    for (int i = 0; i < GroupCount(); ++i) {
        const ClusterClass* g = GroupAt(i);
        if (!Live(g) || g->isSuper) continue;
        glColor4fv(g->fixed ? g_fixedGroupColor : g->colour);
        HandleQuad(*g, bw);
    }
    glEnd();
}

void DrawFixedSuperHandles()
{
    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    GLStateDisable(GL_TEXTURE_2D);
    GLStateDisable(GL_BLEND);
    PulseColour();
    glBegin(GL_QUADS);
    for (int i = 0; i < GroupCount(); ++i) {
        const ClusterClass* g = GroupAt(i);
        // Only fixed super groups get a handle here, and hidden ones count when displayHidden is
        // set, all in the same pulse grey.
        if (Live(g, true) && g->isSuper && g->fixed) HandleQuad(*g, false);
    }
    glEnd();
}

// Builds two triangles per group over its content box, textured with g_texBoxCluster. Culling is
// off so the winding does not matter. The blend function comes from DrawClusterFrames.
void FrameFills()
{
    GLStateEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, g_texBoxCluster);
    glDisable(GL_CULL_FACE);
    s_fills.Clear();
    for (int i = 0; i < GroupCount(); ++i) {
        const ClusterClass* g = GroupAt(i);
        // The group whose index equals ClustDrag gets no fill.
        if (i == ClustDrag || !Live(g) || g->isSuper) continue;
        const Box3f b = g->contentBox.Translated(g->position);
        // The lower-left corner sits at minZ and the other three at maxZ.
        const Vec3f ll(b.minX, b.minY, b.minZ), lr(b.maxX, b.minY, b.maxZ), ur(b.maxX, b.maxY, b.maxZ),
            ul(b.minX, b.maxY, b.maxZ);
        s_fills.Add(ll, g->colour, 0, 0);
        s_fills.Add(lr, g->colour, 1, 0);
        s_fills.Add(ur, g->colour, 1, 1);
        s_fills.Add(ll, g->colour, 0, 0);
        s_fills.Add(ur, g->colour, 1, 1);
        s_fills.Add(ul, g->colour, 0, 1);
    }
    s_fills.Draw(GL_TRIANGLES);
}

void FrameOutlines()
{
    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    GLStateDisable(GL_TEXTURE_2D);
    s_lines.Clear();
    for (int i = 0; i < GroupCount(); ++i) {
        const ClusterClass* g = GroupAt(i);
        if (!Live(g) || g->isSuper) continue;
        // Draws four segments per group around its slot area, all at the area's min z.
        const Box3f b = g->slotArea.Translated(g->position);
        const float z = b.minZ;
        const Vec3f c[4] = {{b.minX, b.minY, z}, {b.maxX, b.minY, z}, {b.maxX, b.maxY, z}, {b.minX, b.maxY, z}};
        for (int k = 0; k < 4; ++k) {
            s_lines.Add(c[k], g->colour);
            // The modulo closes the loop: for k = 3 it pairs corner 3 with corner 0.
            s_lines.Add(c[(k + 1) % 4], g->colour);
        }
    }
    s_lines.Draw(GL_LINES);
}

void DestinationLoop()
{
    // Does nothing unless a destination label is set and its property equals the current grouping
    // property.
    if (g_destGroupLabel.isEmpty() || g_destGroupProperty != g_groupByProperty) return;
    const int id = ClusterFindByName(g_destGroupName, -1);
    if (id < 0 || id >= GroupCount()) return;
    const ClusterClass* g = GroupAt(id);
    // Unlike Live, this check does not look at hidden, so the marker can surround a hidden group.
    if (!g || g->memberCount < 0) return;
    GLStateDisable(GL_TEXTURE_2D);
    GLStateLineWidth(4);
    glColor4f(1, 1, 1, 1);
    const Box3f b = MarkerLoopBox(*g);
    // Draws a white loop, 4 wide, around the group's marker box at its min z.
    LineLoop(b, b.minZ);
}

void FixedLoops()
{
    GLStateDisable(GL_TEXTURE_2D);
    PulseColour();
    GLStateLineWidth(4);
    for (int i = 0; i < GroupCount(); ++i) {
        const ClusterClass* g = GroupAt(i);
        // Only visible fixed groups that have inView set get a pulsing loop, 4 wide.
        if (!Live(g) || !g->inView || !g->fixed) continue;
        const Box3f b = MarkerLoopBox(*g);
        LineLoop(b, b.minZ);
    }
}

void DoneLoops()
{
    GLStateDisable(GL_TEXTURE_2D);
    GLStateLineWidth(1);
    glColor4f(0, 1, 0, 1);
    const bool bw = !g_colorMode;
    for (int i = 0; i < GroupCount(); ++i) {
        const ClusterClass* g = GroupAt(i);
        // Draws a green loop, 1 wide, around the title box at z = 0 for groups marked done, lifted
        // as the title is.
        if (Live(g) && g->done) LineLoop(DoneLoopBox(*g, bw), 0);
    }
}

// Emits vertices into the caller's open GL_QUADS run. It only handles super groups whose dragging
// flag equals the argument, which lets the caller draw the dragged ones in a second call.
void DrawFrames(bool dragged)
{
    for (int i = 0; i < GroupCount(); ++i) {
        ClusterClass* g = GroupAt(i);
        if (!Live(g) || !g->isSuper || g->dragging != dragged) continue;
        // Side effect: a super group's content box becomes its slot area. After this,
        // GroupTopMargin gives 0 for it and MarkerLoopBox follows the slot area.
        g->contentBox = g->slotArea;
        const Box3f b = g->slotArea.Translated(g->position);
        glColor4fv(g->colour);
        DrawNinePatch(Vec3f(b.maxX, b.maxY, b.maxZ), Vec3f(b.minX, b.minY, b.minZ), g->cellWidth, g->cellHeight);
    }
}

}  // namespace

// ---------------------------------------------------------------- geometry

int GridLineCount(float extent, float cell, int first)
{
    // A zero, negative or NaN cell, or an infinite or NaN extent, gives 0. With a zero cell and an
    // extent of at least 1, the loop below would never end.
    if (!(cell > 0) || !std::isfinite(extent)) return 0;
    int n = 0;
    // Example: extent 100 and cell 20 with first 0 count k = 0..4 (80 <= 99, 100 > 99), giving 5.
    // With first 1 the count is 4. The "- 1" leaves out a line on the far edge when the extent is
    // an exact multiple of the cell.
    for (int k = first; float(k) * cell <= extent - 1; ++k) ++n;
    return n;
}

void GridSegments(const Box3f& a, float cellWidth, float cellHeight, bool borders, std::vector<Vec3f>& out)
{
    // With borders, k = 0 adds lines on the left and bottom edges. Without them, the lines start
    // one cell in.
    const int first = borders ? 0 : 1;
    const int columns = GridLineCount(a.maxX - a.minX, cellWidth, first);
    for (int k = first; k < first + columns; ++k) {
        const float x = a.minX + float(k) * cellWidth;
        out.emplace_back(x, a.minY, a.minZ);
        // The vertical lines run from minZ at the bottom to maxZ at the top, so they slant when
        // the box has depth.
        out.emplace_back(x, a.maxY, a.maxZ);
    }
    const int rows = GridLineCount(a.maxY - a.minY, cellHeight, first);
    for (int k = first; k < first + rows; ++k) {
        const float y = a.minY + float(k) * cellHeight;
        // Horizontal lines use the row count from the height and the cell height, in the same way
        // as the columns.
        out.emplace_back(a.minX, y, a.minZ);
        out.emplace_back(a.maxX, y, a.maxZ);
    }
}

void NinePatchQuads(const Vec3f& maxCorner, const Vec3f& minCorner, float cellWidth, float cellHeight,
                    TexVertex out[32])
{
    const float x0 = minCorner.x, y0 = minCorner.y, x1 = maxCorner.x, y1 = maxCorner.y, z = maxCorner.z;
    // Half a cell is the width of the frame border on every side.
    const float w = cellWidth / 2, h = cellHeight / 2;
    // Each row holds x, y, u and v. Four rows make one quad, and the rows follow the order given
    // in the header.
    const float quads[32][4] = {
        // left edge
        {x0, y1 - h, 1, 0.698f}, {x0 + w, y1 - h, 0.681f, 0.698f}, {x0 + w, y0 + h, 0.681f, 0.688f},
        {x0, y0 + h, 1, 0.688f},
        // right edge
        {x1, y0 + h, 1, 0.72f}, {x1 - w, y0 + h, 0.681f, 0.72f}, {x1 - w, y1 - h, 0.681f, 0.688f},
        {x1, y1 - h, 1, 0.688f},
        // bottom edge
        {x0 + w, y0, 0.687f, 1}, {x0 + w, y0 + h, 0.687f, 0.681f}, {x1 - w, y0 + h, 0.705f, 0.681f},
        {x1 - w, y0, 0.705f, 1},
        // top edge
        {x1 - w, y1, 0.698f, 0}, {x1 - w, y1 - h, 0.698f, 0.319f}, {x0 + w, y1 - h, 0.705f, 0.319f},
        {x0 + w, y1, 0.705f, 0},
        // top-right corner
        {x1, y1 - h, 1, 0.312f}, {x1 - w, y1 - h, 0.688f, 0.312f}, {x1 - w, y1, 0.688f, 0}, {x1, y1, 1, 0},
        // top-left corner
        {x0, y1 - h, 0, 0.308f}, {x0 + w, y1 - h, 0.317f, 0.308f}, {x0 + w, y1, 0.317f, 0}, {x0, y1, 0, 0},
        // bottom-left corner
        {x0, y0 + h, 0, 0.681f}, {x0 + w, y0 + h, 0.319f, 0.681f}, {x0 + w, y0, 0.319f, 1}, {x0, y0, 0, 1},
        // bottom-right corner
        {x1, y0 + h, 1, 0.681f}, {x1 - w, y0 + h, 0.705f, 0.681f}, {x1 - w, y0, 0.705f, 1}, {x1, y0, 1, 1},
    };
    for (int i = 0; i < 32; ++i) {
        // Every vertex takes the max corner's z, so the frame is flat.
        out[i].p = Vec3f(quads[i][0], quads[i][1], z);
        out[i].u = quads[i][2];
        out[i].v = quads[i][3];
    }
}

// Example: a labelSize of 1 at distance 200 gives 0.005 and is shown. At distance 300 it gives
// about 0.0033 and is hidden.
bool TitleShown(float labelSize, float distance) { return labelSize / distance > 0.0035f; }

// Positive when the content box reaches above the slot area.
float GroupTopMargin(const ClusterClass& g) { return g.contentBox.maxY - g.slotArea.maxY; }

Vec3f TitleOrigin(const ClusterClass& g, bool blackAndWhite)
{
    const float lift = blackAndWhite ? GroupTopMargin(g) : 0;
    // The title starts at the label box's lower-left corner, moved by the group position. z is the
    // group's own z.
    return Vec3f(g.labelBox.minX + g.position.x, g.labelBox.minY + g.position.y + lift, g.position.z);
}

Box3f DoneLoopBox(const ClusterClass& g, bool blackAndWhite)
{
    const float lift = blackAndWhite ? GroupTopMargin(g) : 0;
    const Box3f& b = g.labelBox;
    // Both z values are 0, so the loop is flat whatever the group's depth.
    return Box3f(b.minX + g.position.x, b.minY + g.position.y + lift, 0, b.maxX + g.position.x,
                 b.maxY + g.position.y + lift, 0);
}

Box3f MarkerLoopBox(const ClusterClass& g)
{
    const Box3f b = g.contentBox.Translated(g.position);
    // Uses the global g_cellWidth and g_cellHeight, not the group's own cell size. A cell 20 wide
    // pushes the box out by 2 on each side.
    const float dx = g_cellWidth / 10, dy = g_cellHeight / 10;
    return Box3f(b.minX - dx, b.minY - dy, b.minZ, b.maxX + dx, b.maxY + dy, b.maxZ);
}

// Starts at 1 at tick 0, reaches 0 after about 1571 ticks (500π) and returns to 1 after about
// 3142.
float FixedGroupPulse(uint32_t tick) { return (std::cos(float(tick) / 500) + 1) / 2; }

// ---------------------------------------------------------------- the pass

void DrawNinePatch(const Vec3f& maxCorner, const Vec3f& minCorner, float cellWidth, float cellHeight)
{
    // Issues no glBegin. The caller must have a GL_QUADS run open, as DrawSuperClusters does
    // around DrawFrames.
    TexVertex v[32];
    NinePatchQuads(maxCorner, minCorner, cellWidth, cellHeight, v);
    for (const TexVertex& t : v) {
        glTexCoord2f(t.u, t.v);
        glVertex3f(t.p.x, t.p.y, t.p.z);
    }
}

void DrawClusterFrames()
{
    // Sets fill mode and alpha blending first. FrameFills uses this blend function, and
    // FrameOutlines then switches to line mode.
    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    GLStateBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Fills are drawn when fillGroups is set or in the black-and-white look. Otherwise outlines
    // are drawn only with sceneFlagI.
    if (g_dOptions.fillGroups || !g_colorMode)
        FrameFills();
    else if (g_dOptions.sceneFlagI)
        FrameOutlines();
    // The destination, fixed and done markers are drawn after the fills or outlines, in that
    // order.
    DestinationLoop();
    FixedLoops();
    DoneLoops();
    SceneLineSetup();
}

void DrawSuperClusters()
{
    // The inner cells of each super group come first, so the backgrounds and frames below are
    // drawn after them.
    for (int i = 0; i < GroupCount(); ++i)
        if (GroupAt(i) && GroupAt(i)->isSuper) DrawRootCluster(i);

    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    if (g_dOptions.fillSuperGroups) {
        // Backgrounds are drawn without blending and without depth writes.
        GLStateDisable(GL_BLEND);
        GLStateDepthMask(false);
        GLStateDisable(GL_TEXTURE_2D);
        // Static so its storage is reused across frames. It is refilled with true for each group
        // every call.
        static std::vector<bool> pending;
        pending.assign(size_t(GroupCount()), true);
        glBegin(GL_QUADS);
        for (int i = 0; i < GroupCount(); ++i) {
            const ClusterClass* g = GroupAt(i);
            // A root super group (parentId below 0) gets a background only while its pending flag
            // is still set. The vector is passed on to DrawSuperGroupBackground.
            if (g && g->isSuper && g->parentId < 0 && pending[size_t(i)]) DrawSuperGroupBackground(i, pending);
        }
        glEnd();
        // Turns depth writes and blending back on before the textured frames that follow.
        GLStateDepthMask(true);
        GLStateEnable(GL_BLEND);
    }

    GLStateEnable(GL_TEXTURE_2D);
    // All frames share the g_texFrame texture and one quads run.
    glBindTexture(GL_TEXTURE_2D, g_texFrame);
    GLStateEnable(GL_BLEND);
    GLStateBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBegin(GL_QUADS);
    DrawFrames(false);
    // Dragged super groups last, so that their frames lie on top.
    if (ClustDrag >= 0) DrawFrames(true);
    glEnd();
}

void DrawRootCluster(int group)
{
    // An index outside either count writes a trace line and draws nothing.
    if (group < 0 || group >= g_clusterCount || group >= GroupCount()) {
        DEBUG_TRACE("DrawSingleCluster %d!\n", group);
        return;
    }
    const ClusterClass* g = GroupAt(group);
    if (!g || !g->isSuper || g->hidden) return;
    const ClusterClass* inner = g->innerGroup;
    // Needs an inner group with at least one member. Its slot area, moved to its position, is the
    // drawn box.
    if (!inner || inner->memberCount <= 0) return;
    const Box3f b = inner->slotArea.Translated(inner->position);

    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    GLStateEnable(GL_BLEND);
    GLStateBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GLStateDisable(GL_TEXTURE_2D);
    // Opaque white behind the directly placed objects, or nothing to see.
    const float a = g_colorMode ? 0 : 1;
    // In the colour look, alpha 0 with SRC_ALPHA blending leaves the colour behind the quad
    // unchanged.
    glColor4f(a, a, a, a);
    glBegin(GL_QUADS);
    glVertex3f(b.minX, b.minY, b.minZ);
    glVertex3f(b.maxX, b.minY, b.minZ);
    glVertex3f(b.maxX, b.maxY, b.minZ);
    glVertex3f(b.minX, b.maxY, b.minZ);
    glEnd();
    if (g_dOptions.sceneFlagI) {
        glColor4fv(g->colour);
        // The outline goes at maxZ while the quad lies at minZ.
        LineLoop(b, b.maxZ);
    }
    if (GridOn()) {
        s_segments.clear();
        // The grid includes border lines and uses the inner group's cell size and colour.
        GridSegments(b, inner->cellWidth, inner->cellHeight, true, s_segments);
        s_lines.Clear();
        SegmentsInColour(s_segments, inner->colour, s_lines);
        s_lines.Draw(GL_LINES);
    }
    SceneLineSetup();
}

void DrawClusterGrid()
{
    if (!GridOn()) return;
    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    GLStateEnable(GL_BLEND);
    GLStateBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GLStateDisable(GL_TEXTURE_2D);
    // In the colour look the grid is drawn as lines, without border lines, and all groups go into
    // one batch. The function returns before the tile path below.
    if (g_colorMode) {
        s_lines.Clear();
        for (int i = 0; i < GroupCount(); ++i) {
            const ClusterClass* g = GroupAt(i);
            if (!Live(g) || g->isSuper) continue;
            s_segments.clear();
            GridSegments(g->slotArea.Translated(g->position), g->cellWidth, g->cellHeight, false, s_segments);
            SegmentsInColour(s_segments, g->colour, s_lines);
        }
        s_lines.Draw(GL_LINES);
        return;
    }
    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    GLStateEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, g_texBoxMol);
    glDisable(GL_CULL_FACE);
    glBegin(GL_QUADS);
    for (int i = 0; i < GroupCount(); ++i) {
        const ClusterClass* g = GroupAt(i);
        if (!Live(g) || g->isSuper) continue;
        const Box3f a = g->slotArea.Translated(g->position);
        // Top-level groups lie at z 0. Groups with a parent lie at 0.5.
        const float w = g->cellWidth, h = g->cellHeight, z = g->parentId < 0 ? 0.0f : 0.5f;
        // Counting from 0 gives the number of cells. A slot area 100 wide with 20-wide cells has 5
        // columns.
        const int rows = GridLineCount(a.maxY - a.minY, h, 0), columns = GridLineCount(a.maxX - a.minX, w, 0);
        glColor4fv(g->colour);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                const float x = a.minX + float(c) * w, y = a.minY + float(r) * h;
                // One quad per cell, taking the whole g_texBoxMol texture from its lower-left
                // corner counter-clockwise.
                glTexCoord2f(0, 0);
                glVertex3f(x, y, z);
                glTexCoord2f(0, 1);
                glVertex3f(x, y + h, z);
                glTexCoord2f(1, 1);
                glVertex3f(x + w, y + h, z);
                glTexCoord2f(1, 0);
                glVertex3f(x + w, y, z);
            }
    }
    glEnd();
}

void DrawClusterLabels()
{
    // Blending is turned on once for the whole pass, and the steps after it assume it.
    GLStateEnable(GL_BLEND);
    DrawClusterFrames();
    DrawSuperClusters();
    // The titles are refreshed before DrawTitles reads them.
    ClusterRefreshChangedTitles();
    DrawTitles();
    if (g_dOptions.sceneFlagI) DrawHandles();
    DrawClusterGrid();
    DrawFixedSuperHandles();
}

// ---------------------------------------------------------------- text at a point

namespace {

void TextState(const float rgba[4])
{
    // Shared by the text calls below. Each call turns texturing off afterwards but leaves blending
    // on and fill mode set.
    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    GLStateEnable(GL_TEXTURE_2D);
    GLStateEnable(GL_BLEND);
    GLStateBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4fv(rgba);
}

}  // namespace

void Vec3f::DrawText(const float rgba[4], float scale, const QString& text) const
{
    TextState(rgba);
    // When there is no font, the state is still set and no text is drawn.
    if (g_fontLarge) g_fontLarge->Draw(x, y, z, scale, text.toLatin1().constData());
    GLStateDisable(GL_TEXTURE_2D);
}

void Vec3f::DrawTextCentred(const float rgba[4], float scale, const QString& text) const
{
    TextState(rgba);
    if (g_fontLarge) g_fontLarge->DrawCentered(x, y, z, scale, text.toLatin1().constData());
    GLStateDisable(GL_TEXTURE_2D);
}

void Vec3f::DrawTextRight(const float rgba[4], float scale, const QString& text) const
{
    TextState(rgba);
    if (g_fontLarge) g_fontLarge->DrawRight(x, y, z, scale, text.toLatin1().constData());
    GLStateDisable(GL_TEXTURE_2D);
}

void Vec3f::DrawTextFacing(const Vec3f& direction, const float rgba[4], float scale, const QString& text) const
{
    TextState(rgba);
    Mat4f frame;
    // A frame is built from the direction. It is applied after moving to this point, and the text
    // is centred at the new origin.
    Vec3f().SegmentFrameX(direction, frame, false, Vec3f());
    glPushMatrix();
    glTranslatef(x, y, z);
    glMultMatrixf(frame.m);
    if (g_fontLarge) g_fontLarge->DrawCentered(0, 0, 0, scale, text.toLatin1().constData());
    // The push and pop leave the caller's modelview matrix unchanged.
    glPopMatrix();
    GLStateDisable(GL_TEXTURE_2D);
}
