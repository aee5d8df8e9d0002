#pragma once

#include <QColor>
#include <QPainterPath>
#include <QWidget>

class QMenu;

namespace ZEL {

// The small triangle in the lower right corner of a popup tool button; a
// press opens the button's menu.
class CornerPopupWidget : public QWidget {
public:
    CornerPopupWidget(QWidget* parent, int size, QMenu* menu, QColor normal, QColor hover);

    QColor currentColor() const { return shownColor; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int cornerSize = 0;
    QPainterPath triangle;
    QColor shownColor;
    QColor normalColor;
    QColor hoverColor;
    QMenu* popupMenu = nullptr;  // not owned
};

}  // namespace ZEL
