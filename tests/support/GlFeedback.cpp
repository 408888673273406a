/*
 * Captures what a draw callback sends through GL in feedback mode and turns the flat float buffer
 * into points, lines and polygons with their colours. FbWorldView pushes a viewport and matrices
 * that put world units one to one on window pixels and sets a file-wide flag. GlFeedback reads
 * that flag to map window coordinates back to world positions, so the draw must run between
 * FbWorldView and FbWorldViewEnd for the vertices to come back in world units.
 */
#include "GlFeedback.h"

#include <GL/glew.h>

namespace {

// Half the side of the world cube: the viewport is 1000 by 1000 and the ortho box runs from -500
// to 500 on each axis.
constexpr float kHalf = 500;
// True only between FbWorldView and FbWorldViewEnd.
bool s_worldView = false;

}  // namespace

void FbWorldView()
{
    // Saved so that FbWorldViewEnd's glPopAttrib gives the caller its viewport back.
    glPushAttrib(GL_VIEWPORT_BIT);
    glViewport(0, 0, GLsizei(2 * kHalf), GLsizei(2 * kHalf));
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(-kHalf, kHalf, -kHalf, kHalf, -kHalf, kHalf);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    s_worldView = true;
}

void FbWorldViewEnd()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
    s_worldView = false;
}

std::vector<FbPrimitive> GlFeedback(const std::function<void()>& draw)
{
    // 1 << 22 floats; each GL_3D_COLOR vertex takes seven of them (x, y, z, r, g, b, a).
    std::vector<GLfloat> buffer(size_t(1) << 22);
    glFeedbackBuffer(GLsizei(buffer.size()), GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    // The count of floats written, or negative when the buffer overflowed.
    const GLint used = glRenderMode(GL_RENDER);
    std::vector<FbPrimitive> out;
    if (used < 0) return out;  // overflow: nothing trustworthy
    const auto vertex = [&](GLint& i) {
        FbVertex v;
        v.p = Vec3f(buffer[size_t(i)], buffer[size_t(i) + 1], buffer[size_t(i) + 2]);
        // Inverse of FbWorldView: window x 620 gives world 120, and depth 0.4 gives (0.5 - 0.4) *
        // 1000 = 100.
        if (s_worldView) v.p = Vec3f(v.p.x - kHalf, v.p.y - kHalf, (0.5f - v.p.z) * 2 * kHalf);
        for (int k = 0; k < 4; ++k) v.rgba[k] = buffer[size_t(i) + 3 + size_t(k)];
        i += 7;
        return v;
    };
    for (GLint i = 0; i < used;) {
        // Tokens are stored as floats in the buffer.
        const GLint token = GLint(buffer[size_t(i++)]);
        FbPrimitive prim;
        switch (token) {
        case GL_POINT_TOKEN:
            prim.kind = FbPrimitive::Point;
            prim.v.push_back(vertex(i));
            break;
        case GL_LINE_TOKEN:
        case GL_LINE_RESET_TOKEN:
            prim.kind = FbPrimitive::Line;
            prim.v.push_back(vertex(i));
            prim.v.push_back(vertex(i));
            break;
        case GL_POLYGON_TOKEN: {
            prim.kind = FbPrimitive::Polygon;
            // A polygon token is followed by its vertex count.
            const GLint n = GLint(buffer[size_t(i++)]);
            for (GLint k = 0; k < n; ++k) prim.v.push_back(vertex(i));
            break;
        }
        // A pass-through token carries one float, which is skipped.
        case GL_PASS_THROUGH_TOKEN: ++i; continue;
        default:  // bitmaps and pixel copies carry one vertex
            vertex(i);
            continue;
        }
        out.push_back(std::move(prim));
    }
    return out;
}

// Keeps the primitives' original order.
std::vector<FbPrimitive> FbOfKind(const std::vector<FbPrimitive>& all, FbPrimitive::Kind kind)
{
    std::vector<FbPrimitive> out;
    for (const FbPrimitive& p : all)
        if (p.kind == kind) out.push_back(p);
    return out;
}
