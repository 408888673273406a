// The window's side of opening a set: start page, scene view, title and mark,
// the save and similarity commands, the display lists built after the opening.
#include <GL/glew.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QGLWidget>
#include <QLabel>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "GLDrawer/GLDrawer.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "molspecific/PgDrawHooks.h"
#include "molspecific/PgHooks.h"
#include "molspecific/WorkerThreads.h"
#include "sirelmain/MainState.h"
#include "sirelmain/ModalScript.h"
#include "sirelmain/SirelMain.h"
#include "support/GlFeedback.h"
#include "support/TestSupport.h"
#include "tomove/Journal.h"

namespace {

const char* const kSave[] = {"actionSave", "actionSave_as", "actionSave_Selected", "actionClose"};
const char* const kSimilarity[] = {"actionSelect_10_closest_neighbors", "actionGroup_by_Similarity"};

template <size_t N>
bool AllEnabled(SirelMain& w, const char* const (&names)[N], bool enabled)
{
    for (const char* name : names)
        if (w.Form().action(name)->isEnabled() != enabled) return false;
    return true;
}

class OpenPath : public testing::Test {
protected:
    void SetUp() override
    {
        window.CreateGLView();
        window.show();
        ProcessEvents();
    }
    SirelMain window;
    QTemporaryDir dir;
};

}  // namespace

TEST_F(OpenPath, TheViewWaitsHiddenUntilASetOpens)
{
    ASSERT_TRUE(window.view);
    EXPECT_TRUE(ModalScript::ShownLog().isEmpty());  // no warning box on Mesa
    EXPECT_GE(window.Form().verticalLayout->indexOf(window.view), 0);
    EXPECT_FALSE(window.view->isVisible());
    EXPECT_TRUE(window.Form().Startlabel->isVisible());
    EXPECT_TRUE(AllEnabled(window, kSave, false));

    const QString path = dir.filePath("cdk2.sdf");
    ASSERT_TRUE(QFile::copy(RdkitDataPath("Contrib/Fastcluster/testdata/cdk2.sdf"), path));
    ASSERT_EQ(ObjectOpenFiles({path}), 47);
    EXPECT_FALSE(window.Form().Startlabel->isVisible());
    EXPECT_TRUE(window.view->isVisible());
    EXPECT_TRUE(AllEnabled(window, kSave, true));
    EXPECT_EQ(window.windowTitle(), path + "[*]");
    EXPECT_FALSE(window.isWindowModified());

    // The mark follows the set's state, each change once.
    MainSetWindowModified(true);
    EXPECT_TRUE(window.isWindowModified());
    EXPECT_TRUE(g_setModified);
    MainSetWindowModified(false);
    EXPECT_FALSE(window.isWindowModified());
    EXPECT_FALSE(g_setModified);
}

TEST_F(OpenPath, AnExistingFingerprintFileEnablesTheSimilarityCommandsAtOnce)
{
    const QString path = dir.filePath("cdk2.sdf");
    ASSERT_TRUE(QFile::copy(RdkitDataPath("Contrib/Fastcluster/testdata/cdk2.sdf"), path));
    ASSERT_EQ(ObjectOpenFiles({path}), 47);
    ASSERT_TRUE(g_bgThread);
    g_bgThread->wait();
    ProcessEvents();
    ASSERT_TRUE(QFileInfo::exists(dir.filePath("cdk2/FingerPrints.Rfp")));
    LogFileClose();

    window.disableSimMenu();
    ASSERT_TRUE(AllEnabled(window, kSimilarity, false));
    ModalScript::QueueButton(QMessageBox::Yes);  // resume the session
    ASSERT_EQ(ObjectOpenFiles({path}), 47);
    EXPECT_TRUE(AllEnabled(window, kSimilarity, true));  // before any worker reports
}

// With no set open, a missing file leaves the start page up, says why, and
// keeps saving off.
TEST_F(OpenPath, AMissingFileKeepsTheStartPageAndSavingOff)
{
    CapturedStdout([&] { EXPECT_EQ(ObjectOpenFiles({dir.filePath("missing.sdf")}), 0); });
    EXPECT_FALSE(window.view->isVisible());
    EXPECT_TRUE(window.Form().Startlabel->isVisible());
    EXPECT_TRUE(AllEnabled(window, kSave, false));
    EXPECT_EQ(ModalScript::ShownTexts(),
              QStringList{"Cannot open " + dir.filePath("missing.sdf") + ":\nthe file does not exist."});
}

// Opening builds no display list: each is built when its object is first
// drawn, or in idle time, and holds what a list built at once holds.
TEST_F(OpenPath, ListsWaitUntilTheirObjectsAreDrawnAndHoldWhatEagerListsHold)
{
    const QString path = dir.filePath("cdk2.sdf");
    ASSERT_TRUE(QFile::copy(RdkitDataPath("Contrib/Fastcluster/testdata/cdk2.sdf"), path));
    ASSERT_EQ(ObjectOpenFiles({path}), 47);
    EXPECT_TRUE(ObjListsWaiting());
    for (int obj = 0; obj < 47; ++obj) ASSERT_EQ(g_objList[obj], -1) << obj;

    auto* gl = qobject_cast<QGLWidget*>(window.view->viewport());
    ASSERT_TRUE(gl);
    gl->makeCurrent();
    const int style = g_dOptions.molDrawStyle;
    g_dOptions.molDrawStyle = 0;  // wire
    const std::vector<int> drawn = {3, 7, 40};
    Pg_DrawObjectList(drawn);
    for (int obj = 0; obj < 47; ++obj) {
        const bool built = std::find(drawn.begin(), drawn.end(), obj) != drawn.end();
        EXPECT_EQ(ObjListPending(obj), !built) << obj;
        EXPECT_EQ(g_objList[obj] >= 0, built) << obj;
    }
    int slices = 0;
    while (ObjGenListsPending(1)) ASSERT_LT(++slices, 1000);
    EXPECT_FALSE(ObjListsWaiting());

    const auto content = [gl](int obj) {
        gl->makeCurrent();
        FbWorldView();
        std::vector<FbPrimitive> out = GlFeedback([obj] { glCallList(GLuint(g_objList[obj])); });
        FbWorldViewEnd();
        return out;
    };
    std::vector<std::vector<FbPrimitive>> waited;
    for (int obj = 0; obj < 47; ++obj) waited.push_back(content(obj));
    ObjGenListAll();
    EXPECT_FALSE(ObjListsWaiting());
    for (int obj = 0; obj < 47; ++obj) {
        const std::vector<FbPrimitive> eager = content(obj);
        ASSERT_EQ(eager.size(), waited[size_t(obj)].size()) << obj;
        EXPECT_FALSE(eager.empty());
        for (size_t k = 0; k < eager.size(); ++k) {
            ASSERT_EQ(eager[k].v.size(), waited[size_t(obj)][k].v.size());
            for (size_t i = 0; i < eager[k].v.size(); ++i) {
                const FbVertex &a = eager[k].v[i], &b = waited[size_t(obj)][k].v[i];
                EXPECT_TRUE(a.p == b.p && std::equal(a.rgba, a.rgba + 4, b.rgba)) << obj << " " << k;
            }
        }
    }
    g_dOptions.molDrawStyle = style;
}

// Building every list past its time shows the progress dialog and pauses the
// scene meanwhile; "Stop" leaves the lists not built yet to the drawing.
TEST_F(OpenPath, ListBuildingShowsProgressAndStopLeavesTheRestToTheDrawing)
{
    const QString path = dir.filePath("cdk2.sdf");
    ASSERT_TRUE(QFile::copy(RdkitDataPath("Contrib/Fastcluster/testdata/cdk2.sdf"), path));
    ASSERT_EQ(ObjectOpenFiles({path}), 47);
    auto* gl = qobject_cast<QGLWidget*>(window.view->viewport());
    ASSERT_TRUE(gl);
    gl->makeCurrent();
    ASSERT_EQ(g_popupOpen, 0);

    // Shown at once: built whole, the dialog closed, the scene live again.
    ObjGenListAll(0);
    ASSERT_TRUE(window.m_progress);
    EXPECT_FALSE(window.m_progress->isVisible());
    EXPECT_EQ(window.m_progress->maximum(), 47);
    EXPECT_FALSE(ObjListsWaiting());
    for (int obj = 0; obj < 47; ++obj) EXPECT_GE(g_objList[obj], 0) << obj;
    EXPECT_EQ(g_popupOpen, 0);
    EXPECT_TRUE(g_needRedraw);

    // Stopped at its first step: the first list is new, the others wait,
    // and each is built as its object is drawn.
    const int old = g_objList[5];
    ModalScript::QueueProgressStop(1);
    ObjGenListAll(0);
    EXPECT_EQ(g_popupOpen, 0);
    EXPECT_FALSE(ObjListPending(0));
    for (int obj = 1; obj < 47; ++obj) ASSERT_TRUE(ObjListPending(obj)) << obj;
    gl->makeCurrent();
    std::vector<int> all(47);
    for (int obj = 0; obj < 47; ++obj) all[size_t(obj)] = obj;
    Pg_DrawObjectList(all);
    EXPECT_FALSE(ObjListsWaiting());
    EXPECT_NE(g_objList[5], old);
    for (int obj = 0; obj < 47; ++obj) EXPECT_GE(g_objList[obj], 0) << obj;
}
