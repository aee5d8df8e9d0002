#version 120
// Print-bed plate: a speckle of 0.2 mm cells and a soft shadow where models
// stand on or above the bed.
//
// The shadow value is a weighted share of covered samples on nine rings
// around the fragment (9 x 32 samples of shadowMap, one texel apart per
// ring). A fragment whose whole neighbourhood is free of models has a
// shadow value of 0 and gets the plain speckle colour, so the rings are only
// sampled where shadowCover, a 64 x 64 summary of shadowMap (one texel per
// 16 x 16 block, red > 0 when any texel of the block is covered), shows a
// model nearby. The picture is the same as with the rings sampled
// everywhere.
uniform sampler2D shadowMap;
uniform sampler2D shadowCover;
uniform float width;
uniform float height;
// 1.0 when shadowCover holds the summary of this frame's shadowMap.
uniform float coverReady;

bool modelNearby(vec2 st)
{
    // The rings reach 9 texels of the 1024-texel map; one texel more covers
    // rounding. Points 10 texels apart never skip a 16-texel block.
    const float reach = 10.0 / 1024.0;
    for (int i = -1; i <= 1; ++i) {
        for (int j = -1; j <= 1; ++j) {
            if (texture2D(shadowCover, st + reach * vec2(float(i), float(j))).r > 0.0)
                return true;
        }
    }
    return false;
}

void main()
{
    vec2 st = gl_TexCoord[0].st;

    vec2 cell = vec2(floor(st.s * width / 0.2) * 0.2, floor(st.t * height / 0.2) * 0.2);
    float h = fract(sin(dot(cell, vec2(12.9898, 78.233))) * 43758.5453);
    float b = 0.1 * floor(20.0 * h) / 20.0 + 0.9;
    vec4 base = vec4(0.4 * b, 0.7 * b, 0.9 * b, 0.2);

    if (coverReady > 0.5 && !modelNearby(st)) {
        gl_FragColor = base;
        return;
    }

    float dt = 10.0 / 1024.0 / 10.0;
    float total = 0.0;
    float shadowed = 0.0;
    for (int r = 1; r <= 9; ++r) {
        float w = sqrt(dt * float(r));
        for (float theta = 0.0; theta < 2.0 * 3.14159; theta += 0.2) {
            vec4 c = texture2D(shadowMap, st + dt * vec2(float(r) * cos(theta), float(r) * sin(theta)));
            total += w;
            if ((c.r + c.g + c.b) / 3.0 > 0.0)
                shadowed += w;
        }
    }
    float shadow = shadowed / total;

    if (shadow < 0.4)
        gl_FragColor = base;
    else
        gl_FragColor = vec4(0.5 * base.rgb, shadow * shadow * 0.5);
}
