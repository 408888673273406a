#version 120
// Bump-mapped 3D property columns, fragment stage: the normal map on unit 0
// ("tex0"), the plain texture on unit 1 ("tex1").

uniform sampler2D tex0;
uniform sampler2D tex1;

varying vec3 lightTangent;
varying vec3 viewTangent;

void main()
{
    vec3 Nb = 2.0 * (texture2D(tex0, gl_TexCoord[0].st).rgb - 0.5);
    vec4 D = texture2D(tex1, gl_TexCoord[0].st);
    vec3 Lb = normalize(lightTangent);
    vec3 Vb = normalize(viewTangent);
    vec3 Hb = normalize(Lb + Vb);
    float diffuse = max(dot(Nb, Lb), 0.0);
    float specular = clamp(pow(max(dot(Nb, Hb), 0.0), 64.0), 0.0, 1.0);
    gl_FragColor = vec4(1.0) * specular * 0.5 + gl_Color * D * (diffuse + 0.5);
}
