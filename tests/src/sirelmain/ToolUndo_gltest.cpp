// Undo right after a tool that writes a value per object, in the main window
// with its scene, views and spreadsheet, as the user meets it: bzr.sdf opened
// as a set (grouped by "Cluster"), a value typed into a cell, the tool, then
// Ctrl+Z over the scene.
#include <GL/glew.h>

#include <gtest/gtest.h>

#include <functional>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGLWidget>
#include <QLineEdit>
#include <QScopedPointer>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include "Cluster/ClusterPlacement.h"
#include "Cluster/ClusterRegistry.h"
#include "GLDrawer/GLDrawer.h"
#include "Object/ObjectProps.h"
#include "Object/ObjectSelection.h"
#include "Pg_RDKit/Descriptors.h"
#include "Pg_RDKit/Perception.h"
#include "Pg_RDKit/RuleFilters.h"
#include "PropListClass/PropExport.h"
#include "PropListClass/PropKmeans.h"
#include "PropListClass/PropList.h"
#include "SheetFrame/SpreadSheetFormulaDlg.h"
#include "SheetFrame/SpreadSheetView.h"
#include "Undo/UndoHelpers.h"
#include "molspecific/PgClassify.h"
#include "molspecific/PgMenu.h"
#include "molspecific/WorkerThreads.h"
#include "pluginsrc/Pg_RDKit/ChemSetFixture.h"
#include "sirelmain/MainWidgets.h"
#include "sirelmain/ModalScript.h"
#include "sirelmain/SirelMain.h"
#include "support/GlTestSupport.h"
#include "support/TestSupport.h"
#include "src/tomove/ReplayFixture.h"

namespace {

const QString kProperty = QStringLiteral("ACTIVITY");

class ToolUndoWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_threads = QThreadPool::globalInstance()->maxThreadCount();
        QThreadPool::globalInstance()->setMaxThreadCount(2);
        window.reset(new SirelMain);
        window->CreateGLView();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.data()));
        // Xvfb has no window manager to activate it.
        QApplication::setActiveWindow(window.data());
    }
    void TearDown() override
    {
        window.reset();
        QThreadPool::globalInstance()->setMaxThreadCount(m_threads);
    }

    // A copy of bzr.sdf opened as a new set with its journal, its
    // fingerprint pass ended, and the spreadsheet shown.
    int Open(const QString& name)
    {
        const QString path = dir.filePath(name);
        QFile::remove(path);
        if (!QFile::copy(RdkitDataPath("Projects/DbCLI/testData/bzr.sdf"), path)) return -1;
        const int n = ObjectOpenFiles({path});
        Settle();
        if (!window->sheetFrame) window->Form().action("actionSpreadSheet")->trigger();
        ProcessEvents();
        ModalScript::ClearShown();
        return n;
    }
    // What the worker and the frames do between two user actions, until
    // every group stands where it goes.
    void Settle()
    {
        if (g_bgThread) g_bgThread->wait();
        ProcessEvents();
        QElapsedTimer clock;
        clock.start();
        for (int k = 0; k < 3 || (Animating() && clock.elapsed() < 60000); ++k) {
            window->scene->m_glWidget->makeCurrent();
            g_needRedraw = true;
            window->scene->DrawScene(false);
            ProcessEvents();
        }
    }
    static bool Animating()
    {
        for (int id = 0; id < g_clusterCount; ++id) {
            const ClusterClass* g = ClusterGroupAt(id);
            if (g && (g->animating || (g->innerGroup && g->innerGroup->animating))) return true;
        }
        return false;
    }
    // The value typed into the object's cell of the property and committed,
    // as the sheet's editor commits it.
    void TypeIntoCell(int obj, const QString& property, const QString& value)
    {
        ASSERT_NE(window->sheetFrame, nullptr);
        auto* sheet = window->sheetFrame->findChild<SpreadSheet*>();
        ASSERT_NE(sheet, nullptr);
        auto* proxy = qobject_cast<QSortFilterProxyModel*>(sheet->model());
        ASSERT_NE(proxy, nullptr);
        const QModelIndex cell =
            proxy->mapFromSource(proxy->sourceModel()->index(obj, PropListColumnOf(property)));
        ASSERT_TRUE(cell.isValid());
        sheet->setCurrentIndex(cell);
        ASSERT_TRUE(proxy->setData(cell, value, Qt::EditRole));
        Settle();
    }
    // Ctrl+Z with the focus in the scene.
    void CtrlZ()
    {
        window->view->setFocus();
        QTest::keyClick(window->view, Qt::Key_Z, Qt::ControlModifier);
        Settle();
    }
    // The session as the scene shows it: super groups fitted around what
    // they hold.
    static replaytest::Snapshot Shown()
    {
        for (int id = 0; id < g_clusterCount; ++id)
            if (ClusterClass* g = ClusterGroupAt(id)) g->changed = g->isSuper;
        ClusterFitChangedSupers(false);
        return replaytest::TakeSnapshot();
    }

    QTemporaryDir dir;
    QScopedPointer<SirelMain> window;
    int m_threads = 0;
};

// The largest regular group of the grouping shown.
int Largest()
{
    int best = -1;
    for (int id = 0; id < g_clusterCount; ++id) {
        const ClusterClass* g = ClusterGroupAt(id);
        const ClusterClass* b = best >= 0 ? ClusterGroupAt(best) : nullptr;
        if (g && !g->isSuper && g->memberCount > 0 && (!b || g->memberCount > b->memberCount)) best = id;
    }
    return best;
}

}  // namespace

// [edit, tool, Ctrl+Z] takes back exactly the tool's run (its values and its
// regrouping), the next Ctrl+Z the edit, and two redos give both back.  A
// session killed after [edit, tool, Ctrl+Z] resumes as it was with the same
// undo history: Ctrl+Z there takes back the edit.
TEST_F(ToolUndoWindow, CtrlZRightAfterEachToolTakesBackItsRunThenTheEdit)
{
    const QString import = dir.filePath("import.csv");
    {
        QFile f(import);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("name;Imported;ACTIVITY\nAdinazolam;a;1.5\nAlprazolam;b;2.5\nClobazam;c;3.5\nnobody;d;4.5\n");
    }
    struct Tool {
        const char* name;
        std::function<void()> run;
    };
    const QString descriptors = dir.filePath("desc.csv");
    const Tool tools[] = {
        {"descriptors", [&] { DescriptorBatchRun(descriptors, 1 << 2, true); }},
        {"search select", [] { ObjectSearchWord("7.", kProperty, false, false); }},
        {"k-means on fingerprints",
         [] {
             ModalScript::QueueText("6");
             PgAction(PgKmean)->trigger();
         }},
        {"k-means on properties",
         [] {
             ModalScript::QueueText("5");
             PropListKmeans({kProperty}, false);
         }},
        {"k-means on properties and fingerprints",
         [] {
             ModalScript::QueueText("5");
             KmeanPropFinger({kProperty, " FINGERPRINT"}, 1.0f);
         }},
        {"SOM", [] { Pg_SomClassify(); }},
        {"Murcko", [] { PgAction(PgMurcko)->trigger(); }},
        {"substring", [] { ClusterGroupBySubstring(1, 0, 1, kProperty); }},
        {"substring in a group", [] { ClusterSplitBySubstring(Largest(), 3, 0, 1, kProperty); }},
        {"similarity",
         [this] {
             ModalScript::QueueText("70");
             window->Form().action("actionGroup_by_Similarity")->trigger();
         }},
        {"similarity in a group", [] { ClusterSplitBySimilarity(Largest(), 60); }},
        {"formula column",
         [] {
             SpreadSheetFormulaDlg dialog(PropListNames(true), nullptr);
             dialog.DestlineEdit->setEditText("Twice");
             dialog.FormulalineEdit->setText("$ACTIVITY$*2");
             dialog.accept();
         }},
        {"ligand efficiency", [] { ObjLigandEfficiency(0.0019858775f, kProperty, 1.0f); }},
        {"SALI", [] { Pg_Sali(kProperty); }},
        {"canonical SMILES", [] { PgAction(PgSmiles)->trigger(); }},
        {"import from a text file", [&] { PropListImportCsv(import, "name", " Title"); }},
    };
    int n = 0;
    for (const Tool& tool : tools) {
        SCOPED_TRACE(tool.name);
        const QString file = QStringLiteral("bzr%1.sdf").arg(n++);
        ASSERT_EQ(Open(file), 163);
        ASSERT_TRUE(g_fingerprintsReady);
        const QString grouping = g_groupByProperty;
        const replaytest::Snapshot opened = Shown();
        TypeIntoCell(0, kProperty, "7.5");
        ASSERT_EQ(ObjectGetAttrib(0, kProperty), "7.5");
        const replaytest::Snapshot edited = Shown();

        CapturedStdout([&] { tool.run(); });
        Settle();
        const replaytest::Snapshot ran = Shown();
        ASSERT_NE(replaytest::Difference(ran, edited), "");  // the tool wrote values

        CtrlZ();
        EXPECT_EQ(g_groupByProperty, grouping);
        EXPECT_EQ(replaytest::Difference(Shown(), edited), "");
        CtrlZ();
        EXPECT_EQ(replaytest::Difference(Shown(), opened), "");
        UndoGroupRedo();
        UndoGroupRedo();
        Settle();
        EXPECT_EQ(replaytest::Difference(Shown(), ran), "");

        CtrlZ();
        const replaytest::Snapshot live = Shown();
        EXPECT_EQ(replaytest::Difference(live, edited), "");
        ASSERT_EQ(chemtest::ResumeAfter(true, dir.filePath(file)), 163);
        Settle();
        EXPECT_EQ(g_groupByProperty, grouping);
        EXPECT_EQ(replaytest::Difference(Shown(), live), "");
        CtrlZ();
        EXPECT_EQ(replaytest::Difference(Shown(), opened), "");
        if (HasFailure()) return;
    }
}
