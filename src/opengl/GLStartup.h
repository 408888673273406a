// OpenGL start-up and GL helpers.
#pragma once

#include <vector>

#include <QString>

#include "Math3D/Box3f.h"

// Extent of the text drawn with the large font at that size (Latin-1); the
// zero box while there is no font.
Box3f MeasureText(const QString& text, float size);

// The scene's GL initialisation after its first make-current: extension
// checks (a missing one is traced and shown, start-up goes on), fixed-function
// defaults, the two atlas fonts, the camera and light start values, the
// viewport and the sphere meshes.  Always 1.
int initextensions();

// The background quad of super group `group` and, recursively, of its super
// sub-groups, inside an open run of quads; each group drawn clears its bit of
// pending, so none is drawn twice.
void DrawSuperGroupBackground(int group, std::vector<bool>& pending);

// Seams of the start-up, for tests: whether the driver has an extension
// (GLEW's answer by default) and the font file of a family (fontconfig's).
extern bool (*g_glExtensionSupported)(const char* name);
extern QString (*g_startupFontFile)(const QString& family);
