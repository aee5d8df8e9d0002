/*
 * Builds a frameless, application-modal message box of fixed size that deletes itself when closed.
 * It has a styled title bar with icon, title and close button, a word-wrapped plain-text message,
 * and a bar of up to two buttons that both just close the dialog. The constructor creates the
 * buttons, but only layoutButtons() lays them out; it widens the box for them and then grows its
 * height to fit the message. centreOn() keeps the box centred on a window through an event filter,
 * and each resize renews the masks.
 */
#include "app/shell/QMessageDialog.h"

#include "app/shell/RoundedRegion.h"
#include "app/shell/ShellResources.h"
#include "common/messages/MessageSink.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainterPath>
#include <QPushButton>
#include <QRegion>
#include <QVBoxLayout>

namespace {

// Widens a polished button to hold its text; its styled width stays the least.
void fitToText(QPushButton* button)
{
    button->ensurePolished();
    const int needed = button->fontMetrics().horizontalAdvance(button->text())
                       + QMessageDialog::buttonTextPadding;
    // Both bounds are raised, so a style sheet maximum below the needed width cannot clip the
    // text, and a wider styled minimum is kept.
    button->setMinimumWidth(qMax(button->minimumWidth(), needed));
    button->setMaximumWidth(qMax(button->maximumWidth(), needed));
}

}  // namespace

QMessageDialog::QMessageDialog(int buttonCount, int logoIcon, const QString& title,
                               const QString& text, int width, int height,
                               const QString& iconPath)
    : QDialog(nullptr)
{
    // The size and icon path arguments are ignored; the box always starts at 300 by 200.
    Q_UNUSED(width);
    Q_UNUSED(height);
    Q_UNUSED(iconPath);
    ZEL::initShellResources();

    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(300, 200);
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);

    mainLayout = new QVBoxLayout;
    mainLayout->setSpacing(0);
    mainLayout->setContentsMargins(0, 0, 0, 0);

    auto* titleBar = new QWidget(this);
    titleBar->setObjectName(QStringLiteral("TITLE"));
    titleBar->setAttribute(Qt::WA_StyledBackground);
    auto* titleLayout = new QHBoxLayout(titleBar);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleBar->setFixedHeight(40);

    auto* icon = new QPushButton(titleBar);
    icon->setObjectName(QStringLiteral("ICON"));
    icon->setIcon(QIcon(logoIcon ? QStringLiteral("://tarvo")
                                 : QStringLiteral(":/toolbar/Resources/toolbar/alert")));
    titleLayout->addWidget(icon);
    titleLayout->addStretch();

    auto* titleLabel = new QLabel(titleBar);
    titleLabel->setObjectName(QStringLiteral("TitleLabel"));
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setText(title);
    titleLabel->setFixedHeight(40);
    titleLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    titleLayout->addWidget(titleLabel);
    titleLayout->addStretch();

    auto* close = new QPushButton(titleBar);
    close->setObjectName(QStringLiteral("CLOSE"));
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    titleLayout->addWidget(close);
    mainLayout->addWidget(titleBar);

    auto* messageRow = new QHBoxLayout;
    messageRow->setContentsMargins(10, 10, 10, 10);
    message = new QLabel(this);
    message->setTextFormat(Qt::PlainText);
    message->setText(text);
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignCenter);
    // Links only open after setMessageFormat() switches the label to rich text.
    message->setOpenExternalLinks(true);
    messageRow->addWidget(message);
    mainLayout->addLayout(messageRow);

    buttonBar = new QWidget(this);
    buttonBar->setFixedHeight(50);
    buttonRow = new QHBoxLayout(buttonBar);
    // A buttonCount of 0 or less leaves the button bar empty.
    if (buttonCount >= 1) {
        auto* ok = new QPushButton(buttonBar);
        ok->setObjectName(QStringLiteral("OK"));
        ok->setText(tr("ok"));
        connect(ok, &QPushButton::clicked, this, &QDialog::close);
        buttons.append(ok);
    }
    if (buttonCount >= 2) {
        auto* cancel = new QPushButton(buttonBar);
        cancel->setObjectName(QStringLiteral("CANCEL"));
        connect(cancel, &QPushButton::clicked, this, &QDialog::close);
        buttons.append(cancel);
    }
    mainLayout->addWidget(buttonBar);
    mainLayout->addSpacing(10);
    setLayout(mainLayout);
}

void QMessageDialog::layoutButtons()
{
    for (QPushButton* button : qAsConst(buttons)) {
        buttonRow->addWidget(button);
        // Fitted once in its row: the style sheet that sets the font and the
        // width applies when the button is polished there.
        fitToText(button);
    }
    // Invalidated so that the size hint counts the buttons just fitted.
    buttonRow->invalidate();
    const int rowWidth = buttonRow->sizeHint().width();
    // The width is fixed before the height is fitted, because a wider box gives the message wider
    // lines and so may need less height.
    if (rowWidth > minimumWidth())
        setFixedWidth(rowWidth);
    fitMessageHeight();
}

void QMessageDialog::fitMessageHeight()
{
    // The label's room as the box lays it out now, with the style sheet's
    // fonts.
    ensurePolished();
    message->ensurePolished();
    mainLayout->activate();
    // Example: with a room of 80 and a wrapped text that needs 110, the box grows from 200 to 230
    // pixels high. It never shrinks.
    const int room = message->height();
    const int needed = message->heightForWidth(message->width());
    if (needed > room)
        setFixedHeight(height() + needed - room);
}

void QMessageDialog::centreOn(QWidget* window)
{
    // Stops following the previous window first, so only one window moves the box. A null window
    // leaves the box where it is.
    if (centreWindow)
        centreWindow->removeEventFilter(this);
    centreWindow = window;
    if (!window)
        return;
    window->installEventFilter(this);
    moveToCentreOfWindow();
}

void QMessageDialog::moveToCentreOfWindow()
{
    // Example: a window frame centred at (640, 400) and a 300 by 200 box, whose rect centre is
    // (149, 99), move the box to (491, 301).
    move(centreWindow->frameGeometry().center() - rect().center());
}

bool QMessageDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == centreWindow
        && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        moveToCentreOfWindow();
    return QDialog::eventFilter(watched, event);
}

QString QMessageDialog::wrappableAtSlashes(const QString& text)
{
    return ZEL::MessageSink::wrappableAtSlashes(text);
}

void QMessageDialog::setMessageFormat(Qt::TextFormat format)
{
    message->setTextFormat(format);
}

void QMessageDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The masks are renewed on every resize, including the resizes that layoutButtons() causes, so
    // they always match the current size.
    setMask(roundedRegion(rect(), 3));
    buttonBar->setMask(roundedRegion(buttonBar->rect(), 10));
}
