#include "common/widgets3d/PictureTexture.h"

#include <GL/glew.h>

#include <QImage>

namespace ZEL {

unsigned int loadPictureTexture(const QString& path, bool repeat)
{
    QImage image(path);
    if (image.width() == 0)
        return 0;
    // The upload reads four bytes per pixel. Pictures that do not load as
    // 32-bit words (palette or grey PNGs) are widened to ARGB first, so the
    // upload never reads past the image and shows them as the RGBA ones.
    if (image.depth() != 32)
        image = image.convertToFormat(QImage::Format_ARGB32);

    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width(), image.height(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, image.constBits());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    return id;
}

}  // namespace ZEL
