// Shared set-up of the camera and frame tests: the camera, mouse, options and
// frame-clock state they change, put back after every test.
#pragma once

#include <vector>

#include <gtest/gtest.h>

#include "Camera/Camera.h"
#include "GLDrawer/GLDrawer.h"
#include "GLDrawer/MouseKeyboard.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "molspecific/PgHooks.h"
#include "opengl/Picking.h"
#include "opengl/PortDrawing.h"
#include "platform/Platform.h"

namespace cameratest {

// Everything a camera, port or frame test may change, restored on destruction.
class SavedSceneState {
public:
    // The initializer list copies each global into its member of the same meaning. The viewport
    // and background colour are four-element arrays, so they are kept as vectors built from the
    // pointer range [p, p + 4). Members are initialised in declaration order, which is the order
    // the fields are listed below.
    SavedSceneState()
        : m_camera(g_camera), m_light(g_lightCamera), m_dOptions(g_dOptions), m_opt(g_opt), m_mouse(g_mouse),
          m_mouseWorld(g_mouseWorld), m_panAnchor(g_panAnchor), m_velX(g_camVelX), m_velY(g_camVelY),
          m_molZoom(g_molZoom), m_clock(g_cameraClock), m_tickNow(g_tickNow), m_tickPrev(g_tickPrev),
          m_frameMs(g_frameMs), m_lastUpdate(g_lastCamUpdateTick), m_lastDistance(g_lastCamDistance),
          m_objSelect(ObjSelect), m_boxSelected(BoxSelected), m_graphSelect(GraphSelect),
          m_prevObjSelect(g_prevObjSelect), m_currentObject(g_currentObject), m_mouseInView(g_mouseInView),
          m_viewPanning(g_viewPanning), m_needRedraw(g_needRedraw), m_popupOpen(g_popupOpen), m_setReady(g_setReady),
          m_hoverRearmed(g_hoverRearmed), m_backgroundTexture(g_backgroundTexture),
          m_singleViewReady(g_singleViewReady), m_multiViewHue(g_multiViewHue), m_pressedKeys(g_pressedKeys),
          m_hoverObjects(g_hoverObjects), m_hoverStates(g_hoverStates), m_hoverTicks(g_hoverTicks),
          m_viewport(g_viewport, g_viewport + 4), m_background(g_backgroundColor, g_backgroundColor + 4)
    {
        // The easing table is filled once the state is saved, so every test holding this object
        // can read g_flightEase without filling it itself. The destructor does not put the table
        // back.
        FlightEaseFill();
    }
    // Runs when the owning fixture is destroyed, after TearDown, even when an ASSERT has left the
    // test early. It writes every saved value back, so no camera, mouse, option or hover change
    // leaks into the next test.
    ~SavedSceneState()
    {
        g_camera = m_camera;
        g_lightCamera = m_light;
        g_dOptions = m_dOptions;
        g_opt = m_opt;
        g_mouse = m_mouse;
        g_mouseWorld = m_mouseWorld;
        g_panAnchor = m_panAnchor;
        g_camVelX = m_velX;
        g_camVelY = m_velY;
        g_molZoom = m_molZoom;
        g_cameraClock = m_clock;
        g_tickNow = m_tickNow;
        g_tickPrev = m_tickPrev;
        g_frameMs = m_frameMs;
        g_lastCamUpdateTick = m_lastUpdate;
        g_lastCamDistance = m_lastDistance;
        ObjSelect = m_objSelect;
        BoxSelected = m_boxSelected;
        GraphSelect = m_graphSelect;
        g_prevObjSelect = m_prevObjSelect;
        g_currentObject = m_currentObject;
        g_mouseInView = m_mouseInView;
        g_viewPanning = m_viewPanning;
        g_needRedraw = m_needRedraw;
        g_popupOpen = m_popupOpen;
        g_setReady = m_setReady;
        g_hoverRearmed = m_hoverRearmed;
        g_backgroundTexture = m_backgroundTexture;
        g_singleViewReady = m_singleViewReady;
        g_multiViewHue = m_multiViewHue;
        g_pressedKeys = m_pressedKeys;
        g_hoverObjects = m_hoverObjects;
        g_hoverStates = m_hoverStates;
        g_hoverTicks = m_hoverTicks;
        // The two arrays are refilled element by element from the saved vectors, four values each.
        std::copy(m_viewport.begin(), m_viewport.end(), g_viewport);
        std::copy(m_background.begin(), m_background.end(), g_backgroundColor);
    }
    // Copying is forbidden: two objects holding the same snapshot would both write the globals
    // back on destruction.
    SavedSceneState(const SavedSceneState&) = delete;
    SavedSceneState& operator=(const SavedSceneState&) = delete;

private:
    CameraState m_camera, m_light;
    DOptions m_dOptions;
    opt m_opt;
    MouseState m_mouse;
    Vec3f m_mouseWorld, m_panAnchor;
    int m_velX, m_velY;
    float m_molZoom;
    // Tests swap in their own tick source here (the camera tests install TestClock), so the
    // function pointer itself is saved and restored.
    uint32_t (*m_clock)();
    uint32_t m_tickNow, m_tickPrev, m_frameMs, m_lastUpdate;
    float m_lastDistance;
    int m_objSelect, m_boxSelected, m_graphSelect, m_prevObjSelect, m_currentObject;
    bool m_mouseInView;
    char m_viewPanning;
    bool m_needRedraw;
    int m_popupOpen, m_setReady;
    bool m_hoverRearmed;
    int m_backgroundTexture;
    char m_singleViewReady;
    float m_multiViewHue;
    QList<int> m_pressedKeys;
    std::vector<int> m_hoverObjects, m_hoverStates;
    std::vector<uint32_t> m_hoverTicks;
    // Four values: x and y of the origin, then width and height, the layout TopDown writes.
    std::vector<int> m_viewport;
    std::vector<float> m_background;
};

// A top-down camera at height z over (x, y) for a w x h viewport.
inline void TopDown(float x, float y, float z, int w = 400, int h = 300)
{
    // The viewport is set first because CameraSetProjection derives the aspect from it: the
    // default 400 x 300 gives 4/3.
    g_viewport[0] = g_viewport[1] = 0;
    g_viewport[2] = w;
    g_viewport[3] = h;
    // Resetting to a default CameraState drops any rotation, flight or fling left from earlier
    // calls, so the only state is the look-at point on z = 0 directly under the eye.
    g_camera = CameraState();
    g_camera.center = Vec3f(x, y, 0);
    CameraSetEye(Vec3f(x, y, z));
    CameraSetProjection();
}

// The world point under the mouse at (x, y) pixels.
inline Vec3f WorldAt(int x, int y)
{
    // MouseToWorld reads the mouse from g_mouse and writes world x and y through the pointers; z
    // is always 0 here. With TopDown(12, -7, 150), the viewport centre (200, 150) maps to (12,
    // -7).
    g_mouse.x = x;
    g_mouse.y = y;
    double wx = 0, wy = 0;
    MouseToWorld(&wx, &wy);
    return Vec3f(float(wx), float(wy), 0);
}

// True only when no component is NaN or infinite.
inline bool Finite(const Vec3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Checks both matrices element by element, then the eye, its target, the look-at point, distance
// and aspect. Degenerate input such as a zero-height viewport or a zero field of view must still
// pass this.
inline bool CameraFinite(const CameraState& c)
{
    for (float e : c.modelview.m)
        if (!std::isfinite(e)) return false;
    for (float e : c.projection.m)
        if (!std::isfinite(e)) return false;
    return Finite(c.eye) && Finite(c.targetEye) && Finite(c.center) && std::isfinite(c.distance) &&
           std::isfinite(c.aspect);
}

}  // namespace cameratest
