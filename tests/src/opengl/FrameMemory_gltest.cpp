// The frame keeps no memory: the scene host draws an unchanging scene of
// egfr.sdf's molecules (rdkit-data, 365 records, cycled to 1,000 and 10,000
// objects in groups of 100, about 1,000 in view) with every pass of the
// world pass on and the mouse over an object, for 300 frames.  The heap in use (mallinfo2) after frame
// 300 must be within 1 MB of what it was after frame 50.  A bare loop over
// the same display lists in the same context is measured beside it, so a
// driver that keeps memory by itself shows there.  The test main has llvmpipe
// rasterize on the drawing thread: with rasterizer threads it keeps a pool of
// binned scenes that grows, about 20 MB a step at 10,000 objects, whenever
// the threads fall behind, which is the driver's cache and not the frame's.
#include "src/GLDrawer/SceneGlFixture.h"

#include <malloc.h>

#include <cmath>
#include <cstdio>

#include "Object/ObjectTable.h"
#include "opengl/ObjectDrawing.h"
#include "opengl/PortDrawing.h"
#include "pluginsrc/Pg_RDKit/MolDrawFixture.h"
#include "support/TestSupport.h"

namespace {

constexpr int kPerGroup = 100;  // 10 x 10 cells
constexpr int kFirst = 50, kLast = 300;
constexpr long long kAllowed = 1 << 20;

// Blocks malloc maps on their own count too: glibc's moving mmap threshold
// sends one driver buffer of 1 MB back and forth between the two.
long long HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return (long long)(info.uordblks + info.hblkhd);
}

class FrameMemoryGl : public scenetest::SceneGl {
protected:
    void SetUp() override
    {
        scenetest::SceneGl::SetUp();
        if (HasFatalFailure()) return;
        g_worldPasses = WorldPassesDefault();
        // The start-up values: continuous refresh on.
        g_dOptions.alwaysRefresh = true;
        ASSERT_TRUE(GlLoadSceneTextures());
    }
    void TearDown() override
    {
        // Objects past the file's records share its lists: the lists go once.
        for (int obj = m_molecules; obj < g_objCount; ++obj) g_objList[obj] = -1;
        ClusterDeleteAll();
        ObjectTableFree();
        MolStoreClear(0);
        GlFreeSceneTextures();
        scenetest::SceneGl::TearDown();
    }

    // n objects cycling over the file's molecules and their wire lists, in
    // groups of 100 on a square grid; the camera at rest over the middle of
    // the layout with about 1,000 objects in view (all of them at 1,000), the
    // mouse on the object nearest the middle of the view.
    void Build(int n)
    {
        ClusterDeleteAll();
        m_molecules = moltest::OpenSd(RdkitDataPath("Contrib/PBF/testData/egfr.sdf"));
        ASSERT_EQ(m_molecules, 365);
        g_dOptions.molDrawStyle = 0;
        ObjGenListAll();
        ObjectTableGrow(n);
        g_objCount = n;
        for (int obj = m_molecules; obj < n; ++obj) {
            g_objList[obj] = g_objList[obj % m_molecules];
            g_objScale[obj] = g_objScale[obj % m_molecules];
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
        }
        g_sceneBoundsValid = false;
        const Box3f all = ClusterSceneBounds();
        const float aspect = float(scenetest::kWidth) / float(scenetest::kHeight);
        const float part = std::sqrt(1000.0f / float(n));
        const float height = std::max(all.Height(), all.Width() / aspect) * (part < 1 ? part : 1.2f);
        g_camera = CameraState();
        g_camera.aspect = aspect;
        g_camera.center = Vec3f((all.minX + all.maxX) / 2, (all.minY + all.maxY) / 2, 0);
        CameraSetEye(Vec3f(g_camera.center.x, g_camera.center.y, height / 2 / std::tan(22.5f * 3.14159265f / 180)));
        CameraSetProjection();
        g_camera.animStep = 50;
        g_camera.fitRequest = 0;
        g_camera.viewChanged = 1;
        m_drawer->m_ports.front()->camera = g_camera;
        m_drawer->DrawScene(true);
        float best = 1e30f;
        for (int obj = 0; obj < n; ++obj) {
            Vec3f at;
            if (!g_objVisible[obj] ||
                !ProjectPoint(g_objPos[obj], g_camera.modelview, g_camera.projection, g_viewport, at))
                continue;
            const float dx = at.x - scenetest::kWidth / 2.0f, dy = at.y - scenetest::kHeight / 2.0f;
            if (dx * dx + dy * dy >= best) continue;
            best = dx * dx + dy * dy;
            m_underMouse = obj;
            g_mouse.x = int(std::lround(at.x));
            g_mouse.y = int(std::lround(at.y));
        }
        ASSERT_GE(m_underMouse, 0);
        g_mouseInView = 1;
    }

    // The scene drawn by the scene host, then the bare loop over the lists
    // of the objects in view; both must keep nothing.
    void Run(int n)
    {
        Build(n);
        ASSERT_FALSE(HasFatalFailure());
        int drawn = 0;
        const long long scene = Growth([&] {
            m_drawer->DrawScene(true);
            drawn = g_nbVisible;
        });
        EXPECT_GE(drawn, std::min(n, 900));
        EXPECT_LE(drawn, std::min(n, 1500));
        EXPECT_EQ(ObjSelect, m_underMouse);

        std::vector<unsigned> lists;
        std::vector<float> positions, scales;
        for (int obj = 0; obj < g_objCount; ++obj) {
            if (!g_objVisible[obj]) continue;
            lists.push_back(unsigned(g_objList[obj]));
            const Vec3f& p = g_objPos[obj];
            const Vec3f& s = g_objScale[obj];
            positions.insert(positions.end(), {p.x, p.y, p.z});
            scales.insert(scales.end(), {s.x, s.y, s.z});
        }
        const long long bare = Growth([&] {
            m_gl->Clear();
            GlBareListLoop(lists, positions, scales);
        });
        std::printf("%d objects, %d in view: heap growth from frame %d to %d: scene %lld bytes, bare list loop %lld bytes\n",
                    n, drawn, kFirst, kLast, scene, bare);
        EXPECT_LT(std::llabs(bare), kAllowed) << "the bare loop itself keeps memory";
        EXPECT_LT(std::llabs(scene), kAllowed);
    }

    // Heap growth from frame 50 to frame 300 of draw().
    static long long Growth(const std::function<void()>& draw)
    {
        long long at = 0;
        for (int frame = 1; frame <= kLast; ++frame) {
            draw();
            glFinish();
            if (frame == kFirst) at = HeapInUse();
        }
        return HeapInUse() - at;
    }

    int m_molecules = 0;
    int m_underMouse = -1;
};

}  // namespace

TEST_F(FrameMemoryGl, AThousandObjectsKeepNoMemoryPerFrame) { Run(1000); }

TEST_F(FrameMemoryGl, TenThousandObjectsKeepNoMemoryPerFrame) { Run(10000); }
