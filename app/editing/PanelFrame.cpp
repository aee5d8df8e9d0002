/*
 * Builds the parts shared by the editing panels' frames: a mask that clips a widget to a rounded
 * rectangle, and a 40-pixel-high title bar with an icon button, a title label and a close button,
 * which goes back to the caller for connecting.
 */
#include "app/editing/PanelFrame.h"

#include <QBitmap>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QWidget>

namespace ZEL {

void PanelFrame::roundCorners(QWidget* widget, double radius)
{
    // The mask takes the widget's current size, so the widget must already have its final size; a
    // later resize keeps the old outline.
    QBitmap mask(widget->size());
    mask.fill(Qt::color0);
    QPainter painter(&mask);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(Qt::color1, Qt::SolidPattern));
    painter.drawRoundedRect(mask.rect(), radius, radius);
    painter.end();
    widget->setMask(mask);
}

QWidget* PanelFrame::titleBar(QWidget* parent, const QString& objectName, const QString& title,
                              int width, bool iconLeft, QPushButton** closeButton)
{
    auto* bar = new QWidget(parent);
    bar->setObjectName(objectName);
    bar->setFixedSize(width, 40);
    bar->setFixedHeight(40);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* icon = new QPushButton(bar);
    icon->setObjectName(QStringLiteral("ICON"));
    icon->setIcon(QIcon(QStringLiteral("://tarvo")));
    if (iconLeft)
        layout->addWidget(icon, 0, Qt::AlignLeft);
    else
        layout->addWidget(icon);
    // The stretches on both sides of the label keep the title centred between the icon and the
    // close button.
    layout->addStretch();

    auto* label = new QLabel(title, bar);
    label->setObjectName(QStringLiteral("TitleLabel"));
    label->setFixedHeight(40);
    layout->addWidget(label);
    layout->addStretch();

    auto* close = new QPushButton(bar);
    close->setObjectName(QStringLiteral("CLOSE"));
    layout->addWidget(close, 0, Qt::AlignRight);
    if (closeButton)
        *closeButton = close;
    return bar;
}

}  // namespace ZEL
