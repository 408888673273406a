/*
 * Draws the per-frame object passes in immediate-mode OpenGL: unselected objects and protection
 * marks, per-slot labels, colour bars and marks, 3D property columns, selection clouds, the
 * current object's glow, view-time disks and the plot coordinate readout. It also opens a value
 * editor when a click lands on a drawn label. The passes share CellGroup for cell sizes, and
 * kSlots, through LabelAnchor and QuarterCorner, for where each of the four slots sits, so labels,
 * quarters and the click test agree. DrawObjects sets g_nbVisible, which AddViewTime divides frame
 * time by in later passes of the same frame. Several passes reuse static buffers between calls.
 */
#include "opengl/ObjectDrawing.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <string>

#include <QCoreApplication>

#include "Camera/Camera.h"
#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterPlacement.h"
#include "Cluster/ClusterRegistry.h"
#include "Coloring/ColoredDispOptions.h"
#include "GLDrawer/GLDrawer.h"
#include "GLDrawer/MouseKeyboard.h"
#include "Object/ObjectGroups.h"
#include "Object/ObjectMoves.h"
#include "Object/ObjectProps.h"
#include "Object/ObjectSelection.h"
#include "Object/ObjectTable.h"
#include "PropListClass/PropList.h"
#include "Preferences/Options.h"
#include "Undo/UndoHelpers.h"
#include "molspecific/PgDrawHooks.h"
#include "opengl/DrawWorld.h"
#include "opengl/GLStartup.h"
#include "opengl/GLStateCache.h"
#include "opengl/Picking.h"
#include "opengl/TextRenderer.h"
#include "opengl/VertexBatch.h"
#include "sirelmain/MainHelpers.h"

// Objects that were visible and not dragged in the last DrawObjects call, selected ones included;
// AddViewTime shares frame time among this many.
int g_nbVisible = 0;
// Listed selected objects that were visible and not dragged in the last DrawSelection call.
int g_selectedVisible = 0;
// Per-slot value added to the y of a label's anchor in LabelAnchor, indexed like kSlots.
float g_labelOffsetY[4] = {0.2f, -0.8f, 0.2f, -0.8f};

namespace {

// Per label or colouring slot: the quarter's corner factors; the label's x
// offset and cell factors, and whether it ends at its anchor.
struct SlotPlace {
    float quarterX, quarterY;
    float labelX, cellX, cellY;
    bool right;
};
// By corner, slot 0 is lower right, 1 upper left, 2 lower left and 3 upper right. For a cell
// centred at (x, y) with half sizes hw and hh, slot 0's quarter starts at (x, y - hh). Its label
// ends 0.3 inside the right edge and sits 0.2 above the bottom, since maxY - cellHeight is the
// bottom when the group's cell size matches the box.
const SlotPlace kSlots[4] = {
    {0, -1, -0.3f, 0, -1, true},
    {-1, 0, 0.2f, -1, 0, false},
    {-1, -1, 0.2f, -1, -1, false},
    {0, 0, -0.3f, 0, 0, true},
};

// Scroll offsets of the selection clouds and of the glow.
float s_selectionScroll = 0;
float s_glowScroll = 0;

// Steps by 0.001 per call and wraps to 0 after passing 1, about a thousand calls per cycle, so the
// drift speed follows the frame rate.
void Advance(float& offset)
{
    offset += 0.001f;
    if (offset > 1) offset = 0;
}

// The regular group whose cells hold the object, null without one.
const ClusterClass* CellGroup(int obj)
{
    const int id = g_objGroup[obj];
    // The id must be valid both for g_clusterCount and for the vector itself.
    if (id < 0 || id >= g_clusterCount || !g_clusters || size_t(id) >= g_clusters->size()) return nullptr;
    const ClusterClass* g = (*g_clusters)[size_t(id)];
    // A negative member count yields null. For a super group, the result is the group reached by
    // following innerGroup until a non-super group or one without an inner group, and that group's
    // cell sizes apply.
    if (!g || g->memberCount < 0) return nullptr;
    while (g->isSuper && g->innerGroup) g = g->innerGroup;
    return g;
}

// Taking part in the passes: neither deleted nor hidden nor dragged, and
// not filtered unless filtered objects are shown.
bool Shown(int obj)
{
    // Visibility is not checked here; the label pass and the click test check g_objVisible
    // themselves.
    return !g_objDeleted[obj] && !g_objHidden[obj] && obj != g_dragObject &&
           !(g_objFiltered[obj] && !g_dOptions.showFiltered);
}

bool LabelsShown()
{
    // Labels vanish beyond 200 times the text size, which is camera distance 200 at size 1, and
    // always in fast mode.
    return g_dOptions.labelsOn && !g_opt.fastMode && g_camera.distance <= 200 * g_dOptions.propTextSize;
}

void AddViewTime(const std::vector<int>& objects)
{
    // Viewing counts only at distance 75 or less. Each frame's milliseconds are split evenly over
    // the visible objects: a 20 ms frame with 10 visible adds 2 ms to each listed one. Indices
    // outside g_objViewTime are skipped, negative ones included through the size_t cast.
    if (g_camera.distance > 75 || g_nbVisible <= 0) return;
    const float share = float(g_frameMs) / float(g_nbVisible);
    for (int obj : objects)
        if (size_t(obj) < g_objViewTime.size()) g_objViewTime[size_t(obj)] += share;
}

// A square with its lower-left corner at (x, y) as two triangles, in one
// colour, or with texture coordinates (0, 0) .. (1, 1) without one.
void AddSquare(VertexBatch& out, float x, float y, float w, float h, float z, const float* rgba)
{
    // Corner factors of the triangles (0,0)(1,0)(1,1) and (0,0)(1,1)(0,1), also used as the
    // texture coordinates.
    const float c[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
    for (const auto& k : c) {
        const Vec3f p(x + k[0] * w, y + k[1] * h, z);
        if (rgba)
            out.Add(p, rgba);
        else
            out.Add(p, k[0], k[1]);
    }
}

// Shared by every CellSquares call and cleared at its start.
VertexBatch s_cells;  // whole cells or quarters

// Each object's cell (whole) or slot's quarter, for the slots marked.
template <typename Wanted>
void CellSquares(bool whole, const bool use[4], float zOffset, bool coloured, Wanted wanted)
{
    s_cells.Clear();
    for (int obj = 0; obj < g_objCount; ++obj) {
        if (!Shown(obj)) continue;
        const ClusterClass* g = nullptr;
        for (int j = 0; j < 4; ++j) {
            if (!use[j] || !wanted(obj, j)) continue;
            // The group is looked up once per object, at its first wanted slot; without one, the
            // object's remaining slots are skipped.
            if (!g && !(g = CellGroup(obj))) break;
            const Vec3f& p = g_objPos[obj];
            // Squares sit 0.01 above the object plus the pass's offset, whose sign puts them
            // nearer or farther.
            const float hw = g->cellWidth / 2, hh = g->cellHeight / 2, z = p.z + 0.01f + zOffset;
            // Coloured mode needs g_objColor[j] for each slot marked in use; uncoloured squares
            // carry texture coordinates instead.
            const float* rgba = coloured ? g_objColor[j][obj].data() : nullptr;
            // A whole square covers the cell centred on the object. A quarter is half as wide and
            // high, at the slot's corner: a 2 by 2 cell at the origin gives slot 3 the square
            // (0,0) to (1,1).
            if (whole) {
                AddSquare(s_cells, p.x - hw, p.y - hh, 2 * hw, 2 * hh, z, rgba);
            } else {
                const Vec3f c = QuarterCorner(j, p.x, p.y, hw, hh);
                AddSquare(s_cells, c.x, c.y, hw, hh, z, rgba);
            }
        }
    }
    s_cells.Draw(GL_TRIANGLES);
}

// The label as the font draws it, cut and in Latin-1 ('?' for what Latin-1
// lacks, as QString::toLatin1 writes), into a buffer kept between labels so
// that the pass allocates nothing per label.
void LabelText(const QString& label, int length, std::string& out)
{
    const QString shown = LabelCut(label, length);  // shares the label's text unless cut
    out.resize(size_t(shown.size()));
    const QChar* c = shown.constData();
    for (int i = 0; i < shown.size(); ++i) out[size_t(i)] = c[i].unicode() < 256 ? char(c[i].unicode()) : '?';
}

// The label places of the object's shown slots.
LabelPlace ObjectLabelPlace(int obj, int slot, const ClusterClass& g, const Box3f& cell)
{
    // Animating objects place their labels as if at height 0.01 rather than at their moving z;
    // LabelAnchor then adds 0.11.
    const float z = g_objAnimating[obj] ? 0.01f : g_objPos[obj].z;
    return LabelAnchor(slot, cell, g.cellWidth, g.cellHeight, z);
}

// Applies an edited label value according to the slot's property. The grouping property moves the
// object into the group with that short name, creating and naming one when none exists and
// ignoring refused names. Otherwise, a selected object's edit goes to every object in g_selOrder
// as one undo step and refreshes the property list, and an unselected object alone gets the value.
void CheckedValueChange(int obj, int slot, const QString& value)
{
    const QString& property = g_colorOpts.property[slot];
    if (property == g_groupByProperty) {
        if (ClusterNameRefused(value)) return;
        int group = ClusterFindByShortName(value, -1);
        if (group < 0) {
            group = ClusterNew(false, true, true);
            (*g_clusters)[size_t(group)]->SetName(value, true);
        }
        ObjectSetClusterWithSpace(obj, group, true, true, true);
    } else if (g_objSelected[obj]) {
        const UndoToolRun run(QCoreApplication::translate("", "edit label"));
        for (int o : g_selOrder) ObjectSetAttribforLoop(o, property, value, true, true);
        PropListAdd(property, true);
        PropListInvalidateType(property);
    } else {
        ObjGenListHomeColor(obj);
        ObjectSetAttrib(obj, property, value, true, true);
    }
}

}  // namespace

// ---------------------------------------------------------------- geometry

LabelPlace LabelAnchor(int slot, const Box3f& cell, float cellWidth, float cellHeight, float z)
{
    // Slot bits above the lowest two are dropped, so slot 5 is placed like slot 1; the anchor sits
    // 0.11 above z.
    const SlotPlace& s = kSlots[slot & 3];
    LabelPlace out;
    out.anchor = Vec3f(cell.maxX + s.labelX + cellWidth * s.cellX, cell.maxY + g_labelOffsetY[slot & 3] + cellHeight * s.cellY,
                       z + 0.11f);
    out.rightAligned = s.right;
    return out;
}

QString LabelCut(const QString& text, int length)
{
    // A negative length means no cut. Text longer than length keeps that many characters plus an
    // ellipsis: abcdef at 3 gives abc... and at 0 gives only the ellipsis.
    if (length < 0 || text.size() <= length) return text;
    return text.left(length) + QStringLiteral("...");
}

Vec3f QuarterCorner(int slot, float x, float y, float hw, float hh)
{
    const SlotPlace& s = kSlots[slot & 3];
    // The quarter's lower-left corner; z is 0, and CellSquares uses only x and y.
    return Vec3f(x + hw * s.quarterX, y + hh * s.quarterY, 0);
}

void SelectionList(int set, std::vector<int>& objects, std::vector<int>& sets)
{
    objects.clear();
    sets.clear();
    // For a chosen set, every valid object is tagged set + 1, in selection order.
    if (set >= 0) {
        for (int obj : g_selOrder) {
            if (obj < 0 || obj >= g_objCount) continue;
            objects.push_back(obj);
            sets.push_back(set + 1);
        }
        return;
    }
    for (int obj = 0; obj < g_objCount; ++obj) {
        if (!g_objSelected[obj]) continue;
        // Otherwise selected objects go in index order, tagged with the 1-based number of the
        // first of the four sets holding them, or 1 when none does. The test after the scan covers
        // set 3, where the scan stops without testing.
        int first = 0;
        while (first < 3 && !(g_objSelSet[first] && g_objSelSet[first][obj])) ++first;
        if (!(g_objSelSet[first] && g_objSelSet[first][obj])) first = 0;
        objects.push_back(obj);
        sets.push_back(first + 1);
    }
}

// Maps a point into the scene box scaled to 0..1 and shifts it diagonally by the scroll, in a
// different direction per set. An empty or flat scene falls back to origin 0 and scale 1, and sets
// outside 1..4 are clamped. With the scene starting at 0 and 100 wide, x 50, set 1 and scroll 0.1,
// u is 0.4.
void SelectionCloudUV(int set, float scroll, float x, float y, const Box3f& scene, float& u, float& v)
{
    const float s = scroll;
    const float drift[4][2] = {{-s, s}, {s, -s}, {s, s}, {-s, -s}};
    const bool empty = scene.IsEmpty();
    const float sw = empty || !(scene.Width() > 0) ? 1 : scene.Width();
    const float sh = empty || !(scene.Height() > 0) ? 1 : scene.Height();
    const int k = std::clamp(set, 1, 4) - 1;
    u = (x - (empty ? 0 : scene.minX)) / sw + drift[k][0];
    v = (y - (empty ? 0 : scene.minY)) / sh + drift[k][1];
}

// The point count falls with camera distance: 46 at distance 0, 6 at 1440, and never below 5.
int DiskPointCount(float distance) { return std::max(5, int(41.666f - distance * 40 / 1440 + 5)); }

// Above 1000 no decimals, below 1 two significant digits, otherwise two decimals: 1234.4 gives
// 1234, 0.01234 gives 0.012 and 12.3 gives 12.30. Exactly 1 or 1000 takes the two-decimal form.
QString PlotNumberText(double value)
{
    const double a = std::fabs(value);
    if (a > 1000) return QString::number(value, 'f', 0);
    if (a < 1) return QString::number(value, 'g', 2);
    return QString::number(value, 'f', 2);
}

// ---------------------------------------------------------------- the passes

void DrawObjects()
{
    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    GLStateDisable(GL_TEXTURE_2D);
    glColor4fv(g_dOptions.foreColor);
    // Static lists keep their capacity from frame to frame.
    static std::vector<int> flat, solid;
    flat.clear();
    solid.clear();
    int visible = 0;
    glBegin(GL_QUADS);
    for (int obj = 0; obj < g_objCount; ++obj) {
        if (!g_objVisible[obj] || obj == g_dragObject) continue;
        ++visible;
        // Selected objects are counted here but drawn by the selection pass; the rest are split
        // into flat and 3D lists.
        if (!g_objSelected[obj]) (g_objIs3D[obj] ? solid : flat).push_back(obj);
        // Protected objects, selected or not, get a small square in the cell's upper right, from
        // 0.4 to 0.47 of the cell size off centre, which is 4 to 4.7 for a 10-unit cell.
        if (!g_objProtected[obj]) continue;
        const ClusterClass* g = CellGroup(obj);
        if (!g) continue;
        const Vec3f& p = g_objPos[obj];
        const float w = g->cellWidth, h = g->cellHeight;
        glVertex3f(p.x + 0.47f * w, p.y + 0.47f * h, p.z);
        glVertex3f(p.x + 0.47f * w, p.y + 0.4f * h, p.z);
        glVertex3f(p.x + 0.4f * w, p.y + 0.4f * h, p.z);
        glVertex3f(p.x + 0.4f * w, p.y + 0.47f * h, p.z);
    }
    glEnd();
    g_nbVisible = visible;
    // Flat objects go before 3D ones, and here view time is credited only to these unselected
    // lists.
    for (const std::vector<int>* list : {&flat, &solid}) {
        if (list->empty()) continue;
        AddViewTime(*list);
        Pg_DrawObjectList(*list);
    }
}

void DrawObjectLabels()
{
    if (!LabelsShown() || !g_fontLarge || !g_fontLarge->Drawable()) return;
    // Where every shown label goes and its text, gathered first: the boxes
    // and the texts then go to GL as one run of quads each.
    struct Placed {
        LabelPlace place;
        size_t text;  // offset into texts, 0-terminated
    };
    // Static, so the label and text buffers keep their capacity between frames.
    static std::vector<Placed> labels;
    static std::string texts, text;
    labels.clear();
    texts.clear();
    for (int obj = 0; obj < g_objCount; ++obj) {
        if (!g_objVisible[obj] || !Shown(obj)) continue;
        const ClusterClass* g = CellGroup(obj);
        if (!g) continue;
        const Box3f cell = g->ObjectBox(obj);
        if (cell.IsEmpty()) continue;
        for (int j = 0; j < 4; ++j) {
            if (!g_colorOpts.active[j] || g_objLabel[j][obj].isEmpty()) continue;
            LabelText(g_objLabel[j][obj], g_dOptions.titleLength, text);
            // The offset is taken before appending, and the text goes in with its terminating
            // zero, so texts.c_str() plus the offset reads one label. Pointers are formed only
            // after all appends, when texts no longer moves.
            labels.push_back({ObjectLabelPlace(obj, j, *g, cell), texts.size()});
            texts.append(text.c_str(), text.size() + 1);
        }
    }

    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // sceneFlagC selects boxed labels, which are drawn with blending off.
    const bool boxed = g_dOptions.sceneFlagC;
    if (boxed) {
        GLStateDisable(GL_BLEND);
    } else {
        GLStateEnable(GL_BLEND);
        GLStateBlendFunc(GL_ONE_MINUS_DST_ALPHA, GL_ONE_MINUS_SRC_COLOR);
    }
    GLStateEnable(GL_TEXTURE_2D);
    bool ramped = false;
    // When any active slot uses a colour ramp, fragments with alpha of 0.04 or less are discarded.
    for (int j = 0; j < 4; ++j) ramped = ramped || (g_colorOpts.active[j] && g_colorOpts.colorRamp[j]);
    if (ramped) {
        GLStateEnable(GL_ALPHA_TEST);
        GLStateAlphaFunc(GL_GREATER, 0.04f);
    }
    const float size = g_dOptions.propTextSize;
    const OGLFT::FastTexture& font = *g_fontLarge;
    glColor4fv(g_dOptions.foreColor);
    if (boxed && !labels.empty()) {
        // Boxes of the foreground colour, the texts in the background colour
        // just in front of them.
        GLStateDisable(GL_TEXTURE_2D);
        glBegin(GL_QUADS);
        for (const Placed& l : labels) {
            const Vec3f& a = l.place.anchor;
            const Box3f b = font.BoxOf(a.x, a.y, a.z, size, texts.c_str() + l.text, l.place.rightAligned);
            // Boxes lie at their front depth minZ, and the texts below are lifted 0.01 from it.
            glVertex3f(b.minX, b.minY, b.minZ);
            glVertex3f(b.maxX, b.minY, b.minZ);
            glVertex3f(b.maxX, b.maxY, b.minZ);
            glVertex3f(b.minX, b.maxY, b.minZ);
        }
        glEnd();
        font.BoxedTextState(g_dOptions.backColor);
    }
    // The texts filtered as the font's single calls filter them: boxed and
    // right-aligned ones with the font's nearest flag, the others not.
    const float lift = boxed ? 0.01f : 0;
    // Two runs, first without the nearest flag and then with it. Boxed mode draws only the nearest
    // run, which then takes every label. A run with no labels, or one that BeginRuns refuses, is
    // skipped.
    for (const bool nearest : {false, true}) {
        if (boxed && !nearest) continue;
        const auto inRun = [&](const Placed& l) { return boxed || l.place.rightAligned == nearest; };
        if (std::none_of(labels.begin(), labels.end(), inRun) || !font.BeginRuns(nearest)) continue;
        for (const Placed& l : labels) {
            if (!inRun(l)) continue;
            const Vec3f& a = l.place.anchor;
            font.AddRun(a.x, a.y, a.z + lift, size, texts.c_str() + l.text, l.place.rightAligned);
        }
        font.EndRuns();
    }
    // Whichever branch ran, texture and alpha test end off and blending on.
    GLStateDisable(GL_TEXTURE_2D);
    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    GLStateEnable(GL_BLEND);
    GLStateDisable(GL_ALPHA_TEST);
}

void DrawColoredProperties()
{
    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    GLStateEnable(GL_BLEND);
    GLStateBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GLStateDisable(GL_TEXTURE_2D);
    GLStateDepthMask(false);
    // Bars sit 0.005 nearer or farther depending on colorBarsInFront.
    const float offset = g_dOptions.colorBarsInFront ? 0.005f : -0.005f;
    bool use[4] = {};
    int ramped = 0, first = -1;
    // Counts active slots with a colour ramp. The 3D slot is counted but left to DrawProp3D, so
    // with slots 0 and 2 ramped and slot 2 in 3D, slot 0 still draws as a quarter. If the only
    // ramped slot is the 3D one, nothing is drawn.
    for (int j = 0; j < 4; ++j) {
        if (!g_colorOpts.active[j] || !g_colorOpts.colorRamp[j]) continue;
        ++ramped;
        if (j == g_colored3DSlot) continue;
        use[j] = true;
        if (first < 0) first = j;
    }
    const bool whole = ramped == 1;
    if (whole)
        for (int j = 0; j < 4; ++j) use[j] = j == first;
    if (first >= 0 && g_objColor[0])
        CellSquares(whole, use, offset, true, [](int obj, int j) { return !g_objLabel[j][obj].isEmpty(); });
    // Depth writes were off for the bars and are turned back on.
    GLStateDepthMask(true);
}

void DrawColoredMarks()
{
    const int mode = g_dOptions.highlightProperty;
    // Mode 0 draws nothing; mode 1 marks slots whose label is empty, and any other mode marks
    // those with a value.
    if (mode == 0) return;
    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    GLStateEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, g_texUndefined);
    GLStateEnable(GL_BLEND);
    GLStateBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const float offset = g_dOptions.colorMarksOnTop ? 0.005f : -0.005f;
    bool use[4] = {};
    int active = 0, first = -1;
    for (int j = 0; j < 4; ++j) {
        if (!g_colorOpts.active[j]) continue;
        ++active;
        if (first < 0) first = j;
    }
    // One active slot fills the whole cell; with several, each gets its quarter.
    const bool whole = active == 1;
    for (int j = 0; j < 4; ++j) use[j] = whole ? j == first : g_colorOpts.active[j];
    // Marks use the undefined texture in white at 40% opacity.
    glColor4f(1, 1, 1, 0.4f);
    if (active > 0)
        CellSquares(whole, use, offset, false, [mode](int obj, int j) {
            const bool empty = g_objLabel[j][obj].isEmpty();
            return mode == 1 ? empty : !empty;
        });
    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    GLStateDisable(GL_TEXTURE_2D);
}

void DrawBox3D(float x0, float y0, float z0, float x1, float y1, float z1)
{
    // Four vertices per face, so each face carries its own normal and is lit flat.
    const float v[24][3] = {
        {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1},  // top
        {x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0},  // bottom
        {x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1},  // right
        {x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0},  // left
        {x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0},  // back
        {x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1},  // front
    };
    static const float faceNormals[6][3] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    static float normals[24][3];
    static GLubyte indices[36];
    // The normals and indices are the same for every box and are built once, on the first call.
    // Each face's quad becomes the triangles b, b+1, b+2 and b, b+2, b+3.
    static const bool ready = [] {
        for (int f = 0; f < 6; ++f) {
            for (int k = 0; k < 4; ++k) std::copy(faceNormals[f], faceNormals[f] + 3, normals[4 * f + k]);
            const GLubyte b = GLubyte(4 * f);
            const GLubyte tri[6] = {b, GLubyte(b + 1), GLubyte(b + 2), b, GLubyte(b + 2), GLubyte(b + 3)};
            std::copy(tri, tri + 6, indices + 6 * f);
        }
        return true;
    }();
    (void)ready;
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    // The arrays are read during glDrawElements, so the corners on the stack are enough.
    glVertexPointer(3, GL_FLOAT, 0, v);
    glNormalPointer(GL_FLOAT, 0, normals);
    glDrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_BYTE, indices);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

void DrawProp3D()
{
    const int slot = g_colored3DSlot;
    // Needs a slot from 0 to 3 that has colours.
    if (slot < 0 || slot > 3 || !g_objColor[slot]) return;
    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    GLStateEnable(GL_LIGHTING);
    glEnable(GL_LIGHT1);
    const Vec3f& e = g_camera.eye;
    // The light sits over the eye's x and y at minus a third of the eye's z. A spot cutoff of 180
    // lifts the cone limit, so it shines in every direction.
    const float position[4] = {e.x, e.y, -e.z / 3, 1}, black[4] = {0, 0, 0, 1}, white[4] = {1, 1, 1, 1},
                down[3] = {0, 0, 1};
    glLightfv(GL_LIGHT1, GL_POSITION, position);
    glLightfv(GL_LIGHT1, GL_AMBIENT, black);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT1, GL_SPECULAR, white);
    glLightfv(GL_LIGHT1, GL_SPOT_DIRECTION, down);
    glLightf(GL_LIGHT1, GL_SPOT_EXPONENT, 100);
    glLightf(GL_LIGHT1, GL_SPOT_CUTOFF, 180);
    const float matte[4] = {0.2f, 0.2f, 0.2f, 1}, shine[4] = {0.51f, 0.51f, 0.51f, 0.9f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, matte);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, matte);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, shine);
    GLStateDisable(GL_TEXTURE_2D);
    glEnable(GL_CULL_FACE);
    GLStateDisable(GL_BLEND);
    for (int obj = 0; obj < g_objCount; ++obj) {
        // In fast mode invisible objects are drawn too. Only a property level above 0 gets a
        // column, which also rules out NaN.
        if (!(g_objVisible[obj] || g_opt.fastMode) || g_objDeleted[obj] || g_objHidden[obj] || obj == g_dragObject ||
            !(g_objPropLevel[obj] > 0))
            continue;
        const ClusterClass* g = CellGroup(obj);
        if (!g) continue;
        const Vec3f& p = g_objPos[obj];
        // The footprint is 2/2.3 of the cell: a cell 2.3 wide gives a column 2 wide.
        const float hw = g->cellWidth / 2.3f, hh = g->cellHeight / 2.3f;
        // Uses the 3D slot's colour. The box spans from the plane to 0.2 below the object in
        // either order, so p.z 1.2 gives z 0 to 1.
        glColor4fv(g_objColor[slot][obj].data());
        // The column stands on the plane under the lifted picture.
        DrawBox3D(p.x - hw, p.y - hh, std::min(0.0f, p.z - 0.2f), p.x + hw, p.y + hh, std::max(0.0f, p.z - 0.2f));
    }
    glDisable(GL_CULL_FACE);
    GLStateDisable(GL_LIGHTING);
    glDisable(GL_LIGHT1);
}

void DrawSelectionPass()
{
    static std::vector<int> objects, sets;
    // g_selectedShown counts every listed object, visible or not.
    SelectionList(g_curSelSet, objects, sets);
    g_selectedShown = int(objects.size());
    if (!objects.empty()) DrawSelection(objects, sets);
}

void DrawSelection(const std::vector<int>& objects, const std::vector<int>& sets)
{
    static std::vector<int> visible;
    visible.clear();
    // Only visible, undragged objects are drawn and credited view time; the clouds below go on
    // every listed object that has a cell box.
    for (int obj : objects)
        if (obj >= 0 && obj < g_objCount && g_objVisible[obj] && obj != g_dragObject) visible.push_back(obj);
    g_selectedVisible = int(visible.size());
    AddViewTime(visible);

    // Every selection style is drawn as the first one.
    const bool over = g_dOptions.moleculesOverSelection;
    // moleculesOverSelection decides whether objects go under the clouds, drawn first, or over
    // them, drawn last.
    if (!over && !visible.empty()) Pg_DrawObjectList(visible);
    // Clouds drift only when the camera is farther than 200.
    if (g_camera.distance > 200) Advance(s_selectionScroll);
    const float* colours[4] = {g_opt.selColor1, g_opt.selColor2, g_opt.selColor3, g_opt.selColor4};
    const Box3f scene = ClusterSceneBounds();
    // Clouds are offset from the box's minZ by a tenth of a depth unit.
    const float lift = g_camera.depthUnit / 10;

    GLStateEnable(GL_BLEND);
    GLStateBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GLStateDepthMask(false);
    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    GLStateEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, g_texCloud);
    glBegin(GL_QUADS);
    for (size_t i = 0; i < objects.size(); ++i) {
        const int obj = objects[i];
        if (obj < 0 || obj >= g_objCount) continue;
        const ClusterClass* g = CellGroup(obj);
        if (!g) continue;
        const Box3f b = g->ObjectBox(obj);
        if (b.IsEmpty()) continue;
        // Missing set entries default to 1, and sets are clamped to 1..4 to index the colour
        // table.
        const int set = std::clamp(i < sets.size() ? sets[i] : 1, 1, 4);
        glColor4fv(colours[set - 1]);
        const float z = b.minZ + lift;
        const float corners[4][2] = {{b.minX, b.minY}, {b.maxX, b.minY}, {b.maxX, b.maxY}, {b.minX, b.maxY}};
        for (const auto& c : corners) {
            float u = 0, v = 0;
            // Coordinates come from the world position, so neighbouring cells show one continuous
            // cloud texture.
            SelectionCloudUV(set, s_selectionScroll, c[0], c[1], scene, u, v);
            glTexCoord2f(u, v);
            glVertex3f(c[0], c[1], z);
        }
    }
    glEnd();
    GLStateDepthMask(true);
    if (over && !visible.empty()) Pg_DrawObjectList(visible);
}

void DrawCurrentObjectGlow(int object)
{
    // Shown only within camera distance 150, for an object that is neither deleted nor hidden and
    // has a cell box.
    if (object < 0 || object >= g_objCount || g_camera.distance > 150 || g_objDeleted[object] || g_objHidden[object])
        return;
    const ClusterClass* g = CellGroup(object);
    if (!g) return;
    const Box3f b = g->ObjectBox(object);
    if (b.IsEmpty()) return;
    GLStateDepthMask(false);
    GLStateDisable(GL_DEPTH_TEST);
    GLStateEnable(GL_BLEND);
    // Colour mode adds the group's colour additively; otherwise mid grey goes through the other
    // blend.
    if (g_colorMode)
        GLStateBlendFunc(GL_ONE, GL_ONE);
    else
        GLStateBlendFunc(GL_ONE_MINUS_DST_ALPHA, GL_ONE_MINUS_SRC_COLOR);
    // Unit 1 holds the mask in GL_BLEND mode with fixed 0..1 coordinates, and unit 0 holds the
    // cloud, whose coordinates scroll, so the cloud moves under a still mask.
    glActiveTexture(GL_TEXTURE1);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, g_texMask);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_BLEND);
    glActiveTexture(GL_TEXTURE0);
    GLStateEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, g_texCloud);
    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    if (g_colorMode)
        glColor4fv(g->colour);
    else
        glColor4f(0.5f, 0.5f, 0.5f, 1);

    Advance(s_glowScroll);
    const float s = s_glowScroll;
    const float vertices[12] = {b.minX, b.minY, b.minZ, b.maxX, b.minY, b.minZ,
                                b.maxX, b.maxY, b.maxZ, b.minX, b.maxY, b.minZ};
    const float cloud[8] = {s, s, s + 1, s, s + 1, s + 1, s, s + 1};
    static const float mask[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    static const GLubyte indices[6] = {0, 1, 2, 0, 2, 3};
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, vertices);
    glClientActiveTexture(GL_TEXTURE1);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, mask);
    glClientActiveTexture(GL_TEXTURE0);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, cloud);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_BYTE, indices);
    glClientActiveTexture(GL_TEXTURE1);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glClientActiveTexture(GL_TEXTURE0);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);

    // Unit 1 goes back to GL_MODULATE and is disabled, then unit 0 is made active again.
    GLStateDepthMask(true);
    GLStateDisable(GL_BLEND);
    glActiveTexture(GL_TEXTURE1);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDisable(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE0);
    GLStateDisable(GL_TEXTURE_2D);
    GLStateEnable(GL_DEPTH_TEST);
}

void DrawObjectDisks()
{
    const float full = float(g_opt.viewTimeFullCircle);
    const int n = DiskPointCount(g_camera.distance);
    static std::vector<float> cosines, sines;
    cosines.resize(size_t(n));
    sines.resize(size_t(n));
    // The n points run from angle 0 to a full turn, with the last repeating the first to close the
    // triangle fan.
    for (int k = 0; k < n; ++k) {
        const double a = double(k) * 2 * M_PI / double(n - 1);
        cosines[size_t(k)] = float(std::cos(a));
        sines[size_t(k)] = float(std::sin(a));
    }
    GLStateDisable(GL_TEXTURE_2D);
    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // Disks float 0.4 depth units above the object.
    const float lift = 0.4f * g_camera.depthUnit;
    for (int obj = 0; obj < g_objCount && size_t(obj) < g_objViewTime.size(); ++obj) {
        if (g_objDeleted[obj] || g_objFiltered[obj] || g_objHidden[obj]) continue;
        const float time = g_objViewTime[size_t(obj)];
        // The fraction of the full-circle time, capped at 1, so 500 ms of 1000 gives 0.5. With no
        // positive full time, any viewing counts as full.
        const float f = full > 0 ? std::min(1.0f, time / full) : (time > 0 ? 1.0f : 0.0f);
        // Below 1%, or NaN, no disk is drawn; red disks are still filling, green ones full.
        if (!(f >= 0.01f)) continue;
        if (f < 1)
            glColor4f(1, 0, 0, 1);
        else
            glColor4f(0, 1, 0, 1);
        // The radius either grows with the view time itself or is f times half the cell width, so
        // 0.5 gives a quarter of g_cellWidth.
        const float r = g_dOptions.diskRadiusByViewTime ? g_dOptions.viewTimeDiskScale * time : f / 2 * g_cellWidth;
        const Vec3f c = g_objPos[obj] + Vec3f(0, 0, lift);
        glBegin(GL_TRIANGLE_FAN);
        glVertex3f(c.x, c.y, c.z);
        for (int k = 0; k < n; ++k) glVertex3f(c.x + r * cosines[size_t(k)], c.y + r * sines[size_t(k)], c.z);
        glEnd();
    }
}

void DrawPlotCoordinates()
{
    // Needs the large font and a group under ClusterSelect.
    const ClusterClass* g = g_fontLarge ? objgroups::GroupAt(ClusterSelect) : nullptr;
    if (!g) return;
    const QByteArray text =
        (QStringLiteral("(") + PlotNumberText(g->plotX) + "," + PlotNumberText(g->plotY) + ")").toLatin1();
    // The text size follows the camera, 10 at distance 300. White text goes on a black box at the
    // mouse, with the depth test off so nothing covers it.
    const float size = g_camera.distance / 30;
    const Vec3f& m = g_mouseWorld;
    const Box3f box = g_fontLarge->Measure(size, text.constData()).Translated(m);
    GLStateDisable(GL_DEPTH_TEST);
    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    GLStateDisable(GL_TEXTURE_2D);
    glColor4f(0, 0, 0, 1);
    glBegin(GL_QUADS);
    glVertex3f(box.minX, box.minY, m.z);
    glVertex3f(box.maxX, box.minY, m.z);
    glVertex3f(box.maxX, box.maxY, m.z);
    glVertex3f(box.minX, box.maxY, m.z);
    glEnd();
    GLStateEnable(GL_TEXTURE_2D);
    GLStateEnable(GL_BLEND);
    GLStateBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1, 1, 1, 1);
    g_fontLarge->Draw(m.x, m.y, m.z, size, text.constData());
    GLStateDisable(GL_TEXTURE_2D);
    GLStateEnable(GL_DEPTH_TEST);
}

bool EditLabelAtMouse(int object)
{
    // Same visibility and label rules as the label pass, so only drawn labels can be hit.
    if (object < 0 || object >= g_objCount || !g_objVisible[object] || !Shown(object) || !LabelsShown()) return false;
    const ClusterClass* g = CellGroup(object);
    if (!g) return false;
    const Box3f cell = g->ObjectBox(object);
    if (cell.IsEmpty()) return false;
    const float mx = g_mouseWorld.x, my = g_mouseWorld.y;
    for (int j = 0; j < 4; ++j) {
        if (!g_colorOpts.active[j]) continue;
        // Measured with the same cut text and placed like the drawn label; a right-aligned label
        // extends left from its anchor by its width.
        const Box3f size = MeasureText(LabelCut(g_objLabel[j][object], g_dOptions.titleLength), g_dOptions.propTextSize);
        const LabelPlace place = ObjectLabelPlace(object, j, *g, cell);
        const float x0 = place.anchor.x - (place.rightAligned ? size.Width() : 0);
        const float y0 = place.anchor.y + size.minY, y1 = place.anchor.y + size.maxY;
        // The bounds are strict, so a click exactly on an edge misses.
        if (!(x0 < mx && mx < x0 + size.Width() && y0 < my && my < y1)) continue;
        const QString current = ObjectGetAttrib(object, g_colorOpts.property[j]);
        // The first slot hit opens the value input, and true is returned even when the value comes
        // back unchanged.
        const QString value = MainPropertyValueInput(object, current);
        if (value != current) CheckedValueChange(object, j, value);
        return true;
    }
    return false;
}
