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

namespace ZEL {

namespace {

// A button text shows '&' as a shortcut marker; a name is shown as it is.
QString plainButtonText(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

}  // namespace

MainwindowTitleBar::MainwindowTitleBar(QWidget* window, int height, QColor colour,
                                       AccountAccess account)
    : QWidget(window)
    , m_window(window)
    , m_colour(colour)
    , m_height(height)
{
    initShellResources();
    setObjectName(QStringLiteral("mainTitleBar"));
    setAutoFillBackground(true);

    m_logoButton = new QPushButton(this);
    m_logoButton->setIcon(QIcon(QStringLiteral("://tarvo")));
    m_logoButton->setObjectName(QStringLiteral("ICON"));

    m_editionLabel = new QLabel(this);
    m_editionLabel->setText(tr("KORVI") + tr("EDU Version"));
    m_editionLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_editionLabel->setFixedHeight(height);
    m_editionLabel->setObjectName(QStringLiteral("TitleLabel"));

    m_userButton = new QToolButton(this);
    m_userButton->setObjectName(QStringLiteral("USER_TOOLBUTTON"));
    m_userButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_userButton->setIcon(QIcon(QStringLiteral(":toolbox/icon")));
    m_userButton->setIconSize(QSize(height / 2, height / 2));
    const QString userName = account.userName ? account.userName() : QString();
    m_userButton->setText(plainButtonText(tr("current login user") + userName));
    m_userButton->setFixedSize(4 * height, height);
    if (account.showAccount)
        connect(m_userButton, &QToolButton::clicked, this, account.showAccount);

    m_minimizeButton = new QPushButton(this);
    m_minimizeButton->setObjectName(QStringLiteral("MINIMIZE"));
    connect(m_minimizeButton, &QPushButton::clicked, this, [this] {
        if (m_window)
            m_window->showMinimized();
    });

    m_maximizeButton = new QPushButton(this);
    m_maximizeButton->setObjectName(QStringLiteral("MAXIMIZE"));
    m_maximizeButton->setIcon(QIcon(QStringLiteral(":/toolbox/maximize")));
    m_maximizeButton->setIconSize(QSize(40, 40));
    connect(m_maximizeButton, &QPushButton::clicked, this, &MainwindowTitleBar::toggleMaximize);

    m_closeButton = new QPushButton(this);
    m_closeButton->setObjectName(QStringLiteral("CLOSE"));
    connect(m_closeButton, &QPushButton::clicked, this, [this] {
        if (m_window)
            m_window->close();
    });

    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_logoButton, 0, Qt::AlignLeft | Qt::AlignVCenter);
    m_layout->addWidget(m_editionLabel, 1, Qt::AlignLeft | Qt::AlignVCenter);
    m_layout->addSpacing(1);
    m_layout->addWidget(m_userButton, 0, Qt::AlignRight | Qt::AlignVCenter);

    m_windowButtons = new QHBoxLayout;
    m_windowButtons->setContentsMargins(0, 0, 0, 0);
    m_windowButtons->addWidget(m_minimizeButton, 0, Qt::AlignRight | Qt::AlignVCenter);
    m_windowButtons->addWidget(m_maximizeButton, 0, Qt::AlignRight | Qt::AlignVCenter);
    m_windowButtons->addWidget(m_closeButton, 0, Qt::AlignRight | Qt::AlignVCenter);
    m_layout->addLayout(m_windowButtons);

    setFixedHeight(height);
}

void MainwindowTitleBar::toggleMaximize()
{
    m_maximizeButton->setIcon(QIcon(m_maximized ? QStringLiteral(":/toolbox/maximize")
                                                : QStringLiteral(":/toolbox/normalize")));
    m_maximized = !m_maximized;
    if (!m_window)
        return;
    const int slot =
        m_window->metaObject()->indexOfMethod("slotShowMaximizeOrNormalize()");
    if (slot >= 0) {
        QMetaObject::invokeMethod(m_window, "slotShowMaximizeOrNormalize");
        return;
    }
    // A window without the main window's slot: switch between the available
    // desktop area and the geometry it had before.
    if (m_maximized) {
        m_normalGeometry = m_window->geometry();
        QScreen* screen = m_window->screen();
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen)
            m_window->setGeometry(screen->availableGeometry());
    } else if (m_normalGeometry.isValid()) {
        m_window->setGeometry(m_normalGeometry);
    }
}

void MainwindowTitleBar::mousePressEvent(QMouseEvent* event)
{
    if (m_dragging || !m_window)
        return;
    m_dragging = true;
    m_dragOffset = mapTo(m_window, event->pos());
}

void MainwindowTitleBar::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging && m_window)
        m_window->move(event->globalPos() - m_dragOffset);
}

void MainwindowTitleBar::mouseReleaseEvent(QMouseEvent* event)
{
    Q_UNUSED(event);
    if (m_dragging) {
        m_dragging = false;
        m_dragOffset = QPoint(0, 0);
    }
}

void MainwindowTitleBar::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setBrush(QBrush(m_colour));
    painter.drawRect(QRect(QPoint(-1, -1), QPoint(width() - 1, height() - 1)));
}

}  // namespace ZEL
