#include "plugins/lathe/curveeditor/ExternalButtonsWidget.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace ZEL {
namespace Curvalio {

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
    layout->addWidget(button, 0, Qt::AlignLeft);
}

}  // namespace Curvalio
}  // namespace ZEL
