// The scene's own overlay: the configuration command, the preferences' text
// size and reset reach it through the main window.
#include <GL/glew.h>

#include <QCoreApplication>
#include <QGLWidget>
#include <QMouseEvent>
#include <QSettings>

#include <gtest/gtest.h>

#include "ContextHelp/ContextHelp.h"
#include "Preferences/Options.h"
#include "sirelmain/ModalScript.h"
#include "sirelmain/Startup.h"
#include "src/sirelmain/WindowFixture.h"

namespace {

// Fixture: the real main window with its GL view, reading the tables shipped in the application's
// Data folder, with a cleared settings store. Dialogs are answered by queued ModalScript answers.
class ContextHelpGl : public windowtest::Test {
protected:
    void SetUp() override
    {
        // g_dOptions and g_installDataDir are globals that the tests change; they are saved here
        // and restored in TearDown.
        m_options = g_dOptions;
        m_dir = g_installDataDir;
        g_installDataDir = QCoreApplication::applicationDirPath() + "/Data/";
        settingstest::ClearStore();
        windowtest::Test::SetUp();
        window->CreateGLView();
        // The GL context is made current before the tests use the scene.
        window->scene->m_glWidget->makeCurrent();
        ModalScript::Enable();
        help = window->scene->m_contextHelp;
        ASSERT_NE(help, nullptr);
        // Every test needs rows to show, so shipped tables that give no records stop the test
        // here.
        ASSERT_FALSE(help->records.empty());
    }
    // Restores the globals after the base teardown. g_popupOpen is put back to 0 so a test that
    // fails with a dialog open does not leave it set for the next test.
    void TearDown() override
    {
        ModalScript::Disable();
        windowtest::Test::TearDown();
        g_dOptions = m_options;
        g_installDataDir = m_dir;
        g_popupOpen = 0;
    }
    // Not owned: it points at the object held by the window's scene.
    ContextHelp* help = nullptr;

private:
    DOptions m_options;
    QString m_dir;
};

}  // namespace

TEST_F(ContextHelpGl, TheConfigurationCommandRunsOnlyWithTheOverlayOn)
{
    g_dOptions.contextHelpOn = false;
    // With the overlay off, command 125 opens no dialog at all, and the log of shown dialogs stays
    // empty.
    window->RunCommand(125);
    EXPECT_TRUE(ModalScript::ShownLog().isEmpty());

    g_dOptions.contextHelpOn = true;
    // A forced update without hidden rows, so shown counts every row the idle state shows.
    help->UpdateState(true, false);
    const size_t shown = help->rows.size();
    ASSERT_GT(shown, 0u);
    int popupWhileOpen = 0;
    ModalScript::Answer a;
    // Runs while the dialog is open, so it can read g_popupOpen during the dialog. A release at
    // (12, 10) on the header hides every listed row.
    a.fill = [&](QDialog* d) {
        popupWhileOpen = g_popupOpen;
        auto* area = d->findChild<RenderArea*>("RenderArea");
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->hidden.size(), shown);
        QMouseEvent e(QEvent::MouseButtonRelease, QPointF(12, 10), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(area, &e);  // hide them all
    };
    ModalScript::Queue(a);
    window->RunCommand(125);
    // The counter is 1 while the dialog is open and back to 0 once it closes.
    EXPECT_EQ(popupWhileOpen, 1);
    EXPECT_EQ(g_popupOpen, 0);
    EXPECT_TRUE(help->rows.empty());
    QSettings s;
    s.beginGroup("Contexthelp");
    // Each hidden row is stored as its own key, so the key count equals the number of rows just
    // hidden.
    EXPECT_EQ(size_t(s.childKeys().size()), shown);
    s.endGroup();

    // The preferences' reset shows them again at once and forgets them.
    ContextHelpReset();
    EXPECT_EQ(help->rows.size(), shown);
    EXPECT_FALSE(QSettings().childGroups().contains("Contexthelp"));
}

TEST_F(ContextHelpGl, ThePreferencesTextSizeReachesTheOverlay)
{
    help->UpdateState(true, false);
    const int width = help->BoundingRect().width();
    // Six points larger: the overlay's font takes the new size, and the laid-out box gets wider
    // without another UpdateState call.
    ContextHelpSetTextSize(help->fontSize + 6);
    EXPECT_EQ(help->font.pointSize(), help->fontSize);
    EXPECT_GT(help->BoundingRect().width(), width);
}
