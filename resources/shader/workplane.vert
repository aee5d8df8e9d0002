#version 120
// Print-bed plate: fixed-function position, texture coordinate 0 = the bed
// point in the top-down shadow picture.
void main()
{
    gl_Position = ftransform();
    gl_TexCoord[0] = gl_MultiTexCoord0;
}
