#include "app/shell/PresetsButton.h"

#include "app/editing/OperationManager.h"
#include "common/UiGlobals.h"
#include "common/meshfile/RegularPicture.h"
#include "common/view/RenderWidget.h"

#include <QEvent>
#include <QFileInfo>
#include <QIcon>
#include <QMouseEvent>
#include <QPixmap>
#include <QTextDocument>

namespace ZEL {

PresetsButton::PresetsButton(const QString& name, const QString& path, const QColor& colour,
                             QWidget* /*parent: set by the group's layout*/)
    : QToolButton(nullptr)
    , shapePath(path)
    , presetName(name)
    , presetColour(colour)
    , manager(OperationManager::instance)
{
    const double scale = uiScaleFactor();
    QFont f = font();
    f.setPixelSize(int(12 * scale));
    setFont(f);

    const QPixmap picture
        = QPixmap::fromImage(RegularPicture::read(shapePath + QStringLiteral(".png")));
    if (!picture.isNull())
        setIcon(QIcon(picture));
    const int side = int(100 * scale);
    setIconSize(QSize(side, side));
    setFixedSize(side, int(120 * scale));
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Names may come from file names: shown as plain text, without
    // mnemonics ("&") or markup.
    setText(QString(presetName).replace(QLatin1Char('&'), QLatin1String("&&")));
    setToolTip(Qt::mightBeRichText(presetName)
                   ? QStringLiteral("<p style='white-space:pre'>") + presetName.toHtmlEscaped() +
                         QStringLiteral("</p>")
                   : presetName);
    heldDown = false;
    installEventFilter(this);
}

PresetsButton::~PresetsButton() = default;

QString PresetsButton::shapeFile() const
{
    const QString project = shapePath + QStringLiteral(".tvm");
    if (QFileInfo(project).isFile())
        return project;
    return shapePath + QStringLiteral(".stl");
}

bool PresetsButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != this)
        return QToolButton::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter:
        setCursor(Qt::PointingHandCursor);
        break;
    case QEvent::MouseButtonPress:
        setCursor(Qt::ClosedHandCursor);
        startDrag(static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::MouseButtonDblClick:
        // The second press of a double click starts no second import, and
        // the tool button must not see it (it would stay down).
        return true;
    case QEvent::MouseMove:
        dragTo(static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::MouseButtonRelease:
        endDrag(static_cast<QMouseEvent*>(event));
        return true;
    default:
        break;
    }
    return QToolButton::eventFilter(watched, event);
}

void PresetsButton::startDrag(QMouseEvent* event)
{
    // The main window's 3D view.
    view = window() ? window()->findChild<RenderWidget*>() : nullptr;
    if (event->button() != Qt::LeftButton)
        return;
    heldDown = true;
    if (manager)
        manager->slotOpenFile(shapeFile(), presetColour, 0);
}

void PresetsButton::dragTo(QMouseEvent* event)
{
    if (!heldDown || !view || !manager)
        return;
    const QPoint origin = view->mapToGlobal(QPoint(0, 0));
    const QPoint global = event->globalPos();
    const int x = global.x() - origin.x();
    const int y = view->height() - (global.y() - origin.y());
    manager->moveImporter(x, y);
    view->update();
}

void PresetsButton::endDrag(QMouseEvent* event)
{
    // Every release over the view reaches the manager as a plain release at
    // that point, whichever button went down: an import still following the
    // mouse is placed there.
    heldDown = false;
    if (view && manager) {
        const QPoint origin = view->mapToGlobal(QPoint(0, 0));
        const QPoint global = event->globalPos();
        const int x = global.x() - origin.x();
        const int y = global.y() - origin.y();
        const int w = view->width();
        const int h = view->height();
        if (x > 0 && x < w && y > 0 && y < h) {
            manager->mouseRelease(x, h - y, 0, 0);
            view->update();
        }
    }
    setCursor(Qt::ArrowCursor);
}

}  // namespace ZEL
