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

    QColor currentColor() const { return m_current; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int m_size = 0;
    QPainterPath m_triangle;
    QColor m_current;
    QColor m_normal;
    QColor m_hover;
    QMenu* m_menu = nullptr;  // not owned
};

}  // namespace ZEL
