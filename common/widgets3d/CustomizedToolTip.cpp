#include "common/widgets3d/CustomizedToolTip.h"

#include "common/widgets3d/Widgets3dResources.h"

#include <QBitmap>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace ZEL {

namespace {

// The picture widened to width by stretching its middle third; the left
// third (with the pointer) and the right third keep their pixels.
QImage widened(const QImage& picture, int width)
{
    if (picture.isNull() || width <= picture.width())
        return picture;
    const int h = picture.height();
    const int end = picture.width() / 3;
    QImage out(width, h, QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRect(0, 0, end, h), picture, QRect(0, 0, end, h));
    painter.drawImage(QRect(end, 0, width - 2 * end, h), picture,
                      QRect(end, 0, picture.width() - 2 * end, h));
    painter.drawImage(QRect(width - end, 0, end, h), picture,
                      QRect(picture.width() - end, 0, end, h));
    return out;
}

}  // namespace

CustomizedToolTip::CustomizedToolTip(QWidget* parent, int width, int height,
                                     const QString& text)
    : QLabel(parent), label(nullptr)
{
    ensureWidgets3dResources();
    picture = QImage(QStringLiteral(":/scene/tooltip"))
                  .scaled(width, height, Qt::KeepAspectRatio, Qt::FastTransformation)
                  .convertToFormat(QImage::Format_ARGB32);

    label = new QLabel(this);
    label->move(0, 0);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);

    auto* layout = new QHBoxLayout;
    layout->setAlignment(Qt::AlignLeft);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    setLayout(layout);

    setTipText(QStringLiteral(" ") + text);
}

CustomizedToolTip::~CustomizedToolTip() = default;

void CustomizedToolTip::setTipText(const QString& text)
{
    label->setText(text);
    fitToText();
}

void CustomizedToolTip::fitToText()
{
    // The text stays clear of the pointer on the left and of the rounded
    // end on the right, centred between equal margins.
    const int margin = picture.width() / 6;
    const int textWidth = label->fontMetrics().horizontalAdvance(label->text());
    const int width = std::max(picture.width(), textWidth + 2 * margin);
    const QImage box = widened(picture, width);
    const QSize size = box.isNull() ? QSize(width, picture.height()) : box.size();
    if (this->size() == size && label->size() == size && !pixmap(Qt::ReturnByValue).isNull())
        return;
    setFixedSize(size);
    label->setFixedSize(size);
    // The tooltip takes the picture's outline.
    if (!box.isNull()) {
        setMask(QBitmap::fromImage(box.createAlphaMask()));
        setPixmap(QPixmap::fromImage(box));
    }
}

void CustomizedToolTip::showEvent(QShowEvent* event)
{
    label->ensurePolished();
    fitToText();
    QLabel::showEvent(event);
}

}  // namespace ZEL
