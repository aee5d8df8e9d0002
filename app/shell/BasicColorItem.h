#pragma once

#include <QColor>
#include <QLabel>

// One colour swatch of the picker: a 20 x 20 rounded square that shows a
// white outline while the mouse is over it and reports its colour when it is
// pressed with any button.
class BasicColorItem : public QLabel {
    Q_OBJECT

public:
    explicit BasicColorItem(const QColor& color, QWidget* parent = nullptr);

    // Stores the colour and redraws the swatch.
    void setColor(const QColor& color);
    QColor color() const { return currentColor; }
    bool isHovered() const { return mouseOver; }

signals:
    void itemClickedSignal(QColor);

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QColor currentColor;
    bool mouseOver = false;
};
