// One drawn frame of a one-view scene against a bare frame on the same
// context, at 1,000 and 10,000 groups; and the idle tick of the frame clock
// when nothing asks for a frame.  Target: the drawn frame at most 1.3x the
// bare frame at both sizes, with the world pass's drawing left out (its
// passes have their own benchmarks): no step of the frame may walk every
// group when nothing moved.
#include <GL/glew.h>

#include <memory>

#include <QCoreApplication>
#include <QGLWidget>
#include <QTimerEvent>

#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "Camera/Camera.h"
#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterRegistry.h"
#include "GLDrawer/GLDrawer.h"
#include "Preferences/Options.h"
#include "molspecific/PgHooks.h"
#include "opengl/DrawWorld.h"
#include "support/GlTestSupport.h"

namespace {

constexpr int kSize = 512;

// The scene on its own hosted widget, made once per run after the
// application object, so it goes before the application does.
struct SceneBench {
    SceneBench()
    {
        bench::SilenceTraces();
        gl = std::make_unique<GlTestContext>(widget, kSize, kSize);
        if (!gl->Current()) return;
        g_dOptions.alwaysRefresh = false;
        g_dOptions.contextHelpOn = false;
        drawer = new GLDrawer(&widget, nullptr, nullptr);
        drawer->m_sceneViewport[2] = drawer->m_sceneViewport[3] = kSize;
        g_setReady = 1;
    }
    ~SceneBench()
    {
        widget.makeCurrent();
        delete drawer;
    }

    QGLWidget widget;
    std::unique_ptr<GlTestContext> gl;
    GLDrawer* drawer = nullptr;
};

SceneBench* Scene()
{
    GlEnsureApplication();
    static SceneBench scene;
    return scene.drawer ? &scene : nullptr;
}

// n empty regular groups on a grid, the camera over them and at rest.
void MakeGroups(int n)
{
    ClusterDeleteAll();
    bench::MakeEmptyTable(0);
    g_clusterCount = 0;
    for (int i = 0; i < n; ++i) {
        ClusterClass* g = (*g_clusters)[size_t(ClusterNew(false, false, false))];
        g->Relayout(Vec3f(-20.0f * float(i % 100), -20.0f * float(i / 100), 0));
    }
    g_camera.fitRequest = 0;
    g_camera.animStep = 50;
    g_camera.flingSpeed = -1;
}

void BM_BareFrame(benchmark::State& state)
{
    SceneBench* s = Scene();
    if (!s) return state.SkipWithError("no GL context");
    MakeGroups(int(state.range(0)));
    s->widget.makeCurrent();
    for (auto _ : state) {
        glViewport(0, 0, kSize, kSize);
        glClearColor(0.2f, 0.4f, 0.6f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(g_camera.projection.m);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(g_camera.modelview.m);
        glFinish();
    }
    ClusterDeleteAll();
}
BENCHMARK(BM_BareFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_DrawnFrame(benchmark::State& state)
{
    SceneBench* s = Scene();
    if (!s) return state.SkipWithError("no GL context");
    MakeGroups(int(state.range(0)));
    const std::vector<WorldPass> passes = g_worldPasses;
    g_worldPasses.clear();
    for (int i = 0; i < 5; ++i) s->drawer->DrawScene(true);  // titles and depth settle
    for (auto _ : state) {
        s->drawer->DrawScene(true);
        glFinish();
    }
    g_worldPasses = passes;
    ClusterDeleteAll();
}
BENCHMARK(BM_DrawnFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The 8 ms timer with no redraw requested: no repaint is asked for.
void BM_IdleTick(benchmark::State& state)
{
    SceneBench* s = Scene();
    if (!s) return state.SkipWithError("no GL context");
    MakeGroups(10000);
    g_needRedraw = false;
    g_popupOpen = 0;
    g_clusterListDirty = false;
    for (auto _ : state) {
        QTimerEvent tick(s->drawer->m_frameTimer);
        QCoreApplication::sendEvent(s->drawer, &tick);
    }
    ClusterDeleteAll();
}
BENCHMARK(BM_IdleTick)->Unit(benchmark::kMicrosecond);

}  // namespace
