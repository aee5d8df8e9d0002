/*
 * Builds the frameless settings dialog's frame in its constructor. Under a 40-high title bar
 * (icon, label and a free-floating close button), a side column sits beside a right column that
 * stacks an empty top row, the content row and a 50-high button bar. Derived dialogs fill the side
 * column and content row through addSideLayout and addContentLayout. resizeEvent keeps the
 * window's rounded mask and the close button's place in step with the current size.
 */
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
    // The window has no frame and is top-level even when a parent is given; ApplicationModal
    // blocks input to every other window while it is shown.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowModality(Qt::ApplicationModal);

    mainLayout = new QVBoxLayout;
    mainLayout->setSpacing(0);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    contentRow = new QHBoxLayout;
    contentRow->setContentsMargins(0, 0, 0, 0);
    sideColumn = new QVBoxLayout;
    sideColumn->setContentsMargins(0, 0, 0, 0);
    sideColumn->setSpacing(0);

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
    mainLayout->addWidget(titleBar);

    rightColumn = new QVBoxLayout;
    rightColumn->setContentsMargins(0, 0, 0, 0);
    auto* topRow = new QHBoxLayout;
    topRow->setContentsMargins(0, 0, 0, 0);
    rightColumn->addLayout(topRow);
    rightColumn->addLayout(contentRow);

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
    rightColumn->addWidget(buttonBar);
    rightColumn->addSpacing(10);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    // The side column goes left of the right column, and both sit under the title bar.
    body->addLayout(sideColumn);
    body->addLayout(rightColumn);
    mainLayout->addLayout(body);
    setLayout(mainLayout);
}

void QSettingDialog::addContentLayout(QLayout* layout)
{
    contentRow->addLayout(layout);
}

void QSettingDialog::addSideLayout(QLayout* layout)
{
    sideColumn->addLayout(layout);
}

void QSettingDialog::setTitle(const QString& text)
{
    titleLabel->setText(text);
}

void QSettingDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    QPainterPath path;
    // A rounded rectangle of radius 3, turned into a polygon, becomes the window mask, so the
    // frameless corners are cut round; the mask depends on the size, so it is rebuilt on each
    // resize.
    path.addRoundedRect(QRectF(rect()), 3, 3);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
    // The button is 20 x 20 at the top, 10 from the right edge: for a width of 400 it covers x 370
    // to 389. raise() puts it above its sibling widgets in the title bar so they cannot cover it.
    closeButton->setGeometry(width() - 30, 0, 20, 20);
    closeButton->raise();
}
