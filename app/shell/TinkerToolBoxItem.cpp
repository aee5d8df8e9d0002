/*
 * Implements one accordion section: a checkable picture button over a content widget that it
 * adopts and hides. A click toggles the content and closes every other item in the list given by
 * setBrother, then signals the parent TinkerToolBox to restack. Hover and open state choose among
 * the header pictures 1, 2 and 3.
 */
#include "app/shell/TinkerToolBoxItem.h"

#include "app/shell/TinkerToolBox.h"
#include "common/UiGlobals.h"

#include <QEvent>
#include <QIcon>
#include <QPixmap>
#include <QPushButton>

#include <algorithm>

TinkerToolBoxItem::TinkerToolBoxItem(int id, QWidget* content, const QString& title,
                                     QWidget* parent)
    : QWidget(parent)
    , contentWidget(content)
    , itemId(id)
    , titleText(title)
{
    button = new QPushButton(this);
    button->setObjectName(QStringLiteral("TINKER_ITEM"));
    button->installEventFilter(this);
    button->setCheckable(true);

    if (contentWidget) {
        // The content is adopted and hidden, so every section starts closed.
        contentWidget->setParent(this);
        contentWidget->hide();
    }
    setPicture(1);
    setHeaderIconSize();

    const int contentHeight = contentWidget ? contentWidget->height() : 0;
    // Takes the button's height as it is at construction together with the content's height and a
    // small gap; setExpandedHeight can replace this value.
    fullHeight = int(button->height() + contentHeight + 2 * uiScaleFactor());

    connect(button, &QPushButton::clicked, this, &TinkerToolBoxItem::slotOnClicked);
    // The click signal is connected only when the parent is a TinkerToolBox.
    if (auto* box = qobject_cast<TinkerToolBox*>(parent))
        connect(this, &TinkerToolBoxItem::signalItemClicked, box, &TinkerToolBox::slotItemClicked);
}

void TinkerToolBoxItem::setExpandedHeight(int height)
{
    fullHeight = height;
}

bool TinkerToolBoxItem::isOpen() const
{
    return contentWidget && !contentWidget->isHidden();
}

int TinkerToolBoxItem::itemHeight() const
{
    // An open section is at least fullHeight. For example, a 40 header, 200 of content and a
    // fullHeight of 150 give 240.
    if (isOpen())
        return std::max(button->height() + contentWidget->height(), fullHeight);
    return button->height();
}

void TinkerToolBoxItem::setBrother(QList<TinkerToolBoxItem*> brothers)
{
    siblings = std::move(brothers);
}

void TinkerToolBoxItem::slotClicked()
{
    // Acts like a user click, toggling this section.
    slotOnClicked(true);
}

void TinkerToolBoxItem::slotOnClicked(bool)
{
    if (contentWidget) {
        if (contentWidget->isHidden()) {
            setPicture(2);
            contentWidget->show();
            contentWidget->repaint();
        } else {
            // Picture 3 is the hovered look, shown because the pointer is still over the header
            // that was just clicked.
            setPicture(3);
            contentWidget->hide();
        }
    }
    for (TinkerToolBoxItem* brother : qAsConst(siblings)) {
        // The item itself is in the list and is skipped by id; null entries are skipped too.
        if (!brother || brother->getID() == itemId)
            continue;
        if (brother->contentWidget)
            brother->contentWidget->hide();
        brother->updatePicture();
        brother->button->setChecked(false);
    }
    // The parent restacks only after the siblings are closed, so the heights it reads are final.
    emit signalItemClicked();
    setHeaderIconSize();
}

bool TinkerToolBoxItem::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == button) {
        if (event->type() == QEvent::Enter) {
            // An open section keeps its open picture while hovered.
            if (!isOpen())
                setPicture(3);
        } else if (event->type() == QEvent::Leave) {
            updatePicture();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TinkerToolBoxItem::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The header has a fixed scaled size whatever the item's width.
    button->resize(int(280 * uiScaleFactor()), int(40 * uiScaleFactor()));
    if (contentWidget) {
        // Content sits under the header, indented 30 pixels unless it is itself a nested box.
        const int x = qobject_cast<TinkerToolBox*>(contentWidget) ? 0 : 30;
        contentWidget->move(x, button->height());
    }
}

void TinkerToolBoxItem::setPicture(int state)
{
    const QPixmap picture(QStringLiteral(":/toolbox/") + titleText + QString::number(state));
    // A missing picture gives an empty icon instead of a broken one.
    button->setIcon(picture.isNull() ? QIcon() : QIcon(picture));
}

void TinkerToolBoxItem::updatePicture()
{
    setPicture(isOpen() ? 2 : 1);
}

void TinkerToolBoxItem::setHeaderIconSize()
{
    button->setIconSize(QSize(int(280 * uiScaleFactor()), int(40 * uiScaleFactor())));
}
