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

    int hue() const { return m_hue; }
    int saturation() const { return m_saturation; }
    int value() const { return m_value; }
    int areaWidth() const { return m_width; }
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

    int m_hue = 0;
    int m_saturation = 0;
    int m_value = 0;
    int m_height = 130;
    QPixmap m_hueLayer;
    QPixmap m_shadeLayer;
    int m_width = 0;
};
