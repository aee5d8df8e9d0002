/*
 * Builds a frameless, application-modal dialog: a title strip, a grid of three option rows and
 * three buttons. Each control is tied to a signal, so a change goes out the moment it is made. The
 * settings it starts with are recorded at the end of the constructor. Cancel restores them through
 * the same controls, so the restoring also goes out as signals. With no system frame, its own
 * press and move handlers do the dragging.
 */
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
    // The trailing 15-pixel spacing keeps the right-aligned label clear of the control column.
    auto* row = new QHBoxLayout;
    row->addWidget(control);
    row->addSpacing(15);
    return row;
}

QPushButton* dialogButton(const QString& text, const char* name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    // A fixed 80 x 28 size keeps the three buttons equal.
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
    // Closing here restores nothing, so the current choices stay just as they do with OK.
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    titleRow->addWidget(close, 0, Qt::AlignRight);
    outer->addWidget(title);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(15, 15, 15, 15);
    grid->setSpacing(10);

    adsorbBox = new QCheckBox(tr("adsorb"), this);
    adsorbBox->setChecked(false);
    adsorbBox->setFixedHeight(20);
    grid->addLayout(labelRow(new QLabel(tr("project way"), this)), 0, 0, Qt::AlignRight);
    grid->addLayout(labelRow(new QLabel(tr("render way"), this)), 1, 0, Qt::AlignRight);
    grid->addLayout(labelRow(adsorbBox), 2, 0, Qt::AlignRight);

    projectionBox = new QComboBox(this);
    projectionBox->addItems({tr("perspective project"), tr("ortho project")});
    projectionBox->setCurrentIndex(0);
    renderBox = new QComboBox(this);
    renderBox->addItems({tr("point render"), tr("face render")});
    renderBox->setCurrentIndex(1);
    stepBox = new QComboBox(this);
    stepBox->addItems({tr("0.1mm"), tr("0.5mm"), tr("1mm"), tr("5mm")});
    // Initial indices are set before any connect, so building the dialog emits no signal.
    stepBox->setCurrentIndex(2);
    grid->addWidget(projectionBox, 0, 1, Qt::AlignLeft);
    grid->addWidget(renderBox, 1, 1, Qt::AlignLeft);
    grid->addWidget(stepBox, 2, 1, Qt::AlignLeft);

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

    // currentIndexChanged is overloaded, so the int version is picked explicitly.
    const auto indexChanged = QOverload<int>::of(&QComboBox::currentIndexChanged);
    connect(projectionBox, indexChanged, this, &OptionsDialog::slotChangeProject);
    connect(renderBox, indexChanged, this, &OptionsDialog::slotChangeRener);
    // clicked comes only from the user, not from setChecked, which is why setAdsorb emits the
    // signal itself.
    connect(adsorbBox, &QCheckBox::clicked, this, &OptionsDialog::signalAdsorbEnabled);
    connect(stepBox, indexChanged, this, [this](int i) {
        // The guard covers index -1 (an emptied combo) and any index past stepSizes. Index 3 sends
        // 5.0 mm.
        if (i >= 0 && i < stepSizes.size())
            emit signalAdsorbStep(stepSizes.at(i));
    });
    connect(defaults, &QPushButton::clicked, this, &OptionsDialog::slotSetDefaultValues);
    connect(ok, &QPushButton::clicked, this, &OptionsDialog::slotOkAndClose);
    connect(cancel, &QPushButton::clicked, this, &OptionsDialog::slotCancelAndClose);

    recordedSettings.step = stepBox->currentIndex();
    recordedSettings.projection = projectionBox->currentIndex();
    recordedSettings.render = renderBox->currentIndex();
    recordedSettings.adsorb = adsorbBox->isChecked();
    stepSizes = {0.1, 0.5, 1.0, 5.0};
}

void OptionsDialog::slotChangeProject(int t)
{
    // Index 0 (perspective) sends false; any other index sends true.
    emit signalProjectView(t != 0);
}

void OptionsDialog::slotChangeRener(int t)
{
    emit signalRenderView(t);
}

void OptionsDialog::setAdsorb(bool enabled)
{
    adsorbBox->setChecked(enabled);
    // The signal is emitted even when the box already had that state, so the receiver always hears
    // the value.
    emit signalAdsorbEnabled(enabled);
}

void OptionsDialog::slotSetDefaultValues()
{
    // The combo boxes emit only when their index actually changes, while the snapping flag is
    // always sent.
    stepBox->setCurrentIndex(2);
    projectionBox->setCurrentIndex(0);
    setAdsorb(false);
    renderBox->setCurrentIndex(1);
}

void OptionsDialog::slotCancelAndClose()
{
    stepBox->setCurrentIndex(recordedSettings.step);
    projectionBox->setCurrentIndex(recordedSettings.projection);
    setAdsorb(recordedSettings.adsorb);
    renderBox->setCurrentIndex(recordedSettings.render);
    close();
}

void OptionsDialog::slotOkAndClose()
{
    close();
}

void OptionsDialog::mousePressEvent(QMouseEvent* event)
{
    // This is the cursor's offset from the frame's top-left, kept for the moves that follow.
    if (event->button() == Qt::LeftButton)
        dragOffset = event->globalPos() - frameGeometry().topLeft();
    QDialog::mousePressEvent(event);
}

void OptionsDialog::mouseMoveEvent(QMouseEvent* event)
{
    // The dialog moves only while the left button is held.
    if (event->buttons() & Qt::LeftButton) {
        QPoint target = event->globalPos() - dragOffset;
        // Keep the title strip reachable: the dialog's top stops where the
        // mouse leaves the screen's usable area.
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            // The usable area's height is used as a y limit. With limit 1040, offset y 12 and the
            // cursor at y 1060, the top stops at 1028.
            const int limit = screen->availableGeometry().height();
            if (event->globalPos().y() > limit)
                target.setY(limit - dragOffset.y());
        }
        move(target);
    }
    QDialog::mouseMoveEvent(event);
}
