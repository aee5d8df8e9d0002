/*
 * Builds the align dialog and turns its choices into translations of the moving models. The
 * constructor lays out a title bar, three axis check boxes, a reference row and a moving row of
 * plane choices, and OK and Cancel; every change of a check box or choice ends in updateAlignment.
 * updateAlignment moves its own copy of the moving box by each translation it emits through
 * signalSetMoveVec, so each new change is measured from where the models already stand. Both boxes
 * must be set before it does anything; OK and Cancel hide the dialog and tell the manager the
 * outcome.
 */
#include "app/editing/AlignDialog.h"

#include "app/editing/OperationManager.h"

#include <QBitmap>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace ZEL {

namespace {

// The fixed size is also the extent of the rounded window mask.
constexpr int kWidth = 276;
constexpr int kHeight = 198;

// Below this a translation is no move at all.
constexpr double kMinMove = 1e-7;

// The plane of box on axis k for a choice "Min", "Middle" or "Max".
double planeOf(const AABB& box, int k, const QString& choice)
{
    // Anything but "Max" or "Middle" counts as "Min". For z from 2 to 8 the three choices give 8,
    // 5 and 2.
    if (choice == QLatin1String("Max"))
        return box.max.raw(k);
    if (choice == QLatin1String("Middle"))
        return (box.min.raw(k) + box.max.raw(k)) * 0.5;
    return box.min.raw(k);
}

}  // namespace

AlignDialog::AlignDialog(QWidget* parent, OperationManager* manager)
    : QDialog(parent), manager(manager)
{
    setFixedSize(kWidth, kHeight);
    setWindowTitle(tr("Parameters Align"));
    // Replaces the dialog's window flags with the stays-on-top hint alone.
    setWindowFlags(Qt::WindowStaysOnTopHint);

    // Pixels painted color1 stay visible: the bitmap starts all color0 and only the rounded
    // rectangle of radius 3 is filled. The painter is scoped so painting ends before the mask is
    // applied.
    QBitmap mask(size());
    mask.fill(Qt::color0);
    {
        QPainter painter(&mask);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::color1);
        painter.drawRoundedRect(0, 0, kWidth, kHeight, 3.0, 3.0);
    }
    setMask(mask);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    layout->setContentsMargins(0, 0, 0, 0);

    // Title bar.
    auto* title = new QWidget(this);
    title->setObjectName(QStringLiteral("TITLE"));
    title->setFixedSize(kWidth, 40);
    title->setFixedHeight(40);
    auto* titleLayout = new QHBoxLayout(title);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QPushButton(title);
    icon->setObjectName(QStringLiteral("ICON"));
    icon->setIcon(QIcon(QStringLiteral("://tarvo")));
    titleLayout->addWidget(icon);
    titleLayout->addStretch();
    auto* titleLabel = new QLabel(tr("paraAlign"), title);
    titleLabel->setObjectName(QStringLiteral("TitleLabel"));
    titleLabel->setFixedHeight(40);
    titleLayout->addWidget(titleLabel);
    titleLayout->addStretch();
    auto* close = new QPushButton(title);
    close->setObjectName(QStringLiteral("CLOSE"));
    titleLayout->addWidget(close, 0, Qt::AlignRight);
    // The title bar's close button acts as Cancel, so closing also returns the moving models to
    // their start.
    connect(close, &QPushButton::clicked, this, &AlignDialog::slotCancel);
    layout->addWidget(title);

    // The grid of axes and choices.
    auto* grid = new QGridLayout();
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setHorizontalSpacing(6);
    auto* gridLabel = new QLabel(tr("paraAlign"), this);
    gridLabel->setObjectName(QStringLiteral("TitleLabel"));
    grid->addWidget(gridLabel, 0, 0);
    axisBoxX = new QCheckBox(tr("X"), this);
    axisBoxY = new QCheckBox(tr("Y"), this);
    axisBoxZ = new QCheckBox(tr("Z"), this);
    int column = 1;
    // All three axes start checked, in columns 1 to 3 above their choice boxes.
    for (QCheckBox* box : {axisBoxX, axisBoxY, axisBoxZ}) {
        box->setCheckable(true);
        box->setChecked(true);
        grid->addWidget(box, 0, column++);
    }
    // Checking or unchecking an axis enables or disables its two choice boxes and realigns.
    connect(axisBoxX, &QCheckBox::stateChanged, this, &AlignDialog::slotSetXType);
    connect(axisBoxY, &QCheckBox::stateChanged, this, &AlignDialog::slotSetYType);
    connect(axisBoxZ, &QCheckBox::stateChanged, this, &AlignDialog::slotSetZType);

    auto* anchorLabel = new QLabel(tr("object"), this);
    anchorLabel->setObjectName(QStringLiteral("AnchorLabel"));
    grid->addWidget(anchorLabel, 1, 0);
    auto* movingLabel = new QLabel(tr("moving object"), this);
    movingLabel->setObjectName(QStringLiteral("MovingLabel"));
    grid->addWidget(movingLabel, 2, 0);

    QComboBox* refX = makeChoiceBox(QStringLiteral("_ax"), referenceChoiceX);
    QComboBox* refY = makeChoiceBox(QStringLiteral("_ay"), referenceChoiceY);
    QComboBox* refZ = makeChoiceBox(QStringLiteral("_az"), referenceChoiceZ);
    QComboBox* movX = makeChoiceBox(QStringLiteral("_mx"), movingChoiceX);
    QComboBox* movY = makeChoiceBox(QStringLiteral("_my"), movingChoiceY);
    QComboBox* movZ = makeChoiceBox(QStringLiteral("_mz"), movingChoiceZ);
    grid->addWidget(refX, 1, 1);
    grid->addWidget(refY, 1, 2);
    grid->addWidget(refZ, 1, 3);
    grid->addWidget(movX, 2, 1);
    grid->addWidget(movY, 2, 2);
    grid->addWidget(movZ, 2, 3);
    // Groups used by setAxisEnabled and resetChoices.
    axisCombosX = {refX, movX};
    axisCombosY = {refY, movY};
    axisCombosZ = {refZ, movZ};
    allCombos = {refX, refY, refZ, movX, movY, movZ};
    layout->addLayout(grid);

    // Buttons.
    auto* buttons = new QHBoxLayout();
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addSpacing(100);
    auto* ok = new QPushButton(tr("ok"), this);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setFixedSize(80, 28);
    connect(ok, &QPushButton::clicked, this, &AlignDialog::slotOk);
    buttons->addWidget(ok);
    buttons->addSpacing(10);
    auto* cancel = new QPushButton(tr("cancel"), this);
    cancel->setObjectName(QStringLiteral("CANCEL"));
    cancel->setFixedSize(80, 28);
    connect(cancel, &QPushButton::clicked, this, &AlignDialog::slotCancel);
    buttons->addWidget(cancel);
    buttons->addSpacing(10);
    layout->addLayout(buttons);
    layout->addSpacing(10);
}

// The choice keys are built from a plane word and an axis suffix; listed
// here so that the translation tools see every one of them.
[[maybe_unused]] static const char* const kChoiceKeys[] = {
    QT_TRANSLATE_NOOP("ZEL::AlignDialog", "Min_ax"), QT_TRANSLATE_NOOP("ZEL::AlignDialog", "Middle_ax"),
    QT_TRANSLATE_NOOP("ZEL::AlignDialog", "Max_ax"), QT_TRANSLATE_NOOP("ZEL::AlignDialog", "Min_ay"),
    QT_TRANSLATE_NOOP("ZEL::AlignDialog", "Middle_ay"), QT_TRANSLATE_NOOP("ZEL::AlignDialog", "Max_ay"),
    QT_TRANSLATE_NOOP("ZEL::AlignDialog", "Min_az"), QT_TRANSLATE_NOOP("ZEL::AlignDialog", "Middle_az"),
    QT_TRANSLATE_NOOP("ZEL::AlignDialog", "Max_az"), QT_TRANSLATE_NOOP("ZEL::AlignDialog", "Min_mx"),
    QT_TRANSLATE_NOOP("ZEL::AlignDialog", "Middle_mx"), QT_TRANSLATE_NOOP("ZEL::AlignDialog", "Max_mx"),
    QT_TRANSLATE_NOOP("ZEL::AlignDialog", "Min_my"), QT_TRANSLATE_NOOP("ZEL::AlignDialog", "Middle_my"),
    QT_TRANSLATE_NOOP("ZEL::AlignDialog", "Max_my"), QT_TRANSLATE_NOOP("ZEL::AlignDialog", "Min_mz"),
    QT_TRANSLATE_NOOP("ZEL::AlignDialog", "Middle_mz"), QT_TRANSLATE_NOOP("ZEL::AlignDialog", "Max_mz"),
};

// Items are Min, Middle, Max at indexes 0, 1, 2, as setCoordinateState expects; each shows the
// translation of its key and keeps the key as data.
QComboBox* AlignDialog::makeChoiceBox(const QString& suffix, QString& choice)
{
    auto* box = new QComboBox(this);
    box->setEnabled(true);
    for (const char* plane : {"Min", "Middle", "Max"}) {
        const QString key = QLatin1String(plane) + suffix;
        box->addItem(tr(key.toUtf8().constData()), key);
    }
    // The lambda keeps a pointer to the member choice string, which lives as long as the dialog.
    // Connecting only after the items are added means the selection of the first item during
    // filling reaches no slot, so the string keeps its initial "Min", which matches index 0.
    QString* state = &choice;
    connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this, state](int index) { setCoordinateState(*state, index); });
    return box;
}

void AlignDialog::setReferenceBox(const AABB& box)
{
    referenceBox = box;
}

// startCenter is the position an unchecked axis returns to, so call this before resetChoices,
// which aligns at once.
void AlignDialog::setMovingBox(const AABB& box)
{
    movingBox = box;
    startCenter = (box.min + box.max) * 0.5;
}

// Checking boxes already checked emits nothing, and a choice already at index 1 ("Middle") emits
// nothing, so the last call aligns even when no signal fired.
void AlignDialog::resetChoices()
{
    axisBoxX->setChecked(true);
    axisBoxY->setChecked(true);
    axisBoxZ->setChecked(true);
    for (QComboBox* box : allCombos)
        box->setCurrentIndex(1);
    updateAlignment();
}

void AlignDialog::updateAlignment()
{
    // Nothing happens until both boxes have been set with non-empty boxes.
    if (referenceBox.empty || movingBox.empty)
        return;
    // A reference to the member: every move applied here also shifts the stored box, keeping it in
    // step with the models.
    AABB& a = movingBox;
    const AABB& b = referenceBox;

    const QCheckBox* axisBoxes[3] = {axisBoxX, axisBoxY, axisBoxZ};
    const QString* referenceChoices[3] = {&referenceChoiceX, &referenceChoiceY, &referenceChoiceZ};
    const QString* movingChoices[3] = {&movingChoiceX, &movingChoiceY, &movingChoiceZ};

    Vec3 target;
    for (int k = 0; k < 3; ++k) {
        if (axisBoxes[k]->isChecked()) {
            target.raw(k) = planeOf(b, k, *referenceChoices[k]);
        } else {
            // Back to the starting position on this axis.
            Vec3 back;
            // Returns the centre to startCenter on this axis in a separate emission; target and
            // current are then both 0 here, so the main move has no component on it.
            back.raw(k) = startCenter.raw(k) - (a.min.raw(k) + a.max.raw(k)) * 0.5;
            emit signalSetMoveVec(back);
            a.min += back;
            a.max += back;
            target.raw(k) = 0.0;
        }
    }

    Vec3 current;
    for (int k = 0; k < 3; ++k)
        current.raw(k) = axisBoxes[k]->isChecked() ? planeOf(a, k, *movingChoices[k]) : 0.0;

    // Example on X: reference "Max" at 10 and moving "Min" at 3 give a move of 7; the next call
    // finds the moving minimum at 10 and a move of 0, below kMinMove, so nothing more is emitted.
    const Vec3 move = target - current;
    if (move.length() >= kMinMove) {
        emit signalSetMoveVec(move);
        a.min += move;
        a.max += move;
    }
}

// Aligns once more with the final choices before reporting acceptance.
void AlignDialog::slotOk()
{
    updateAlignment();
    hide();
    if (manager)
        manager->slotlParameterAlign(true);
}

void AlignDialog::slotCancel()
{
    // Each checked box that gets unchecked emits stateChanged, disabling its choices and
    // realigning; the explicit call also covers boxes that were already unchecked.
    axisBoxX->setChecked(false);
    axisBoxY->setChecked(false);
    axisBoxZ->setChecked(false);
    updateAlignment();
    hide();
    if (manager)
        manager->slotlParameterAlign(false);
}

// Index -1, as when a box is cleared, leaves the choice unchanged but still realigns.
void AlignDialog::setCoordinateState(QString& state, int index)
{
    switch (index) {
    case 0:
        state = QStringLiteral("Min");
        break;
    case 1:
        state = QStringLiteral("Middle");
        break;
    case 2:
        state = QStringLiteral("Max");
        break;
    default:
        break;
    }
    updateAlignment();
}

void AlignDialog::setAxisEnabled(const QList<QComboBox*>& combos, int state)
{
    // Only Qt::Checked enables; Qt::Unchecked and Qt::PartiallyChecked disable.
    for (QComboBox* box : combos)
        box->setEnabled(state == Qt::Checked);
}

void AlignDialog::slotSetXType(int state)
{
    setAxisEnabled(axisCombosX, state);
    updateAlignment();
}

void AlignDialog::slotSetYType(int state)
{
    setAxisEnabled(axisCombosY, state);
    updateAlignment();
}

void AlignDialog::slotSetZType(int state)
{
    setAxisEnabled(axisCombosZ, state);
    updateAlignment();
}

}  // namespace ZEL
