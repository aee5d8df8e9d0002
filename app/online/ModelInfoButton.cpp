/*
 * Shows one warehouse model on a 120-pixel tool button whose picture, name and HTML tool tip
 * slotUpdateByInfo draws from a shared ModelInfo record. During a download, showProgressText puts
 * progress lines in a smaller font under a shrunk picture until the next slotUpdateByInfo restores
 * both. Clicks and context menus become signals carrying the record's mid; with no record each
 * method does nothing or returns an empty name.
 */
#include "app/online/ModelInfoButton.h"

#include "common/meshfile/RegularPicture.h"

#include <QContextMenuEvent>
#include <QDateTime>
#include <QIcon>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionToolButton>

namespace ZEL::Warehouse {

namespace {

// Edge of the picture in pixels on the 120-pixel button.
constexpr int kIcon = 100;  // the account widgets use the scale factor 1

}  // namespace

ModelInfoButton::ModelInfoButton(std::shared_ptr<ModelInfo> r, QWidget* parent)
    : QToolButton(parent)
    , record(std::move(r))
{
    setIconSize(QSize(kIcon, kIcon));
    setFixedSize(120, 120);
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    connect(this, &QToolButton::clicked, this, &ModelInfoButton::slotLoadModel);
    slotUpdateByInfo();
}

QString ModelInfoButton::modelName() const
{
    return record ? record->name : QString();
}

QString ModelInfoButton::sizeText(qint64 bytes)
{
    const qint64 k = bytes / 1024;
    // KB below 11 MB: 5,242,880 bytes gives k = 5120 and "5120 KB"; 12,000,000 bytes gives k =
    // 11718, 11718 / 1024 = 11, and "12 MB".
    if (k / 1024 <= 10)
        return QString::number(k) + QStringLiteral(" KB");
    return QString::number(k / 1024 + 1) + QStringLiteral(" MB");
}

int ModelInfoButton::lineRoom() const
{
    // As QToolButton::sizeHint() measures a text: the style's frame and a
    // space on either side come on top of its width.
    QStyleOptionToolButton option;
    initStyleOption(&option);
    const QSize frame = style()->sizeFromContents(QStyle::CT_ToolButton, &option, QSize(0, 0), this);
    return width() - frame.width() - 2 * fontMetrics().horizontalAdvance(QLatin1Char(' '));
}

void ModelInfoButton::showProgressText(const QString& text)
{
    QFont f = font();
    // The smaller font is set before measuring, so lineRoom and elidedText use its metrics.
    f.setPointSize(8);
    setFont(f);
    QStringList lines = text.split(QLatin1Char('\n'));
    const int room = lineRoom();
    for (QString& line : lines)
        line = fontMetrics().elidedText(line, Qt::ElideMiddle, room);
    setText(lines.join(QLatin1Char('\n')));
    // The text goes under the picture: the picture gives up the height the
    // text needs beyond the button's.
    setIconSize(QSize(kIcon, kIcon));
    // sizeHint is measured with the full icon just set; a hint of 140 on a 120-high button gives
    // over = 20 and an 80-pixel icon, never below kIcon / 4 = 25.
    const int over = sizeHint().height() - height();
    if (over > 0) {
        const int side = qMax(kIcon - over, kIcon / 4);
        setIconSize(QSize(side, side));
    }
}

void ModelInfoButton::slotUpdateByInfo()
{
    if (!record)
        return;
    // Undoes any shrinking left by showProgressText.
    setIconSize(QSize(kIcon, kIcon));
    const QString question = QStringLiteral(":/toolbox/question");
    // A status outside the four known ones keeps the icon already shown.
    if (record->status == ModelInfo::Nothing || record->status == ModelInfo::Failed) {
        setIcon(QIcon(question));
    } else if (record->status == ModelInfo::Complete || record->status == ModelInfo::PictureOnly) {
        // Decoded at the button's size, however large the picture file is.
        const QImage picture = RegularPicture::read(record->localPath + QStringLiteral(".png"),
                                                    QSize(kIcon, kIcon));
        setIcon(picture.isNull() ? QIcon(question) : QIcon(QPixmap::fromImage(picture)));
    }
    QFont f = font();
    f.setPointSize(10);
    setFont(f);
    setText(record->name);

    QString tip = tr("Name: ") + record->name;
    if (record->status == ModelInfo::Failed) {
        tip += QStringLiteral("\n") + tr("Status: ") + tr("Error");
    } else if (record->status == ModelInfo::Complete) {
        tip += QStringLiteral("\n") + tr("Status: ") + tr("Normal");
        if (record->fileSize > 0)
            tip += QStringLiteral("\n") + tr("Size: ") + sizeText(record->fileSize);
        // A date below 1 reads as "1 year ago"; otherwise it is taken as seconds since the epoch.
        tip += QStringLiteral("\n") + tr("Date: ") +
               (record->date < 1 ? tr("1 year ago")
                                 : QDateTime::fromSecsSinceEpoch(record->date)
                                       .toString(QStringLiteral("yyyy/MM/dd")));
    }
    // The problem line is added before escaping, so it is escaped with the name; each newline then
    // becomes <br> and a pre-wrap paragraph keeps runs of spaces.
    if (!problem.isEmpty())
        tip += QStringLiteral("\n") + problem;
    // The name comes from the service: shown as plain text.
    setToolTip(tip.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"))
                   .prepend(QStringLiteral("<p style='white-space:pre-wrap'>")));
}

void ModelInfoButton::slotLoadModel()
{
    if (record)
        emit loadModelFile(record->mid);
}

void ModelInfoButton::contextMenuEvent(QContextMenuEvent* event)
{
    if (record)
        emit showMenu(event->globalPos(), record->mid);
}

}  // namespace ZEL::Warehouse
