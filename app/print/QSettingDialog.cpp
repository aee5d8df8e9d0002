#include "app/print/QSettingDialog.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainterPath>
#include <QPushButton>
#include <QRegion>
#include <QVBoxLayout>

QSettingDialog::QSettingDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowModality(Qt::ApplicationModal);

    m_mainLayout = new QVBoxLayout;
    m_mainLayout->setSpacing(0);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_contentRow = new QHBoxLayout;
    m_contentRow->setContentsMargins(0, 0, 0, 0);
    m_sideColumn = new QVBoxLayout;
    m_sideColumn->setContentsMargins(0, 0, 0, 0);
    m_sideColumn->setSpacing(0);

    auto* titleBar = new QWidget(this);
    titleBar->setObjectName(QStringLiteral("TITLE"));
    titleBar->setAttribute(Qt::WA_StyledBackground);
    auto* titleLayout = new QHBoxLayout(titleBar);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->setSpacing(0);
    titleBar->setFixedHeight(40);

    auto* icon = new QPushButton(titleBar);
    icon->setFixedSize(40, 40);
    icon->setObjectName(QStringLiteral("ICON_TARVO"));
    icon->setIcon(QIcon(QStringLiteral("://tarvo")));
    icon->setIconSize(QSize(20, 20));
    titleLayout->addWidget(icon, 0);

    titleLabel = new QLabel(titleBar);
    titleLabel->setFixedHeight(40);
    titleLabel->setObjectName(QStringLiteral("TitleLabel"));
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLayout->addWidget(titleLabel, 1);

    // The close button lies over the title bar's right end, placed by
    // resizeEvent rather than by the layout, which keeps its place free.
    closeButton = new QPushButton(titleBar);
    closeButton->setObjectName(QStringLiteral("CLOSE"));
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    titleLayout->addStretch(2);
    titleLayout->addStretch();
    m_mainLayout->addWidget(titleBar);

    m_rightColumn = new QVBoxLayout;
    m_rightColumn->setContentsMargins(0, 0, 0, 0);
    auto* topRow = new QHBoxLayout;
    topRow->setContentsMargins(0, 0, 0, 0);
    m_rightColumn->addLayout(topRow);
    m_rightColumn->addLayout(m_contentRow);

    auto* buttonBar = new QWidget(this);
    buttonBar->setFixedHeight(50);
    auto* buttonRow = new QHBoxLayout(buttonBar);
    defaultButton = new QPushButton(tr("Default"), buttonBar);
    defaultButton->setObjectName(QStringLiteral("DEFAULT"));
    okButton = new QPushButton(tr("Ok"), buttonBar);
    okButton->setObjectName(QStringLiteral("OK"));
    cancelButton = new QPushButton(tr("Cancel"), buttonBar);
    cancelButton->setObjectName(QStringLiteral("CANCEL"));
    buttonRow->addWidget(defaultButton);
    buttonRow->addWidget(okButton);
    buttonRow->addWidget(cancelButton);
    m_rightColumn->addWidget(buttonBar);
    m_rightColumn->addSpacing(10);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addLayout(m_sideColumn);
    body->addLayout(m_rightColumn);
    m_mainLayout->addLayout(body);
    setLayout(m_mainLayout);
}

void QSettingDialog::addContentLayout(QLayout* layout)
{
    m_contentRow->addLayout(layout);
}

void QSettingDialog::addSideLayout(QLayout* layout)
{
    m_sideColumn->addLayout(layout);
}

void QSettingDialog::setTitle(const QString& text)
{
    titleLabel->setText(text);
}

void QSettingDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 3, 3);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
    closeButton->setGeometry(width() - 30, 0, 20, 20);
    closeButton->raise();
}
