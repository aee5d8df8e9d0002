#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace ZEL {

class CustomizedToolTip;
class Scene;

// A button drawn with OpenGL over a 3D view: a textured quad in window
// coordinates with a normal and a hover picture, a hover tooltip and a
// click() signal. It is no Qt widget: its owner offers it the view's mouse
// events and draws it after the scene.
//
// Positions: x and y place the top-left corner in pixels with y from the
// top of the view; the mouse operations take window coordinates with y
// from the bottom, as the render widget delivers them.
class GLWidget : public QObject {
    Q_OBJECT

public:
    // The tooltip (72 x 30, wider for a longer text; hidden) shows text until
    // setToolTip replaces it.
    GLWidget(Scene* scene, QWidget* tooltipParent, const QString& text);
    ~GLWidget() override;

    void setGeometry(int x, int y, int width, int height);
    void setImages(const QString& normal, const QString& hover);
    void setEnabled(bool on);
    void setToolTip(const QString& text);
    void setToolTipParent(QWidget* parent);

    // Whether window point (x, y), y from the bottom, lies on the button,
    // for the height of the scene camera's viewport.
    bool contains(int x, int y) const;

    // True when the event is consumed. A press inside arms the button (and
    // flips a checkable one); the next release anywhere completes a click.
    // Moves report whether the button is armed, so a drag that began on it
    // stays with the buttons.
    bool mouseMove(int x, int y);
    bool mousePress(int x, int y);
    bool mouseRelease(int x, int y);

    // Draws the quad over the view (GL context current, inside the paint).
    virtual void draw();

    unsigned int normalTexture = 0;  // 0: not loaded
    unsigned int hoverTexture = 0;   // 0: not loaded
    QString normalImage;
    QString hoverImage;
    Scene* scene;  // not owned
    int x = 0;
    int y = 0;
    int width = 100;
    int height = 100;
    bool hovered = false;
    bool pressed = false;
    bool toggled = false;
    bool enabled = false;
    bool checkable = false;
    // Owned by the button until it is given a parent widget, then by that
    // widget; the pointer clears itself when the parent deletes it.
    QPointer<CustomizedToolTip> toolTip;

signals:
    void click();

private:
    void loadTextures();
    void setArrowCursor();
};

}  // namespace ZEL
