#include "common/widgets3d/CustomizedToolTip.h"

#include "common/widgets3d/Widgets3dResources.h"

#include <QBitmap>
#include <QHBoxLayout>
#include <QImage>
#include <QPixmap>

namespace ZEL {

CustomizedToolTip::CustomizedToolTip(QWidget* parent, int width, int height,
                                     const QString& text)
    : QLabel(parent), label(nullptr)
{
    ensureWidgets3dResources();
    const QImage picture = QImage(QStringLiteral(":/scene/tooltip"))
                               .scaled(width, height, Qt::KeepAspectRatio, Qt::FastTransformation);
    setFixedSize(picture.size());

    label = new QLabel(this);
    label->setFixedSize(picture.size());
    label->move(0, 0);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    label->setText(QStringLiteral(" ") + text);

    auto* layout = new QHBoxLayout;
    layout->setAlignment(Qt::AlignLeft);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    setLayout(layout);

    // The tooltip takes the picture's outline.
    if (!picture.isNull()) {
        setMask(QBitmap::fromImage(picture.createAlphaMask()));
        setPixmap(QPixmap::fromImage(picture));
    }
}

CustomizedToolTip::~CustomizedToolTip() = default;

}  // namespace ZEL
