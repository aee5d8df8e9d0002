#pragma once

#include <QColor>
#include <QToolButton>

namespace ZEL {
namespace Curvalio {

// A colour swatch button of the colour panel. Type 0 is the line-colour
// button, 1 the fill-colour button (a click selects which colour the swatches
// set), 2 a palette swatch (a click hands its colour on). State: 0 normal,
// 1 hovered, 2 selected.
class ColorButton : public QToolButton {
    Q_OBJECT

public:
    ColorButton(int buttonType, const QColor& color, QWidget* parent = nullptr);

    void setSwatchSize(int width, int height);
    QColor color() const { return colorValue; }
    void setColor(const QColor& c);
    int buttonType() const { return buttonTypeValue; }
    int state() const { return stateValue; }
    void setState(int state);

signals:
    void signalColorSelected(QColor color);
    void signalTypeSelected(int button_type);

public slots:
    void slotColorSelect();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int swatchWidth = 30;
    int swatchHeight = 30;
    QColor colorValue;
    int buttonTypeValue;
    int stateValue = 0;
};

}  // namespace Curvalio
}  // namespace ZEL
