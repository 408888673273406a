/*
 * Places the objects' prebuilt display lists in the GL scene. Each object is drawn inside its own
 * push/pop with its position, rotation, scale and g_molZoom applied, after the GL state its draw
 * style needs has been set. Pg_DrawObjectAt draws one object. Pg_DrawObjectList draws many with a
 * single state set-up and adds selection markers, scaffold highlights and labels.
 * Pg_DrawGroupScaffold fits a group's scaffold list to the standard cell and falls back to the
 * object when it cannot. The file also keeps the current view state, makes group and background
 * colours, renders an object to an offscreen image, and selects lasso atoms through the same
 * transform the drawing uses.
 */
#include "molspecific/PgDrawHooks.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include <DataStructs/ExplicitBitVect.h>
#include <Geometry/Transform3D.h>
#include <GraphMol/Conformer.h>
#include <GraphMol/ROMol.h>

#include "Camera/Camera.h"
#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterRegistry.h"
#include "ColorPicker/HsvRgb.h"
#include "GLDrawer/GLDrawer.h"
#include "GLDrawer/MouseKeyboard.h"
#include "Object/ObjectGroups.h"
#include "Object/ObjectTable.h"
#include "Pg_RDKit/MolDisplayList.h"
#include "Pg_RDKit/MolStore.h"
#include "Preferences/Options.h"
#include "molspecific/PgHooks.h"
#include "molspecific/PgOptions.h"
#include "opengl/GLStateCache.h"
#include "opengl/OffscreenImage.h"
#include "tomove/Lasso.h"

namespace {

// Values of g_dOptions.molDrawStyle. Pg_DrawObjectAt calls no object list for any other style,
// while Pg_DrawObjectList sets the filled state for it and still calls the list.
constexpr int kWire = 0, kSpheres = 1, kSticks = 5;

// The state installed last. Pg_FreeViewState clears it when it frees that same state, so a freed
// state is not left current.
PgViewState* s_viewState = nullptr;

// Also false while g_objList is unallocated, so callers may index g_objList once this passes.
bool ValidObject(int obj) { return obj >= 0 && obj < g_objCount && g_objList; }

// The group's cell size; false for a group outside the registry.
bool GroupCell(int group, float& w, float& h)
{
    const ClusterClass* g = objgroups::GroupAt(group);
    // A zero or negative cell size also fails, so the callers' g_cellWidth / w never divides by
    // zero.
    if (!g || g->cellWidth <= 0 || g->cellHeight <= 0) return false;
    w = g->cellWidth;
    h = g->cellHeight;
    return true;
}

// Rotation, object scale and g_molZoom of an object, each only when it is not
// the identity.
void ApplyObjectTransform(int obj)
{
    const Quatf& q = g_objRotation[obj];
    const Vec3f& s = g_objScale[obj];
    // Identity steps are skipped and leave the matrix untouched. A quaternion whose x, y and z are
    // all zero counts as no rotation, whatever its w.
    const bool rotate = q.x != 0 || q.y != 0 || q.z != 0, scale = s != Vec3f(1, 1, 1), zoom = g_molZoom != 1;
    if (rotate) {
        Mat4f r;
        q.ToMatrix(r);
        glMultMatrixf(r.m);
    }
    if (scale) glScalef(s.x, s.y, s.z);
    if (zoom) glScalef(g_molZoom, g_molZoom, g_molZoom);
}

// The state each display mode draws its lists in.
void ListState(int style)
{
    // Wire draws blended lines and leaves lighting and depth test as they are; the other styles
    // draw filled, depth-tested, lit polygons with light 0 on.
    if (style == kWire) {
        GLStateDisable(GL_TEXTURE_2D);
        GLStatePolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        GLStateEnable(GL_BLEND);
        GLStateBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        GLStateEnable(GL_DEPTH_TEST);
        GLStateDisable(GL_BLEND);
        GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        GLStateEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        GLStateDisable(GL_TEXTURE_2D);
    }
}

}  // namespace

// ---------------------------------------------------------------- view state

PgViewState* Pg_NewViewState() { return new PgViewState; }

void Pg_FreeViewState(PgViewState* state)
{
    // Clearing the current pointer before the delete keeps Pg_GetViewState from returning freed
    // memory.
    if (state == s_viewState) s_viewState = nullptr;
    delete state;
}

// Installing a state does not free the one installed before.
void Pg_SetViewState(PgViewState* state) { s_viewState = state; }

PgViewState* Pg_GetViewState() { return s_viewState; }

// ---------------------------------------------------------------- objects

void Pg_DrawObjectAt(int obj, float x, float y, float z, int mode, float scale)
{
    // A pending list is built before the check, so it shows this frame. An object whose list is
    // still -1 is skipped.
    if (ValidObject(obj)) ObjGenListIfPending(obj);
    if (!ValidObject(obj) || g_objList[obj] < 0) return;
    glPushMatrix();
    glTranslatef(x, y, z);
    ApplyObjectTransform(obj);
    if (scale != 1) glScalef(scale, scale, scale);
    // w and h stay 0 when GroupCell fails, and then no fitting is applied. Example: cells of 200 x
    // 100 with a standard cell of 100 x 100 scale by 0.5, 1, 0.5, with z taking the x factor.
    float w = 0, h = 0;
    // A group outside the registry has no cell to fit to.
    if (mode == 1 && GroupCell(g_objGroup[obj], w, h)) glScalef(g_cellWidth / w, g_cellHeight / h, g_cellWidth / w);
    if (g_dOptions.showAtomNames) {
        GLStateEnable(GL_TEXTURE_2D);
        GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        // Labels are drawn before the list, scaled by 0.8 of the object's bond unit, or of 1 while
        // g_bondUnit is unallocated.
        DrawAtomLabelsScaled(obj, (g_bondUnit ? g_bondUnit[obj] : 1.0f) * 0.8f);
    }
    const int style = g_dOptions.molDrawStyle;
    if (style == kWire) {
        GLStateDisable(GL_TEXTURE_2D);
        GLStateDisable(GL_LIGHTING);
        GLStateEnable(GL_BLEND);
        GLStateBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        GLStateLineWidth(2);
        glCallList(GLuint(g_objList[obj]));
        GLStateDisable(GL_BLEND);
        // Both drawing branches restore line polygon mode after the list, and the lit branch also
        // turns lighting off.
        GLStatePolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    } else if (style == kSpheres || style == kSticks) {
        ListState(style);
        glCallList(GLuint(g_objList[obj]));
        GLStatePolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        GLStateDisable(GL_LIGHTING);
    }
    glPopMatrix();
}

void Pg_DrawObject(int obj, int mode)
{
    if (!ValidObject(obj)) return;
    const Vec3f& p = g_objPos[obj];
    // Drawn at the stored position; Pg_DrawObjectScaled differs only by the extra uniform scale.
    Pg_DrawObjectAt(obj, p.x, p.y, p.z, mode, 1);
}

void Pg_DrawObjectScaled(int obj, int mode, float scale)
{
    if (!ValidObject(obj)) return;
    const Vec3f& p = g_objPos[obj];
    Pg_DrawObjectAt(obj, p.x, p.y, p.z, mode, scale);
}

void Pg_DrawObjectList(const std::vector<int>& objects)
{
    const int style = g_dOptions.molDrawStyle;
    ListState(style);
    float lineWidth = 1;
    // The current line width is read so that it can be restored after each scaffold highlight
    // list, which may change it.
    glGetFloatv(GL_LINE_WIDTH, &lineWidth);
    const bool blending = style == kWire;
    const bool highlights = g_pgOptions.scaffoldsBuilt && !g_pgOptions.scaffoldsHidden;
    // Highlights are drawn only once scaffolds are built and not hidden. Labels are drawn only
    // while the camera distance is below 110.
    const bool labels = g_dOptions.showAtomNames && g_camera.distance < 110;

    // Each object between a push and a pop: translating back instead would
    // add rounding to the matrix with every object of a long list.
    for (const int b : objects) {
        if (!ValidObject(b)) continue;
        const Vec3f& p = g_objPos[b];
        glPushMatrix();
        glTranslatef(p.x, p.y, p.z);
        ApplyObjectTransform(b);
        // The markers and labels leave their own state: the list gets its mode's back.
        bool restate = false;
        if (g_atomSelection && g_atomSelection[b] && g_atomSelection[b]->getNumOnBits() > 0) {
            DrawAtomSelection(b);
            restate = true;
        }
        // Bounds-checked because g_molScaffoldLists may be empty or shorter than the table; -1
        // marks an object without a highlight.
        if (highlights && size_t(b) < g_molScaffoldLists.size() && g_molScaffoldLists[size_t(b)] >= 0) {
            GLStateEnable(GL_BLEND);
            glCallList(GLuint(g_molScaffoldLists[size_t(b)]));
            GLStateLineWidth(lineWidth);
            // Wire keeps blending on for its own list, so only the other styles turn it off again.
            if (!blending) GLStateDisable(GL_BLEND);
        }
        if (labels) {
            GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
            GLStateEnable(GL_TEXTURE_2D);
            GLStateEnable(GL_BLEND);
            GLStateBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            GLStateDisable(GL_ALPHA_TEST);
            DrawAtomLabels(b, (g_bondUnit ? g_bondUnit[b] : 1.0f) * 0.7f * g_objScale[b].x * g_molZoom);
            GLStateDisable(GL_ALPHA_TEST);
            GLStateDisable(GL_TEXTURE_2D);
            // The labels' premultiplied blend function goes back to the source-alpha one the wire
            // lists use.
            GLStateBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            restate = true;
        }
        if (restate) ListState(style);
        // A list waiting since the set was opened is built as it comes into view.
        ObjGenListIfPending(b);
        // The list may still be -1 after the pending build, and then only the markers and labels
        // show.
        if (g_objList[b] >= 0) glCallList(GLuint(g_objList[b]));
        glPopMatrix();
    }

    // The state left after the whole list matches what Pg_DrawObjectAt leaves after one object.
    if (style == kWire) {
        GLStateDisable(GL_BLEND);
        GLStatePolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    } else {
        GLStatePolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        GLStateDisable(GL_LIGHTING);
    }
}

void Pg_DrawGroupScaffold(int group, int obj, float x, float y, float z, int mode, float scale)
{
    float w = 0, h = 0;
    // A group outside the registry has no scaffold picture: its object stands in.
    if (g_molScaffoldLists.empty() || !GroupCell(group, w, h)) {
        Pg_DrawObjectAt(obj, x, y, z, mode, scale);
        return;
    }
    // With shift held and scaffolds built, a group of fewer than two members draws nothing at all.
    if (g_mouse.shift && g_pgOptions.scaffoldsBuilt && (*g_clusters)[size_t(group)]->memberCount < 2) return;
    glPushMatrix();
    glTranslatef(x, y, z);
    if (g_molZoom != 1) glScalef(g_molZoom, g_molZoom, g_molZoom);
    if (scale != 1) glScalef(scale, scale, scale);
    // No object rotation or object scale is applied here, and the cell fit always is, because
    // GroupCell succeeded above.
    glScalef(g_cellWidth / w, g_cellHeight / h, g_cellWidth / w);
    GLStateDisable(GL_TEXTURE_2D);
    GLStateDisable(GL_LIGHTING);
    GLStateEnable(GL_BLEND);
    GLStateBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GLStateLineWidth(2);
    ScaffCallList(group);
    GLStateDisable(GL_BLEND);
    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glPopMatrix();
}

bool Pg_HasScaffoldLists() { return !g_molScaffoldLists.empty(); }

// ---------------------------------------------------------------- colours

void Pg_NewGroupColor(float out[4])
{
    // Without colour mode all four components are 1. Otherwise the hue is random in 0..360, the
    // saturation comes from g_opt.groupSaturation and the value is 1.
    if (!g_colorMode) {
        std::fill(out, out + 4, 1.0f);
        return;
    }
    HsvToRgb(out, RandomFloat(0, 360), g_opt.groupSaturation, 1.0f);
}

void Pg_NewGroupColorStrong(float out[4])
{
    if (!g_colorMode) {
        std::fill(out, out + 4, 1.0f);
        return;
    }
    HsvToRgb(out, RandomFloat(0, 360), 0.8f, 1.0f);
}

std::array<float, 3> Pg_CosineColor(float x)
{
    // Each channel is 0.5 cos(2πt) + 0.5, clamped to 0..1, and green and blue shift the phase by
    // 0.1 and 0.2. Example: x = 0 gives red 1, green ≈ 0.905, blue ≈ 0.655.
    const auto channel = [](float t) { return std::clamp(0.5f * std::cos(6.28318f * t) + 0.5f, 0.0f, 1.0f); };
    return {channel(x), channel(x + 0.1f), channel(x + 0.2f)};
}

// ---------------------------------------------------------------- pictures

QImage Pg_RenderObjectImage(int obj, int w, int h, const QColor& foreground, const QColor& background)
{
    // FboInit runs even for a size below 1, which then returns a null image.
    FboInit(w, h);
    if (w < 1 || h < 1) return QImage();
    // One RGBA byte quadruple per pixel. mirrored() returns its own copy, so the image does not
    // keep pointing into this local buffer.
    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4);
    if (!FboRenderObject(obj, w, h, pixels.data(), foreground, background)) return QImage();
    // The framebuffer's rows run bottom up.
    return QImage(pixels.data(), w, h, w * 4, QImage::Format_RGBA8888).mirrored(false, true);
}

// ---------------------------------------------------------------- atom lasso

void ObjLassoAtoms(int obj)
{
    // The selection is cleared first, so atoms outside the lasso end unselected. An object without
    // a molecule or conformer ends with an empty selection.
    if (obj < 0 || obj >= g_objCount || !g_atomSelection) return;
    ExplicitBitVect* bits = g_atomSelection[obj];
    ObjAtomSelectionClear(obj);
    const RDKit::ROMol* mol = size_t(obj) < g_molStore.size() ? g_molStore[size_t(obj)] : nullptr;
    if (!bits || !mol || mol->getNumConformers() == 0) return;

    // The object's orientation, scale and position as the drawing applies
    // them; RDKit turns the other way round, hence the conjugate.
    const Quatf& q = g_objRotation[obj];
    // The quaternion is normalised first. A zero or non-finite norm leaves the identity rotation.
    const double norm = std::sqrt(double(q.w) * q.w + double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z);
    RDGeom::Transform3D transform;
    if (norm > 0 && std::isfinite(norm)) {
        double quaternion[4] = {q.w / norm, -q.x / norm, -q.y / norm, -q.z / norm};
        transform.SetRotationFromQuaternion(quaternion);
    }
    // Only the x object scale is used, times g_molZoom, and it is folded into the 3x3 part.
    // Example: zoom 2 and scale.x 1.5 multiply each entry by 3.
    const double s = double(g_molZoom) * double(g_objScale[obj].x);
    for (unsigned r = 0; r < 3; ++r)
        for (unsigned c = 0; c < 3; ++c) transform.setVal(r, c, transform.getVal(r, c) * s);
    const Vec3f& p = g_objPos[obj];
    // The translation is set after the scaling, so the position itself is not scaled.
    transform.SetTranslation(RDGeom::Point3D(p.x, p.y, p.z));

    const RDKit::Conformer& conf = mol->getConformer();
    // Taking the smaller count keeps setBit and getAtomPos inside both ranges.
    const unsigned n = std::min(conf.getNumAtoms(), bits->getNumBits());
    for (unsigned i = 0; i < n; ++i) {
        RDGeom::Point3D world = conf.getAtomPos(i);
        transform.TransformPoint(world);
        // Only x and y are tested against the lasso; depth is ignored.
        if (LassoContainsEvenOdd(float(world.x), float(world.y))) bits->setBit(i);
    }
}
