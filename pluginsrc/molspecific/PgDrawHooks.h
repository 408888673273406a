// The drawing hooks the scene calls: objects' display lists placed in the
// scene, group scaffold pictures, pictures of single objects and the atom
// lasso (the colours of new groups are in PgHooks.h).  No RDKit types here.
// Every drawing function needs the scene's GL context current.
#pragma once

#include <array>
#include <vector>

#include <QColor>
#include <QImage>

// The object's list at (x, y, z) with the object's orientation and scale,
// g_molZoom and scale.  Mode 1 fits it to a standard cell when the object's
// group has cells of another size (group plots); mode 0 adds nothing.
void Pg_DrawObjectAt(int obj, float x, float y, float z, int mode, float scale);
void Pg_DrawObject(int obj, int mode);
void Pg_DrawObjectScaled(int obj, int mode, float scale);
// Many objects at their positions with one state set-up; also their atom
// markers, scaffold highlights and, close up, atom labels.
void Pg_DrawObjectList(const std::vector<int>& objects);
// The group's scaffold picture while scaffold lists exist, else the object.
void Pg_DrawGroupScaffold(int group, int obj, float x, float y, float z, int mode, float scale);
bool Pg_HasScaffoldLists();

// The object drawn at once as wire bonds in element colours, carbon in the
// colour given (pictures of single objects).
void Pg_DrawColoredObject(int obj, const float carbon[4]);

// Background colour of the scene for a phase x: three shifted cosines in 0..1.
std::array<float, 3> Pg_CosineColor(float x);

// A w x h picture of the object, first row at the top; a null image when no
// framebuffer of that size could be made.
QImage Pg_RenderObjectImage(int obj, int w, int h, const QColor& foreground, const QColor& background);

// Selects the object's atoms that lie inside the lasso (by the even-odd rule).
void ObjLassoAtoms(int obj);
