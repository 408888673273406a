// The group plots, each against a bare loop in the same run:
// - the plot passes of a frame (GroupPlotDraw, then GroupPlotPick in
//   selection mode at the mouse) with panels of 20 members for N objects,
//   against the GL fixture's bare display-list loop over the same N objects
//   (GlBaselineScene).  Targets: at most 1x at N = 10,000, and the passes
//   growing at most 11x from N = 10,000 to 100,000 (counter "growth" of the
//   second run, from the first one of the same process).  Under Xvfb with llvmpipe.
// - GroupPlotBuild of two numeric properties over 100,000 objects with a
//   dozen properties each, against a loop that reads the same two values of
//   every object and keeps them as the program does (two object -> float
//   maps), both from fresh memory.  Target: at most 2x.
#include <GL/glew.h>
#include <GL/glu.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <map>

#include "BenchSupport.h"
#include "Camera/Camera.h"
#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterPlacement.h"
#include "Cluster/ClusterRegistry.h"
#include "GLDrawer/GLDrawer.h"
#include "GLDrawer/MouseKeyboard.h"
#include "GlBenchSupport.h"
#include "GroupPlot/GroupPlot.h"
#include "NciSdFile.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "PropListClass/PropList.h"
#include "opengl/GLStateCache.h"
#include "opengl/Picking.h"
#include "opengl/PortDrawing.h"
#include "opengl/TextRenderer.h"
#include "tomove/PortClass.h"

namespace {

constexpr int kSize = 512;
constexpr int kMembers = 20;
using Clock = std::chrono::steady_clock;

// n objects with two numeric properties and ten text ones.
void Objects(int n)
{
    bench::MakeEmptyTable(n);
    PropListReset();
    for (int obj = 0; obj < n; ++obj) {
        auto& props = g_objAttribs[size_t(obj)];
        props["X"] = QString::number((obj * 7919) % 1000 / 10.0);
        props["Y"] = QString::number((obj * 104729) % 977);
        for (int k = 0; k < 10; ++k) props[QString("Field %1").arg(k)] = QString("v%1").arg(obj % (k + 3));
    }
    PropListRebuild();
}

// n objects in groups of 20 on a square grid with room for each group's
// panel on its left; the plot of X and Y shown at rest in a view of its own;
// a top-down camera over everything and the mouse over a panel near the middle.
std::unique_ptr<PortClass> ShowPlots(int n)
{
    ClusterDeleteAll();
    Objects(n);
    g_clusterCount = 0;
    g_dOptions = DOptions();
    g_dOptions.noAnim = true;
    g_dOptions.showMiniMap = false;
    g_colorMode = true;
    g_currentObject = -1;
    PortLivePointersSet(nullptr);
    const int groups = n / kMembers, side = int(std::ceil(std::sqrt(double(groups))));
    float pitchX = 0, pitchY = 0;
    for (int i = 0; i < groups; ++i) {
        ClusterClass* g = (*g_clusters)[size_t(ClusterNew(false, false, false))];
        std::vector<int> members;
        for (int k = 0; k < kMembers; ++k) members.push_back(i * kMembers + k);
        g->AddObjects(members);
        for (int obj : members) g_objGroup[obj] = g->id;
        pitchX = 2 * (g->contentBox.maxX - g->contentBox.minX) + 10;
        pitchY = g->contentBox.maxY - g->contentBox.minY + 10;
        g->Place(Vec3f(float(i % side) * pitchX, -float(i / side) * pitchY, 0), false, false);
        g->moved = false;
    }
    auto view = std::make_unique<PortClass>(n, 0, 0, kSize, kSize, nullptr);
    g_port = view.get();
    g_fontLarge = bench::Font();
    GroupPlotShow("X", "Y", 0, 0);
    g_groupPlotOn = true;
    ClusterClearFrameFlags();

    glViewport(0, 0, kSize, kSize);
    SetViewport(0, 0, kSize, kSize);
    g_sceneBoundsValid = false;
    const Box3f box = ClusterSceneBounds();
    g_camera = CameraState();
    g_camera.center = Vec3f(box.CentreX(), (box.minY + box.maxY) / 2, 0);
    CameraSetEye(g_camera.center + Vec3f(0, 0, 1.3f * std::max(box.Width(), box.Height())));
    CameraSetProjection();
    g_camera.animStep = 50;
    ExtractFrustum(g_camera.projection, g_camera.modelview);
    const GroupPlotPanel& p = view->groupPlot->panels[size_t((side / 2) * side + side / 2)];
    Vec3f pixel;
    ProjectPoint(p.position + Vec3f(p.size.x / 2, p.size.y / 2, 0), g_camera.modelview, g_camera.projection,
                 g_viewport, pixel);
    g_mouse = MouseState();
    g_mouse.x = int(pixel.x);
    g_mouse.y = int(pixel.y);
    g_tickNow = 1000;
    return view;
}

// The plot's share of the pick: selection mode with the pick matrix at the
// mouse, the panels' names, back to rendering.
void PickPass()
{
    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    GLuint buffer[kPickBufferSize] = {};
    glSelectBuffer(kPickBufferSize, buffer);
    glRenderMode(GL_SELECT);
    glInitNames();
    GLint vp[4] = {0, 0, kSize, kSize};
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluPickMatrix(GLdouble(g_mouse.x), GLdouble(g_mouse.y), 2, 2, vp);
    glMultMatrixf(g_camera.projection.m);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadMatrixf(g_camera.modelview.m);
    GroupPlotPick(int(kPickPlot));
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    benchmark::DoNotOptimize(glRenderMode(GL_RENDER));
}

double s_plotMsAt10k = 0;

void BM_GroupPlotPassesVsBareLists(benchmark::State& state)
{
    const int n = int(state.range(0));
    GlTestContext* gl = bench::GlContext();
    if (!gl || !bench::Font()) return state.SkipWithError("no GL context or font");
    bench::SilenceTraces();
    PortClass* const savedPort = g_port;
    std::unique_ptr<PortClass> view = ShowPlots(n);
    const GlBaselineScene baseline(n);

    double draw = 0, pick = 0, bare = 0;
    for (auto _ : state) {
        bench::LoadCamera(kSize);
        const Clock::time_point t0 = Clock::now();
        GroupPlotDraw(g_port);
        glFinish();
        const Clock::time_point t1 = Clock::now();
        PickPass();
        const Clock::time_point t2 = Clock::now();
        gl->Clear();
        GLStateReset();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        const Clock::time_point t3 = Clock::now();
        baseline.Draw();
        const Clock::time_point t4 = Clock::now();
        draw += bench::Seconds(t0, t1);
        pick += bench::Seconds(t1, t2);
        bare += bench::Seconds(t3, t4);
        state.SetIterationTime(bench::Seconds(t0, t2));
    }
    const double k = double(state.iterations());
    const double plotMs = (draw + pick) / k * 1e3;
    state.counters["panels"] = double(view->groupPlot->panels.size());
    state.counters["draw_ms"] = draw / k * 1e3;
    state.counters["pick_ms"] = pick / k * 1e3;
    state.counters["plot_ms"] = plotMs;
    state.counters["bare_lists_ms"] = bare / k * 1e3;
    state.counters["ratio"] = (draw + pick) / bare;
    if (n == 10000) s_plotMsAt10k = plotMs;
    if (n == 100000 && s_plotMsAt10k > 0) state.counters["growth"] = plotMs / s_plotMsAt10k;
    g_port = savedPort;
    view.reset();
    g_fontLarge = nullptr;
    g_groupPlotOn = false;
    ClusterDeleteAll();
    ObjectTableFree();
    PortLivePointersSet(nullptr);
}
BENCHMARK(BM_GroupPlotPassesVsBareLists)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->MinTime(2)
    ->Unit(benchmark::kMillisecond);

void BM_GroupPlotBuildVsBareRead(benchmark::State& state)
{
    const int n = int(state.range(0));
    bench::SilenceTraces();
    Objects(n);
    const QString x = QStringLiteral("X"), y = QStringLiteral("Y");
    double build = 0, bare = 0;
    for (auto _ : state) {
        double once = 0;
        {
            std::map<int, float> xs, ys;
            bench::FreshMemory();
            const Clock::time_point t0 = Clock::now();
            benchmark::DoNotOptimize(GroupPlotBuild(x, y, xs, ys));
            once = bench::Seconds(t0, Clock::now());
            build += once;
        }
        {
            std::map<int, float> xs, ys;
            bench::FreshMemory();
            const Clock::time_point t0 = Clock::now();
            for (int obj = 0; obj < g_objCount; ++obj) {
                const QMap<QString, QString>& props = g_objAttribs[size_t(obj)];
                bool ok = false;
                const float vx = props.value(x).toFloat(&ok);
                if (ok) xs.emplace_hint(xs.end(), obj, vx);
                const float vy = props.value(y).toFloat(&ok);
                if (ok) ys.emplace_hint(ys.end(), obj, vy);
            }
            benchmark::DoNotOptimize(xs.size() + ys.size());
            bare += bench::Seconds(t0, Clock::now());
        }
        state.SetIterationTime(once);
    }
    const double k = double(state.iterations());
    state.counters["build_ms"] = build / k * 1e3;
    state.counters["bare_read_ms"] = bare / k * 1e3;
    state.counters["ratio"] = build / bare;
    ObjectTableFree();
    PropListReset();
}
BENCHMARK(BM_GroupPlotBuildVsBareRead)->Arg(100000)->UseManualTime()->MinTime(2)->Unit(benchmark::kMillisecond);

}  // namespace
