#include <GL/glew.h>

#include "app/editing/BitmapText.h"

#include <QString>

#include <GL/freeglut.h>

namespace ZEL {

void drawBitmapText(const char* text)
{
    glRasterPos2f(0.0f, 0.0f);
    if (!text)
        return;
    for (const char* p = text; *p; ++p)
        glutBitmapCharacter(GLUT_BITMAP_HELVETICA_18, static_cast<unsigned char>(*p));
}

void drawBitmapTextWide(const char* ascii, const char* wide)
{
    drawBitmapText(ascii);
    if (!wide)
        return;
    // The raster position has advanced past the ASCII part; the wide part
    // follows it.
    for (const QChar c : QString::fromLocal8Bit(wide)) {
        if (c.unicode() <= 0xFF)
            glutBitmapCharacter(GLUT_BITMAP_HELVETICA_18, c.unicode());
    }
}

}  // namespace ZEL
