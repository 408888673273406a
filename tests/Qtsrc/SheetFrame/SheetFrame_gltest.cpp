// The undo keys with the spreadsheet shown and the keyboard in the scene's
// view: the sheet's own Undo and Redo bindings must not make the window's
// keys ambiguous.
#include <QGLWidget>
#include <QTest>
#include <QUndoGroup>
#include <QUndoStack>

#include "GLDrawer/GLDrawer.h"
#include "Qtsrc/SheetFrame/SheetFixture.h"

using SheetWindowGl = sheettest::Test;

TEST_F(SheetWindowGl, TheWindowsUndoKeyWorksWithTheFocusInTheScene)
{
    MakeTable({{{"A", "0"}}, {{"A", "1"}}});
    window.reset(new SirelMain);
    window->CreateGLView();
    window->scene->m_glWidget->makeCurrent();
    Open();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.data()));
    QApplication::setActiveWindow(window.data());
    for (const char* value : {"x", "y"}) View()->setData(View()->index(0, 0), value);
    ASSERT_EQ(g_undoGroup->activeStack()->index(), 2);

    window->view->show();
    window->view->setFocus();
    ASSERT_TRUE(window->view->hasFocus());
    QTest::keyClick(window->view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(g_undoGroup->activeStack()->index(), 1);
    EXPECT_EQ(Values("A")[0], "x");
    QTest::keyClick(window->view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(g_undoGroup->activeStack()->index(), 0);
    EXPECT_EQ(Values("A")[0], "0");
    EXPECT_TRUE(window->view->hasFocus());
}
