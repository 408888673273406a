/*
 * Draws the scene's overlays: a preview box with the current object enlarged, an overview grid of
 * group scaffolds and names, a minimap of group outlines with the visible area and a blinking
 * camera point, and an info panel of the selected object's properties. GL-free helpers work out
 * the extents, grid, minimap window and panel texts and box from the viewport and options, and the
 * drawers turn these into GL calls. Each drawer sets its own matrices and viewport and then puts
 * back the scene's viewport and line state. The blink state persists between frames.
 */
#include "opengl/Overview.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Camera/Camera.h"
#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterPlacement.h"
#include "Cluster/ClusterRegistry.h"
#include "GLDrawer/GLDrawer.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "PropListClass/PropList.h"
#include "molspecific/PgDrawHooks.h"
#include "opengl/GLStateCache.h"
#include "opengl/GroupDrawing.h"
#include "opengl/ObjectDrawing.h"
#include "opengl/Picking.h"
#include "opengl/PortDrawing.h"
#include "opengl/TextRenderer.h"
#include "platform/Platform.h"
#include "tomove/Journal.h"
#include "tomove/PortClass.h"

// Whether the minimap's camera point is lit, and the tick of its last flip; DrawMiniMap flips it
// once more than 500 ticks have passed.
MiniMapBlink g_miniMapBlink;

namespace {

// Object indices run from 0 to g_objCount - 1.
bool ValidObject(int obj) { return obj >= 0 && obj < g_objCount; }

// The regular group whose cells hold the object, null without one.
const ClusterClass* CellGroup(int obj)
{
    if (!ValidObject(obj) || !g_objGroup) return nullptr;
    const ClusterClass* g = ClusterGroupAt(g_objGroup[obj]);
    // A negative member count is treated like having no group.
    if (!g || g->memberCount < 0) return nullptr;
    while (g->isSuper && g->innerGroup) g = g->innerGroup;
    return g;
}

// The scene's line state between passes.
void SceneLines()
{
    GLStateEnable(GL_LINE_SMOOTH);
    // Lines are thicker when the camera is closer than 150; the passes below call this last to
    // give the scene back its usual line state.
    GLStateLineWidth(g_camera.distance < 150 ? 1.7f : 1.0f);
}

void PushIdentity()
{
    // Both matrices are saved and reset. PopBoth restores them in the same order and must pair
    // with each push. Both leave the modelview matrix current.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

void PopBoth()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// The four corners run counter-clockwise from (x0, y0) at depth z, drawn as a quad or as a closed
// outline.
void Rect(GLenum mode, float x0, float y0, float x1, float y1, float z)
{
    glBegin(mode);
    glVertex3f(x0, y0, z);
    glVertex3f(x1, y0, z);
    glVertex3f(x1, y1, z);
    glVertex3f(x0, y1, z);
    glEnd();
}

// Latin-1 bytes as the scene's fonts take them ('?' for what Latin-1 lacks).
void AppendLatin1(const QString& text, int length, std::string& out)
{
    // At most length characters are taken. For example é (U+00E9) passes as its one Latin-1 byte,
    // while any character at 256 or above becomes '?'.
    const int n = std::min(text.size(), length);
    const QChar* c = text.constData();
    for (int i = 0; i < n; ++i) out.push_back(c[i].unicode() < 256 ? char(c[i].unicode()) : '?');
}

}  // namespace

// ---------------------------------------------------------------- geometry

PreviewExtent PreviewBoxExtent(float w, float h, float cellWidth, float cellHeight)
{
    PreviewExtent p;
    // A non-positive or NaN width or height returns the extent as constructed.
    if (!(w > 0) || !(h > 0)) return p;
    // The box's shorter side spans the cell side divided by 2.1 each way, and the longer side is
    // stretched by the aspect. For example w 200, h 100 and cell height 21 give c = d = 10 and e =
    // 20, so the ortho window keeps the pixel aspect.
    if (h < w) {
        p.c = cellHeight / 2.1f;
        p.d = p.c;
        p.e = w / h * p.c;
    } else {
        p.c = cellWidth / 2.1f;
        p.e = p.c;
        p.d = h / w * p.c;
    }
    return p;
}

OverviewGrid OverviewLayout(int n, const int viewport[4], float aspect)
{
    OverviewGrid g;
    const float x = float(viewport[0]), y = float(viewport[1]), w = float(viewport[2]), h = float(viewport[3]);
    // A 10 pixel margin on each side of the viewport.
    g.left = x + 10;
    g.bottom = y + 10;
    g.right = x + w - 10;
    g.top = y + h - 10;
    // No group: the frame and grid lines only (C = R = 0, no division).
    if (n <= 0 || !(aspect > 0)) return g;
    // Columns grow with the square root of count times aspect, and rows take the rest rounded up.
    // For example 10 groups at aspect 1.6 give sqrt(16) = 4 columns and (10 + 3) / 4 = 3 rows.
    g.columns = std::max(1, int(std::ceil(std::sqrt(float(n) * aspect))));
    g.rows = (n + g.columns - 1) / g.columns;
    g.cellWidth = (g.right - g.left) / float(g.columns);
    g.cellHeight = (g.top - g.bottom) / float(g.rows);
    return g;
}

float OverviewTextSize(float cellWidth)
{
    // The size is scaled by the cell's width against the scene's cell width and capped at 100. For
    // example option 12, cell 200 and scene cell 100 give 24. A zero, negative or NaN result falls
    // back to 10.
    const float s = std::min(g_dOptions.propTextSize * cellWidth / g_cellWidth, 100.0f);
    return s > 0 ? s : 10;
}

void OverviewName(const ClusterClass& g, int length, std::string& out)
{
    out.clear();
    if (length <= 0) return;
    // Groups without a short name show g_noInfo.
    AppendLatin1(g.shortName.isEmpty() ? g_noInfo : g.shortName, length, out);
    char count[24];
    std::snprintf(count, sizeof count, " (%d)", g.memberCount);
    // The member count is added character by character only while the text is under length. For
    // example length 8, the name Alpha and 12 members give "Alpha (1".
    for (const char* p = count; *p && int(out.size()) < length; ++p) out.push_back(*p);
}

bool MiniMapWindow(const Box3f& scene, int w, int h, float out[4])
{
    if (scene.IsEmpty() || w <= 0 || h <= 0) return false;
    const float r = float(w) / float(h);
    const float W = scene.Width(), H = scene.Height();
    float hw, hh;
    // The scene's side that is wider relative to the map's aspect gets 4% extra, and the other
    // side follows the aspect. For example a 100 x 20 scene on a 200 x 100 map (r = 2) gives half
    // sizes 52 and 26.
    if (W > r * H) {
        hw = 0.52f * W;
        hh = hw / r;
    } else {
        hh = 0.52f * H;
        hw = r * hh;
    }
    // A box of one point has nothing to show around it.
    if (!(hw > 0) || !(hh > 0) || !std::isfinite(hw) || !std::isfinite(hh)) return false;
    // out holds left, right, bottom and top, the order glOrtho takes.
    const float cx = scene.CentreX(), cy = (scene.minY + scene.maxY) * 0.5f;
    out[0] = cx - hw;
    out[1] = cx + hw;
    out[2] = cy - hh;
    out[3] = cy + hh;
    return true;
}

int InfoPanelObject()
{
    // When a cell is chosen in a group box, the object in that slot of the selected group replaces
    // the selected object; the super group selection is used when the first group is absent.
    int obj = ObjSelect;
    if (BoxSelected >= 0) {
        const ClusterClass* g = ClusterGroupAt(ClusterSelect);
        if (!g) g = ClusterGroupAt(SclusterSelect);
        obj = g ? g->ObjectInSlot(BoxSelected) : -1;
    }
    // The result is also -1 when the object has no attribute map.
    return ValidObject(obj) && size_t(obj) < g_objAttribs.size() ? obj : -1;
}

QString InfoPanelFiller(const QStringList& names)
{
    int longest = 0;
    for (const QString& name : names) longest = std::max(longest, name.size());
    // A run of 'p's as long as the longest name, at most infoLength; its measured width stands for
    // the names column of the non-compact panel.
    return QString(std::max(0, std::min(g_dOptions.infoLength, longest)), QLatin1Char('p'));
}

InfoTexts InfoPanelTexts(int object, const QStringList& names)
{
    InfoTexts t;
    if (!ValidObject(object) || size_t(object) >= g_objAttribs.size()) return t;
    const QMap<QString, QString>& values = g_objAttribs[size_t(object)];
    // In compact mode names gets "name: value" lines and values stays empty; otherwise names and
    // values form two columns with matching lines.
    const bool compact = g_dOptions.infoCompact;
    const int length = g_dOptions.infoLength;
    int k = 0;
    for (const QString& name : names) {
        const auto it = values.constFind(name);
        if (it == values.constEnd()) {
            // Same line on: the property keeps its line, empty.
            if (!g_dOptions.infoSameLine) continue;
            // A newline goes before every line but the first, in both columns unless compact, so
            // the columns stay aligned even through empty lines.
            if (k > 0) {
                t.names += '\n';
                if (!compact) t.values += '\n';
            }
            ++k;
            continue;
        }
        if (k > 0) {
            t.names += '\n';
            if (!compact) t.values += '\n';
        }
        if (compact) {
            // Each line, or each column entry, is cut to infoLength characters by LabelCut.
            t.names += LabelCut(name + QStringLiteral(": ") + it.value(), length);
        } else {
            t.names += LabelCut(name, length);
            t.values += LabelCut(it.value(), length);
        }
        ++k;
    }
    // Lines are the newlines of the names text plus one; with nothing shown the count is still 1.
    t.lines = std::max(1, int(t.names.count('\n')) + 1);
    return t;
}

Box3f InfoPanelBox(float nameWidth, float valueWidth, int lines, float lineHeight, float vh)
{
    // The panel spans x from 0 to both column widths plus 40, and grows downward by one line
    // height per extra line. For example vh 600, line height 15 and 3 lines give y from 530 to
    // 595.
    return Box3f(0, vh - 40 - float(std::max(lines, 1) - 1) * lineHeight, 0, nameWidth + valueWidth + 40,
                 vh - 20 + lineHeight, 0);
}

// ---------------------------------------------------------------- window to world

void WindowToWorld(float& x, float& y)
{
    // The window point is unprojected at the near (0) and far (1) depths, and the line through the
    // two points is cut with the plane z = 0. t = -z0 / (z0 - z1) makes p0 + (p0 - p1) t land at z
    // 0.
    double p0[3] = {}, p1[3] = {};
    if (!UnProjectPoint(x, y, 0, g_camera.modelview, g_camera.projection, g_viewport, &p0[0], &p0[1], &p0[2]) ||
        !UnProjectPoint(x, y, 1, g_camera.modelview, g_camera.projection, g_viewport, &p1[0], &p1[1], &p1[2]))
        return;
    // When either unprojection fails, the line runs parallel to the plane, or the result is not
    // finite, x and y keep the values passed in.
    const double dz = p0[2] - p1[2];
    if (dz == 0) return;
    const double t = -p0[2] / dz;
    const double wx = p0[0] + (p0[0] - p1[0]) * t, wy = p0[1] + (p0[1] - p1[1]) * t;
    if (!std::isfinite(wx) || !std::isfinite(wy)) return;
    x = float(wx);
    y = float(wy);
}

// ---------------------------------------------------------------- preview box

void DrawPreviewBox()
{
    const int obj = g_currentObject;
    if (!ValidObject(obj) || !g_objPos) return;
    const int* r = g_previewRect;
    // g_previewRect is x, y, width and height in window pixels; an empty box draws nothing.
    if (r[2] <= 0 || r[3] <= 0) return;
    const ClusterClass* group = CellGroup(obj);
    const float cw = group ? group->cellWidth : g_cellWidth, ch = group ? group->cellHeight : g_cellHeight;
    const PreviewExtent p = PreviewBoxExtent(float(r[2]), float(r[3]), cw, ch);
    if (!(p.c > 0)) return;
    // Colour mode draws on black with a white border; otherwise the box is white with a black
    // border.
    const bool colour = g_colorMode;

    GLStateDisable(GL_BLEND);
    GLStateDisable(GL_TEXTURE_2D);
    GLStateDisable(GL_DEPTH_TEST);
    glViewport(r[0], r[1], r[2], r[3]);
    PushIdentity();
    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    const float l = colour ? 0 : 1;
    glColor4f(l, l, l, 1);
    // With identity matrices, the quad from -1 to 1 fills the whole preview viewport as its
    // background.
    Rect(GL_QUADS, -1, -1, 1, 1, 0);
    GLStateEnable(GL_DEPTH_TEST);

    const float x = g_objPos[obj].x, y = g_objPos[obj].y;
    glMatrixMode(GL_PROJECTION);
    // This is multiplied onto the identity pushed above: the window spans 2e by 2d around the eye,
    // matching the box's pixel aspect.
    glOrtho(-p.e, p.e, -p.d, p.d, 0, 1000);
    glMatrixMode(GL_MODELVIEW);
    // Looking straight down from z 10 onto the object's position puts the object at the box's
    // centre.
    gluLookAt(x, y, 10, x, y, 0, 0, 1, 0);
    Pg_DrawObjectAt(obj, x, y, 0, 0, 1);

    // Label slot 2 is drawn in the top-left corner at a sixth of c.
    if (g_dOptions.labelsOn && g_fontLarge && g_objLabel[2]) {
        const QByteArray text = g_objLabel[2][obj].toLatin1();
        const float s = p.c / 6, tx = x - 0.95f * p.e, ty = y + p.d - 1.2f * p.c / 6;
        GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        GLStateEnable(GL_BLEND);
        if (colour) {
            // In colour mode the group's colour, or the foreground without a group, is blended
            // additively; otherwise the text is black with alpha blending.
            GLStateBlendFunc(GL_ONE, GL_ONE);
            glColor4fv(group ? group->colour : g_dOptions.foreColor);
        } else {
            GLStateBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glColor4f(0, 0, 0, 1);
        }
        GLStateEnable(GL_TEXTURE_2D);
        if (g_dOptions.sceneFlagC)
            g_fontLarge->DrawBoxed(tx, ty, 0, s, text.constData(), g_dOptions.backColor, g_dOptions.foreColor);
        else
            g_fontLarge->Draw(tx, ty, 0, s, text.constData());
        GLStateDisable(GL_TEXTURE_2D);
        GLStateDisable(GL_BLEND);
    }

    // The border on the box's outermost pixels.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    GLStateDisable(GL_DEPTH_TEST);
    const float a = colour ? 1 : 0;
    glColor4f(a, a, a, 1);
    // Crisp, on the box's own pixels.
    GLStateDisable(GL_LINE_SMOOTH);
    GLStateLineWidth(1);
    // The preview's NDC width of 2 spread over r[2] pixels makes 1 / r[2] half a pixel, so the
    // loop sits on the outermost pixels' centres. For example 200 pixels wide gives 0.995.
    const float bx = 1 - 1.0f / float(r[2]), by = 1 - 1.0f / float(r[3]);
    Rect(GL_LINE_LOOP, -bx, -by, bx, by, 0);
    GLStateEnable(GL_DEPTH_TEST);
    PopBoth();
    // The scene's viewport and line state are put back for the passes that follow.
    glViewport(g_viewport[0], g_viewport[1], g_viewport[2], g_viewport[3]);
    SceneLines();
}

// ---------------------------------------------------------------- overview

void DrawOverview()
{
    // Static so that its storage is reused between frames; it is refilled on every call.
    static std::vector<ClusterClass*> listed;
    listed = OverviewGroups();
    const int n = int(listed.size());
    const OverviewGrid grid = OverviewLayout(n, g_viewport, g_camera.aspect);
    const int* v = g_viewport;

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Deep both ways: 3D pictures rise far above the plane at these scales.
    glOrtho(v[0], v[0] + v[2], v[1], v[1] + v[3], -10000, 10000);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    GLStateEnable(GL_LINE_SMOOTH);
    GLStateLineWidth(1.7f);
    GLStateDisable(GL_BLEND);
    GLStateBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    GLStateDisable(GL_TEXTURE_2D);

    GLStateDisable(GL_DEPTH_TEST);
    // The backdrop is drawn with the depth test and depth writes off, so it cannot hide what
    // follows.
    GLStateDepthMask(false);
    const float k = g_colorMode ? 0 : 0.5f;
    glColor4f(k, k, k, 0.8f);
    // The edges are floored to whole pixels.
    Rect(GL_QUADS, std::floor(grid.left), std::floor(grid.bottom), std::floor(grid.right), std::floor(grid.top), 0);
    GLStateDepthMask(true);
    GLStateEnable(GL_DEPTH_TEST);
    // The pictures cover the scene: its depth must not hide them.
    GLStateSave(GL_SCISSOR_TEST);
    GLStateEnable(GL_SCISSOR_TEST);
    glScissor(v[0], v[1], v[2], v[3]);
    glClear(GL_DEPTH_BUFFER_BIT);
    GLStateRestore(GL_SCISSOR_TEST);

    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glColor4f(0.5f, 0.5f, 0.5f, 0.8f);
    GLStateLineWidth(1);
    // Draws rows + 1 horizontal and columns + 1 vertical lines at depth 0.1, just above the
    // backdrop.
    glBegin(GL_LINES);
    for (int row = 0; row <= grid.rows; ++row) {
        const float y = grid.bottom + float(row) * grid.cellHeight;
        glVertex3f(grid.left, y, 0.1f);
        glVertex3f(grid.right, y, 0.1f);
    }
    for (int column = 0; column <= grid.columns; ++column) {
        const float x = grid.left + float(column) * grid.cellWidth;
        glVertex3f(x, grid.bottom, 0.1f);
        glVertex3f(x, grid.top, 0.1f);
    }
    glEnd();

    if (n > 0) {
        GLStateLineWidth(1.7f);
        const float cw = grid.cellWidth, ch = grid.cellHeight;
        // The scale compares the cell's shorter side with the scene cell's side along the cell's
        // longer axis. For example a 200 x 100 cell uses 100 / g_cellWidth.
        const float scale = std::min(cw, ch) / (cw > ch ? g_cellWidth : g_cellHeight);
        const bool scaffolds = Pg_HasScaffoldLists();
        for (int i = 0; i < n; ++i) {
            const int id = listed[size_t(i)]->id;
            int obj = 0;
            // Without scaffold lists the group's first object is looked up, and a group whose id
            // lies outside that table, or whose entry is negative, is skipped. With scaffold lists
            // object 0 is passed.
            if (!scaffolds) obj = id >= 0 && size_t(id) < g_clusterFirstObject.size() ? g_clusterFirstObject[size_t(id)] : -1;
            if (obj < 0) continue;
            Pg_DrawGroupScaffold(id, obj, grid.CentreX(i), grid.CentreY(i), 0.1f, 0, scale);
        }

        const OGLFT::FastTexture* font = g_fontLarge;
        if (font && font->Drawable()) {
            GLStateEnable(GL_BLEND);
            GLStateBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            GLStateEnable(GL_TEXTURE_2D);
            GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
            glColor4f(1, 1, 1, 0.5f);
            const float s = OverviewTextSize(cw);
            const float lineStep = s;  // one line of the text at size s
            // Static buffers reused for each name and each line.
            static std::string name, line;
            // Every name in one run of quads, each placed as DrawCentered
            // places it: the first line half the box left of and below the
            // point, later lines starting at the point.
            if (font->BeginRuns(true)) {
                for (int i = 0; i < n; ++i) {
                    OverviewName(*listed[size_t(i)], g_dOptions.titleLength, name);
                    if (name.empty()) continue;
                    const Box3f box = font->Measure(s, name.c_str());
                    // Names centre horizontally on the cell and sit half a text size above their
                    // row's bottom.
                    const float cx = grid.CentreX(i), cy = grid.RowBottom(i) + s / 2;
                    float x = cx - box.Width() / 2, y = cy - box.Height() / 2;
                    size_t start = 0;
                    for (;;) {
                        const size_t end = name.find('\n', start);
                        line.assign(name, start, end == std::string::npos ? std::string::npos : end - start);
                        font->AddRun(x, y, 0.1f, s, line.c_str(), false);
                        if (end == std::string::npos) break;
                        start = end + 1;
                        x = cx;
                        y -= lineStep;
                    }
                }
                font->EndRuns();
            }
            GLStateDisable(GL_TEXTURE_2D);
        }
    }
    PopBoth();
    SceneLines();
}

// ---------------------------------------------------------------- minimap

void DrawMiniMap()
{
    // Nothing is drawn while the option is off or the overview grid is shown.
    if (!g_dOptions.showMiniMap || g_dOptions.overview) return;
    const int* r = g_minimapRectPtr;
    if (!r || r[2] <= 0 || r[3] <= 0) return;
    float window[4];
    // An empty scene, or a window that cannot be sized, skips the map.
    if (!MiniMapWindow(ClusterSceneBounds(), r[2], r[3], window)) return;

    const int* v = g_viewport;
    // The viewport corners run bottom-left, top-left, top-right and bottom-right; once turned into
    // world points they outline the visible area as one quad.
    float corners[4][2] = {{float(v[0]), float(v[1])},
                           {float(v[0]), float(v[1] + v[3])},
                           {float(v[0] + v[2]), float(v[1] + v[3])},
                           {float(v[0] + v[2]), float(v[1])}};
    bool areaShown = true;
    for (auto& c : corners) {
        WindowToWorld(c[0], c[1]);
        // The area quad is drawn only when all four corners are finite.
        areaShown = areaShown && std::isfinite(c[0]) && std::isfinite(c[1]);
    }

    glViewport(r[0], r[1], r[2], r[3]);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(window[0], window[1], window[2], window[3], 1, 50);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(0, 0, -50);
    // The plane z = 0 would lie on the far plane itself: the map is drawn
    // one unit in front of it.
    const float z = 1;

    GLStateLineWidth(1);
    GLStateDisable(GL_TEXTURE_2D);
    GLStateDisable(GL_BLEND);
    GLStateDisable(GL_DEPTH_TEST);
    GLStateDepthMask(false);
    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // A transparent black backdrop over the map window, widened to whole units.
    glColor4f(0, 0, 0, 0);
    Rect(GL_QUADS, std::floor(window[0]), std::floor(window[2]), std::ceil(window[1]), std::ceil(window[3]), z);
    if (areaShown) {
        glColor4f(0.5f, 0.5f, 0.5f, 1);
        glBegin(GL_QUADS);
        for (const auto& c : corners) glVertex3f(std::round(c[0]), std::round(c[1]), z);
        glEnd();
    }
    GLStateDepthMask(true);
    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_LINE);

    // Four segments per group, or one point for a group less than a map
    // pixel across (the pixel its outline would light), in two calls; the
    // arrays keep their size between frames.
    static std::vector<float> lines, lineColours, dots, dotColours;
    const float white[4] = {1, 1, 1, 1}, green[4] = {0, 1, 0, 1};
    const float pulse = FixedGroupPulse(g_tickNow);
    const float grey[4] = {pulse, pulse, pulse, 1};
    // Map pixels per world unit on each axis. For example a window 200 units wide on a 100 pixel
    // map gives kx = 0.5, so a group 1.5 units wide covers 0.75 pixel.
    const float kx = float(r[2]) / (window[1] - window[0]), ky = float(r[3]) / (window[3] - window[2]);
    const int n = g_clusters ? std::min(g_clusterCount, int(g_clusters->size())) : 0;
    // Sized for the worst case per group: 8 line vertices of 3 floats (24) with 4 colour floats
    // each (32), or one dot. The end pointers, not the sizes, decide how many are drawn.
    lines.resize(size_t(n) * 24);
    lineColours.resize(size_t(n) * 32);
    dots.resize(size_t(n) * 3);
    dotColours.resize(size_t(n) * 4);
    float *p = lines.data(), *pc = lineColours.data(), *d = dots.data(), *dc = dotColours.data();
    for (int i = 0; i < n; ++i) {
        const ClusterClass* g = (*g_clusters)[size_t(i)];
        if (!g || g->memberCount < 0 || g->hidden || g->contentBox.IsEmpty()) continue;
        const Box3f& b = g->contentBox;
        const Vec3f& at = g->position;
        // Colours take precedence in this order: fixed groups pulse grey over the green of done
        // groups, which replaces the white of super groups or the group's own colour.
        const float* c = g->isSuper ? white : g->colour;
        if (g->done) c = green;
        if (g->fixed) c = grey;
        const float x0 = std::round(b.minX + at.x), y0 = std::round(b.minY + at.y);
        const float x1 = std::round(b.maxX + at.x), y1 = std::round(b.maxY + at.y);
        // A group becomes a dot only when both of its sides are under a pixel; if one side is a
        // pixel or more, it still gets an outline.
        if ((x1 - x0) * kx < 1 && (y1 - y0) * ky < 1) {
            *d++ = (x0 + x1) / 2;
            *d++ = (y0 + y1) / 2;
            *d++ = z;
            dc = std::copy(c, c + 4, dc);
            continue;
        }
        // Four separate segments, as pairs of vertices for GL_LINES, trace the box's edges.
        const float loop[8][2] = {{x0, y0}, {x1, y0}, {x1, y0}, {x1, y1}, {x1, y1}, {x0, y1}, {x0, y1}, {x0, y0}};
        for (const auto& v : loop) {
            *p++ = v[0];
            *p++ = v[1];
            *p++ = z;
            pc = std::copy(c, c + 4, pc);
        }
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glPointSize(1);
    const auto draw = [](GLenum mode, const std::vector<float>& v, const std::vector<float>& c, const float* end) {
        const GLsizei count = GLsizei((end - v.data()) / 3);
        if (count <= 0) return;
        glVertexPointer(3, GL_FLOAT, 0, v.data());
        glColorPointer(4, GL_FLOAT, 0, c.data());
        glDrawArrays(mode, 0, count);
    };
    // Larger outlines over the dots of small groups.
    draw(GL_POINTS, dots, dotColours, d);
    draw(GL_LINES, lines, lineColours, p);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);

    MiniMapBlink& blink = g_miniMapBlink;
    // Once more than 500 ticks have passed since the last flip, the camera point is turned on or
    // off.
    if (TickDiff(g_tickNow, blink.lastFlip) > 500) {
        blink.on = !blink.on;
        blink.lastFlip = g_tickNow;
    }
    if (blink.on)
        glColor4f(1, 1, 1, 1);
    else
        glColor4f(0, 0, 0, 0);
    glPointSize(1);
    glBegin(GL_POINTS);
    // Truncated toward zero to a whole world unit.
    glVertex3f(std::trunc(g_camera.center.x), std::trunc(g_camera.center.y), z);
    glEnd();

    PopBoth();
    glViewport(v[0], v[1], v[2], v[3]);
    GLBegin2D();
    glTranslatef(0, 0, -0.99f);
    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glColor4f(1, 1, 1, 1);
    // On the rectangle's outermost pixels.
    const float x0 = float(r[0] - v[0]) + 0.5f, y0 = float(r[1] - v[1]) + 0.5f;
    Rect(GL_LINE_LOOP, x0, y0, x0 + float(r[2]) - 1, y0 + float(r[3]) - 1, 0);
    GLEnd2D();
    // The state left at the end: line width 1.7, with blending and the depth test on.
    GLStateLineWidth(1.7f);
    GLStateEnable(GL_BLEND);
    GLStateEnable(GL_DEPTH_TEST);
}

// ---------------------------------------------------------------- info panel

void DrawInfoPanel()
{
    if (!g_dOptions.showObjectProperties) return;
    const int obj = InfoPanelObject();
    const OGLFT::FastTexture* font = g_fontSmall;
    if (obj < 0 || !font || !font->Drawable()) return;
    const QStringList names = PropListNames(true);
    const InfoTexts t = InfoPanelTexts(obj, names);
    const bool compact = g_dOptions.infoCompact;
    const QByteArray left = t.names.toLatin1(), right = t.values.toLatin1();
    // The names column's width is that of the whole text when compact, and otherwise that of the
    // 'p' filler from InfoPanelFiller.
    const float N = font->Measure(-1, compact ? left.constData() : InfoPanelFiller(names).toLatin1().constData()).Width();
    const float M = font->Measure(-1, right.constData()).Width();
    const float vh = float(g_viewport[3]);
    const Box3f panel = InfoPanelBox(N, M, t.lines, float(font->LineHeight()), vh);

    GLBegin2D();
    GLStateDisable(GL_LIGHTING);
    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    GLStateEnable(GL_BLEND);
    GLStateBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GLStateDisable(GL_TEXTURE_2D);
    // A blue panel whose alpha is infoOpacity clamped to 0 .. 255.
    glColor4ub(0, 128, 255, GLubyte(std::clamp(g_dOptions.infoOpacity, 0, 255)));
    glBegin(GL_TRIANGLES);
    glVertex2f(panel.minX, panel.minY);
    glVertex2f(panel.maxX, panel.minY);
    glVertex2f(panel.maxX, panel.maxY);
    glVertex2f(panel.minX, panel.minY);
    glVertex2f(panel.maxX, panel.maxY);
    glVertex2f(panel.minX, panel.maxY);
    glEnd();
    GLStateEnable(GL_TEXTURE_2D);
    glColor4fv(g_dOptions.foreColor);
    // Both columns start 30 pixels below the viewport's top, at x 10 and at N + 30, which leaves a
    // 20 pixel gap after the names.
    font->Draw(10, vh - 30, 0, -1, left.constData());
    if (!right.isEmpty()) font->Draw(N + 30, vh - 30, 0, -1, right.constData());
    GLStateDisable(GL_TEXTURE_2D);
    GLEnd2D();
}
