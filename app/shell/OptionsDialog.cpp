#include "app/shell/OptionsDialog.h"

#include "app/shell/ShellResources.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// A control in a row of its own, followed by 15 pixels of space.
QHBoxLayout* labelRow(QWidget* control)
{
    auto* row = new QHBoxLayout;
    row->addWidget(control);
    row->addSpacing(15);
    return row;
}

QPushButton* dialogButton(const QString& text, const char* name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedSize(80, 28);
    return button;
}

}  // namespace

OptionsDialog::OptionsDialog(QWidget* parent)
    : QDialog(parent)
{
    ZEL::initShellResources();

    setFixedSize(288, 198);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowModality(Qt::ApplicationModal);

    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);

    auto* title = new QWidget(this);
    title->setObjectName(QStringLiteral("TITLE"));
    title->setAttribute(Qt::WA_StyledBackground);
    title->setFixedHeight(40);
    auto* titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QPushButton(title);
    icon->setObjectName(QStringLiteral("ICON"));
    icon->setIcon(QIcon(QStringLiteral("://tarvo")));
    titleRow->addWidget(icon, 0, Qt::AlignLeft);
    titleRow->addStretch();
    auto* titleLabel = new QLabel(tr("tools"), title);
    titleLabel->setObjectName(QStringLiteral("TitleLabel"));
    titleLabel->setFixedHeight(40);
    titleLabel->setAlignment(Qt::AlignCenter);
    titleRow->addWidget(titleLabel);
    titleRow->addStretch();
    auto* close = new QPushButton(title);
    close->setObjectName(QStringLiteral("CLOSE"));
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    titleRow->addWidget(close, 0, Qt::AlignRight);
    outer->addWidget(title);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(15, 15, 15, 15);
    grid->setSpacing(10);

    m_adsorb = new QCheckBox(tr("adsorb"), this);
    m_adsorb->setChecked(false);
    m_adsorb->setFixedHeight(20);
    grid->addLayout(labelRow(new QLabel(tr("project way"), this)), 0, 0, Qt::AlignRight);
    grid->addLayout(labelRow(new QLabel(tr("render way"), this)), 1, 0, Qt::AlignRight);
    grid->addLayout(labelRow(m_adsorb), 2, 0, Qt::AlignRight);

    m_projection = new QComboBox(this);
    m_projection->addItems({tr("perspective project"), tr("ortho project")});
    m_projection->setCurrentIndex(0);
    m_render = new QComboBox(this);
    m_render->addItems({tr("point render"), tr("face render")});
    m_render->setCurrentIndex(1);
    m_step = new QComboBox(this);
    m_step->addItems({tr("0.1mm"), tr("0.5mm"), tr("1mm"), tr("5mm")});
    m_step->setCurrentIndex(2);
    grid->addWidget(m_projection, 0, 1, Qt::AlignLeft);
    grid->addWidget(m_render, 1, 1, Qt::AlignLeft);
    grid->addWidget(m_step, 2, 1, Qt::AlignLeft);

    auto* buttons = new QHBoxLayout;
    auto* defaults = dialogButton(tr("default"), "DEFAULT", this);
    defaults->setToolTip(tr("back to default value"));
    auto* ok = dialogButton(tr("ok"), "OK", this);
    auto* cancel = dialogButton(tr("Cancel"), "CANCEL", this);
    buttons->addWidget(defaults);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 3, 0, 1, 2);
    outer->addLayout(grid);

    const auto indexChanged = QOverload<int>::of(&QComboBox::currentIndexChanged);
    connect(m_projection, indexChanged, this, &OptionsDialog::slotChangeProject);
    connect(m_render, indexChanged, this, &OptionsDialog::slotChangeRener);
    connect(m_adsorb, &QCheckBox::clicked, this, &OptionsDialog::signalAdsorbEnabled);
    connect(m_step, indexChanged, this, [this](int i) {
        if (i >= 0 && i < m_steps.size())
            emit signalAdsorbStep(m_steps.at(i));
    });
    connect(defaults, &QPushButton::clicked, this, &OptionsDialog::slotSetDefaultValues);
    connect(ok, &QPushButton::clicked, this, &OptionsDialog::slotOkAndClose);
    connect(cancel, &QPushButton::clicked, this, &OptionsDialog::slotCancelAndClose);

    m_recorded.step = m_step->currentIndex();
    m_recorded.projection = m_projection->currentIndex();
    m_recorded.render = m_render->currentIndex();
    m_recorded.adsorb = m_adsorb->isChecked();
    m_steps = {0.1, 0.5, 1.0, 5.0};
}

void OptionsDialog::slotChangeProject(int t)
{
    emit signalProjectView(t != 0);
}

void OptionsDialog::slotChangeRener(int t)
{
    emit signalRenderView(t);
}

void OptionsDialog::setAdsorb(bool enabled)
{
    m_adsorb->setChecked(enabled);
    emit signalAdsorbEnabled(enabled);
}

void OptionsDialog::slotSetDefaultValues()
{
    m_step->setCurrentIndex(2);
    m_projection->setCurrentIndex(0);
    setAdsorb(false);
    m_render->setCurrentIndex(1);
}

void OptionsDialog::slotCancelAndClose()
{
    m_step->setCurrentIndex(m_recorded.step);
    m_projection->setCurrentIndex(m_recorded.projection);
    setAdsorb(m_recorded.adsorb);
    m_render->setCurrentIndex(m_recorded.render);
    close();
}

void OptionsDialog::slotOkAndClose()
{
    close();
}

void OptionsDialog::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragOffset = event->globalPos() - frameGeometry().topLeft();
    QDialog::mousePressEvent(event);
}

void OptionsDialog::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton) {
        QPoint target = event->globalPos() - m_dragOffset;
        // Keep the title strip reachable: the dialog's top stops where the
        // mouse leaves the screen's usable area.
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const int limit = screen->availableGeometry().height();
            if (event->globalPos().y() > limit)
                target.setY(limit - m_dragOffset.y());
        }
        move(target);
    }
    QDialog::mouseMoveEvent(event);
}
