/*
 * Builds the pen-width bar at fixed pixel geometry and keeps each spin box and slider pair in step
 * through four slots. Each slot stores the latest width in openWidthValue or closedWidthValue.
 * Spin box changes drive the slider slots, and slider changes drive the spin box slots. The value
 * checks before each setValue stop this loop after one round.
 */
#include "plugins/lathe/curveeditor/penWidthWidget.h"

#include <QLabel>
#include <QSlider>
#include <QSpinBox>

namespace ZEL {
namespace Curvalio {

namespace {

// Shared by both pairs: only the minimum and the start value differ, and the upper bound is fixed
// at 20.
QSpinBox* widthSpinBox(QWidget* parent, QRect geometry, int minimum, int value)
{
    auto* box = new QSpinBox(parent);
    box->setGeometry(geometry);
    box->setRange(minimum, 20);
    box->setValue(value);
    // The fixed width overrides the 50-pixel width in the geometry, so the box ends up 40 pixels
    // wide.
    box->setFixedWidth(40);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return box;
}

QSlider* widthSlider(QWidget* parent, QRect geometry, int minimum, int value)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setGeometry(geometry);
    slider->setRange(minimum, 20);
    slider->setValue(value);
    // Likewise, the slider ends up 80 pixels wide rather than the 200 given in its geometry.
    slider->setFixedWidth(80);
    return slider;
}

}  // namespace

penWidthWidget::penWidthWidget(QWidget* editor) : QWidget(editor)
{
    QPalette pal = palette();
    pal.setColor(QPalette::All, QPalette::Window, QColor(190, 219, 243));
    setPalette(pal);
    setAutoFillBackground(true);

    openLabel = new QLabel(tr("openpenwidth"), this);
    openLabel->setGeometry(20, 5, 70, 20);
    openLabel->setMinimumWidth(90);
    openSpin = widthSpinBox(this, QRect(100, 5, 50, 20), 3, 6);
    openSliderWidget = widthSlider(this, QRect(160, 5, 200, 20), 3, 6);
    closedLabel = new QLabel(tr("closepenwidth"), this);
    closedLabel->setGeometry(390, 5, 70, 20);
    closedLabel->setMinimumWidth(90);
    closedSpin = widthSpinBox(this, QRect(480, 5, 50, 20), 1, 2);
    closedSliderWidget = widthSlider(this, QRect(540, 5, 200, 20), 1, 2);

    connect(openSpin, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &penWidthWidget::slotChangeOpenSlider);
    connect(closedSpin, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &penWidthWidget::slotChangeCloseSlider);
    // The editor hears of a change through its slot slotSetPenWidth().
    if (editor) {
        // The SIGNAL/SLOT string form lets the int valueChanged reach a slot that takes no
        // argument; the slot is looked up by name at run time, so a missing slot only shows up as
        // a runtime warning.
        connect(openSpin, SIGNAL(valueChanged(int)), editor, SLOT(slotSetPenWidth()));
        connect(closedSpin, SIGNAL(valueChanged(int)), editor, SLOT(slotSetPenWidth()));
    }
    connect(openSliderWidget, &QSlider::valueChanged, this, &penWidthWidget::slotChangeOpenSpinbox);
    connect(closedSliderWidget, &QSlider::valueChanged, this, &penWidthWidget::slotChangeCloseSpinbox);
}

void penWidthWidget::slotChangeOpenSlider(int width1)
{
    openWidthValue = width1;
    // Example: moving the slider to 9 calls slotChangeOpenSpinbox, which sets the spin box; the
    // spin box's valueChanged then lands here, finds both already at 9 and sets nothing more.
    if (openSliderWidget->value() != width1)
        openSliderWidget->setValue(width1);
    if (openSpin->value() != width1)
        openSpin->setValue(width1);
}

void penWidthWidget::slotChangeCloseSlider(int width2)
{
    closedWidthValue = width2;
    if (closedSliderWidget->value() != width2)
        closedSliderWidget->setValue(width2);
    if (closedSpin->value() != width2)
        closedSpin->setValue(width2);
}

// The slider side only updates the spin box; the spin box's own valueChanged then notifies the
// editor and runs slotChangeOpenSlider.
void penWidthWidget::slotChangeOpenSpinbox(int width1)
{
    openWidthValue = width1;
    if (openSpin->value() != width1)
        openSpin->setValue(width1);
}

void penWidthWidget::slotChangeCloseSpinbox(int width2)
{
    closedWidthValue = width2;
    if (closedSpin->value() != width2)
        closedSpin->setValue(width2);
}

}  // namespace Curvalio
}  // namespace ZEL
