/*
 * Builds the feedback dialog's thumbnail widget. The constructor scales the picture, sizes the
 * widget to fit it and places a close button whose click asks the dialog to remove this widget;
 * paintEvent draws the thumbnail at the top left.
 */
#include "app/online/AttachPictureWidget.h"

#include "app/online/FeedbackDialog.h"

#include <QPainter>
#include <QPushButton>
#include <QVariant>

AttachPictureWidget::AttachPictureWidget(FeedbackDialog* dialog, const QPixmap& picture, int size,
                                         int id, const QString& filePath)
    : QWidget(dialog)
    , filePath(filePath)
    , dialog(dialog)
    , size(size)
{
    setProperty("id", id);
    if (!picture.isNull()) {
        // The longer side becomes size: a 300 x 200 picture with size 80 becomes 80 x 53.
        scaled = picture.width() > picture.height()
                     ? picture.scaledToWidth(size, Qt::SmoothTransformation)
                     : picture.scaledToHeight(size, Qt::SmoothTransformation);
    }
    // A null picture still reserves a size x size square.
    setMinimumWidth(scaled.isNull() ? size : scaled.width());
    setMinimumHeight(size);
    auto* close = new QPushButton(this);
    close->setObjectName(QStringLiteral("CLOSE_SMALL"));
    close->setFixedSize(16, 16);
    // The button sits in the top right corner of the minimum width: x 64 when the width is 80.
    close->move(minimumWidth() - close->width(), 0);
    connect(close, &QPushButton::clicked, this, [this] { this->dialog->removePicture(this); });
}

void AttachPictureWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, scaled);
}
