/*
 * Implements the overlay button. The owner sets its geometry and pictures, mouse events update
 * hovered, pressed and toggled, and draw() picks the hover or normal texture from those flags and
 * paints one quad directly in normalised device coordinates. Textures load lazily at draw time,
 * where a GL context is current. The tooltip is made without a parent, so who deletes it depends
 * on whether it has been reparented since.
 */
#include "common/widgets3d/GLWidget.h"

#include "common/UiGlobals.h"
#include "common/view/Camera.h"
#include "common/view/Scene.h"
#include "common/widgets3d/CustomizedToolTip.h"
#include "common/widgets3d/PictureTexture.h"
#include "common/widgets3d/Widgets3dResources.h"

#include <GL/glew.h>

#include <QWidget>

namespace ZEL {

namespace {

constexpr int kToolTipWidth = 72;
constexpr int kToolTipHeight = 30;

}  // namespace

GLWidget::GLWidget(Scene* scene, QWidget* tooltipParent, const QString& text) : scene(scene)
{
    ensureWidgets3dResources();
    toolTip = new CustomizedToolTip(tooltipParent, kToolTipWidth, kToolTipHeight, text);
    toolTip->hide();
}

GLWidget::~GLWidget()
{
    // A tooltip whose parent widget has already deleted it leaves the guarded pointer null, so
    // there is nothing to do.
    if (!toolTip)
        return;
    if (toolTip->parent() == nullptr)
        delete toolTip.data();
    else
        toolTip->hide();  // its parent widget deletes it
}

void GLWidget::setGeometry(int px, int py, int w, int h)
{
    x = px;
    y = py;
    width = w;
    height = h;
}

void GLWidget::setImages(const QString& normal, const QString& hover)
{
    normalImage = normal;
    hoverImage = hover;
}

void GLWidget::setEnabled(bool on)
{
    enabled = on;
}

void GLWidget::setToolTip(const QString& text)
{
    if (toolTip)
        toolTip->setTipText(text);
}

void GLWidget::setToolTipParent(QWidget* parent)
{
    if (toolTip)
        toolTip->setParent(parent);
}

bool GLWidget::contains(int px, int py) const
{
    // Flips the rectangle to y from the bottom using the viewport height; with height 600, y 10
    // and height 64 the button covers rows 526 to 589.
    const int h = scene->getCamera()->viewport.raw(3);
    return px >= x && px < x + width && py >= h - y - height && py < h - y;
}

void GLWidget::setArrowCursor()
{
    if (mainWindowInstance)
        mainWindowInstance->setCursor(Qt::ArrowCursor);
}

bool GLWidget::mouseMove(int px, int py)
{
    if (!enabled)
        return false;
    if (contains(px, py)) {
        // The cursor is reset only when the hover state changes, on entering or on leaving.
        if (!hovered)
            setArrowCursor();
        hovered = true;
        if (toolTip) {
            toolTip->show();
            // Places the tooltip just right of the button, vertically centred on it, in top-left
            // pixel coordinates.
            toolTip->move(x + width, y + height / 2 - toolTip->height() / 2 + 2);
        }
    } else {
        if (hovered)
            setArrowCursor();
        hovered = false;
        if (toolTip)
            toolTip->hide();
    }
    return pressed;
}

bool GLWidget::mousePress(int px, int py)
{
    if (!enabled)
        return false;
    if (contains(px, py)) {
        pressed = true;
        if (checkable)
            toggled = !toggled;
        return true;
    }
    // A press elsewhere disarms the button, so a later release does not click it.
    pressed = false;
    return false;
}

bool GLWidget::mouseRelease(int, int)
{
    if (!enabled)
        return false;
    if (!pressed)
        return false;
    emit click();
    pressed = false;
    return true;
}

void GLWidget::loadTextures()
{
    // The hover picture only once the normal one is there; a failed load is
    // tried again at the next draw.
    if (normalTexture == 0)
        normalTexture = loadPictureTexture(normalImage, false);
    if (normalTexture != 0 && hoverTexture == 0)
        hoverTexture = loadPictureTexture(hoverImage, false);
}

void GLWidget::draw()
{
    if (normalTexture == 0 || hoverTexture == 0)
        loadTextures();

    const Vec4i& viewport = scene->getCamera()->viewport;
    const double w = viewport.raw(2);
    const double h = viewport.raw(3);
    if (w <= 0.0 || h <= 0.0)
        return;  // no frame yet

    // Identity matrices make the vertices below normalised device coordinates, and the cube
    // overlay drawn afterwards relies on them staying current; depth testing is off so the button
    // lies over the scene.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_MULTISAMPLE);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);

    glBindTexture(GL_TEXTURE_2D, (hovered || toggled || pressed) ? hoverTexture : normalTexture);

    // Window pixels to -1..1: with view width 800, x 10 gives left -0.975; y counts from the top,
    // so top is 1 minus its share of the height.
    const double left = 2.0 * x / w - 1.0;
    const double right = 2.0 * (x + width) / w - 1.0;
    const double top = 1.0 - 2.0 * y / h;
    const double bottom = 1.0 - 2.0 * (y + height) / h;
    // The picture's first row is at the top.
    glBegin(GL_QUADS);
    glTexCoord2d(0.0, 0.0);
    glVertex3d(left, top, 0.0);
    glTexCoord2d(0.0, 1.0);
    glVertex3d(left, bottom, 0.0);
    glTexCoord2d(1.0, 1.0);
    glVertex3d(right, bottom, 0.0);
    glTexCoord2d(1.0, 0.0);
    glVertex3d(right, top, 0.0);
    glEnd();

    // Only lighting is restored; depth testing stays off and blending stays on.
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
}

}  // namespace ZEL
