#include "app/shell/CornerPopupWidget.h"

#include <QEvent>
#include <QMenu>
#include <QPainter>
#include <QRegion>

namespace ZEL {

CornerPopupWidget::CornerPopupWidget(QWidget* parent, int size, QMenu* menu, QColor normal,
                                     QColor hover)
    : QWidget(parent)
    , m_size(size)
    , m_current(normal)
    , m_normal(normal)
    , m_hover(hover)
    , m_menu(menu)
{
    setFixedSize(size, size);
    m_triangle.moveTo(size, size);
    m_triangle.lineTo(size, 0);
    m_triangle.lineTo(0, size);
    m_triangle.lineTo(size, size);
    setMask(QRegion(m_triangle.toFillPolygon().toPolygon()));
    installEventFilter(this);
}

bool CornerPopupWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this) {
        if (event->type() == QEvent::Enter) {
            m_current = m_hover;
            repaint();
        } else if (event->type() == QEvent::Leave) {
            m_current = m_normal;
            update();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CornerPopupWidget::mousePressEvent(QMouseEvent* event)
{
    Q_UNUSED(event);
    if (!m_menu || m_menu->isVisible())
        return;
    m_menu->popup(mapToGlobal(rect().bottomRight()));
}

void CornerPopupWidget::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.fillPath(m_triangle, isEnabled() ? m_current : QColor(Qt::gray));
}

}  // namespace ZEL
