/*
 * Builds the Copies Array panel and turns its four boxes into the copy preview and into the end of
 * the operation. Every box change runs takeValues and emits updateCopyPreseePara, with the Z count
 * fixed at 1 and the Z offset at 1.0. OK takes the values once more before the manager reads
 * offsets and counts from the panel. Both OK and Cancel emit copyDialogClose, hand the end to the
 * manager, then close the widget with ending set, so the overridden reject does not run Cancel a
 * second time. The panel is reused, so slotInit resets the boxes for each opening.
 */
#include "app/editing/CopyModelsDialog.h"

#include "app/editing/OperationManager.h"
#include "app/editing/PanelFrame.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace ZEL {

namespace {

// Fixed panel size in pixels; the width is also handed to the title bar.
constexpr int kCopyDialogWidth = 276;
constexpr int kCopyDialogHeight = 198;

}  // namespace

CopyModelsDialog::CopyModelsDialog(QWidget* parent, OperationManager* manager)
    : QDialog(parent), offsets(0.0, 0.0, 0.0), counts(0, 0, 0), manager(manager)
{
    setObjectName(QStringLiteral("CopyDialog"));
    setWindowTitle(tr("Copies Array"));
    // The second call replaces the first: with a parent the panel is a
    // plain child widget inside the main window.
    setWindowFlags(Qt::FramelessWindowHint);
    setWindowFlags(Qt::WindowStaysOnTopHint);
    setFixedSize(kCopyDialogWidth, kCopyDialogHeight);
    PanelFrame::roundCorners(this, 5.0);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    layout->setContentsMargins(0, 0, 0, 0);

    QPushButton* close = nullptr;
    layout->addWidget(PanelFrame::titleBar(this, QStringLiteral("TITLE"), tr("Copies Array"),
                                           kCopyDialogWidth, false, &close));
    // close is set through titleBar's last argument, and the title bar's close button then ends
    // the panel as Cancel does.
    connect(close, &QPushButton::clicked, this, &CopyModelsDialog::slotCancel);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setSpacing(10);
    grid->setContentsMargins(10, 10, 10, 10);

    auto* caption = new QLabel(tr("Copies Array"), this);
    grid->addWidget(caption, 0, 0, Qt::AlignRight);
    auto* xLabel = new QLabel(tr("X"), this);
    xLabel->setAlignment(Qt::AlignCenter);
    grid->addWidget(xLabel, 0, 1, Qt::AlignHCenter);
    auto* yLabel = new QLabel(tr("Y"), this);
    yLabel->setAlignment(Qt::AlignCenter);
    grid->addWidget(yLabel, 0, 2, Qt::AlignCenter);

    // Both offset boxes share this setup: no arrows, two decimals, a range of -1000 to 1000 and a
    // start of 5.
    auto offsetBox = [this]() {
        auto* box = new QDoubleSpinBox(this);
        box->setButtonSymbols(QAbstractSpinBox::NoButtons);
        box->setDecimals(2);
        box->setRange(-1000.0, 1000.0);
        box->setValue(5.0);
        return box;
    };
    grid->addWidget(new QLabel(tr("Offset:"), this), 1, 0, Qt::AlignRight);
    xOffsetBox = offsetBox();
    yOffsetBox = offsetBox();
    grid->addWidget(xOffsetBox, 1, 1, Qt::AlignHCenter);
    grid->addWidget(yOffsetBox, 1, 2, Qt::AlignHCenter);

    auto countBox = [this](int value) {
        auto* box = new QSpinBox(this);
        box->setButtonSymbols(QAbstractSpinBox::NoButtons);
        box->setMinimum(0);
        box->setMaximum(30);
        box->setValue(value);
        return box;
    };
    grid->addWidget(new QLabel(tr("Array:"), this), 2, 0, Qt::AlignRight);
    // Counts run 0 to 30 per axis. With the manager adding the selection's own cell, X 1 and Y 0
    // give one copy, one X offset away.
    xCountBox = countBox(1);
    yCountBox = countBox(0);
    grid->addWidget(xCountBox, 2, 1, Qt::AlignHCenter);
    grid->addWidget(yCountBox, 2, 2, Qt::AlignHCenter);
    layout->addLayout(grid);

    // valueChanged and slotUpdatePara are both overloaded, so QOverload picks the int and double
    // forms for the pointer-based connect.
    const auto intChanged = QOverload<int>::of(&QSpinBox::valueChanged);
    const auto doubleChanged = QOverload<double>::of(&QDoubleSpinBox::valueChanged);
    const auto updateInt = QOverload<int>::of(&CopyModelsDialog::slotUpdatePara);
    const auto updateDouble = QOverload<double>::of(&CopyModelsDialog::slotUpdatePara);
    connect(xCountBox, intChanged, this, updateInt);
    connect(yCountBox, intChanged, this, updateInt);
    connect(xOffsetBox, doubleChanged, this, updateDouble);
    connect(yOffsetBox, doubleChanged, this, updateDouble);

    auto* buttons = new QHBoxLayout;
    // The 100 px leading space pushes OK and Cancel toward the right edge.
    buttons->addSpacing(100);
    auto* ok = new QPushButton(tr("ok"), this);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setFixedSize(80, 28);
    connect(ok, &QPushButton::clicked, this, &CopyModelsDialog::slotOk);
    buttons->addWidget(ok);
    buttons->addSpacing(10);
    auto* cancel = new QPushButton(tr("cancel"), this);
    cancel->setObjectName(QStringLiteral("CANCEL"));
    cancel->setFixedSize(80, 28);
    connect(cancel, &QPushButton::clicked, this, &CopyModelsDialog::slotCancel);
    buttons->addWidget(cancel, 2);
    buttons->addSpacing(10);
    layout->addLayout(buttons);
    layout->addSpacing(10);
}

CopyModelsDialog::~CopyModelsDialog()
{
    // Also emitted on destruction, so listeners drop the preview even when the panel goes without
    // OK or Cancel.
    emit copyDialogClose();
}

void CopyModelsDialog::takeValues()
{
    // Z is always one cell with an offset of 1.0. In the record's loops k only takes 1, so (k - 1)
    // * 1.0 adds 0.
    offsets = Vec3(xOffsetBox->value(), yOffsetBox->value(), 1.0);
    counts = Vec3i(xCountBox->value(), yCountBox->value(), 1);
}

void CopyModelsDialog::slotUpdatePara(double)
{
    takeValues();
    emit updateCopyPreseePara(counts.raw(0), counts.raw(1), 1, offsets.raw(0), offsets.raw(1),
                              1.0);
}

void CopyModelsDialog::slotUpdatePara(int)
{
    // Count changes reuse the double slot; the argument is ignored because every box is read
    // again.
    slotUpdatePara(0.0);
}

void CopyModelsDialog::slotInit(Vec3 modelScale)
{
    xCountBox->setValue(1);
    yCountBox->setValue(0);
    // Each offset is the box size on that axis plus a 5 mm gap: a 20 mm wide selection gets an X
    // offset of 25, leaving copies 5 mm apart. Each setValue that changes a box also updates the
    // preview.
    xOffsetBox->setValue(modelScale.raw(0) + 5.0);
    yOffsetBox->setValue(modelScale.raw(1) + 5.0);
}

void CopyModelsDialog::finishOperation(bool confirmed)
{
    // The manager reads offsets and counts from the panel, makes the array
    // (its cells are the boxes' extra cells plus the selection's own) and
    // ends its dialog mode either way.
    if (manager)
        manager->slotCopyModels(confirmed, this);
}

void CopyModelsDialog::slotOk()
{
    // Taken before the manager call, because the manager reads offsets and counts from the panel,
    // not from the boxes.
    takeValues();
    emit copyDialogClose();
    finishOperation(true);
    // accept hides the panel without going through reject. The flag is cleared afterwards so a
    // later Escape ends the panel as Cancel does.
    ending = true;
    accept();
    ending = false;
}

void CopyModelsDialog::slotCancel()
{
    emit copyDialogClose();
    finishOperation(false);
    // close() reaches reject through the dialog's close event. With ending set, reject falls
    // through to QDialog::reject instead of running Cancel again.
    ending = true;
    close();
    ending = false;
}

void CopyModelsDialog::reject()
{
    // Escape or a close from outside: end the panel as Cancel does, so the
    // preview goes and the view takes input again.
    if (!ending && isVisible()) {
        // Cancel emits, passes false to the manager and closes; that close comes back here with
        // ending set.
        slotCancel();
        return;
    }
    // Reached while ending, or when already hidden, so only the base closing runs.
    QDialog::reject();
}

}  // namespace ZEL
