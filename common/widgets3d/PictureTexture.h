#pragma once

#include <QString>

namespace ZEL {

// Makes a 2D texture of the picture at path, uploading the pixel memory of
// the QImage as it is loaded. QImage holds an RGBA PNG as 32-bit ARGB words,
// which lie in memory as blue, green, red, alpha; they are handed to OpenGL
// as RGBA bytes, so red and blue trade places on screen. The pictures of the
// buttons and labels are drawn with that in mind.
//
// Linear filtering, texture environment replace, wrapping clamped to the
// edge or repeated. Returns the texture id, or 0 (nothing made) when the
// picture cannot be read. Needs a current GL context.
unsigned int loadPictureTexture(const QString& path, bool repeat);

}  // namespace ZEL
