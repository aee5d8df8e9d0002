#version 120
// The side of the triangle the fragment belongs to picks its colour.
varying vec4 frontColour;
varying vec4 backColour;

void main()
{
    gl_FragColor = gl_FrontFacing ? frontColour : backColour;
}
