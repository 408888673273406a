// Drawing of the objects: pictures, labels, colour marks and bars, 3D
// property columns, selection highlights, the current object's glow, the
// far-view disks and the plot coordinates at the mouse.
#pragma once

// Counted by the drawing of a frame: objects drawn as pictures, selected
// objects handed to the selection pass and those of them that are visible.
extern int g_nbVisible;
extern int g_selectedVisible;

void DrawObjects();
void DrawObjectLabels();
void DrawColoredMarks();
void DrawColoredProperties();
void DrawProp3D();
void DrawSelectionPass();
void DrawCurrentObjectGlow(int object);
void DrawObjectDisks();
void DrawPlotCoordinates();
