// The window services that need the scene: textures through its GL widget,
// the preferences reset's background pictures and the overview key while the
// scene view has the keyboard.
#include <GL/glew.h>

#include <QApplication>
#include <QGLWidget>
#include <QImage>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include "Preferences/Options.h"
#include "sirelmain/MainState.h"
#include "sirelmain/ModalScript.h"
#include "src/sirelmain/WindowFixture.h"
#include "support/TestSupport.h"

// Each test starts with the GL view made and its widget's context current, because LoadTexture and
// glIsTexture act on the current GL context.
class MainServicesGl : public windowtest::Test {
protected:
    void SetUp() override
    {
        windowtest::Test::SetUp();
        window->CreateGLView();
        window->scene->m_glWidget->makeCurrent();
    }
};

TEST_F(MainServicesGl, TexturesLoadThroughTheSceneAndAMissingOneIsPrinted)
{
    window->LogView()->clear();
    // Starting at 1 means the expected 0 must have come from LoadTexture.
    unsigned missing = 1;
    const QString out = CapturedStdout([&] { missing = LoadTexture("missing.png"); });
    EXPECT_EQ(missing, 0u);
    EXPECT_EQ(out, "Cannot load texture: missing.png\n");
    // The failure goes to standard output only; the log view cleared above does not get it.
    EXPECT_FALSE(window->LogView()->toPlainText().contains("missing.png"));

    const unsigned texture = LoadTexture(":/SirelMain/0Data/CloudTexture.png");
    EXPECT_NE(texture, 0u);
    EXPECT_TRUE(glIsTexture(texture));
}

TEST_F(MainServicesGl, ResetPreferencesLoadsTheBuiltInBackground)
{
    // A foreign picture path, so the reset is seen to replace it.
    g_dOptions.backgroundImageColor = "elsewhere.png";
    g_colorMode = true;
    // The first answer confirms the reset and the second declines the shortcut question.
    ModalScript::QueueButton(QMessageBox::Ok);
    ModalScript::QueueButton(QMessageBox::Cancel);  // shortcuts stay
    const QString out = CapturedStdout([&] { window->ResetPrefs(); });
    EXPECT_EQ(g_dOptions.backgroundImageColor, ":/SirelMain/0Data/Background.png");
    EXPECT_EQ(g_dOptions.backgroundImageBW, ":/SirelMain/0Data/Background.png");
    // Drawn without a picture (-1) while the built-in one is not in the resources.
    if (QImage(g_dOptions.backgroundImageColor).isNull()) {
        EXPECT_EQ(g_backgroundTexture, -1);
        // One failure for each of the colour and black-and-white pictures, which share the path.
        EXPECT_EQ(out.count("Cannot load texture: :/SirelMain/0Data/Background.png\n"), 2);
        return;
    }
    EXPECT_GT(g_backgroundTextureColor, 0);
    EXPECT_GT(g_backgroundTextureBW, 0);
    EXPECT_EQ(g_backgroundTexture, g_colorMode ? g_backgroundTextureColor : g_backgroundTextureBW);
    EXPECT_TRUE(glIsTexture(GLuint(g_backgroundTexture)));
}

TEST_F(MainServicesGl, TabShowsTheOverviewWithoutMovingTheFocus)
{
    window->show();
    // The window must be exposed and active before the view can take the keyboard; the assert
    // stops here if focus fails.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.data()));
    QApplication::setActiveWindow(window.data());
    window->view->show();
    window->view->setFocus();
    ASSERT_TRUE(window->view->hasFocus());
    g_dOptions.overview = 0;
    // The press raises overview to 1 and the release drops it to 0.
    QTest::keyPress(window->view, Qt::Key_Tab);
    EXPECT_EQ(g_dOptions.overview, 1);
    EXPECT_TRUE(window->view->hasFocus());
    QTest::keyRelease(window->view, Qt::Key_Tab);
    EXPECT_EQ(g_dOptions.overview, 0);
    EXPECT_TRUE(window->view->hasFocus());
}
