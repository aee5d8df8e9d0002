#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

class BasicColorItem;

// The picker's fixed palette: seven rows of eight swatches, greys first,
// then the bright colours and five rows of their tints and shades.
class BasicColorArea : public QWidget {
    Q_OBJECT

public:
    explicit BasicColorArea(QWidget* parent = nullptr);

    // The swatches row by row, left to right.
    QList<BasicColorItem*> items() const { return colorItems; }

signals:
    void colorItemSelcSignal(QColor);

private:
    QList<BasicColorItem*> colorItems;
};
