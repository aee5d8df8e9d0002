#version 120
// First half of the silhouette ring: for every pixel, how far along its row
// the nearest marked pixel lies, up to REACH pixels (defined by the program
// before this source). The mask holds red where a model with the plain ring
// was drawn and green where a selected one was. Distances are written as
// whole pixels over 255; 255 means none within reach.
uniform sampler2D mask;
uniform vec2 texel;  // 1 / the mask's size in pixels

void main()
{
    vec2 here = gl_FragCoord.xy * texel;
    vec2 nearest = vec2(255.0);
    for (int dx = -REACH; dx <= REACH; ++dx) {
        vec2 marked = step(0.5, texture2D(mask, here + vec2(float(dx) * texel.x, 0.0)).rg);
        nearest = min(nearest, mix(vec2(255.0), vec2(abs(float(dx))), marked));
    }
    gl_FragColor = vec4(nearest / 255.0, 0.0, 1.0);
}
