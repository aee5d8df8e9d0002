/*
 * Shows the nets as movable, selectable items. loadParts builds one TrianglePart per record,
 * reshapes its points with bestRotation and scalePart, and centres it. partList owns the parts,
 * and clearParts deletes them. A repeating timer reports the selected index.
 */
#include "plugins/unfold/sheet/PaperViewWidget.h"

#include "plugins/unfold/sheet/TrianglePart.h"
#include "plugins/unfold/unfolder/UnfoldLog.h"

#include <QGraphicsScene>
#include <QKeyEvent>
#include <QWheelEvent>

namespace ZEL {

PaperViewWidget::PaperViewWidget(QWidget* parent) : QGraphicsView(parent)
{
    setDragMode(QGraphicsView::ScrollHandDrag);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    // A repeating timer; each tick emits the selection whether it changed or not.
    startTimer(kSelectionInterval, Qt::CoarseTimer);
}

void PaperViewWidget::clearParts()
{
    for (TrianglePart* part : partList) {
        if (part->scene())
            part->scene()->removeItem(part);
        delete part;
    }
    partList.clear();
}

void PaperViewWidget::loadParts(const std::vector<NetRecord*>& records)
{
    qCDebug(unfoldLog) << "loading part";
    clearParts();
    for (size_t i = 0; i < records.size(); ++i) {
        qCDebug(unfoldLog) << "creating triangle part i=:" << i;
        auto* part = new TrianglePart(*records[i], static_cast<int>(i));
        // bestRotation rewrites the points; the -90 turn below is the item's own rotation on top
        // of that.
        bestRotation(part);
        const QRectF box = part->boundingRect();
        if (box.width() > box.height())
            part->setRotation(-90);
        if (scene())
            scene()->addItem(part);
        partList.append(part);
    }
    const QRect area = rect();
    // Integer arithmetic: a view rect from 0 to 799 gives a centre x of 399.
    const QPointF centre((area.left() + area.right()) / 2, (area.top() + area.bottom()) / 2);
    for (TrianglePart* part : partList) {
        // Each part is scaled about its own box centre, then moved so that centre, mapped through
        // the item's rotation, lands on the view centre.
        scalePart(part, 1.2f);
        const QPointF offset = centre - part->mapToScene(part->boundingRect().center());
        part->moveBy(offset.x(), offset.y());
    }
}

int PaperViewWidget::selectedIndex() const
{
    for (int i = 0; i < partList.size(); ++i)
        if (partList[i]->isSelected())
            return i;
    return -1;
}

void PaperViewWidget::timerEvent(QTimerEvent*)
{
    emit ithPartSelected(selectedIndex());
}

void PaperViewWidget::keyPressEvent(QKeyEvent* event)
{
    const int i = selectedIndex();
    if (i < 0)
        return;
    if (event->key() == Qt::Key_Comma)
        partList[i]->setRotation(partList[i]->rotation() + 10);
    else if (event->key() == Qt::Key_Period)
        partList[i]->setRotation(partList[i]->rotation() - 10);
}

void PaperViewWidget::wheelEvent(QWheelEvent* event)
{
    // Only the vertical delta counts: 120 zooms in by 1.1, while -120 or 0 zooms out by 1/1.1.
    const float factor = event->angleDelta().y() < 1 ? 1 / 1.1f : 1.1f;
    scale(factor, factor);
}

}  // namespace ZEL
