/*
 * Stacks accordion sections top to bottom and sizes itself to their total height. Each
 * TinkerToolBoxItem signals a click, this box restacks, and the box then emits signalSizeChanged.
 * A box that sits inside another box's section forwards that signal, so the outer box restacks
 * too.
 */
#include "app/shell/TinkerToolBox.h"

#include "app/shell/ShellResources.h"
#include "app/shell/TinkerToolBoxItem.h"
#include "common/UiGlobals.h"

#include <QPushButton>

#include <algorithm>

TinkerToolBox::TinkerToolBox(QWidget* parent)
    : QWidget(parent)
{
    // Registers the shell's resources so that the section header pictures load.
    ZEL::initShellResources();
    resize(width(), int(10 * uiScaleFactor()));
}

void TinkerToolBox::addItem(QWidget* content, const QString& title, int height)
{
    // The item's id is its index, which the items compare to tell themselves apart from their
    // siblings.
    auto* item = new TinkerToolBoxItem(sectionItems.size(), content, title, this);
    sectionItems.append(item);
    item->show();
    if (height > 0)
        item->setExpandedHeight(height);
    item->getbutton()->resize(item->width(), int(40 * uiScaleFactor()));
    // A nested box's size changes restack this box as well.
    if (auto* nested = qobject_cast<TinkerToolBox*>(content))
        connect(nested, &TinkerToolBox::signalSizeChanged, this, &TinkerToolBox::slotItemClicked);
    // Every item gets the full list again, so earlier items also learn of the new one and can
    // close it.
    for (TinkerToolBoxItem* each : qAsConst(sectionItems))
        each->setBrother(sectionItems);
    slotItemClicked();
}

void TinkerToolBox::slotItemClicked()
{
    // Each item is placed directly under the one before. For example, two closed headers 40 high
    // sit at y 0 and 40, and the box becomes 80 high. The height never drops below 10 times the
    // scale.
    int y = 0;
    for (TinkerToolBoxItem* item : qAsConst(sectionItems)) {
        item->move(0, y);
        y += item->itemHeight();
    }
    resize(width(), std::max(y, int(10 * uiScaleFactor())));
    emit signalSizeChanged();
}

void TinkerToolBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Items follow the box's width; their heights come from itemHeight.
    for (TinkerToolBoxItem* item : qAsConst(sectionItems))
        item->resize(width(), item->itemHeight());
}
