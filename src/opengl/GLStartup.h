// OpenGL start-up and GL helpers.
#pragma once

#include <QString>

#include "Math3D/Box3f.h"

// Extent of the text drawn with the large font at that size (Latin-1).
Box3f MeasureText(const QString& text, float size);

// The scene's GL initialisation after its first make-current: extension
// checks, camera start values, viewport, the two atlas fonts, sphere meshes.
void initextensions();
