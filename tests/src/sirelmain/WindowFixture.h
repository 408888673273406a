// A main window for the tests of its services, helpers and input, with the
// scene and window state they touch put back afterwards.
#pragma once

#include <functional>
#include <vector>

#include <QScopedPointer>

#include <gtest/gtest.h>

#include "GLDrawer/GLDrawer.h"
#include "GLDrawer/MouseKeyboard.h"
#include "opengl/Picking.h"
#include "opengl/PortDrawing.h"
#include "sirelmain/SirelMain.h"
#include "support/SettingsTestSupport.h"

namespace windowtest {

// Puts every variable handed to Keep back as it was, last kept first.
class KeptValues {
public:
    template <typename T>
    void Keep(T& variable)
    {
        m_restore.push_back([&variable, saved = variable] { variable = saved; });
    }
    void RestoreAll()
    {
        while (!m_restore.empty()) {
            m_restore.back()();
            m_restore.pop_back();
        }
    }

private:
    std::vector<std::function<void()>> m_restore;
};

class Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_kept.Keep(g_mouse);
        m_kept.Keep(g_windowMinimized);
        m_kept.Keep(g_pinnedObject);
        m_kept.Keep(g_tmpWindowDrag);
        m_kept.Keep(g_backgroundTexture);
        m_kept.Keep(g_backgroundTextureColor);
        m_kept.Keep(g_backgroundTextureBW);
        for (float& channel : g_backgroundColor) m_kept.Keep(channel);
        m_kept.Keep(ClusterNameSelect);
        m_kept.Keep(ClusterDrop);
        m_kept.Keep(g_port);
        window.reset(new SirelMain);
    }
    void TearDown() override
    {
        window.reset();
        settingstest::ClearStore();
        m_kept.RestoreAll();
    }

    QAction* Action(const char* name) const { return window->Form().action(QLatin1String(name)); }

    QScopedPointer<SirelMain> window;

private:
    KeptValues m_kept;
};

}  // namespace windowtest
