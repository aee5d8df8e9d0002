#version 120
// Selection outline: the model pushed outwards across the line of sight by
// penWidth times the camera distance, so the ring keeps its width on screen.
uniform vec3 camDir;
uniform float camDist;
uniform float penWidth;

void main()
{
    vec3 n = normalize(gl_NormalMatrix * gl_Normal);
    vec4 v = gl_ModelViewMatrix * gl_Vertex;
    vec3 d = normalize((gl_ModelViewMatrix * vec4(camDir, 0.0)).xyz);
    vec3 across = n - dot(n, d) * d;
    // A normal along the line of sight has no sideways part: leave the
    // vertex where it is instead of normalising a zero vector.
    float len = length(across);
    vec3 s = len > 1e-6 ? across / len : vec3(0.0);
    v.xyz += penWidth * camDist * s;
    gl_Position = gl_ProjectionMatrix * v;
}
