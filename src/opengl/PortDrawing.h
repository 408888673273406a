// Drawing of one port (one view of the scene) for one frame: its background
// (a colour, a picture or the night sky with its star field), the per-frame
// keys, the camera update, the matrices and the light, the pending fit, the
// world content and the groups' per-frame bookkeeping.  Also the viewport
// record, the background picture, the screen freeze and the mouse-to-world
// conversion of the camera code.
#pragma once

#include <cstdint>
#include <vector>

#include "Math3D/Math3D.h"

class PortClass;

// The current GL viewport (x, y, w, h) and the preview box in its corner.
extern int g_viewport[4];
extern int g_previewRect[4];

// The current port's clear colour and its background picture: the texture
// of the current look (-1 none) and the two per-look textures.
extern float g_backgroundColor[4];
extern int g_backgroundTexture;
extern int g_backgroundTextureColor;
extern int g_backgroundTextureBW;

// Milliseconds each object's move had run when the screen froze (0 for
// objects not moving), one entry per object of the table at that time; null
// while the screen is not frozen.
extern int* g_frozenAnimElapsed;
extern int g_frozenAnimCount;

// The hover-zoom history: object, phase and the tick the phase counts from.
// Never holds one object twice.
extern std::vector<int> g_hoverObjects;
extern std::vector<int> g_hoverStates;
extern std::vector<uint32_t> g_hoverTicks;
extern bool g_hoverRearmed;

// Navigation keys, chosen at start-up ('Z' and 'Q' on French keyboards).
extern char g_keyForward;
extern char g_keyLeft;

// The star field of the night sky, built once on first use: 5000 stars,
// positions sorted by z (farthest first); colours and sizes in draw order.
constexpr int kStarCount = 5000;
extern std::vector<Vec3f> g_starPositions;
extern std::vector<float> g_starColors;  // RGBA per star
extern std::vector<float> g_starSizes;
extern bool g_starsPending;
void StarFieldBuild();

// Draws the port; 0 without drawing anything while no data set is ready.
int DrawPort(int active, PortClass* port);
// Clears the current viewport and draws the background.
void DrawPortBackground();
// Records the viewport (already given to glViewport) and what follows from it.
void SetViewport(int x, int y, int w, int h);
// Reloads (true) or drops (false) the background picture of the current look.
void SetBackgroundTexture(bool load);
// Toggles the frozen screen: the frame clock stops and running object moves
// keep their elapsed time.
void FreezeScreen();
// The mouse's point on the plane z = 0; also refreshes g_mouseWorld.
void MouseToWorld(double* x, double* y);
