#include "common/widgets3d/TextTextureWidget.h"

#include "common/widgets3d/CubeWidget.h"
#include "common/widgets3d/PictureTexture.h"
#include "common/widgets3d/Widgets3dResources.h"

#include <GL/glew.h>

namespace ZEL {

namespace {

constexpr double kLift = 0.001;

}  // namespace

TextTextureWidget::TextTextureWidget(Scene* scene, CubeWidget* cube)
    : QObject(nullptr), scene(scene), cube(cube)
{
    ensureWidgets3dResources();
}

TextTextureWidget::~TextTextureWidget() = default;

void TextTextureWidget::setImage(const QString& path, const int& f)
{
    image = path;
    face = f;
}

void TextTextureWidget::loadTexture()
{
    texture = loadPictureTexture(image, true);
}

void TextTextureWidget::draw()
{
    if (texture == 0)
        loadTexture();

    matrix = cube->matrix;
    position = cube->position;
    scale = cube->scale;

    // The face's corners are vertices 4c..4c+3 of the cube mesh and its
    // first triangle is 2c; without them (no cube file) there is no label,
    // and without a picture neither.
    const OMesh& mesh = *cube->mesh;
    if (face < 0 || face > 5 || static_cast<int>(mesh.n_vertices()) < 4 * face + 4 ||
        static_cast<int>(mesh.n_faces()) < 2 * face + 1 || texture == 0)
        return;

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_LIGHTING);
    // Depth per sample, as the cube's faces were drawn: a fragment depth
    // taken once per pixel can lie further away than the face's own samples
    // on a steep face, by more than the label's lift, and lose to the face.
    glEnable(GL_MULTISAMPLE);

    glPushMatrix();
    glTranslated(position.raw(0), position.raw(1), position.raw(2));
    glScaled(scale.raw(0), scale.raw(1), scale.raw(2));
    glMultMatrixd(matrix.data());

    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glBindTexture(GL_TEXTURE_2D, texture);

    Vec3 v[4];
    const Vec3 lift = mesh.normal(OMesh::FaceHandle(2 * face)) * kLift;
    for (int k = 0; k < 4; ++k)
        v[k] = mesh.vertexPoint(4 * face + k) + lift;
    // Texture (0, 0) is the picture's top-left corner.
    const bool sides = face <= 3;
    const Vec3& topLeft = sides ? v[3] : v[1];
    const Vec3& bottomLeft = sides ? v[2] : v[0];
    const Vec3& bottomRight = sides ? v[1] : v[3];
    const Vec3& topRight = sides ? v[0] : v[2];
    glBegin(GL_QUADS);
    glTexCoord2d(0.0, 0.0);
    glVertex3d(topLeft.raw(0), topLeft.raw(1), topLeft.raw(2));
    glTexCoord2d(0.0, 1.0);
    glVertex3d(bottomLeft.raw(0), bottomLeft.raw(1), bottomLeft.raw(2));
    glTexCoord2d(1.0, 1.0);
    glVertex3d(bottomRight.raw(0), bottomRight.raw(1), bottomRight.raw(2));
    glTexCoord2d(1.0, 0.0);
    glVertex3d(topRight.raw(0), topRight.raw(1), topRight.raw(2));
    glEnd();

    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    glPopMatrix();
    glDisable(GL_MULTISAMPLE);
    glEnable(GL_LIGHTING);
}

}  // namespace ZEL
