#version 120
// The view's lighting of a model, both sides at every corner, in the very
// steps of the fixed pipeline: two directional lights without specular,
// materials from glMaterial, normals as given (not normalised), colours
// clamped at the corner. The fragment shader picks the side.
uniform vec3 lightDirection[2];  // eye space, normalised on the CPU
// A directional light's spot cone lights everything or nothing: 1 while the
// light's direction lies inside the cone (or it has none), else 0.
uniform float lightFactor[2];

varying vec4 frontColour;
varying vec4 backColour;

// One side: the scene colour, then per light its ambient and its diffuse
// term, added in this order.
vec3 lightSide(vec3 colour, float d0, float d1, vec3 ambient0, vec3 diffuse0, vec3 ambient1,
               vec3 diffuse1)
{
    colour = lightFactor[0] * ambient0 + colour;
    colour = (max(d0, 0.0) * lightFactor[0]) * diffuse0 + colour;
    colour = lightFactor[1] * ambient1 + colour;
    colour = (max(d1, 0.0) * lightFactor[1]) * diffuse1 + colour;
    return colour;
}

void main()
{
    gl_Position = ftransform();
    // Each eye-space component is the normal's dot product with a row of
    // the normal matrix, as the fixed pipeline computes it.
    vec3 n = gl_Normal * transpose(gl_NormalMatrix);
    float d0 = dot(n, lightDirection[0]);
    float d1 = dot(n, lightDirection[1]);
    vec3 front = lightSide(gl_FrontLightModelProduct.sceneColor.rgb, d0, d1,
                           gl_FrontLightProduct[0].ambient.rgb, gl_FrontLightProduct[0].diffuse.rgb,
                           gl_FrontLightProduct[1].ambient.rgb, gl_FrontLightProduct[1].diffuse.rgb);
    vec3 back = lightSide(gl_BackLightModelProduct.sceneColor.rgb, -d0, -d1,
                          gl_BackLightProduct[0].ambient.rgb, gl_BackLightProduct[0].diffuse.rgb,
                          gl_BackLightProduct[1].ambient.rgb, gl_BackLightProduct[1].diffuse.rgb);
    frontColour = clamp(vec4(front, gl_FrontMaterial.diffuse.a), 0.0, 1.0);
    backColour = clamp(vec4(back, gl_BackMaterial.diffuse.a), 0.0, 1.0);
}
