/*
 * Builds a fixed-height row of logo, edition label, user button and three window buttons, all
 * acting on the host window given to the constructor; a null host makes them do nothing. Dragging
 * runs through three handlers: a press records where in the window the cursor is, moves keep that
 * point under the cursor, and a release ends the drag. The maximise button flips the bar's own
 * flag and icon, then either calls the host's slot or swaps the host's geometry itself.
 */
#include "app/shell/MainwindowTitleBar.h"

#include "app/shell/ShellResources.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

#include <utility>

namespace ZEL {

namespace {

// A button text shows '&' as a shortcut marker; a name is shown as it is.
QString plainButtonText(QString text)
{
    // 'A&B' becomes 'A&&B', which the button shows as A&B instead of underlining B.
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

}  // namespace

MainwindowTitleBar::MainwindowTitleBar(QWidget* window, int height, QColor colour,
                                       AccountAccess account)
    : QWidget(window)
    , hostWindow(window)
    , accountAccess(std::move(account))
    , barColour(colour)
    , barHeight(height)
{
    initShellResources();
    setObjectName(QStringLiteral("mainTitleBar"));
    setAutoFillBackground(true);

    logoButton = new QPushButton(this);
    logoButton->setIcon(QIcon(QStringLiteral("://tarvo")));
    logoButton->setObjectName(QStringLiteral("ICON"));

    editionLabel = new QLabel(this);
    editionLabel->setText(tr("KORVI") + tr("EDU Version"));
    editionLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    editionLabel->setFixedHeight(height);
    editionLabel->setObjectName(QStringLiteral("TitleLabel"));

    userButtonWidget = new QToolButton(this);
    userButtonWidget->setObjectName(QStringLiteral("USER_TOOLBUTTON"));
    userButtonWidget->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    userButtonWidget->setIcon(QIcon(QStringLiteral(":toolbox/icon")));
    userButtonWidget->setIconSize(QSize(height / 2, height / 2));
    // The name is read once here. With no callback, the button shows only the translated prefix.
    const QString userName = accountAccess.userName ? accountAccess.userName() : QString();
    userButtonWidget->setText(plainButtonText(tr("current login user") + userName));
    // The button is four bar heights wide: a 40-pixel bar gives a 160 x 40 button.
    userButtonWidget->setFixedSize(4 * height, height);
    // This is connected only when set, because calling an empty std::function throws
    // std::bad_function_call.
    if (accountAccess.showAccount)
        connect(userButtonWidget, &QToolButton::clicked, this, accountAccess.showAccount);

    minimizeButton = new QPushButton(this);
    minimizeButton->setObjectName(QStringLiteral("MINIMIZE"));
    connect(minimizeButton, &QPushButton::clicked, this, [this] {
        if (hostWindow)
            hostWindow->showMinimized();
    });

    maximizeButtonWidget = new QPushButton(this);
    maximizeButtonWidget->setObjectName(QStringLiteral("MAXIMIZE"));
    maximizeButtonWidget->setIcon(QIcon(QStringLiteral(":/toolbox/maximize")));
    maximizeButtonWidget->setIconSize(QSize(40, 40));
    connect(maximizeButtonWidget, &QPushButton::clicked, this, &MainwindowTitleBar::toggleMaximize);

    closeButton = new QPushButton(this);
    closeButton->setObjectName(QStringLiteral("CLOSE"));
    connect(closeButton, &QPushButton::clicked, this, [this] {
        if (hostWindow)
            hostWindow->close();
    });

    rowLayout = new QHBoxLayout(this);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(0);
    rowLayout->addWidget(logoButton, 0, Qt::AlignLeft | Qt::AlignVCenter);
    // The label's stretch factor of 1 takes the free width, pushing the user and window buttons to
    // the right end.
    rowLayout->addWidget(editionLabel, 1, Qt::AlignLeft | Qt::AlignVCenter);
    rowLayout->addSpacing(1);
    rowLayout->addWidget(userButtonWidget, 0, Qt::AlignRight | Qt::AlignVCenter);

    windowButtons = new QHBoxLayout;
    windowButtons->setContentsMargins(0, 0, 0, 0);
    windowButtons->addWidget(minimizeButton, 0, Qt::AlignRight | Qt::AlignVCenter);
    windowButtons->addWidget(maximizeButtonWidget, 0, Qt::AlignRight | Qt::AlignVCenter);
    windowButtons->addWidget(closeButton, 0, Qt::AlignRight | Qt::AlignVCenter);
    rowLayout->addLayout(windowButtons);

    setFixedHeight(height);
}

void MainwindowTitleBar::toggleMaximize()
{
    // The icon is chosen from the state before the flip. Going to maximised shows the normalize
    // icon; going back shows the maximize icon.
    maximizeButtonWidget->setIcon(QIcon(maximized ? QStringLiteral(":/toolbox/maximize")
                                                : QStringLiteral(":/toolbox/normalize")));
    maximized = !maximized;
    if (!hostWindow)
        return;
    // indexOfMethod needs the normalized signature with its parentheses, while invokeMethod takes
    // the bare name.
    const int slot =
        hostWindow->metaObject()->indexOfMethod("slotShowMaximizeOrNormalize()");
    if (slot >= 0) {
        QMetaObject::invokeMethod(hostWindow, "slotShowMaximizeOrNormalize");
        return;
    }
    // A window without the main window's slot: switch between the available
    // desktop area and the geometry it had before.
    if (maximized) {
        // The geometry is saved only on the way in, so restoring returns to the geometry before
        // the last maximise. Before any maximise the rect is invalid and nothing is restored.
        geometryBeforeMaximize = hostWindow->geometry();
        // Falls back to the primary screen when the window reports none.
        QScreen* screen = hostWindow->screen();
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen)
            hostWindow->setGeometry(screen->availableGeometry());
    } else if (geometryBeforeMaximize.isValid()) {
        hostWindow->setGeometry(geometryBeforeMaximize);
    }
}

void MainwindowTitleBar::mousePressEvent(QMouseEvent* event)
{
    // Any mouse button starts a drag. A press while already dragging keeps the first offset.
    if (dragging || !hostWindow)
        return;
    dragging = true;
    // The offset is the press point in window coordinates. Pressed at (30, 10), a cursor later at
    // global (500, 300) puts the window at (470, 290).
    dragOffset = mapTo(hostWindow, event->pos());
}

void MainwindowTitleBar::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging && hostWindow)
        hostWindow->move(event->globalPos() - dragOffset);
}

void MainwindowTitleBar::mouseReleaseEvent(QMouseEvent* event)
{
    Q_UNUSED(event);
    if (dragging) {
        dragging = false;
        dragOffset = QPoint(0, 0);
    }
}

void MainwindowTitleBar::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setBrush(QBrush(barColour));
    // Starting at -1 puts the outline's top and left edges outside the widget.
    painter.drawRect(QRect(QPoint(-1, -1), QPoint(width() - 1, height() - 1)));
}

}  // namespace ZEL
