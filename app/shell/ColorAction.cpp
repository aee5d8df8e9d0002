#include "app/shell/ColorAction.h"

#include "app/shell/ShellResources.h"

#include <QIcon>

namespace ZEL {

ColorAction::ColorAction(bool hole, QObject* parent)
    : QAction(parent)
    , holeMode(hole)
{
    initShellResources();
    setIcon(QIcon(QStringLiteral(":/toolbar/hole")));
    connect(this, &QAction::triggered, this, &ColorAction::slotClicked);
}

void ColorAction::slotClicked()
{
    // The manager leaves the colours as they are when it makes holes.
    emit signalColorChanged(Vec4(0.0, 0.0, 0.0, 0.0), holeMode);
}

}  // namespace ZEL
