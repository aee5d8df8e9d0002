#include "app/shell/QMessageDialog.h"

#include "app/shell/ShellResources.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainterPath>
#include <QPushButton>
#include <QRegion>
#include <QVBoxLayout>

namespace {

QRegion roundedRegion(const QRect& rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect), radius, radius);
    return QRegion(path.toFillPolygon().toPolygon());
}

}  // namespace

QMessageDialog::QMessageDialog(int buttonCount, int logoIcon, const QString& title,
                               const QString& text, int width, int height,
                               const QString& iconPath)
    : QDialog(nullptr)
{
    Q_UNUSED(width);
    Q_UNUSED(height);
    Q_UNUSED(iconPath);
    ZEL::initShellResources();

    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(300, 200);
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);

    m_mainLayout = new QVBoxLayout;
    m_mainLayout->setSpacing(0);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);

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
    m_mainLayout->addWidget(titleBar);

    auto* messageRow = new QHBoxLayout;
    messageRow->setContentsMargins(10, 10, 10, 10);
    m_message = new QLabel(this);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setText(text);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setOpenExternalLinks(true);
    messageRow->addWidget(m_message);
    m_mainLayout->addLayout(messageRow);

    m_buttonBar = new QWidget(this);
    m_buttonBar->setFixedHeight(50);
    m_buttonRow = new QHBoxLayout(m_buttonBar);
    if (buttonCount >= 1) {
        auto* ok = new QPushButton(m_buttonBar);
        ok->setObjectName(QStringLiteral("OK"));
        ok->setText(tr("ok"));
        connect(ok, &QPushButton::clicked, this, &QDialog::close);
        buttons.append(ok);
    }
    if (buttonCount >= 2) {
        auto* cancel = new QPushButton(m_buttonBar);
        cancel->setObjectName(QStringLiteral("CANCEL"));
        connect(cancel, &QPushButton::clicked, this, &QDialog::close);
        buttons.append(cancel);
    }
    m_mainLayout->addWidget(m_buttonBar);
    m_mainLayout->addSpacing(10);
    setLayout(m_mainLayout);
}

void QMessageDialog::layoutButtons()
{
    for (QPushButton* button : qAsConst(buttons))
        m_buttonRow->addWidget(button);
}

void QMessageDialog::setMessageFormat(Qt::TextFormat format)
{
    m_message->setTextFormat(format);
}

void QMessageDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    setMask(roundedRegion(rect(), 3));
    m_buttonBar->setMask(roundedRegion(m_buttonBar->rect(), 10));
}
