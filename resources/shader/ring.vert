#version 120
// A quad given straight in clip coordinates.
void main()
{
    gl_Position = gl_Vertex;
}
