#pragma once

#include <QColor>
#include <QMap>
#include <QWidget>

class BasicColorItem;

// The row of six user colours. Added colours fill the slots from the left;
// the seventh replaces the first, and so on round the row.
class CustomColorArea : public QWidget {
    Q_OBJECT

public:
    explicit CustomColorArea(QWidget* parent = nullptr);

    void addColor(const QColor& color);
    // The swatch of slot 0..5; null outside that range.
    BasicColorItem* item(int slot) const { return colorItems.value(slot, nullptr); }

signals:
    void colorItemSelcSignal(QColor);

private:
    QMap<int, BasicColorItem*> colorItems;
    int addedCount = 0;
};
