#version 120
// One texel per 16 x 16 block of the 1024 x 1024 shadow picture: red 1 when
// any texel of the block is covered by a model (mean colour above 0),
// otherwise 0.
uniform sampler2D shadowMap;

void main()
{
    vec2 origin = floor(gl_FragCoord.xy) * 16.0;
    float covered = 0.0;
    for (int i = 0; i < 16; ++i) {
        for (int j = 0; j < 16; ++j) {
            vec4 c = texture2D(shadowMap, (origin + vec2(float(i), float(j)) + 0.5) / 1024.0);
            covered = max(covered, c.r + c.g + c.b);
        }
    }
    gl_FragColor = vec4(covered > 0.0 ? 1.0 : 0.0, 0.0, 0.0, 1.0);
}
