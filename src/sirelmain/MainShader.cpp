/*
 * Draws the 3D property columns as normal-mapped boxes with one GLSL program. On the first
 * ShaderOn the program is compiled from the given or built-in sources, its attribute and uniform
 * locations are read, two textures are loaded and the unit box is built with its tangent frame.
 * Any build failure switches shader3D off, and ready stays false. Afterwards ShaderOn binds the
 * textures to units 0 and 1, hands the box as client arrays and sets the uniforms; ShaderOff, or
 * the end of DrawProp3Dshader, undoes that. All of this state lives in one static that
 * ShaderTestHook resets.
 */
#include <GL/glew.h>

#include "sirelmain/MainShader.h"

#include <cmath>
#include <cstdio>

#include <QFile>
#include <QGLShaderProgram>

#include "Camera/Camera.h"
#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterRegistry.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "opengl/GLStateCache.h"
#include "sirelmain/MainState.h"
#include "sirelmain/SirelMain.h"

namespace {

// Per face: four corners, one normal, the corners' texture coordinates.
struct Face {
    float corners[4][3];
    float normal[3];
    float tex[4][2];
};
// The six faces of the cube spanning 0 to 1 on each axis. Each has its four corners, one
// axis-aligned normal and the texture coordinates of those corners.
const Face kFaces[6] = {
        {{{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}}, {-1, 0, 0}, {{1, 0}, {1, 1}, {0, 1}, {0, 0}}},
        {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 0, -1}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        {{{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}}, {0, 1, 0}, {{1, 0}, {1, 1}, {0, 1}, {0, 0}}},
        {{{1, 0, 0}, {1, 0, 1}, {1, 1, 1}, {1, 1, 0}}, {1, 0, 0}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        {{{1, 1, 1}, {0, 1, 1}, {0, 1, 0}, {1, 1, 0}}, {0, -1, 0}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        {{{0, 1, 1}, {1, 1, 1}, {1, 0, 1}, {0, 0, 1}}, {0, 0, 1}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
};

// Vertex v = f*4 + c, so each face owns four consecutive vertices. Its two triangles are (0,1,2)
// and (2,3,0) offset by f*4; face 2, for example, gives 8,9,10,10,11,8. The largest index is 23,
// which fits in an unsigned byte.
ShaderBox MakeBox()
{
    ShaderBox box{};
    for (int f = 0; f < 6; ++f) {
        for (int c = 0; c < 4; ++c) {
            const int v = f * 4 + c;
            for (int i = 0; i < 3; ++i) {
                box.positions[v * 3 + i] = kFaces[f].corners[c][i];
                box.normals[v * 3 + i] = kFaces[f].normal[i];
            }
            box.texCoords[v * 2] = kFaces[f].tex[c][0];
            box.texCoords[v * 2 + 1] = kFaces[f].tex[c][1];
        }
        const unsigned char base = static_cast<unsigned char>(f * 4);
        const unsigned char quad[6] = {0, 1, 2, 2, 3, 0};
        for (int i = 0; i < 6; ++i) box.indices[f * 6 + i] = static_cast<unsigned char>(base + quad[i]);
    }
    ShaderTangentSpace(24, box.positions, box.normals, box.texCoords, 12, box.indices, box.tangents, box.bitangents);
    return box;
}

// firstUse is cleared on the first ShaderOn whether or not the build works; ready is set only
// after a successful link. A location stays -1 when the program does not have that name.
struct ShaderState {
    bool firstUse = true;
    bool ready = false;
    QGLShaderProgram* program = nullptr;
    int vertex = -1, texCoord = -1, normal = -1, stang = -1, ttang = -1;
    int tex0 = -1, tex1 = -1, lightPos = -1;
    GLuint normalMap = 0, plainTexture = 0;
    ShaderInputs inputs;
};
// A single function-local instance shared by every function in this file.
ShaderState& S()
{
    static ShaderState s;
    return s;
}

// A non-empty given source wins. Otherwise the resource is read, and an unreadable resource yields
// an empty string, which then fails to compile.
QString Source(const QString& given, const char* resource)
{
    if (!given.isEmpty()) return given;
    QFile file(QString::fromLatin1(resource));
    if (!file.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(file.readAll());
}

// C stdio: the standard stream objects feed the log view.
void Report(const char* format, const QString& log)
{
    std::printf(format, log.toLocal8Bit().constData());
    std::fflush(stdout);
}

// A build failure is final: the plain columns are drawn from the next frame on.
void GiveUp(const char* format)
{
    Report(format, S().program->log());
    g_dOptions.shader3D = false;
}

void DisableArrays(ShaderState& s)
{
    for (int location : {s.vertex, s.texCoord, s.normal, s.ttang, s.stang})
        if (location >= 0) s.program->disableAttributeArray(location);
}

// The group whose cells the object sits in; null when the id is not a live group.
const ClusterClass* ObjectGroup(int obj)
{
    const int id = g_objGroup[obj];
    if (id < 0 || id >= g_clusterCount || !g_clusters || size_t(id) >= g_clusters->size()) return nullptr;
    const ClusterClass* g = (*g_clusters)[size_t(id)];
    if (!g || g->memberCount < 0) return nullptr;
    while (g->isSuper && g->innerGroup) g = g->innerGroup;
    return g;
}

}  // namespace

// For each triangle, the texture-space directions are solved from two edges and added to each of
// its vertices. Example: edges (1,0,0) and (0,1,0) with texture deltas (1,0) and (0,1) give area
// 1, s (1,0,0) and t (0,1,0). Each vertex's sum is then made orthogonal to its normal, and the
// bitangent is the normal crossed with it.
void ShaderTangentSpace(int vertexCount, const float* positions, const float* normals, const float* texCoords,
                        int triangleCount, const unsigned char* indices, float* tangents, float* bitangents)
{
    std::vector<float> sums(size_t(vertexCount) * 3, 0.0f), tsums(size_t(vertexCount) * 3, 0.0f);
    for (int t = 0; t < triangleCount; ++t) {
        const int i[3] = {indices[t * 3], indices[t * 3 + 1], indices[t * 3 + 2]};
        // Triangles with an index past the vertex count are skipped.
        if (i[0] >= vertexCount || i[1] >= vertexCount || i[2] >= vertexCount) continue;
        const float* p1 = positions + i[0] * 3;
        const float* p2 = positions + i[1] * 3;
        const float* p3 = positions + i[2] * 3;
        const float* c1 = texCoords + i[0] * 2;
        const float* c2 = texCoords + i[1] * 2;
        const float* c3 = texCoords + i[2] * 2;
        const float e1[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
        const float e2[3] = {p3[0] - p1[0], p3[1] - p1[1], p3[2] - p1[2]};
        const float s1 = c2[0] - c1[0], s2 = c3[0] - c1[0];
        const float t1 = c2[1] - c1[1], t2 = c3[1] - c1[1];
        const float area = s1 * t2 - s2 * t1;
        if (area == 0.0f) continue;
        const float r = 1.0f / area;
        float sdir[3], tdir[3];
        for (int k = 0; k < 3; ++k) {
            sdir[k] = (t2 * e1[k] - t1 * e2[k]) * r;
            tdir[k] = (s1 * e2[k] - s2 * e1[k]) * r;
        }
        for (int v : i)
            for (int k = 0; k < 3; ++k) {
                sums[size_t(v * 3 + k)] += sdir[k];
                tsums[size_t(v * 3 + k)] += tdir[k];
            }
    }
    for (int v = 0; v < vertexCount; ++v) {
        const float* n = normals + v * 3;
        const float* s = &sums[size_t(v * 3)];
        const float* t = &tsums[size_t(v * 3)];
        const float ns = n[0] * s[0] + n[1] * s[1] + n[2] * s[2];
        // Removes the normal's component from the tangent, which assumes a unit-length normal.
        float tangent[3] = {s[0] - n[0] * ns, s[1] - n[1] * ns, s[2] - n[2] * ns};
        const float cross[3] = {n[1] * s[2] - n[2] * s[1], n[2] * s[0] - n[0] * s[2], n[0] * s[1] - n[1] * s[0]};
        // The bitangent is flipped when the cross product points away from the summed t direction,
        // which keeps mirrored texture mappings consistent.
        const float h = (cross[0] * t[0] + cross[1] * t[1] + cross[2] * t[2]) < 0.0f ? -1.0f : 1.0f;
        float bitangent[3] = {h * cross[0], h * cross[1], h * cross[2]};
        for (float* w : {tangent, bitangent}) {
            const float length = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
            // A zero-length vector, as on a vertex that no triangle reached, stays all zeros.
            if (length > 0)
                for (int k = 0; k < 3; ++k) w[k] /= length;
        }
        for (int k = 0; k < 3; ++k) {
            tangents[v * 3 + k] = tangent[k];
            bitangents[v * 3 + k] = bitangent[k];
        }
    }
}

// A function-local static, so it is built once, on the first call.
const ShaderBox& ShaderUnitBox()
{
    static const ShaderBox box = MakeBox();
    return box;
}

bool ShaderReady()
{
    return S().ready;
}

// A texture name is deleted only when GL still reports it as a texture. The whole state is
// replaced before the new inputs are stored, so the next ShaderOn builds everything again.
void ShaderTestHook(const ShaderInputs& inputs)
{
    ShaderState& s = S();
    delete s.program;
    for (GLuint* texture : {&s.normalMap, &s.plainTexture}) {
        if (*texture && glIsTexture(*texture)) glDeleteTextures(1, texture);
        *texture = 0;
    }
    s = ShaderState();
    s.inputs = inputs;
}

void SirelMain::ShaderOn()
{
    ShaderState& s = S();
    if (s.firstUse) {
        // Once per process, successful or not.
        s.firstUse = false;
        s.program = new QGLShaderProgram();
        if (!s.program->addShaderFromSourceCode(QGLShader::Vertex,
                                                Source(s.inputs.vertexSource, ":/SirelMain/shaders/shaderv.h"))) {
            GiveUp("Unable to compile vertex shader. Log: %s\n");
            return;
        }
        if (!s.program->addShaderFromSourceCode(QGLShader::Fragment,
                                                Source(s.inputs.fragmentSource, ":/SirelMain/shaders/shaderf.h"))) {
            GiveUp("Unable to compile fragment shader. Log: %s\n");
            return;
        }
        // The position array must be generic attribute 0, or the
        // compatibility profile draws nothing.
        s.program->bindAttributeLocation("vertex", 0);
        if (!s.program->link()) {
            GiveUp("Unable to link shader program. Log:%s\n");
            return;
        }
        // Locations are read after linking; a name the program does not have gives -1 and is
        // skipped later.
        s.ready = true;
        s.vertex = s.program->attributeLocation("vertex");
        s.texCoord = s.program->attributeLocation("TexCoord0");
        s.normal = s.program->attributeLocation("normal");
        s.stang = s.program->attributeLocation("stang");
        s.ttang = s.program->attributeLocation("ttang");
        s.tex0 = s.program->uniformLocation("tex0");
        s.tex1 = s.program->uniformLocation("tex1");
        s.lightPos = s.program->uniformLocation("Lightpos");
        // A failed load gives 0, which later binds no texture to that unit.
        s.plainTexture = LoadTexture(s.inputs.plainTexture);
        s.normalMap = LoadTexture(s.inputs.normalMap);
        ShaderUnitBox();
    }
    if (!s.ready) return;

    // Unit 1 gets the plain texture and unit 0 the normal map, matching tex1 = 1 and tex0 = 0
    // below. Unit 0 is left active.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, s.plainTexture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, s.normalMap);
    s.program->bind();
    // Client arrays: no buffer object may stand in for them.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    const ShaderBox& box = ShaderUnitBox();
    const struct {
        int location;
        const float* data;
        int size;
    } arrays[] = {{s.vertex, box.positions, 3},  {s.texCoord, box.texCoords, 2}, {s.normal, box.normals, 3},
                  {s.ttang, box.bitangents, 3}, {s.stang, box.tangents, 3}};
    for (const auto& a : arrays) {
        if (a.location < 0) continue;  // left out by the compiler
        s.program->enableAttributeArray(a.location);
        s.program->setAttributeArray(a.location, a.data, a.size);
    }
    s.program->setUniformValue(s.tex0, GLint(0));
    s.program->setUniformValue(s.tex1, GLint(1));
    const Vec3f& light = g_lightCamera.eye;
    // The light's eye position is passed with w = 0.
    s.program->setUniformValue(s.lightPos, light.x, light.y, light.z, 0.0f);
}

// Undoes ShaderOn's arrays, program and texture bindings. It does nothing when the program never
// became ready.
void SirelMain::ShaderOff()
{
    ShaderState& s = S();
    if (!s.ready) return;
    DisableArrays(s);
    s.program->release();
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Each drawn object gets the unit box, scaled to its group's cell and coloured from the slot.
// Example: a cellWidth of 23, a cellHeight of 11.5 and p = (100, 50, 0) give hw 10, hh 5 and a box
// over x 90..110, y 45..55, z -0.2..0. Because the z scale is -z0, the box always ends at z = 0.
void SirelMain::DrawProp3Dshader()
{
    // The slot comes from stored settings or the journal: check it.
    const int slot = g_colored3DSlot;
    if (slot < 0 || slot > 3 || !g_objColor[slot] || !g_objPropLevel) return;
    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    GLStateEnable(GL_CULL_FACE);
    GLStateDisable(GL_BLEND);
    ShaderOn();
    ShaderState& s = S();
    if (s.ready) {
        const ShaderBox& box = ShaderUnitBox();
        for (int obj = 0; obj < g_objCount; ++obj) {
            // In fast mode, objects marked not visible are still drawn.
            if (!(g_objVisible[obj] || g_opt.fastMode)) continue;
            // A NaN or non-positive level is skipped, as are deleted objects, hidden objects and
            // the object being dragged.
            if (g_objDeleted[obj] || g_objHidden[obj] || obj == g_dragObject || !(g_objPropLevel[obj] > 0)) continue;
            const ClusterClass* g = ObjectGroup(obj);
            if (!g) continue;
            const float hw = g->cellWidth / 2.3f, hh = g->cellHeight / 2.3f;
            const Vec3f& p = g_objPos[obj];
            glColor4fv(g_objColor[slot][obj].data());
            const float x0 = p.x - hw, y0 = p.y - hh, z0 = p.z - 0.2f;
            glPushMatrix();
            glTranslatef(x0, y0, z0);
            glScalef(2 * hw, 2 * hh, -z0);
            // 36 byte indices, which is two triangles for each of the six faces.
            glDrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_BYTE, box.indices);
            glPopMatrix();
        }
        // The same undo as ShaderOff, done inline once the loop ends.
        DisableArrays(s);
        s.program->release();
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    // Culling is switched off even when the program is not ready.
    GLStateDisable(GL_CULL_FACE);
}
