// The screen aids under Xvfb with llvmpipe, each against a bare loop in the
// same run, the two in turn in every iteration:
// - the flat overview of 10,000 groups (one egfr.sdf molecule each, wire
//   mode) against the bare calls of the same 10,000 display lists at the
//   same cells and scales plus the glyph quads of the same names, computed
//   beforehand and sent in one run.  Target: at most 1.3x.
// - the minimap of 10,000 groups against the GL fixture's bare display-list
//   loop over 10,000 objects (GlBaselineScene).  Target: at most 0.1x.
// - the hover zoom with 50 entries against 50 bare Pg_DrawObjectScaled calls
//   of the same objects at the same lifted places (and, with frames on, the
//   same 50 textured quads).  Target: at most 1.2x.
#include <GL/glew.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>

#include "BenchSupport.h"
#include "Camera/Camera.h"
#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterPlacement.h"
#include "Cluster/ClusterRegistry.h"
#include "Coloring/ColoredDispOptions.h"
#include "GLDrawer/GLDrawer.h"
#include "GLDrawer/MouseKeyboard.h"
#include "GlBenchSupport.h"
#include "NciSdFile.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "molspecific/PgDrawHooks.h"
#include "opengl/GLStateCache.h"
#include "opengl/Overview.h"
#include "opengl/Picking.h"
#include "opengl/PortDrawing.h"
#include "opengl/TextRenderer.h"
#include "tomove/PortClass.h"

namespace {

// Side in pixels of the square framebuffer, used for the viewport, the pixel ortho projection and
// every LoadCamera call; the minimap rectangle's second value is also taken from it.
constexpr int kSize = 512;
using Clock = std::chrono::steady_clock;

// n objects cycling over egfr.sdf's molecules and their wire lists, each in a
// group of its own ("Group k") unless perGroup says otherwise; the base
// grouping shown, with every group's first object.
bool Build(int n, int perGroup)
{
    // Returns false without touching the scene when there is no GL context or font, so each caller
    // can skip its benchmark with an error instead of drawing into nothing.
    GlTestContext* gl = bench::GlContext();
    if (!gl || !bench::Font()) return false;
    bench::SilenceTraces();
    ClusterDeleteAll();
    ObjectTableFree();
    // A count of zero or less means no molecules were read, and there would be nothing to copy
    // from in the loop below.
    const int molecules = bench::OpenSdFile("/usr/share/RDKit/Contrib/PBF/testData/egfr.sdf");
    if (molecules <= 0) return false;
    // Options go back to their defaults first, so settings left by an earlier benchmark cannot
    // change what either side of the comparison draws.
    g_dOptions = DOptions();
    g_dOptions.molDrawStyle = 0;
    g_dOptions.showAtomNames = 0;
    g_dOptions.noAnim = true;
    // Called while the table still holds only the loaded molecules, since the copy loop reads
    // g_objList and g_objScale from rows below molecules.
    ObjGenListAll();
    ObjectTableGrow(n);
    g_objCount = n;
    // Rows from molecules up to n reuse row obj % molecules, so no extra lists are built: with 40
    // molecules, object 85 shares object 5's list and scale. When n is not above molecules the
    // loop does nothing.
    for (int obj = molecules; obj < n; ++obj) {
        g_objList[obj] = g_objList[obj % molecules];
        g_objScale[obj] = g_objScale[obj % molecules];
    }
    g_colorMode = true;
    g_fontLarge = bench::Font();
    g_dragObject = -1;
    g_currentObject = -1;
    g_clusterCount = 0;
    g_baseGroupingShown = 1;
    // Integer division drops any remainder objects from grouping; columns is the ceiling of the
    // square root, so 10,000 groups give 100 columns, and the hover case (200 objects, 200 per
    // group) gives one group in one column.
    const int groups = n / perGroup, columns = int(std::ceil(std::sqrt(double(groups))));
    g_clusterFirstObject.assign(size_t(groups), -1);
    for (int i = 0; i < groups; ++i) {
        ClusterClass* g = (*g_clusters)[size_t(ClusterNew(false, false, false))];
        std::vector<int> members;
        // Group i takes the consecutive objects i*perGroup through i*perGroup + perGroup - 1.
        for (int k = 0; k < perGroup; ++k) members.push_back(i * perGroup + k);
        g->AddObjects(members);
        g->shortName = QString("Group %1").arg(i);
        // Current and home group are both set to the new id, so the shown base grouping and the
        // current grouping agree.
        for (int obj : members) g_objGroup[obj] = g_objHomeGroup[obj] = g->id;
        // Each group's cell is its own content box plus 10 units, and the grid fills left to
        // right, then downward: with 100 columns, group 250 goes to column 50, row 2, at (50w,
        // -2h).
        const float w = g->contentBox.maxX - g->contentBox.minX + 10, h = g->contentBox.maxY - g->contentBox.minY + 10;
        g->Place(Vec3f(float(i % columns) * w, -float(i / columns) * h, 0), false, false);
        g->moved = false;
        // Indexed by group id; the overview benchmark reads this to pick which object's list
        // stands for each group.
        g_clusterFirstObject[size_t(g->id)] = members.front();
    }
    // Marked stale after all groups are placed, so the next draw works from the new positions.
    g_sceneBoundsValid = false;
    return true;
}

// Undoes what Build set up, clearing the font pointer and first-object table before the groups and
// objects they refer to are freed.
void Release()
{
    g_fontLarge = nullptr;
    g_baseGroupingShown = 0;
    g_clusterFirstObject.clear();
    ClusterDeleteAll();
    ObjectTableFree();
    MolStoreClear(0);
}

// A top-down camera over (x, y) at height z on the whole framebuffer.
void Look(float x, float y, float z)
{
    // The GL viewport and the program's own viewport record are set to the same square so both
    // agree.
    glViewport(0, 0, kSize, kSize);
    SetViewport(0, 0, kSize, kSize);
    g_camera = CameraState();
    g_camera.center = Vec3f(x, y, 0);
    CameraSetEye(Vec3f(x, y, z));
    CameraSetProjection();
    g_camera.animStep = 50;
    // Runs after the projection and eye are set, since the frustum is taken from the finished
    // projection and modelview matrices.
    ExtractFrustum(g_camera.projection, g_camera.modelview);
}

// The state the bare list loop draws under: no texturing or lighting, alpha blending and 2-pixel
// lines.
void WireState()
{
    GLStateDisable(GL_TEXTURE_2D);
    GLStateDisable(GL_LIGHTING);
    GLStateEnable(GL_BLEND);
    GLStateBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GLStateLineWidth(2);
}

// One quad vertex: atlas texture coordinates (u, v) followed by the position.
struct Corner {
    float u, v, x, y, z;
};

// The glyph quads AddRun sends for a one-line text from (x, y) at size.
void GlyphQuads(const OGLFT::FastTexture& font, const std::string& text, float x, float y, float z, float size,
                std::vector<Corner>& out)
{
    const OGLFT::AtlasTables& t = font.Tables();
    // Atlas metrics are in font units; s scales them to the wanted size, so size 12 on a line
    // height of 24 gives s = 0.5, and a glyph with left 2 and width 10 spans x + 1 to x + 6.
    const float s = size / float(font.LineHeight());
    for (const char ch : text) {
        const uint8_t c = uint8_t(ch);
        const float x0 = x + t.left[c] * s, x1 = x + (t.left[c] + t.width[c]) * s;
        const float y0 = y + t.bottom[c] * s, y1 = y + (t.bottom[c] + t.height[c]) * s;
        // Glyphs with zero width or height add no quad but still move the pen by their advance
        // below.
        if (t.width[c] != 0 && t.height[c] != 0)
            out.insert(out.end(), {{t.uLeft[c], t.vBottom[c], x0, y0, z},
                                   {t.uRight[c], t.vBottom[c], x1, y0, z},
                                   {t.uRight[c], t.vTop[c], x1, y1, z},
                                   {t.uLeft[c], t.vTop[c], x0, y1, z}});
        x += t.advance[c][0] * s;
        y += t.advance[c][1] * s;
    }
}

// Sends the corners as GL_QUADS, so the count must be a multiple of four; GlyphQuads only ever
// appends four at a time.
void DrawCorners(const std::vector<Corner>& corners)
{
    glBegin(GL_QUADS);
    for (const Corner& c : corners) {
        glTexCoord2f(c.u, c.v);
        glVertex3f(c.x, c.y, c.z);
    }
    glEnd();
}

void BM_OverviewVsBarePictures(benchmark::State& state)
{
    const int n = int(state.range(0));
    if (!Build(n, 1)) return state.SkipWithError("no GL context, font or data");
    Look(0, 0, 200);
    g_dOptions.overview = 1;

    // What the overview cannot avoid: every group's list at its cell centre
    // and scale, and the glyph quads of its name.
    const std::vector<ClusterClass*> listed = OverviewGroups();
    const OverviewGrid grid = OverviewLayout(int(listed.size()), g_viewport, g_camera.aspect);
    const float cw = grid.cellWidth, ch = grid.cellHeight;
    // The smaller cell side is divided by g_cellWidth when the cell is wider than tall, otherwise
    // by g_cellHeight: a 50 by 40 cell gives 40 / g_cellWidth.
    const float scale = std::min(cw, ch) / (cw > ch ? g_cellWidth : g_cellHeight);
    const float s = OverviewTextSize(cw);
    std::vector<unsigned> lists;
    std::vector<float> positions, scales;
    std::vector<Corner> glyphs;
    std::string name;
    const OGLFT::FastTexture& font = *bench::Font();
    for (size_t k = 0; k < listed.size(); ++k) {
        // Each listed group's first object, recorded by Build, supplies the list and base scale
        // for its picture.
        const int obj = g_clusterFirstObject[size_t(listed[k]->id)];
        const Vec3f& o = g_objScale[obj];
        lists.push_back(unsigned(g_objList[obj]));
        positions.insert(positions.end(), {grid.CentreX(int(k)), grid.CentreY(int(k)), 0.1f});
        scales.insert(scales.end(), {o.x * scale, o.y * scale, o.z * scale});
        OverviewName(*listed[k], g_dOptions.titleLength, name);
        const Box3f box = font.Measure(s, name.c_str());
        // The name is centred horizontally on the cell centre and vertically on RowBottom + s/2,
        // using the measured text box.
        GlyphQuads(font, name, grid.CentreX(int(k)) - box.Width() / 2, grid.RowBottom(int(k)) + s / 2 - box.Height() / 2,
                   0.1f, s, glyphs);
    }

    double engine = 0, bare = 0;
    // Engine and bare drawing alternate within each iteration; glFinish before each closing clock
    // reading makes the GPU work count in its own interval.
    for (auto _ : state) {
        bench::LoadCamera(kSize);
        const Clock::time_point t0 = Clock::now();
        DrawOverview();
        glFinish();
        const Clock::time_point t1 = Clock::now();

        bench::LoadCamera(kSize);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // A pixel-space projection over the framebuffer, with a depth range of ±10,000 so the
        // lifted pictures are not clipped.
        glOrtho(0, kSize, 0, kSize, -10000, 10000);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        WireState();
        const Clock::time_point t2 = Clock::now();
        GlBareListLoop(lists, positions, scales);
        // Glyphs are drawn filled from the font atlas with (ONE, ONE_MINUS_SRC_ALPHA) blending and
        // half-alpha white.
        GLStateEnable(GL_BLEND);
        GLStateBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        GLStateEnable(GL_TEXTURE_2D);
        GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glBindTexture(GL_TEXTURE_2D, font.AtlasTexture());
        glColor4f(1, 1, 1, 0.5f);
        DrawCorners(glyphs);
        glFinish();
        const Clock::time_point t3 = Clock::now();
        engine += bench::Seconds(t0, t1);
        bare += bench::Seconds(t2, t3);
        // Only the engine interval is reported as manual time; the bare time is summed separately
        // and shows only in the counters.
        state.SetIterationTime(bench::Seconds(t0, t1));
    }
    const double k = double(state.iterations());
    state.counters["groups"] = double(listed.size());
    state.counters["overview_ms"] = engine / k * 1e3;
    state.counters["bare_ms"] = bare / k * 1e3;
    // Ratio of the summed times, the figure compared with the target.
    state.counters["ratio"] = engine / bare;
    // Turned off before Release so later benchmarks do not draw the overview.
    g_dOptions.overview = 0;
    Release();
}
BENCHMARK(BM_OverviewVsBarePictures)->Arg(10000)->UseManualTime()->MinTime(2)->Unit(benchmark::kMillisecond);

void BM_MiniMapVsBaselineLists(benchmark::State& state)
{
    const int n = int(state.range(0));
    GlTestContext* gl = bench::GlContext();
    if (!gl) return state.SkipWithError("no GL context");
    bench::SilenceTraces();
    ClusterDeleteAll();
    bench::MakeEmptyTable(n);
    g_clusterCount = 0;
    g_dOptions = DOptions();
    g_dOptions.noAnim = true;
    g_colorMode = true;
    // The square grid side: 100 for 10,000 groups.
    const int side = int(std::ceil(std::sqrt(double(n))));
    float width = 0, height = 0;
    bench::GroupGrid(n, n, side, width, height);  // one object per group
    // Every tenth group done, every hundredth fixed: all three colours.
    for (int i = 0; i < n; ++i) {
        ClusterClass* g = (*g_clusters)[size_t(i)];
        g->done = i % 10 == 0;
        g->fixed = i % 100 == 5;
    }
    g_sceneBoundsValid = false;
    // Width of the whole grid; the camera sits over its middle, at negative y because rows go
    // downward, at a height of a quarter span.
    const float span = float(side) * (width + 10);
    Look(span / 2, -span / 2, span / 4);
    PortLivePointersSet(nullptr);
    // Writes the four rectangle values 10, 402, 150 and 100 for a 512-pixel framebuffer.
    int* r = g_minimapRectPtr;
    r[0] = 10;
    r[1] = kSize - 110;
    r[2] = 150;
    r[3] = 100;
    g_dOptions.showMiniMap = true;
    g_tickNow = 1000;
    // Built before the loop so its setup is not timed.
    const GlBaselineScene baseline(n);

    double minimap = 0, bare = 0;
    for (auto _ : state) {
        bench::LoadCamera(kSize);
        const Clock::time_point t0 = Clock::now();
        DrawMiniMap();
        glFinish();
        const Clock::time_point t1 = Clock::now();
        // Clearing and resetting state between the two draws keeps the minimap's state out of the
        // baseline's interval; this work is not timed.
        gl->Clear();
        GLStateReset();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        const Clock::time_point t2 = Clock::now();
        baseline.Draw();
        const Clock::time_point t3 = Clock::now();
        minimap += bench::Seconds(t0, t1);
        bare += bench::Seconds(t2, t3);
        state.SetIterationTime(bench::Seconds(t0, t1));
    }
    const double k = double(state.iterations());
    state.counters["minimap_ms"] = minimap / k * 1e3;
    state.counters["bare_lists_ms"] = bare / k * 1e3;
    state.counters["ratio"] = minimap / bare;
    ClusterDeleteAll();
    ObjectTableFree();
    PortLivePointersSet(nullptr);
}
BENCHMARK(BM_MiniMapVsBaselineLists)->Arg(10000)->UseManualTime()->MinTime(2)->Unit(benchmark::kMillisecond);

// Arg: frames on (1, the program's default) or off (0).
void BM_HoverZoomVsBareCalls(benchmark::State& state)
{
    constexpr int kEntries = 50;
    // 200 objects in a single group of 200, so group 0 below is the only group.
    if (!Build(kEntries * 4, kEntries * 4)) return state.SkipWithError("no GL context, font or data");
    const bool frames = state.range(0) != 0;
    g_dOptions.sceneFlagA = frames;
    g_dOptions.animDuration = 1000;
    g_colorOpts = ColoredDispOptions();
    // Static, so the texture is uploaded once per process and shared by both arguments; an image
    // that fails to load leaves id 0 and creates no texture. Rows are mirrored because GL textures
    // start at the bottom row.
    static const GLuint frameTexture = [] {
        const QImage picture = QImage(":/SirelMain/0Data/buttons2a.png");
        GLuint id = 0;
        if (picture.isNull()) return id;
        const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888).mirrored();
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, rgba.width(), rgba.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     rgba.constBits());
        return id;
    }();
    g_tex3dButtons = frameTexture;
    const ClusterClass* group = (*g_clusters)[0];
    const Box3f area = group->contentBox.Translated(group->position);
    // Camera centred over the group's placed content box at height 400.
    Look((area.minX + area.maxX) / 2, (area.minY + area.maxY) / 2, 400);

    // 50 entries 20 ms apart, the newest under the mouse with Alt and
    // Control held: four still rising, the others up.
    g_mouse = MouseState();
    g_mouse.alt = g_mouse.control = 1;
    g_tickNow = 100000;
    g_hoverObjects.clear();
    g_hoverStates.clear();
    g_hoverTicks.clear();
    // Entries are objects 0, 4, …, 196, with entry k stamped 20k ticks before now, so the oldest
    // is at 99,020.
    for (int k = 0; k < kEntries; ++k) {
        g_hoverObjects.push_back(k * 4);
        g_hoverStates.push_back(0);
        g_hoverTicks.push_back(g_tickNow - uint32_t(20 * k));
    }
    ObjSelect = g_hoverObjects.front();
    bench::LoadCamera(kSize);
    // One untimed draw first, so the measured iterations start from settled state.
    DrawHoverZoom();  // phases and order settle

    // The same pictures at the same lifted places, as bare calls.
    std::vector<float> heights;
    std::vector<int> finished;
    // Fills one height per hover entry, read when placing the bare pictures.
    HoverZoomUpdate(heights, finished);
    Vec3f t0, t1;
    CameraScreenBoxToWorld(0.9f, t0, t1);
    struct Place {
        int obj;
        Vec3f low, high;
    };
    std::vector<Place> places;
    for (size_t i = 0; i < g_hoverObjects.size(); ++i) {
        const int obj = g_hoverObjects[i];
        const Box3f b = group->ObjectBox(obj);
        // f = 0 keeps the object's own box and f = 1 reaches the screen box corners t0 and t1; a
        // height half of t0.z places the picture halfway between them.
        const float f = heights[i] / t0.z;
        places.push_back({obj, Vec3f(b.minX + (t0.x - b.minX) * f, b.minY + (t0.y - b.minY) * f, heights[i]),
                          Vec3f(b.maxX + (t1.x - b.maxX) * f, b.maxY + (t1.y - b.maxY) * f, heights[i])});
    }

    double engine = 0, bare = 0;
    for (auto _ : state) {
        bench::LoadCamera(kSize);
        const Clock::time_point a = Clock::now();
        DrawHoverZoom();
        glFinish();
        const Clock::time_point b = Clock::now();
        bench::LoadCamera(kSize);
        GLStateEnable(GL_BLEND);
        GLStateBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        const Clock::time_point c = Clock::now();
        // With frames on, one quad per entry spans its whole place at the entry's height, textured
        // over the full 0 to 1 range.
        if (frames) {
            GLStateEnable(GL_TEXTURE_2D);
            GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
            glBindTexture(GL_TEXTURE_2D, frameTexture);
            glColor4f(1, 1, 1, 1);
            glBegin(GL_QUADS);
            for (const Place& p : places) {
                glTexCoord2f(0, 0);
                glVertex3f(p.low.x, p.low.y, p.low.z);
                glTexCoord2f(1, 0);
                glVertex3f(p.high.x, p.low.y, p.low.z);
                glTexCoord2f(1, 1);
                glVertex3f(p.high.x, p.high.y, p.low.z);
                glTexCoord2f(0, 1);
                glVertex3f(p.low.x, p.high.y, p.low.z);
            }
            glEnd();
            GLStateDisable(GL_TEXTURE_2D);
        }
        for (const Place& p : places) {
            glPushMatrix();
            glTranslatef((p.low.x + p.high.x) / 2, (p.low.y + p.high.y) / 2, p.low.z + 0.1f);
            // Scales the group's cell to the place's width and height, after moving to the place's
            // centre lifted by 0.1.
            glScalef((p.high.x - p.low.x) / group->cellWidth, (p.high.y - p.low.y) / group->cellHeight, 1);
            const Vec3f saved = g_objPos[p.obj];
            // Drawing at the origin puts the object where the matrix says; the saved position is
            // restored so the table is unchanged after each draw.
            g_objPos[p.obj] = Vec3f(0, 0, 0.1f);
            Pg_DrawObjectScaled(p.obj, 0, 1);
            g_objPos[p.obj] = saved;
            glPopMatrix();
        }
        glFinish();
        const Clock::time_point d = Clock::now();
        engine += bench::Seconds(a, b);
        bare += bench::Seconds(c, d);
        state.SetIterationTime(bench::Seconds(a, b));
    }
    const double k = double(state.iterations());
    state.SetLabel(frames ? "frames" : "no frames");
    state.counters["entries"] = double(g_hoverObjects.size());
    state.counters["hover_ms"] = engine / k * 1e3;
    state.counters["bare_ms"] = bare / k * 1e3;
    state.counters["ratio"] = engine / bare;
    // Hover globals, the texture id and the selection are reset before Release; the static texture
    // itself stays for the next argument.
    g_hoverObjects.clear();
    g_hoverStates.clear();
    g_hoverTicks.clear();
    g_tex3dButtons = 0;
    ObjSelect = -1;
    g_mouse = MouseState();
    Release();
}
BENCHMARK(BM_HoverZoomVsBareCalls)->Arg(1)->Arg(0)->UseManualTime()->MinTime(2)->Unit(benchmark::kMillisecond);

}  // namespace
