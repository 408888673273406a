// Views under Xvfb (their scene needs a GL context): the view record's
// defaults, geometry and copies, the live-state swaps, and the view commands.
#include <QAction>
#include "src/GLDrawer/SceneGlFixture.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "Cluster/ClusterRegistry.h"
#include "ClusterPropSelector/ClusterPropSelector.h"
#include "ColorPicker/HsvRgb.h"
#include "GroupPlot/GroupPlot.h"
#include "Object/ObjectRegroup.h"
#include "Object/ObjectTable.h"
#include "PropListClass/PropList.h"
#include "opengl/PortDrawing.h"
#include "platform/Platform.h"
#include "sirelmain/MainState.h"
#include "sirelmain/ModalScript.h"
#include "support/TestSupport.h"
#include "tomove/PortClass.h"
#include "tomove/TempWindow.h"
#include "sirelmain/MainWidgets.h"
#include "sirelmain/SirelMain.h"
#include "support/TreeProbe.h"

using namespace scenetest;

namespace {

// Both helpers turn an (x, y, w, h) quadruple into a QRect, so that a view's rectangle and its
// int[4] aid rectangles compare in one expectation.
QRect Rect(const PortClass* v) { return QRect(v->x, v->y, v->w, v->h); }
QRect Rect4(const int* r) { return QRect(r[0], r[1], r[2], r[3]); }

// Fixture over a GL scene with ModalScript on, so that dialogs are answered by the script; the
// scene size of 900 x 600 is the basis of every expected tile and scaled rectangle.
class Views : public SceneGl {
protected:
    void SetUp() override
    {
        SceneGl::SetUp();
        ModalScript::Enable();
        Scene(900, 600);
    }
    void TearDown() override
    {
        ModalScript::Disable();
        SceneGl::TearDown();
    }
    void Scene(int w, int h)
    {
        // Only the width and height entries of the viewport are set; the origin stays as SceneGl
        // left it.
        m_drawer->m_sceneViewport[2] = w;
        m_drawer->m_sceneViewport[3] = h;
    }
    // Views until there are n, each at (x, y, w, h) = (0, 0, 100, 100).
    void ViewCount(int n)
    {
        while (int(m_drawer->m_ports.size()) < n) AddView(0, 0, 100, 100, 0, 0, 0);
    }
    // Indexes m_ports without bounds checks, so callers must first make sure enough views exist.
    PortClass* V(int i) { return m_drawer->m_ports[size_t(i)]; }
    QList<int>& Order() { return m_drawer->m_drawOrder; }
};

// The main window with its scene's view shown, over a data folder of the test's own.
class WindowViews : public ::testing::Test {
protected:
    void SetUp() override
    {
        ModalScript::Enable();
        // g_mouse is saved because the tests move it to place new views and pick views; TearDown
        // puts it back.
        m_mouse = g_mouse;
        m_window.CreateGLView();
        m_window.show();
        // Events are processed so that the window is shown and its scene has a real viewport size
        // before any test reads it.
        ProcessEvents();
    }
    void TearDown() override
    {
        g_mouse = m_mouse;
        ModalScript::Disable();
    }
    QAction* Action(const char* name) { return m_window.Form().action(QLatin1String(name)); }
    // No two top-level groups of the current view cover each other (each
    // where it comes to rest); the number of them.
    static int ExpectLaidOut()
    {
        // Each top-level group with members is paired with its content box moved to where it
        // rests: animTo while it is animating, otherwise position.
        std::vector<std::pair<const ClusterClass*, Box3f>> tops;
        for (int id = 0; id < g_clusterCount; ++id) {
            const ClusterClass* g = (*g_clusters)[size_t(id)];
            if (!g || g->parent || g->memberCount <= 0) continue;
            tops.emplace_back(g, g->contentBox.Translated(g->animating ? g->animTo : g->position));
        }
        // The tolerance lets groups whose boxes only touch pass; just X and Y are compared, so
        // groups stacked in depth still count as overlapping.
        const float e = 1e-3f;
        for (size_t i = 0; i < tops.size(); ++i)
            for (size_t j = 0; j < i; ++j) {
                const Box3f& a = tops[i].second;
                const Box3f& b = tops[j].second;
                EXPECT_FALSE(a.minX < b.maxX - e && b.minX < a.maxX - e && a.minY < b.maxY - e && b.minY < a.maxY - e)
                    << tops[i].first->FullName().toStdString() << " covers " << tops[j].first->FullName().toStdString();
            }
        return int(tops.size());
    }

    MouseState m_mouse;
    SirelMain m_window;
    QTemporaryDir m_dir;
};

}  // namespace

TEST_F(Views, RecordDefaultsAndGeometry)
{
    // The aids are hidden so that the fresh view's minimap and pad rectangles keep the spots they
    // get at construction.
    g_dOptions.showMiniMap = g_dOptions.showPad = false;
    PortClass fresh(0, 0, 0, 500, 500, m_drawer);
    const ObjectViewArrays& a = fresh.arrays;
    EXPECT_EQ(fresh.ObjectRows(), 100);
    for (const auto& v : {a.group, a.visible, a.hidden, a.animating, a.animFrame, a.animEnd}) EXPECT_EQ(v, std::vector<int>(100, 0));
    EXPECT_EQ(a.pos, std::vector<Vec3f>(100, Vec3f()));
    EXPECT_EQ(a.scale, std::vector<Vec3f>(100, Vec3f()));
    EXPECT_EQ(a.propLevel, std::vector<float>(100, 0));
    EXPECT_EQ(a.animPath.size(), 100u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(a.color[k], std::vector<ObjColor>(100, ObjColor{0, 0, 0, 0}));
        EXPECT_EQ(a.label[k].size(), 100u);
    }
    EXPECT_EQ(Rect(&fresh), QRect(0, 0, 500, 500));
    // The pad sits at x + w / 2 and y + h of the view, 250 and 500 for this 500 x 500 view, with a
    // fixed 60 x 120 size.
    EXPECT_EQ(Rect4(fresh.padRect), QRect(250, 500, 60, 120));
    EXPECT_EQ(Rect4(fresh.miniMapRect), QRect(0, 417, 83, 83));
    EXPECT_EQ(fresh.currentObject, -1);
    EXPECT_EQ(fresh.destGroupIndex, -1);
    EXPECT_EQ(fresh.savedFillGroups, 1);
    const QColor first[4] = {QColor(0, 255, 255), QColor(255, 0, 0), QColor(0, 0, 255), QColor(0, 0, 0)};
    const QColor second[4] = {QColor(85, 0, 0), QColor(0, 255, 0), QColor(255, 255, 0), QColor(255, 255, 255)};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(fresh.colorOpts.color1[k], first[k]) << k;
        EXPECT_EQ(fresh.colorOpts.color2[k], second[k]) << k;
        EXPECT_EQ(fresh.colorOpts.bins[k], 10);
        EXPECT_FALSE(fresh.colorOpts.active[k]);
    }

    // In each case the view is built with the aids hidden, and then aids switches them on or
    // leaves them hidden before act runs.
    struct Case {
        const char* what;
        bool aids;  // minimap and pad shown
        std::function<void(PortClass&)> act;
        QRect rect, miniMap;
        QPoint pad;
    };
    const Case cases[] = {
        {"a resize drag has a minimum", false, [](PortClass& v) { v.ApplyLayout(5, 3); }, QRect(0, 0, 10, 10),
         QRect(0, 417, 83, 83), QPoint(250, 500)},
        {"the right half keeps its share", false,
         [this](PortClass& v) {
             Scene(1000, 600);
             v.SetRect(500, 0, 500, 600);
             // Going from 1000 x 600 to 1200 x 800 scales x by 1.2 and y by 4/3: (500, 0, 500,
             // 600) becomes (600, 0, 600, 800), so the aspect is 600 / 800 = 0.75, both on the
             // view and in its camera.
             v.ScaleToScene(1200, 800);
             EXPECT_FLOAT_EQ(v.aspect, 0.75f);
             EXPECT_FLOAT_EQ(v.camera.aspect, 0.75f);
         },
         QRect(600, 0, 600, 800), QRect(0, 417, 83, 83), QPoint(250, 500)},
        {"ten alternating resizes do not drift", false,
         [this](PortClass& v) {
             Scene(1000, 600);
             v.SetRect(333, 77, 401, 299);
             // The last call (i = 9) brings the scene back to 1000 x 600, so the rectangle must be
             // exactly (333, 77, 401, 299) again; rounding may not pile up over the round trips.
             for (int i = 0; i < 10; ++i) v.ScaleToScene(i % 2 ? 1000 : 1371, i % 2 ? 600 : 913);
         },
         QRect(333, 77, 401, 299), QRect(0, 417, 83, 83), QPoint(250, 500)},
        {"a minimised scene changes nothing", false,
         [](PortClass& v) {
             v.SetRect(100, 50, 200, 100);
             // A zero width or height must leave the rectangle as it was, without scaling by zero.
             v.ScaleToScene(0, 600);
             v.ScaleToScene(900, 0);
         },
         QRect(100, 50, 200, 100), QRect(0, 417, 83, 83), QPoint(250, 500)},
        {"minimap and pad follow", true, [](PortClass& v) { v.SetRect(600, 0, 600, 800); }, QRect(600, 0, 600, 800),
         QRect(600, 666, 100, 133), QPoint(900, 800)},
        {"a move carries them", true, [](PortClass& v) { v.Move(0, 100); }, QRect(0, 100, 500, 500),
         QRect(0, 516, 83, 83), QPoint(250, 600)},
        {"hidden, they stay", false,
         [](PortClass& v) {
             v.SetRect(600, 0, 600, 800);
             v.Move(10, 10);
             // Hidden aids are not repositioned, even through a SetRect, a Move and an
             // ApplyLayout.
             v.ApplyLayout(300, 300);
         },
         QRect(10, 10, 300, 300), QRect(0, 417, 83, 83), QPoint(250, 500)},
    };
    for (const Case& c : cases) {
        Scene(900, 600);
        g_dOptions.showMiniMap = g_dOptions.showPad = false;
        // A new view per case, built with the aids off, gives every case the same starting minimap
        // and pad.
        PortClass v(0, 0, 0, 500, 500, m_drawer);
        g_dOptions.showMiniMap = g_dOptions.showPad = c.aids;
        c.act(v);
        EXPECT_EQ(Rect(&v), c.rect) << c.what;
        EXPECT_EQ(Rect4(v.miniMapRect), c.miniMap) << c.what;
        EXPECT_EQ(QPoint(v.padRect[0], v.padRect[1]), c.pad) << c.what;
        EXPECT_EQ(QSize(v.padRect[2], v.padRect[3]), QSize(60, 120)) << c.what;
    }
}

TEST_F(Views, ACloneOwnsItsGroupsAndStartsFresh)
{
    PortClass* source = V(0);
    ClusterClass* top = clustertest::NewGroup(true, "Top");
    ClusterClass* mid = clustertest::NewGroup(true, "Mid");
    ClusterClass* low = clustertest::NewGroup(false, "Low");
    // AddSubCluster returns 0 on success; the chain Top > Mid > Low, with object 2 in Low, gives
    // the clone a three-level tree to rebuild.
    ASSERT_EQ(top->AddSubCluster(mid, false, false), 0);
    ASSERT_EQ(mid->AddSubCluster(low, false, false), 0);
    low->AddObject(2, false, false, -1);
    const int topId = top->id, midId = mid->id, lowId = low->id;
    // The source gets state of two kinds: some the clone must copy (properties, arrays, trails)
    // and some it must reset (current object, temp window, group plot, axes).
    source->groupByProperty = "Grouping";
    source->sortProperty = "Sort";
    source->colorOpts.property[1] = "Colour";
    source->currentObject = 2;
    source->groupPlotShown = true;
    source->axes[0].name = "X";
    source->trails.resize(3);
    source->trailCount = 2;
    source->tmpWindow->Add(1);
    source->arrays.pos[3] = Vec3f(1, 2, 3);
    source->arrays.label[1][3] = "three";
    source->arrays.animPath[3] = {Vec3f(4, 5, 6)};
    g_camera.distance = 77;

    // The clone's background hue is the first random float after seeding. Drawing it here and then
    // seeding again with the same value lets the test predict the colour HSV(hue, 0.9, 1).
    ProjectSrand(4242);
    const float hue = RandomFloat(0, 360);
    ProjectSrand(4242);
    PortClass* clone = PortClass::Clone(*source, g_objCount, 10, 20, 300, 200, m_drawer);
    float expected[4];
    HsvToRgb(expected, hue, 0.9f, 1);
    // Only the three colour components that HsvToRgb fills are compared.
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(clone->backgroundColor[k], expected[k]);

    ASSERT_EQ(clone->groups.size(), source->groups.size());
    const auto inClone = [clone](const ClusterClass* g) {
        return std::find(clone->groups.begin(), clone->groups.end(), g) != clone->groups.end();
    };
    // The clone's tree is its own: every parent and subgroup pointer stays inside clone->groups,
    // and ids index the same groups as in the source.
    for (ClusterClass* g : clone->groups) {
        if (g->parent) EXPECT_TRUE(inClone(g->parent)) << g->FullName().toStdString();
        for (ClusterClass* sub : g->subGroups) EXPECT_TRUE(inClone(sub)) << g->FullName().toStdString();
    }
    EXPECT_EQ(clone->groups[size_t(lowId)]->parent, clone->groups[size_t(midId)]);
    EXPECT_EQ(clone->groups[size_t(midId)]->parent, clone->groups[size_t(topId)]);

    EXPECT_EQ(clone->groupByProperty, "Grouping");
    EXPECT_EQ(clone->sortProperty, "Sort");
    EXPECT_EQ(clone->colorOpts.property[1], "Colour");
    EXPECT_EQ(clone->arrays.pos[3], Vec3f(1, 2, 3));
    EXPECT_EQ(clone->arrays.label[1][3], "three");
    EXPECT_EQ(clone->arrays.animPath[3], std::vector<Vec3f>{Vec3f(4, 5, 6)});
    EXPECT_EQ(clone->trails.size(), 3u);
    EXPECT_EQ(clone->trailCount, 2);
    // Per-view transient state starts over: no current object, an empty temp window and a group
    // plot of its own that is hidden.
    EXPECT_EQ(clone->currentObject, -1);
    EXPECT_EQ(clone->tmpWindow->count, 0);
    EXPECT_NE(clone->tmpWindow.get(), source->tmpWindow.get());
    EXPECT_NE(clone->groupPlot.get(), source->groupPlot.get());
    EXPECT_FALSE(clone->groupPlotShown);
    EXPECT_TRUE(clone->axes[0].name.isEmpty());
    EXPECT_EQ(Rect(clone), QRect(10, 20, 300, 200));

    // ResetProjection: the live camera with a fit pending.
    clone->ResetProjection();
    CameraState camera = clone->camera;
    // ResetProjection copies the live camera and sets fitRequest to 1. Once fitRequest is made
    // equal, nothing else may differ from g_camera.
    EXPECT_EQ(camera.fitRequest, 1);
    camera.fitRequest = g_camera.fitRequest;
    EXPECT_FALSE(camera.Differs(g_camera));

    // The source's groups go; the clone's stay whole.
    m_drawer->m_ports.push_back(clone);
    // Deleting the source's groups and zeroing g_clusterCount shows that activating the clone
    // rebuilds the count (3) and the live group table from the clone's own groups alone.
    for (ClusterClass* g : source->groups) delete g;
    source->groups.clear();
    g_clusterCount = 0;
    m_drawer->ActivateView(clone);
    EXPECT_EQ(g_clusterCount, 3);
    EXPECT_EQ(clone->groups[size_t(lowId)]->parent->parent->shortName, "Top");
    EXPECT_EQ((*g_clusters)[size_t(lowId)]->ObjectInSlot(0), 2);
}

TEST_F(Views, LiveStateTables)
{
    PortClass* view = V(0);
    PortClass* other = AddView(0, 0, 100, 100, 0, 0, 0);
    // Each probe: writes a marker (1 live, 2 view) and reads it back.
    struct Probe {
        const char* name;
        std::function<void(PortClass*, int)> set;  // null view: the live state
        std::function<int(PortClass*)> get;
    };
    const Probe probes[] = {
        {"grouping", [](PortClass* v, int k) { (v ? v->groupByProperty : g_groupByProperty) = QString::number(k); },
         [](PortClass* v) { return (v ? v->groupByProperty : g_groupByProperty).toInt(); }},
        {"sort", [](PortClass* v, int k) { (v ? v->sortProperty : g_sortProperty) = QString::number(k); },
         [](PortClass* v) { return (v ? v->sortProperty : g_sortProperty).toInt(); }},
        {"destination", [](PortClass* v, int k) { (v ? v->destGroupIndex : g_destGroupIndex) = k; },
         [](PortClass* v) { return v ? v->destGroupIndex : g_destGroupIndex; }},
        {"options (draw style)", [](PortClass* v, int k) { (v ? v->dOptions : g_dOptions).molDrawStyle = k; },
         [](PortClass* v) { return (v ? v->dOptions : g_dOptions).molDrawStyle; }},
        {"options (grid lines)", [](PortClass* v, int k) { (v ? v->dOptions : g_dOptions).gridLines = k; },
         [](PortClass* v) { return (v ? v->dOptions : g_dOptions).gridLines; }},
        {"current object", [](PortClass* v, int k) { (v ? v->currentObject : g_currentObject) = k; },
         [](PortClass* v) { return v ? v->currentObject : g_currentObject; }},
        {"camera", [](PortClass* v, int k) { (v ? v->camera : g_camera).speed = float(k); },
         [](PortClass* v) { return int((v ? v->camera : g_camera).speed); }},
        {"colouring", [](PortClass* v, int k) { (v ? v->colorOpts : g_colorOpts).bins[3] = k; },
         [](PortClass* v) { return (v ? v->colorOpts : g_colorOpts).bins[3]; }},
        {"background", [](PortClass* v, int k) { (v ? v->backgroundColor : g_backgroundColor)[0] = float(k); },
         [](PortClass* v) { return int((v ? v->backgroundColor : g_backgroundColor)[0]); }},
        {"minimap", [](PortClass* v, int k) { (v ? v->miniMapRect : g_minimapRectPtr)[0] = k; },
         [](PortClass* v) { return (v ? v->miniMapRect : g_minimapRectPtr)[0]; }},
    };
    // Per operation: the probes saved into the view (S), loaded from it (L), neither (-).
    struct Row {
        const char* op;
        std::function<void()> run;
        const char* effects;  // one letter per probe, in their order
    };
    GLDrawer* d = m_drawer;
    // Letters follow the probe order: grouping, sort, destination, draw style, grid lines, current
    // object, camera, colouring, background, minimap. For example, ActivateView loads everything
    // but grouping and sort, and SaveViewNoRect is SaveView without the minimap.
    const Row rows[] = {
        {"ActivateView", [d, view] { d->ActivateView(view); }, "--LLLLLLLL"},
        {"LoadView", [d, view] { d->LoadView(view); }, "LLLLLLLLLL"},
        {"SaveView", [d, view] { d->SaveView(view); }, "--SSS-S--S"},
        {"SaveViewNoRect", [d, view] { d->SaveViewNoRect(view); }, "--SSS-S---"},
        {"SaveViewIfChanged", [d, view] { d->SaveViewIfChanged(view); }, "SS-S-S----"},
        {"SwitchView away", [d, view, other] { d->SwitchView(other, view); }, "SSSSSS----"},
    };
    for (const Row& r : rows) {
        // The live minimap rectangle is another view's, so it can differ.
        PortLivePointersSet(other);
        // Markers are 3 for other, 1 for live and 2 for view, written in that order. For the
        // minimap, the live write replaces other's 3, and view keeps its own 2.
        for (const Probe& p : probes) {
            p.set(other, 3);
            p.set(nullptr, 1);
            p.set(view, 2);
        }
        r.run();
        for (size_t i = 0; i < std::size(probes); ++i) {
            const Probe& p = probes[i];
            const char e = r.effects[i];
            const int live = p.get(nullptr), stored = p.get(view);
            // 'S' means the live value 1 reached the view, 'L' means the view's 2 reached the live
            // state, and '-' means the view still holds 2.
            if (e == 'S') {
                EXPECT_EQ(stored, 1) << r.op << " saves " << p.name;
            } else if (e == 'L') {
                EXPECT_EQ(live, 2) << r.op << " loads " << p.name;
            } else {
                EXPECT_EQ(stored, 2) << r.op << " keeps " << p.name;
                // Switching away loads the other view: only the view is looked at.
                if (QString(r.op) != "SwitchView away") EXPECT_EQ(live, 1) << r.op << " leaves " << p.name;
            }
        }
    }
    // View is made live again so that the fixture ends with it current.
    d->ActivateView(view);
}

TEST_F(Views, SwitchingBackAndForthKeepsEachViewsSettings)
{
    PortClass* a = V(0);
    PortClass* b = AddView(450, 0, 450, 600, 0, 0, 1);
    // With no previous view, nothing is saved; a simply becomes live.
    m_drawer->SwitchView(a, nullptr);
    g_groupByProperty = "PA";
    g_sortProperty = "SA";
    g_dOptions.molDrawStyle = 1;
    b->groupByProperty = "PB";
    b->dOptions.molDrawStyle = 5;
    // Switching from a to b stores the live values in a and loads b's values into the globals.
    m_drawer->SwitchView(b, a);
    EXPECT_EQ(g_groupByProperty, "PB");
    EXPECT_EQ(g_dOptions.molDrawStyle, 5);
    g_groupByProperty = "PB2";
    SirelMain window;  // the view's pad switch and lists reach the window's controls
    QAction* pad = window.Form().action("actionPad");
    // Checked here so that the switch back can be seen to set it from a's option, which is off.
    pad->setChecked(true);
    window.comboBoxClusterBy->addItems({"PA", "PB"});
    window.comboBoxSort->addItems({" None", "SA"});
    // TreeProbe counts tree rebuilds, and the switch must cause exactly one.
    TreeProbe tree;
    tree.Open();
    m_drawer->SwitchView(a, b);
    EXPECT_FALSE(pad->isChecked());
    EXPECT_EQ(g_groupByProperty, "PA");
    EXPECT_EQ(g_sortProperty, "SA");
    EXPECT_EQ(g_dOptions.molDrawStyle, 1);
    // The value changed while b was live was saved into b when the switch moved away from it.
    EXPECT_EQ(b->groupByProperty, "PB2");
    // The controls show the view's settings without acting on them.
    EXPECT_EQ(window.comboBoxClusterBy->currentText(), "PA");
    EXPECT_EQ(window.comboBoxSort->currentText(), "SA");
    EXPECT_EQ(tree.rebuilds, 1) << "the tree shows the new view's groups";
}

// Display -> New View in the main window on a copy of cdk2.sdf (grouped by
// "Cluster"): cancelled it makes nothing; accepted, the view opens at the
// mouse clamped to the scene, on top and current, grouped by the chosen
// property with its groups laid out apart.  No layout file holds another
// grouping's groups: after the view is deleted, regrouping the first view by
// that property lays its groups out as well.
TEST_F(WindowViews, NewViewLaysOutItsGroupsAndEachLayoutFileKeepsItsOwn)
{
    const QString path = m_dir.filePath("cdk2.sdf");
    ASSERT_TRUE(QFile::copy(RdkitDataPath("Contrib/Fastcluster/testdata/cdk2.sdf"), path));
    // The copy of cdk2.sdf loads 47 objects, which are grouped by "Cluster".
    ASSERT_EQ(ObjectOpenFiles({path}), 47);
    ASSERT_EQ(g_groupByProperty, "Cluster");
    GLDrawer* scene = m_window.scene;
    ASSERT_TRUE(scene);
    const int W = scene->m_sceneViewport[2], H = scene->m_sceneViewport[3];
    ASSERT_GT(W, 30);
    // The mouse is placed right of and below the scene, so the new view's corner is clamped. For W
    // = 900 and H = 600 it opens at (600, 400) with size 300 x 200.
    g_mouse.x = W - 10;
    g_mouse.y = H + 40;
    // The first New View is cancelled and must add nothing.
    ModalScript::QueueCancel();
    Action("actionNew_View")->trigger();
    EXPECT_EQ(scene->m_ports.size(), 1u);

    // Every value of "id" is a group of its own, none named as a "Cluster" group.
    ModalScript::Answer answer;
    answer.fill = [](QDialog* dialog) { static_cast<ClusterPropSelector*>(dialog)->chosenName = "id"; };
    ModalScript::Queue(answer);
    // The current object is 3 when the view is made, so the first view must have stored it before
    // the copy.
    g_currentObject = 3;
    Action("actionNew_View")->trigger();
    ASSERT_EQ(scene->m_ports.size(), 2u);
    PortClass* first = scene->m_ports[0];
    PortClass* view = scene->m_ports[1];
    EXPECT_EQ(Rect(view), QRect(W - W / 3, H - H / 3, W / 3, H / 3));
    // The new view, index 1, is first in the draw order, that is, on top.
    EXPECT_EQ(scene->m_drawOrder, (QList<int>{1, 0}));
    EXPECT_EQ(g_port, view);
    EXPECT_EQ(scene->m_lastPort, view);
    EXPECT_EQ(g_groupByProperty, "id");
    EXPECT_EQ(g_clusters, &view->groups);
    EXPECT_EQ(first->currentObject, 3);  // stored before the copy
    EXPECT_EQ(first->groupByProperty, "Cluster");
    EXPECT_NE(view->pgViewState, nullptr);
    // Grouped by "id", each of the 47 objects is its own top-level group, and none may overlap.
    EXPECT_EQ(ExpectLaidOut(), 47);

    g_port = view;
    // Deleting the current view makes the first view live again, still grouped by "Cluster".
    Action("actionDelete_View")->trigger();
    ASSERT_EQ(scene->m_ports.size(), 1u);
    ASSERT_EQ(g_groupByProperty, "Cluster");
    // No view is grouped by "id" any more, so the first view regroups, and its groups must be laid
    // out apart rather than placed from another grouping's positions.
    scene->ShowViewOrRegroup("id", 7);  // the grouping combo's choice
    EXPECT_EQ(g_groupByProperty, "id");
    EXPECT_EQ(ExpectLaidOut(), 47);
}

TEST_F(Views, TilingOrderingDeletingAndMaximising)
{
    struct Tile {
        int views;
        std::vector<QRect> rects;
    };
    // The expected tilings of 900 x 600: halves side by side for two views; a left half and two
    // stacked right quarters for three; quadrants for four.
    const Tile tiles[] = {
        {1, {QRect(0, 0, 900, 600)}},
        {2, {QRect(0, 0, 450, 600), QRect(450, 0, 450, 600)}},
        {3, {QRect(0, 0, 450, 600), QRect(450, 0, 450, 300), QRect(450, 300, 450, 300)}},
        {4, {QRect(0, 0, 450, 300), QRect(450, 0, 450, 300), QRect(0, 300, 450, 300), QRect(450, 300, 450, 300)}},
    };
    for (const Tile& t : tiles) {
        // ViewCount only adds views; ReorganizeViews then overwrites every rectangle, including
        // the ones from the previous round.
        ViewCount(t.views);
        m_drawer->ReorganizeViews();
        for (int i = 0; i < t.views; ++i) EXPECT_EQ(Rect(V(i)), t.rects[size_t(i)]) << t.views << " " << i;
    }
    // Five that fit are packed keeping their sizes; five that do not stay.
    ViewCount(5);
    // Five 300 x 200 views start almost on top of each other. A 900 x 600 scene has room for nine
    // of that size, so they are spread apart with their widths kept and none overlapping.
    for (int i = 0; i < 5; ++i) V(i)->SetRect(i * 7, 3, 300, 200);
    m_drawer->ReorganizeViews();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(V(i)->w, 300);
        for (int j = 0; j < i; ++j) EXPECT_FALSE(Rect(V(i)).intersects(Rect(V(j)))) << i << " " << j;
        EXPECT_TRUE(QRect(0, 0, 900, 600).contains(Rect(V(i)))) << i;
    }
    // Only one 500 x 400 view fits across and down the scene, so five of them are left exactly
    // where they were.
    for (int i = 0; i < 5; ++i) V(i)->SetRect(i * 7, 3, 500, 400);
    m_drawer->ReorganizeViews();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Rect(V(i)), QRect(i * 7, 3, 500, 400));

    // The drawing order.
    ViewCount(4);
    // Deleting the current fifth view brings the count back down to four.
    while (m_drawer->m_ports.size() > 4) {
        g_port = V(4);
        m_drawer->DeleteView();
    }
    Order() = {2, 3, 1, 0};
    g_port = m_drawer->m_lastPort = V(1);
    // Order lists indices front first. Bringing view 1 forward moves it to the head,
    // SendViewToBack moves it to the tail, NextView brings the tail to the head, and PreviousView
    // sends the head to the tail.
    m_drawer->CurrentViewToFront();
    EXPECT_EQ(Order(), (QList<int>{1, 2, 3, 0}));
    m_drawer->SendViewToBack();
    EXPECT_EQ(Order(), (QList<int>{2, 3, 0, 1}));
    m_drawer->NextView();
    EXPECT_EQ(Order(), (QList<int>{1, 2, 3, 0}));
    m_drawer->PreviousView();
    EXPECT_EQ(Order(), (QList<int>{2, 3, 0, 1}));

    // Deleting view 1 of the order [2, 3, 1, 0]: the others keep their order.
    Order() = {2, 3, 1, 0};
    PortClass* first = V(0);
    PortClass* gone = V(1);
    g_port = m_drawer->m_lastPort = gone;
    // Removing index 1 drops it and shifts the higher indices down (2 to 1, 3 to 2), so [2, 3, 1,
    // 0] becomes [1, 2, 0], and the first view becomes current.
    m_drawer->DeleteView();
    EXPECT_EQ(Order(), (QList<int>{1, 2, 0}));
    EXPECT_EQ(g_port, first);
    EXPECT_EQ(std::count(m_drawer->m_ports.begin(), m_drawer->m_ports.end(), gone), 0);
    g_port = m_drawer->m_lastPort = first;  // deleting the first makes the next current
    PortClass* second = V(1);
    m_drawer->DeleteView();
    EXPECT_EQ(g_port, second);
    while (m_drawer->m_ports.size() > 1) m_drawer->DeleteView();
    // When a single view is left, DeleteView does nothing.
    m_drawer->DeleteView();  // never the last
    EXPECT_EQ(m_drawer->m_ports.size(), 1u);
    EXPECT_EQ(Order(), QList<int>{0});
    // After all the deletions, the live group table is the remaining view's.
    EXPECT_EQ(g_clusters, &g_port->groups);

    // Un-maximise twice restores the rectangle.
    g_port->SetRect(100, 50, 300, 200);
    // The first call fills the scene with the view; the second brings back the rectangle it had
    // before.
    m_drawer->UnMaximizeView();
    EXPECT_EQ(Rect(g_port), QRect(0, 0, 900, 600));
    m_drawer->UnMaximizeView();
    EXPECT_EQ(Rect(g_port), QRect(100, 50, 300, 200));
}

TEST_F(Views, TheViewUnderTheMouseBecomesCurrent)
{
    PortClass* a = V(0);
    // View a covers (0, 0, 500, 400) and view b covers (300, 200, 400, 300), with b first in the
    // order, so b is on top where they overlap.
    a->SetRect(0, 0, 500, 400);
    PortClass* b = AddView(300, 200, 400, 300, 0, 0, 1);
    Order() = {1, 0};
    g_port = m_drawer->m_lastPort = a;
    struct Case {
        QPoint mouse;
        PortClass* current;
        bool resize, move;
    };
    // Mouse y grows upward here: a point near a view's top right corner is its resize handle, and
    // one near its bottom left corner is its move handle.
    const Case cases[] = {
        {QPoint(100, 100), a, false, false},
        {QPoint(400, 300), b, false, false},      // both: the topmost
        {QPoint(300, 250), a, false, false},      // on b's edge: strictly outside it
        {QPoint(695, 495), b, true, false},       // b's top right corner
        {QPoint(305, 205), b, false, true},       // b's bottom left corner
        {QPoint(491, 391), b, false, false},      // a's resize corner lies under b
        {QPoint(5, 5), a, false, true},
    };
    for (const Case& c : cases) {
        g_mouse.x = c.mouse.x();
        g_mouse.y = c.mouse.y();
        m_drawer->PickViewUnderMouse();
        EXPECT_EQ(g_port, c.current) << c.mouse.x() << " " << c.mouse.y();
        EXPECT_EQ(m_drawer->m_lastPort, c.current);
        EXPECT_EQ(m_drawer->m_resizeCornerPort == c.current, c.resize) << c.mouse.x();
        EXPECT_EQ(m_drawer->m_moveCornerPort == c.current, c.move) << c.mouse.x();
    }
    // No switch while a group is dragged or a view is captured.
    g_mouse.x = 400;
    g_mouse.y = 300;
    // Setting ClustDrag to 0 stands for a group being dragged and blocks the switch to b; -1
    // clears it.
    ClustDrag = 0;
    m_drawer->PickViewUnderMouse();
    EXPECT_EQ(g_port, a);
    ClustDrag = -1;
    m_drawer->m_capturedPort = a;
    m_drawer->PickViewUnderMouse();
    EXPECT_EQ(g_port, a);
    m_drawer->m_capturedPort = nullptr;

    // Showing a view by its property fronts it; else the current one regroups.
    for (int i = 0; i < g_objCount; ++i) {
        g_objAttribs[size_t(i)]["Kind"] = QString::number(i % 2);
        g_objAttribs[size_t(i)]["Other"] = QString::number(i % 3);
    }
    PropListRebuild();
    b->groupByProperty = "Kind";
    Order() = {0, 1};
    // Since view b is grouped by Kind, asking for Kind brings b to the front without changing the
    // live grouping. Other has no view, so the current view regroups by it.
    m_drawer->ShowViewOrRegroup("Kind", 7);
    EXPECT_EQ(Order(), (QList<int>{1, 0}));
    EXPECT_EQ(g_groupByProperty, "Cluster");
    m_drawer->ShowViewOrRegroup("Other", 7);
    EXPECT_EQ(g_groupByProperty, "Other");
}

TEST_F(Views, BadInputIsRefusedOrHarmless)
{
    // A view shorter than the object table is never made live.
    PortClass* shortView = AddView(0, 0, 100, 100, 0, 0, 0);
    // With rows for only 2 objects, the view is shorter than the object table, so ActivateView
    // must report "ActivateView!" on stderr and keep the live tables pointing elsewhere.
    shortView->AllocObjects(2);
    ASSERT_LT(shortView->ObjectRows(), g_objCount);
    const QString err = CapturedStderr([&] { m_drawer->ActivateView(shortView); });
    EXPECT_TRUE(err.contains("ActivateView!")) << err.toStdString();
    EXPECT_NE(g_clusters, &shortView->groups);
    EXPECT_NE(g_objViewArrays, &shortView->arrays);

    // Closing the others leaves the first one live, over the whole scene.
    m_drawer->CloseOtherViews();
    EXPECT_EQ(m_drawer->m_ports.size(), 1u);
    EXPECT_EQ(g_port, V(0));
    EXPECT_EQ(g_objViewArrays, &V(0)->arrays);

    // A scene of width or height 0 and back.
    V(0)->SetRect(0, 0, 450, 300);
    // A zero width and then a zero height must not change the view, and relW must stay finite,
    // with no division by zero, once the scene is back at 900 x 600.
    m_drawer->SceneResized(0, 600);
    m_drawer->SceneResized(900, 0);
    m_drawer->SceneResized(900, 600);
    EXPECT_EQ(Rect(V(0)), QRect(0, 0, 450, 300));
    EXPECT_TRUE(std::isfinite(V(0)->relW));
    // The scene is put back to the fixture's kWidth x kHeight for the tests that follow.
    m_drawer->SceneResized(kWidth, kHeight);
}
