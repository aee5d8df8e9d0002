#pragma once

#include "common/Matrix.h"
#include "common/Vec.h"

#include <QObject>
#include <QString>

namespace ZEL {

class CubeWidget;
class Scene;

// One face label of the orientation cube: a picture laid 0.001 outside a
// square face of the cube's mesh, turning with it. Faces: 0 back, 1 front,
// 2 right, 3 left, 4 bottom, 5 top. The corners of the quad are the face's
// four mesh vertices, whose order in the cube file makes the picture read
// upright in the face's standard view.
class TextTextureWidget : public QObject {
public:
    TextTextureWidget(Scene* scene, CubeWidget* cube);
    ~TextTextureWidget() override;

    void setImage(const QString& path, const int& face);

    // Makes the texture from the picture; leaves texture at 0 when the
    // picture cannot be read (GL context current).
    void loadTexture();

    // Draws the label on the cube as the cube's draw of this frame placed
    // it (GL context current, after the cube). A face without mesh vertices
    // or without a loaded picture gets no label.
    virtual void draw();

    unsigned int texture = 0;  // 0: not loaded
    QString image;
    int face = -1;  // set by setImage
    Matrix matrix;
    Vec3 position;
    Vec3 scale;
    Scene* scene;      // not owned
    CubeWidget* cube;  // not owned
};

}  // namespace ZEL
