// A main window for the tests of its services, helpers and input, with the
// scene and window state they touch put back afterwards.
#pragma once

#include <QScopedPointer>

#include <gtest/gtest.h>

#include "GLDrawer/GLDrawer.h"
#include "GLDrawer/MouseKeyboard.h"
#include "opengl/Picking.h"
#include "opengl/PortDrawing.h"
#include "sirelmain/SirelMain.h"
#include "support/SettingsTestSupport.h"

namespace windowtest {

class Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_mouse = g_mouse;
        m_minimized = g_windowMinimized;
        m_pinned = g_pinnedObject;
        m_tmpDrag = g_tmpWindowDrag;
        m_texture = g_backgroundTexture;
        m_textureColor = g_backgroundTextureColor;
        m_textureBW = g_backgroundTextureBW;
        for (int i = 0; i < 4; ++i) m_background[i] = g_backgroundColor[i];
        m_nameSelect = ClusterNameSelect;
        m_drop = ClusterDrop;
        m_port = g_port;
        window.reset(new SirelMain);
    }
    void TearDown() override
    {
        window.reset();
        settingstest::ClearStore();
        g_mouse = m_mouse;
        g_windowMinimized = m_minimized;
        g_pinnedObject = m_pinned;
        g_tmpWindowDrag = m_tmpDrag;
        g_backgroundTexture = m_texture;
        g_backgroundTextureColor = m_textureColor;
        g_backgroundTextureBW = m_textureBW;
        for (int i = 0; i < 4; ++i) g_backgroundColor[i] = m_background[i];
        ClusterNameSelect = m_nameSelect;
        ClusterDrop = m_drop;
        g_port = m_port;
    }

    QAction* Action(const char* name) const { return window->Form().action(QLatin1String(name)); }

    QScopedPointer<SirelMain> window;

private:
    MouseState m_mouse;
    int m_minimized = 0, m_pinned = -1, m_texture = -1, m_textureColor = -1, m_textureBW = -1;
    char m_tmpDrag = 0;
    float m_background[4] = {};
    int m_nameSelect = -1, m_drop = -1;
    PortClass* m_port = nullptr;
};

}  // namespace windowtest
