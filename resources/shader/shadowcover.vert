#version 120
// A quad given in clip coordinates.
void main()
{
    gl_Position = gl_Vertex;
}
