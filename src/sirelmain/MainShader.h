// The 3D property columns as bump-mapped boxes: one GLSL program with a
// normal map lights every column per pixel.  The program, its textures and
// the unit box are made on first use (SirelMain::ShaderOn); when the program
// cannot be built, "Fancy 3D property column" is switched off and the world
// pass draws the plain columns from the next frame on.  The slots
// SirelMain::ShaderOn, ShaderOff and DrawProp3Dshader are defined in
// MainShader.cpp.
#pragma once

#include <QString>

// Per-vertex tangent frame of an indexed triangle mesh: positions and
// normals 3 floats per vertex, texture coordinates 2; out 3 floats per
// vertex each.  A triangle whose texture coordinates span no area adds
// nothing.
void ShaderTangentSpace(int vertexCount, const float* positions, const float* normals, const float* texCoords,
                        int triangleCount, const unsigned char* indices, float* tangents, float* bitangents);

// The unit box the columns are drawn with: 24 vertices (four per face, one
// normal per face) and two triangles per face.
struct ShaderBox {
    float positions[24 * 3];
    float normals[24 * 3];
    float texCoords[24 * 2];
    float tangents[24 * 3];
    float bitangents[24 * 3];
    unsigned char indices[36];
};
// Filled once, tangents included.
const ShaderBox& ShaderUnitBox();

// What the program is made from: the two stage sources (empty: the
// compiled-in ":/SirelMain/shaders/shaderv.h" and "shaderf.h") and the two
// texture paths.
struct ShaderInputs {
    QString vertexSource;
    QString fragmentSource;
    QString normalMap = QStringLiteral(":/SirelMain/0Data/col_small_normal.png");
    QString plainTexture = QStringLiteral(":/SirelMain/0Data/blank.png");
};
// For tests: drops the program and textures (in the current GL context) and
// makes the next SirelMain::ShaderOn a first use again, with these inputs.
void ShaderTestHook(const ShaderInputs& inputs);
// The program is linked and in use by ShaderOn.
bool ShaderReady();
