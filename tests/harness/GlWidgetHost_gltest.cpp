// The GL fixture draws in a scene widget's own context.  Qt's GL headers
// come without GLEW here: they may not follow GL/glew.h.
#include <QGLWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include "support/GlTestSupport.h"

TEST(GlWidgetHost, DrawsInTheWidgetsContext)
{
    QGLWidget widget;
    GlTestContext gl(widget, 16, 8);
    ASSERT_TRUE(gl.Created());
    ASSERT_TRUE(gl.Current());
    EXPECT_EQ(QGLContext::currentContext(), widget.context());
    EXPECT_FALSE(widget.windowHandle() && widget.windowHandle()->isExposed());  // never on screen
    gl.Clear(0, 0, 1, 1);
    EXPECT_EQ(gl.Pixel(15, 7), (GlRgba{0, 0, 255, 255}));
    EXPECT_EQ(gl.Error(), unsigned(GL_NO_ERROR));
}

