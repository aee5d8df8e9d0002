#pragma once

namespace ZEL {

// OpenGL bitmap text at the current raster origin: the raster position is
// set to (0, 0) of the current coordinates and the text drawn in GLUT's
// Helvetica 18 bitmap font. GLUT must be initialised.

// Draws each byte of text.
void drawBitmapText(const char* text);

// Draws ascii, then right after it wide: a text in the local 8-bit encoding
// whose characters are drawn from the font's Latin-1 range (the degree sign
// of the rotate dial, for one); characters beyond it are skipped.
void drawBitmapTextWide(const char* ascii, const char* wide);

}  // namespace ZEL
