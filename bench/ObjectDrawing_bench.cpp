// The group and object drawing passes under Xvfb with llvmpipe, over the
// display lists of egfr.sdf (rdkit-data, 365 molecules, wire mode) cycled:
// - one frame's passes (groups, colour bars, pictures, selection, glow,
//   labels) with the whole set in view, colour look, fills and grid on, one
//   ramped colouring slot, 10 % selected and labels off by distance, against
//   the GL fixture's bare display-list loop over the same lists at the same
//   places and scales, the two in turn in every iteration.  Targets: at most
//   1.5x the bare loop at 10,000 objects; 100,000 objects within 11x of
//   10,000.
// - zoomed in on about 200 objects with two label slots shown, on boxes and
//   plain, the label pass against issuing the same boxes and glyph quads
//   directly, computed beforehand (texture bound once, one run of
//   quads each).  Target: at most 1.5x.
#include <GL/glew.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "BenchSupport.h"
#include "Camera/Camera.h"
#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterRegistry.h"
#include "Coloring/ColoredDispOptions.h"
#include "GLDrawer/GLDrawer.h"
#include "GlBenchSupport.h"
#include "NciSdFile.h"
#include "Object/ObjectSelection.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "opengl/DrawWorld.h"
#include "opengl/GLStateCache.h"
#include "opengl/GroupDrawing.h"
#include "opengl/ObjectDrawing.h"
#include "opengl/PortDrawing.h"
#include "opengl/TextRenderer.h"

namespace {

constexpr int kPerGroup = 100;  // 10 x 10 cells
constexpr int kSize = 512;
using Clock = std::chrono::steady_clock;

// n objects cycling over egfr.sdf's molecules and their wire lists, in
// groups of 100 on a square grid of groups; one ramped colouring slot with
// a value for every object, every tenth object selected.  The lists'
// positions and scales for the bare loop.
struct Scene {
    std::vector<unsigned> lists;
    std::vector<float> positions, scales;
    float width = 0, height = 0;  // of the whole layout
};

bool Build(int n, Scene& scene)
{
    GlTestContext* gl = bench::GlContext();
    if (!gl || !bench::Font()) return false;
    bench::SilenceTraces();
    static const bool pictures = GlLoadSceneTextures();  // once per run
    if (!pictures) return false;
    ClusterDeleteAll();
    ObjectTableFree();
    const int molecules = bench::OpenSdFile("/usr/share/RDKit/Contrib/PBF/testData/egfr.sdf");
    if (molecules <= 0) return false;
    g_dOptions = DOptions();
    g_dOptions.molDrawStyle = 0;
    g_dOptions.noAnim = true;
    ObjGenListAll();
    ObjectTableGrow(n);
    g_objCount = n;
    for (int obj = molecules; obj < n; ++obj) {
        g_objList[obj] = g_objList[obj % molecules];
        g_objScale[obj] = g_objScale[obj % molecules];
    }

    g_colorMode = true;
    g_dOptions.fillGroups = true;
    g_dOptions.gridLines = 1;
    g_dOptions.sceneFlagJ = true;
    g_colorOpts = ColoredDispOptions();
    g_colorOpts.active[0] = g_colorOpts.colorRamp[0] = true;
    g_colorOpts.property[0] = "P";
    g_colored3DSlot = -1;
    g_curSelSet = -1;
    g_selOrder.clear();
    g_dragObject = -1;
    g_currentObject = -1;
    g_fontLarge = bench::Font();
    for (int obj = 0; obj < n; ++obj) {
        g_objLabel[0][obj] = QString::number(obj % 97);
        const float v = float(obj % 97) / 96;
        g_objColor[0][obj] = {v, 0.5f, 1 - v, 1};
        if (obj % 10 == 0) {
            g_objSelected[obj] = g_objSelSet[0][obj] = 1;
            g_selOrder.push_back(obj);
        }
    }

    g_clusterCount = 0;
    const int groups = n / kPerGroup, columns = int(std::ceil(std::sqrt(double(groups))));
    for (int i = 0; i < groups; ++i) {
        ClusterClass* g = (*g_clusters)[size_t(ClusterNew(false, false, false))];
        std::vector<int> members;
        for (int k = 0; k < kPerGroup; ++k) members.push_back(i * kPerGroup + k);
        g->AddObjects(members);
        for (int obj : members) g_objGroup[obj] = g_objHomeGroup[obj] = g->id;
        const float w = g->contentBox.maxX - g->contentBox.minX + 10,
                    h = g->contentBox.maxY - g->contentBox.minY + 10;
        g->Place(Vec3f(float(i % columns) * w, -float(i / columns) * h, 0), false, false);
        g->moved = false;
        scene.width = std::max(scene.width, float(columns) * w);
        scene.height = std::max(scene.height, float(i / columns + 1) * h);
    }
    return true;
}

// A top-down camera over (x, y) at height z on a viewport h pixels high,
// and the world pass's positions and visibility for it.
void Look(float x, float y, float z, int h = kSize)
{
    g_viewport[0] = g_viewport[1] = 0;
    g_viewport[2] = kSize;
    g_viewport[3] = h;
    g_camera = CameraState();
    g_camera.center = Vec3f(x, y, 0);
    CameraSetEye(Vec3f(x, y, z));
    CameraSetProjection();
    g_camera.animStep = 50;
    ExtractFrustum(g_camera.projection, g_camera.modelview);
    g_camera.viewChanged = 1;
    WorldUpdate(1);
}

void Release()
{
    g_fontLarge = nullptr;
    ClusterDeleteAll();
    ObjectTableFree();
    MolStoreClear(0);
}

int Visible()
{
    int v = 0;
    for (int obj = 0; obj < g_objCount; ++obj) v += g_objVisible[obj];
    return v;
}

// The bare loop's lists at the objects' places and scales, visible ones only.
void BareLists(Scene& scene)
{
    scene.lists.clear();
    scene.positions.clear();
    scene.scales.clear();
    for (int obj = 0; obj < g_objCount; ++obj) {
        if (!g_objVisible[obj]) continue;
        const Vec3f& p = g_objPos[obj];
        const Vec3f& s = g_objScale[obj];
        scene.lists.push_back(unsigned(g_objList[obj]));
        scene.positions.insert(scene.positions.end(), {p.x, p.y, p.z});
        scene.scales.insert(scene.scales.end(), {s.x, s.y, s.z});
    }
}

// The bare loop in the wire mode's state, as the pictures are drawn.
void WireState()
{
    GLStateLineWidth(1);
    GLStateDisable(GL_TEXTURE_2D);
    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    GLStateEnable(GL_BLEND);
    GLStateBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void BM_FramePassesVsBareLists(benchmark::State& state)
{
    const int n = int(state.range(0));
    Scene scene;
    if (!Build(n, scene)) return state.SkipWithError("no GL context, font or data");
    // The whole layout in view, 45 degrees high.
    const float z = 1.3f * std::max(scene.width, scene.height) / (2 * std::tan(float(M_PI) / 8));
    Look(scene.width / 2, -scene.height / 2 + 60, z);
    BareLists(scene);
    double passes = 0, bare = 0;
    for (auto _ : state) {
        bench::LoadCamera(g_viewport);
        WireState();
        const Clock::time_point t0 = Clock::now();
        GlBareListLoop(scene.lists, scene.positions, scene.scales);
        const Clock::time_point t1 = Clock::now();
        bench::LoadCamera(g_viewport);
        const Clock::time_point t2 = Clock::now();
        DrawClusterLabels();
        DrawColoredProperties();
        DrawObjects();
        DrawSelectionPass();
        DrawCurrentObjectGlow(g_currentObject);
        DrawObjectLabels();
        glFinish();
        const Clock::time_point t3 = Clock::now();
        bare += bench::Seconds(t0, t1);
        passes += bench::Seconds(t2, t3);
        state.SetIterationTime(bench::Seconds(t2, t3));
    }
    const double k = double(state.iterations());
    state.counters["visible"] = Visible();
    state.counters["passes_ms"] = passes / k * 1e3;
    state.counters["bare_ms"] = bare / k * 1e3;
    state.counters["ratio"] = passes / bare;
    Release();
}
BENCHMARK(BM_FramePassesVsBareLists)->Arg(10000)->Arg(100000)->UseManualTime()->MinTime(3)->Unit(benchmark::kMillisecond);

// Arg 1: the labels on boxes, arg 0: plain (as the program starts).
void BM_LabelsVsDirectQuads(benchmark::State& state)
{
    Scene scene;
    if (!Build(10000, scene)) return state.SkipWithError("no GL context, font or data");
    const bool boxed = state.range(0) != 0;
    g_dOptions.sceneFlagC = boxed;
    g_colorOpts.active[1] = true;
    g_colorOpts.property[1] = "Q";
    for (int obj = 0; obj < g_objCount; ++obj) g_objLabel[1][obj] = QString("Q%1").arg(obj % 1000);
    // Close enough for labels (distance <= 200 x the text size) on a view
    // 2.5 times as wide as high: about 200 cells in view.
    const ClusterClass* g = (*g_clusters)[0];
    const Box3f b = g->contentBox.Translated(g->position);
    Look(b.maxX + 5, (b.minY + b.maxY) / 2, 119, 200);

    // The boxes and glyph quads the label pass sends, computed beforehand.
    const OGLFT::FastTexture& font = *bench::Font();
    const OGLFT::AtlasTables& t = font.Tables();
    const float size = g_dOptions.propTextSize, s = size / font.LineHeight();
    struct Corner {
        float u, v, x, y, z;
    };
    std::vector<Corner> glyphs;
    std::vector<Box3f> boxes;
    int labels = 0;
    for (int obj = 0; obj < g_objCount; ++obj) {
        if (!g_objVisible[obj]) continue;
        const ClusterClass* group = (*g_clusters)[size_t(g_objGroup[obj])];
        const Box3f cell = group->ObjectBox(obj);
        for (int slot = 0; slot < 2; ++slot) {
            const QByteArray text = LabelCut(g_objLabel[slot][obj], g_dOptions.titleLength).toLatin1();
            const LabelPlace place = LabelAnchor(slot, cell, group->cellWidth, group->cellHeight, g_objPos[obj].z);
            const Vec3f& a = place.anchor;
            if (boxed) boxes.push_back(font.BoxOf(a.x, a.y, a.z, size, text.constData(), place.rightAligned));
            float advance = 0;
            for (const char c : text) advance += t.advance[uint8_t(c)][0] * s;
            float px = a.x - (place.rightAligned ? advance : 0);
            const float py = a.y, pz = a.z + (boxed ? 0.01f : 0);
            for (const char ch : text) {
                const uint8_t c = uint8_t(ch);
                const float x0 = px + t.left[c] * s, x1 = px + (t.left[c] + t.width[c]) * s;
                const float y0 = py + t.bottom[c] * s, y1 = py + (t.bottom[c] + t.height[c]) * s;
                if (t.width[c] != 0 && t.height[c] != 0)
                    glyphs.insert(glyphs.end(), {{t.uLeft[c], t.vBottom[c], x0, y0, pz},
                                                 {t.uRight[c], t.vBottom[c], x1, y0, pz},
                                                 {t.uRight[c], t.vTop[c], x1, y1, pz},
                                                 {t.uLeft[c], t.vTop[c], x0, y1, pz}});
                px += t.advance[c][0] * s;
            }
            ++labels;
        }
    }
    double pass = 0, direct = 0;
    for (auto _ : state) {
        bench::LoadCamera(g_viewport);
        const Clock::time_point t0 = Clock::now();
        DrawObjectLabels();
        glFinish();
        const Clock::time_point t1 = Clock::now();
        bench::LoadCamera(g_viewport);
        GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        GLStateEnable(GL_ALPHA_TEST);
        GLStateAlphaFunc(GL_GREATER, 0.04f);
        glColor4fv(g_dOptions.foreColor);
        const Clock::time_point t2 = Clock::now();
        if (boxed) {
            GLStateDisable(GL_TEXTURE_2D);
            GLStateDisable(GL_BLEND);
            glBegin(GL_QUADS);
            for (const Box3f& q : boxes) {
                glVertex3f(q.minX, q.minY, q.minZ);
                glVertex3f(q.maxX, q.minY, q.minZ);
                glVertex3f(q.maxX, q.maxY, q.minZ);
                glVertex3f(q.minX, q.maxY, q.minZ);
            }
            glEnd();
            glColor4fv(g_dOptions.backColor);
        }
        GLStateEnable(GL_BLEND);
        GLStateBlendFunc(GL_ONE_MINUS_DST_ALPHA, boxed ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE_MINUS_SRC_COLOR);
        GLStateEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, font.AtlasTexture());
        glBegin(GL_QUADS);
        for (const Corner& c : glyphs) {
            glTexCoord2f(c.u, c.v);
            glVertex3f(c.x, c.y, c.z);
        }
        glEnd();
        glFinish();
        const Clock::time_point t3 = Clock::now();
        pass += bench::Seconds(t0, t1);
        direct += bench::Seconds(t2, t3);
        state.SetIterationTime(bench::Seconds(t0, t1));
    }
    const double k = double(state.iterations());
    state.SetLabel(boxed ? "boxed" : "plain");
    state.counters["visible"] = Visible();
    state.counters["labels"] = labels;
    state.counters["pass_ms"] = pass / k * 1e3;
    state.counters["direct_ms"] = direct / k * 1e3;
    state.counters["ratio"] = pass / direct;
    Release();
}
BENCHMARK(BM_LabelsVsDirectQuads)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
