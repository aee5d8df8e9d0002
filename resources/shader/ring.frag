#version 120
// Second half of the silhouette ring, drawn over the pixels no model
// covers: the distance to the nearest marked pixel from the row distances
// of the REACH rows above and below (defined by the program before this
// source), then each ring by that distance with a one-pixel fade at its
// outer edge, the selected ring over the plain one.
uniform sampler2D rows;  // ring_rows.frag's output
uniform vec2 texel;      // 1 / its size in pixels
uniform vec2 widths;     // ring widths in pixels: plain, selected
uniform vec4 plainColour;
uniform vec4 selectedColour;

void main()
{
    vec2 here = gl_FragCoord.xy * texel;
    vec2 nearest2 = vec2(65025.0);
    for (int dy = -REACH; dy <= REACH; ++dy) {
        vec2 across = texture2D(rows, here + vec2(0.0, float(dy) * texel.y)).rg * 255.0;
        nearest2 = min(nearest2, across * across + vec2(float(dy * dy)));
    }
    vec2 nearest = sqrt(nearest2);
    float aPlain = clamp(widths.x + 1.0 - nearest.x, 0.0, 1.0) * plainColour.a;
    float aSelected = clamp(widths.y + 1.0 - nearest.y, 0.0, 1.0) * selectedColour.a;
    float a = 1.0 - (1.0 - aPlain) * (1.0 - aSelected);
    if (a <= 0.0)
        discard;
    vec3 rgb = selectedColour.rgb * aSelected + plainColour.rgb * aPlain * (1.0 - aSelected);
    gl_FragColor = vec4(rgb / a, a);
}
