// Commands of the main window with a real set open and its scene drawing it
// under Xvfb: what the user chooses in the toolbars, the keys typed over the
// scene, the Molecules menu, the recent files and the group plots, each
// checked after the frames the scene draws.
#include <GL/glew.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QGLWidget>
#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScopeGuard>
#include <QScopedPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <GraphMol/ROMol.h>

#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterRegistry.h"
#include "Coloring/ColoredDispOptions.h"
#include "GLDrawer/GLDrawer.h"
#include "GroupPlot/GroupPlot.h"
#include "Math3D/Math3D.h"
#include "Object/ObjectProps.h"
#include "Object/ObjectRegroup.h"
#include "Object/ObjectSelection.h"
#include "Object/ObjectTable.h"
#include "Pg_RDKit/MolStore.h"
#include "Pg_RDKit/RuleFilters.h"
#include "Preferences/Options.h"
#include "PropertyDialogs/PropertyDialogs.h"
#include "Undo/UndoHelpers.h"
#include "molspecific/PgClassify.h"
#include "molspecific/PgHooks.h"
#include "molspecific/PgMenu.h"
#include "molspecific/WorkerThreads.h"
#include "opengl/Picking.h"
#include "opengl/PortDrawing.h"
#include "sirelmain/MainState.h"
#include "sirelmain/MainWidgets.h"
#include "sirelmain/ModalScript.h"
#include "sirelmain/SirelMain.h"
#include "src/Camera/CameraFixture.h"
#include "support/GlTestSupport.h"
#include "support/TestSupport.h"
#include "tomove/PortClass.h"

namespace {

QString Cdk2() { return RdkitDataPath("Contrib/Fastcluster/testdata/cdk2.sdf"); }

// The minimap marks the camera's centre with a point that blinks twice a
// second: frames at rest may differ by it.
constexpr int kBlinkingMark = 16;

// Pixels in which two pictures differ; all of them for pictures of two sizes.
int Differing(const QImage& a, const QImage& b)
{
    if (a.size() != b.size()) return std::max(a.width() * a.height(), b.width() * b.height());
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

class SceneWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The start-up fills the camera's flight curve before the window is
        // built; without it every flight would stay where it starts.
        FlightEaseFill();
        window.reset(new SirelMain);
        window->CreateGLView();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.data()));
        // Xvfb has no window manager to activate it.
        QApplication::setActiveWindow(window.data());
    }
    void TearDown() override { window.reset(); }

    // A copy of the file opened as the set, its fingerprint pass ended.
    int Open(const QString& source, const QString& name)
    {
        const QString path = dir.filePath(name);
        QFile::remove(path);
        if (!QFile::copy(source, path)) return -1;
        const int n = ObjectOpenFiles({path});
        if (g_bgThread) g_bgThread->wait();
        ProcessEvents();
        ModalScript::ClearShown();
        return n;
    }
    // One frame of the scene, as its timer draws it.
    void Frame()
    {
        window->scene->m_glWidget->makeCurrent();
        g_needRedraw = true;
        window->scene->DrawScene(false);
    }
    // One frame drawn over a buffer cleared to magenta, and its picture: a
    // frame that draws nothing leaves the magenta.
    QImage FramePicture()
    {
        window->scene->m_glWidget->makeCurrent();
        glClearColor(1, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        Frame();
        return window->scene->m_glWidget->grabFrameBuffer();
    }
    // Frames until the scene is at rest, its camera's flight over and the
    // view at its size: a frame then draws what the one before drew, but for
    // the minimap's blinking mark.  Its picture.
    QImage AtRest()
    {
        QElapsedTimer waited;
        waited.start();
        QImage before;
        for (;;) {
            ProcessEvents();
            const QImage now = FramePicture();
            if ((g_camera.animStep > 40 && Differing(now, before) <= kBlinkingMark) || waited.elapsed() > 60000)
                return now;
            before = now;
        }
    }
    // The mouse event the scene's view hands on, at a GL pixel of the viewport.
    void Mouse(QEvent::Type type, const QPoint& glPixel, Qt::MouseButton button = Qt::NoButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QGraphicsSceneMouseEvent e(type);
        e.setScenePos(QPointF(glPixel.x(), g_viewport[1] + g_viewport[3] - glPixel.y()));
        e.setButton(button);
        e.setButtons(type == QEvent::GraphicsSceneMousePress ? Qt::MouseButtons(button) : Qt::NoButton);
        e.setModifiers(modifiers);
        QCoreApplication::sendEvent(window->scene, &e);
    }
    static QPoint Pixel(const Vec3f& world)
    {
        Vec3f w;
        ProjectPoint(world, g_camera.modelview, g_camera.projection, g_viewport, w);
        return QPoint(int(std::lround(w.x)), int(std::lround(w.y)));
    }

    QTemporaryDir dir;
    QScopedPointer<SirelMain> window;
};

// The labels of the property held by the members of each group with
// members, except the group named skip.
std::vector<std::set<QString>> LabelsPerGroup(const QString& property, const QString& skip = QString())
{
    std::vector<std::set<QString>> out;
    for (int id = 0; id < ClusterCountedGroups(); ++id) {
        const ClusterClass* g = ClusterGroupAt(id);
        if (!g || g->isSuper || g->memberCount <= 0 || (!skip.isEmpty() && g->shortName == skip)) continue;
        std::set<QString> labels;
        for (int obj : g->CollectObjects()) labels.insert(ObjectGetAttrib(obj, property));
        out.push_back(labels);
    }
    return out;
}

// One group per label: each group's members share one label, and no two
// groups share one.
::testing::AssertionResult OneGroupPerLabel(const QString& property, const QString& skip = QString())
{
    std::set<QString> seen;
    const std::vector<std::set<QString>> groups = LabelsPerGroup(property, skip);
    if (groups.size() < 2) return ::testing::AssertionFailure() << groups.size() << " group(s)";
    for (const std::set<QString>& labels : groups) {
        if (labels.size() != 1)
            return ::testing::AssertionFailure() << "a group holds " << labels.size() << " labels of " << groups.size()
                                                 << " groups";
        if (!seen.insert(*labels.begin()).second)
            return ::testing::AssertionFailure() << "two groups of label " << labels.begin()->toStdString();
    }
    return ::testing::AssertionSuccess();
}

// Pixels of another colour than the picture's most common one, its background.
int Drawn(const QImage& picture)
{
    std::map<QRgb, int> counts;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) ++counts[picture.pixel(x, y)];
    int most = 0;
    for (const auto& c : counts) most = std::max(most, c.second);
    return picture.width() * picture.height() - most;
}

}  // namespace

// A bin width typed in the toolbar merges numeric groupings; the labels the
// classifying commands write are identifiers and are never merged, neither
// by the commands nor by a later regrouping by them.
TEST_F(SceneWindow, BinsNeverMergeTheLabelsOfTheClassifyingCommands)
{
    ASSERT_EQ(Open(RdkitDataPath("Projects/DbCLI/testData/bzr.sdf"), "bzr.sdf"), 163);
    ASSERT_TRUE(g_fingerprintsReady);
    window->binsEdit->setText("50");
    QTest::keyClick(window->binsEdit, Qt::Key_Return);
    ASSERT_EQ(g_groupBinSize, 50);

    struct Case {
        const char* what;
        const char* property;
        std::function<void()> run;
        const char* skip;  // a group of leftovers that holds several labels
    };
    const Case cases[] = {
        {"Group by Similarity", " Similarity",
         [this] {
             ModalScript::QueueText("70");
             window->Form().action("actionGroup_by_Similarity")->trigger();
         },
         "-1"},
        {"Classification (Kmean)", " Kmean",
         [] {
             ModalScript::QueueText("7");
             PgAction(PgKmean)->trigger();
         },
         ""},
        {"Classify Properties (Kmean)", " KmeanP", [] { KmeanPropFinger({"ACTIVITY"}, 1.0f); }, ""},
        {"SALI", "sali", [] { Pg_Sali("ACTIVITY"); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.run();
        Frame();
        EXPECT_EQ(g_groupByProperty, c.property);
        EXPECT_EQ(g_groupBinSize, 50);
        EXPECT_TRUE(OneGroupPerLabel(c.property, c.skip));
    }
    // Choosing a label property again in "Organize by:" makes the same groups.
    window->comboBoxClusterBy->setCurrentIndex(window->comboBoxClusterBy->findText(" Kmean"));
    Frame();
    EXPECT_EQ(g_groupByProperty, " Kmean");
    EXPECT_TRUE(OneGroupPerLabel(" Kmean"));
    // A measured value still falls into bins of 50.
    window->comboBoxClusterBy->setCurrentIndex(window->comboBoxClusterBy->findText("ACTIVITY"));
    EXPECT_EQ(g_groupByProperty, "ACTIVITY");
    EXPECT_FALSE(OneGroupPerLabel("ACTIVITY"));
}

// The "Display:" choice is slot 2 of the current view's colouring: the frames
// keep it, and Alt+C and F2 over the scene use it.
TEST_F(SceneWindow, TheDisplayChoiceLastsAndCopyAndRenameFromTheSceneUseIt)
{
    ASSERT_EQ(Open(Cdk2(), "cdk2.sdf"), 47);
    ASSERT_NE(g_port, nullptr);
    const XClipboardLock clipboard;
    QComboBox* display = window->comboBoxProp;
    display->setCurrentIndex(display->findText("id"));
    Frame();
    Frame();
    EXPECT_EQ(g_port->colorOpts.property[2], "id");
    EXPECT_TRUE(g_port->colorOpts.active[2]);
    EXPECT_EQ(g_colorOpts.property[2], "id");
    EXPECT_EQ(display->currentText(), "id");
    for (int obj = 0; obj < g_objCount; ++obj) ASSERT_EQ(g_objLabel[2][obj], ObjectGetAttrib(obj, "id")) << obj;

    // Alt+C over an object copies its label.
    window->view->setFocus();
    ASSERT_TRUE(window->view->hasFocus());
    ObjSelect = 5;
    QApplication::clipboard()->setText("before");
    QTest::keyClick(window->view, Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), ObjectGetAttrib(5, "id"));

    // F2 with the scene's view in focus renames the current object's shown property.
    ObjSelect = -1;
    ObjectSetCurrent(7);
    const QString old = ObjectGetAttrib(7, "id");
    ModalScript::ClearShown();
    ModalScript::QueueText("renamed");
    QTest::keyClick(window->view, Qt::Key_F2);
    ASSERT_EQ(ModalScript::ShownLog().size(), 1);
    EXPECT_EQ(ModalScript::ShownLog()[0].title, "New name?");
    EXPECT_EQ(ModalScript::ShownLog()[0].defaultText, old);
    EXPECT_EQ(ObjectGetAttrib(7, "id"), "renamed");
    Frame();
    EXPECT_EQ(g_objLabel[2][7], "renamed");
}

// "Minimize molecule" sits in the Molecules menu: chosen there, the frames
// embed the current 2D molecule in 3D and minimise it step by step.
TEST_F(SceneWindow, MinimizeMoleculeFromTheMoleculesMenuTurnsTheCurrentObjectInto3D)
{
    ASSERT_EQ(Open(RdkitDataPath("Data/NCI/first_200.props.sdf"), "nci.sdf"), 200);
    QAction* minimize = nullptr;
    for (QAction* a : PgMenu()->actions())
        if (a->objectName() == "actionMinimize_molecule") minimize = a;
    ASSERT_NE(minimize, nullptr);
    EXPECT_EQ(minimize->text(), "Minimize molecule");
    ObjectSetCurrent(3);
    ASSERT_FALSE(g_objIs3D[3]);
    const unsigned atoms = g_molStore[3]->getNumAtoms();

    minimize->trigger();
    EXPECT_TRUE(minimize->isChecked());
    for (int frame = 0; frame < 3; ++frame) Frame();
    EXPECT_TRUE(g_objIs3D[3]);
    EXPECT_GT(g_molStore[3]->getNumAtoms(), atoms);  // embedded with its hydrogens
    EXPECT_FALSE(g_objIs3D[4]);

    // Chosen again, it stops.
    minimize->trigger();
    EXPECT_FALSE(minimize->isChecked());
    EXPECT_EQ(g_opt.minimizeOn, 0);
}

// A recent file that cannot be opened (deleted since the menu showed it,
// empty, a folder, binary, or cut short as a copy still in progress leaves
// it): the set stays open with its edit and the scene keeps drawing it, the
// title still names it, the user is told which file and why, and no save
// question comes first.
TEST_F(SceneWindow, ARecentFileThatCannotBeOpenedLeavesTheOpenSetOpenAndSaysSo)
{
    window->BuildRecentFileMenu();
    ASSERT_EQ(Open(Cdk2(), "gone.sdf"), 47);
    ASSERT_EQ(Open(Cdk2(), "kept.sdf"), 47);
    const QString kept = dir.filePath("kept.sdf"), gone = dir.filePath("gone.sdf");
    ASSERT_TRUE(QFile::remove(gone));
    const auto write = [this](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return dir.filePath(name);
    };
    QByteArray binary;
    for (int k = 0; k < 4096; ++k) binary += char((k * 37) & 0xFF);
    QFile sample(Cdk2());
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.sdf"));
    const QString none = "its one record cannot be read as a molecule (it may be no SD file, or be cut short)";
    const struct {
        const char* name;
        QString path;
        QString why;
    } cases[] = {
        {"gone", gone, "the file does not exist"},
        {"empty", write("empty.sdf", {}), "the file is empty"},
        {"a folder", dir.filePath("folder.sdf"), "it is a folder, not a data file"},
        {"binary", write("binary.sdf", binary), none},
        {"cut short", write("cut.sdf", sample.read(1500)), none},  // record 0 is 2,515 bytes
    };
    ObjectSetAttrib(0, "id", "edited", true, true);
    ASSERT_GT(UndoStackCount(), 0);
    const QString title = window->windowTitle();
    // The stored list names this test's files: the windows of later tests
    // start without it.
    const auto forget = qScopeGuard([] { QSettings().remove("recentFileList"); });
    // The set as the scene draws it once the frames after its open are over:
    // its groups over the background.
    const QImage rest = AtRest();
    ASSERT_GT(Drawn(rest), rest.width() * rest.height() / 20);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // First in the list, the entry is shown whether its file is there or not.
        QSettings().setValue("recentFileList", QStringList{c.path, kept});
        window->UpdateRecentFileActions();
        QAction* entry = nullptr;
        for (QAction* a : window->recentFileActions)
            if (a && a->isVisible() && a->data().toString() == c.path) entry = a;
        ASSERT_NE(entry, nullptr);
        ModalScript::ClearShown();

        entry->trigger();
        ASSERT_EQ(ModalScript::ShownLog().size(), 1);
        EXPECT_EQ(ModalScript::ShownLog()[0].kind, ModalScript::Kind::Message);
        EXPECT_EQ(ModalScript::ShownLog()[0].title, "Cannot open");
        EXPECT_EQ(ModalScript::ShownLog()[0].text,
                  "Cannot open " + c.path + ":\n" + c.why + ".\nThe set open now stays as it is.");
        EXPECT_EQ(g_objCount, 47);
        EXPECT_EQ(ObjectGetAttrib(0, "id"), "edited");
        EXPECT_EQ(window->windowTitle(), title);
        EXPECT_TRUE(window->windowTitle().startsWith(kept));
        EXPECT_TRUE(window->view->isVisible());
        EXPECT_EQ(g_setReady, 1);
        EXPECT_LE(Differing(FramePicture(), rest), kBlinkingMark);  // the scene draws the set as it did
    }
}

// Shift + left press on a group plot panel away from its points drags the
// panel, even where the panel lies over a group.
TEST_F(SceneWindow, AShiftPressOnAPlotPanelsBodyDragsThePanel)
{
    // The view is laid out once a set is open, and groups are packed for the
    // viewport they open in: the set of the test opens in the view laid out.
    ASSERT_EQ(Open(Cdk2(), "first.sdf"), 47);
    QElapsedTimer laidOut;
    laidOut.start();
    while (window->scene->m_glWidget->width() <= 100 && laidOut.elapsed() < 60000) ProcessEvents();
    Frame();
    ASSERT_EQ(Open(Cdk2(), "cdk2.sdf"), 47);
    ModalScript::Answer axes;
    axes.fill = [](QDialog* d) {
        auto* ui = static_cast<ClusterPlotUI*>(d);
        ui->xList->setCurrentItem(ui->xList->findItems("r_mmffld_Potential_Energy-OPLS_2005", Qt::MatchExactly)[0]);
        ui->yList->setCurrentItem(ui->yList->findItems("MODEL.CCRATIO", Qt::MatchExactly)[0]);
    };
    ModalScript::Queue(axes);
    g_dOptions.graphPlacement = 3;  // "Overlayed": each panel over its group
    window->Form().action("actionGraph")->trigger();
    ASSERT_TRUE(g_groupPlotOn);
    ASSERT_FALSE(g_port->groupPlot->panels.empty());
    // The view at its size and the panels at rest before the camera is placed.
    const auto moving = [] {
        for (const GroupPlotPanel& p : g_port->groupPlot->panels)
            if (p.animating) return true;
        return false;
    };
    QElapsedTimer waited;
    waited.start();
    do {
        ProcessEvents();
        Frame();
    } while (moving() && waited.elapsed() < 60000);
    ASSERT_FALSE(moving());

    // A panel over a group with a free cell: the press lands on the body,
    // over the group, where no point and no object is.
    int chosen = -1;
    Vec3f cell;
    for (size_t i = 0; i < g_port->groupPlot->panels.size() && chosen < 0; ++i) {
        const ClusterClass* g = g_port->groupPlot->panels[i].Group();
        for (size_t slot = 0; g && slot < g->slotObject.size() && chosen < 0; ++slot) {
            if (g->slotObject[slot] >= 0 || slot >= g->slotRects.size()) continue;
            const Slot& r = g->slotRects[slot];
            cell = g->position + Vec3f((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2, 0);
            chosen = int(i);
        }
    }
    ASSERT_GE(chosen, 0);
    const GroupPlotPanel& panel = g_port->groupPlot->panels[size_t(chosen)];
    cameratest::TopDown(cell.x, cell.y, 2.5f * panel.size.x, g_viewport[2], g_viewport[3]);
    // A fresh camera asks for a fit to the whole scene: the next frames would
    // fly it away from the cell, as far as the time between them allows.
    g_camera.fitRequest = 0;
    Frame();
    const QPoint at = Pixel(cell);
    Mouse(QEvent::GraphicsSceneMouseMove, at);
    Frame();
    ASSERT_EQ(GraphSelect, chosen);
    ASSERT_EQ(ObjSelect, -1);
    ASSERT_GE(ClusterSelect, 0);
    const Vec3f start = panel.position;
    std::vector<int> selectedBefore;
    for (int obj = 0; obj < g_objCount; ++obj) selectedBefore.push_back(g_objSelected[obj]);

    Mouse(QEvent::GraphicsSceneMousePress, at, Qt::LeftButton, Qt::ShiftModifier);
    const QPoint to = at + QPoint(40, 25);
    Mouse(QEvent::GraphicsSceneMouseMove, to, Qt::NoButton, Qt::ShiftModifier);
    Frame();
    Mouse(QEvent::GraphicsSceneMouseRelease, to, Qt::LeftButton, Qt::ShiftModifier);
    Frame();
    const Vec3f moved = g_port->groupPlot->panels[size_t(chosen)].position - start;
    EXPECT_GT(moved.x, 0);
    EXPECT_GT(moved.y, 0);
    EXPECT_EQ(g_port->groupPlot->draggedPanel, -1);
    for (int obj = 0; obj < g_objCount; ++obj) EXPECT_EQ(g_objSelected[obj], selectedBefore[size_t(obj)]) << obj;
}
