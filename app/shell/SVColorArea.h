#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>

// The saturation-value field: saturation grows to the right, value upwards,
// over the current hue. A ring marks the current point; it is white on the
// darker half of the field and black on the lighter half.
class SVColorArea : public QWidget {
    Q_OBJECT

public:
    explicit SVColorArea(QWidget* parent = nullptr);

    // Sets the width in pixels the field spans and redraws its layers.
    void setAreaWidth(int w);
    // Takes hue, saturation and value of the colour and reports them.
    void setColor(const QColor& color);
    // The setters below change the field without a signal.
    void setHsv(int h, int s, int v);
    void setHue(int h);
    void setSaturation(int s);
    void setValue(int v);

    int hue() const { return currentHue; }
    int saturation() const { return currentSaturation; }
    int value() const { return currentValue; }
    int areaWidth() const { return fieldWidth; }
    // The colour of the marker ring for the current value.
    QColor markerColor() const;

signals:
    void svChangedSignal(int, int, int);

public slots:
    void hueChangedSlot(int h);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void drawHueLayer();
    void pickAt(const QPoint& pos);

    int currentHue = 0;
    int currentSaturation = 0;
    int currentValue = 0;
    int fieldHeight = 130;
    QPixmap hueLayer;
    QPixmap shadeLayer;
    int fieldWidth = 0;
};
