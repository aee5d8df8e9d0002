#include "plugins/lathe/curveeditor/ExternalButtonsWidget.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QToolButton>

namespace ZEL {
namespace Curvalio {

namespace {

constexpr qreal kSmallestLabelPoints = 6.0;

// Sets the label in a smaller font, half a point at a time, until it fits the
// button's width inside the label margins; a label that fits keeps its font.
void fitLabel(QToolButton* button)
{
    const int room = button->width() - 2 * ExternalButtonsWidget::labelMargin;
    QFont font = button->font();
    qreal points = font.pointSizeF();
    if (points <= 0.0)
        points = QFontMetricsF(font).height() * 0.75;
    bool shrunk = false;
    while (QFontMetrics(font).horizontalAdvance(button->text()) > room
           && points - 0.5 >= kSmallestLabelPoints) {
        points -= 0.5;
        font.setPointSizeF(points);
        shrunk = true;
    }
    if (shrunk)
        button->setFont(font);
}

}  // namespace

ExternalButtonsWidget::ExternalButtonsWidget(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(tr("Functions"));
    layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    setFixedSize(324, 74);
}

void ExternalButtonsWidget::addButton(QToolButton* button)
{
    button->setParent(this);
    buttonList.append(button);
    button->setIconSize(QSize(46, 46));
    button->setFixedSize(54, 74);
    fitLabel(button);
    layout->addWidget(button, 0, Qt::AlignLeft);
}

}  // namespace Curvalio
}  // namespace ZEL
