#include "app/shell/PresetsButton.h"

#include "app/editing/OperationManager.h"
#include "common/UiGlobals.h"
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
    , m_path(path)
    , m_name(name)
    , m_colour(colour)
    , m_manager(OperationManager::instance)
{
    const double scale = uiScaleFactor();
    QFont f = font();
    f.setPixelSize(int(12 * scale));
    setFont(f);

    const QPixmap picture(m_path + QStringLiteral(".png"));
    if (!picture.isNull())
        setIcon(QIcon(picture));
    const int side = int(100 * scale);
    setIconSize(QSize(side, side));
    setFixedSize(side, int(120 * scale));
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Names may come from file names: shown as plain text, without
    // mnemonics ("&") or markup.
    setText(QString(m_name).replace(QLatin1Char('&'), QLatin1String("&&")));
    setToolTip(Qt::mightBeRichText(m_name)
                   ? QStringLiteral("<p style='white-space:pre'>") + m_name.toHtmlEscaped() +
                         QStringLiteral("</p>")
                   : m_name);
    m_pressed = false;
    installEventFilter(this);
}

PresetsButton::~PresetsButton() = default;

QString PresetsButton::shapeFile() const
{
    const QString project = m_path + QStringLiteral(".tvm");
    if (QFileInfo(project).isFile())
        return project;
    return m_path + QStringLiteral(".stl");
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
    m_view = window() ? window()->findChild<RenderWidget*>() : nullptr;
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    if (m_manager)
        m_manager->slotOpenFile(shapeFile(), m_colour, 0);
}

void PresetsButton::dragTo(QMouseEvent* event)
{
    if (!m_pressed || !m_view || !m_manager)
        return;
    const QPoint origin = m_view->mapToGlobal(QPoint(0, 0));
    const QPoint global = event->globalPos();
    const int x = global.x() - origin.x();
    const int y = m_view->height() - (global.y() - origin.y());
    m_manager->moveImporter(x, y);
    m_view->update();
}

void PresetsButton::endDrag(QMouseEvent* event)
{
    // Only the end of a drag this button began places the model: a release
    // after another button's press leaves the manager alone.
    const bool dragging = m_pressed && event->button() == Qt::LeftButton;
    if (event->button() == Qt::LeftButton)
        m_pressed = false;
    if (dragging && m_view && m_manager) {
        const QPoint origin = m_view->mapToGlobal(QPoint(0, 0));
        const QPoint global = event->globalPos();
        const int x = global.x() - origin.x();
        const int y = global.y() - origin.y();
        const int w = m_view->width();
        const int h = m_view->height();
        if (x > 0 && x < w && y > 0 && y < h) {
            m_manager->mouseRelease(x, h - y, 0, 0);
            m_view->update();
        }
    }
    setCursor(Qt::ArrowCursor);
}

}  // namespace ZEL
