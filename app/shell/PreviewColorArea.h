#pragma once

#include <QColor>
#include <QWidget>

// Two halves side by side: the colour the picker started from on the left,
// the colour being picked on the right.
class PreviewColorArea : public QWidget {
    Q_OBJECT

public:
    explicit PreviewColorArea(QWidget* parent = nullptr);

    // Repaints at once.
    void setInitColor(const QColor& color);
    void setNewColor(const QColor& color);
    QColor initColor() const { return initialColor; }
    QColor newColor() const { return updatedColor; }

signals:
    void svChangedSignal(int, int, int);

public slots:
    // Shows the colour (h, s, v) as the new colour and passes it on.
    void svChangedSlot(int h, int s, int v);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QColor initialColor = Qt::black;
    QColor updatedColor = Qt::black;
};
