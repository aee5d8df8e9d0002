#version 120
uniform vec4 selected_color;

void main()
{
    gl_FragColor = selected_color;
}
