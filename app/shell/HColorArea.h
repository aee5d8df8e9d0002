#pragma once

#include <QPixmap>
#include <QWidget>

// The hue bar: a vertical rainbow with red at both ends and the hue growing
// upwards, and a black triangle marking the current hue. Pressing or
// dragging on it picks a hue.
class HColorArea : public QWidget {
    Q_OBJECT

public:
    explicit HColorArea(QWidget* parent = nullptr);

    // Moves the marker to the hue without a signal.
    void setHue(int h);
    int hue() const { return currentHue; }
    // Marker position, 0 at the bottom of the bar and 1 at its top.
    double position() const { return markerPosition; }

signals:
    void hueChangedSignal(int);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void pickAt(int y);

    QPixmap bar;
    double markerPosition = 0.0;
    int currentHue = 0;
    int barHeight = 130;
    int barWidth = 10;
    int barTop = 0;
};
