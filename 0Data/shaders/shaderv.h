#version 120
// Bump-mapped 3D property columns, vertex stage: the light and view vectors
// in the tangent frame of the vertex.

attribute vec4 vertex;
attribute vec3 normal;
attribute vec2 TexCoord0;
attribute vec3 stang;
attribute vec3 ttang;

uniform vec4 Lightpos;

varying vec3 lightTangent;
varying vec3 viewTangent;

void main()
{
    vec4 V = gl_ModelViewMatrix * vertex;
    vec4 L = Lightpos - V;
    gl_TexCoord[0] = gl_TextureMatrix[0] * vec4(TexCoord0, 0.0, 1.0);
    V = -V;
    // Columns tangent, bitangent, normal; v * T projects v on them.
    mat3 T = mat3(stang, ttang, normal);
    lightTangent = (gl_ModelViewMatrixInverse * L).xyz * T;
    viewTangent = (gl_ModelViewMatrixInverse * vec4(0.0, 0.0, 0.0, 1.0) - vertex).xyz * T;
    gl_FrontColor = gl_Color;
    gl_Position = gl_ProjectionMatrix * (-V);
}
