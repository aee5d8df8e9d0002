#include "app/editing/SymmetrizeModelDialog.h"

#include "app/editing/OperationManager.h"
#include "app/editing/PanelFrame.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ZEL {

namespace {

constexpr int kSymmetrizeDialogWidth = 276;
constexpr int kSymmetrizeDialogHeight = 150;

// The plane box's items in order: key and normal. The normal of item i is
// coordinate axis 2 - i.
struct PlaneItem {
    const char* key;
    double normal[3];
};
const PlaneItem kPlanes[3] = {
    {QT_TRANSLATE_NOOP("ZEL::SymmetrizeModelDialog", "XY"), {0.0, 0.0, 1.0}},
    {QT_TRANSLATE_NOOP("ZEL::SymmetrizeModelDialog", "ZX"), {0.0, 1.0, 0.0}},
    {QT_TRANSLATE_NOOP("ZEL::SymmetrizeModelDialog", "YZ"), {1.0, 0.0, 0.0}},
};

}  // namespace

SymmetrizeModelDialog::SymmetrizeModelDialog(QWidget* parent, OperationManager* manager)
    : QDialog(parent), manager(manager)
{
    setObjectName(QStringLiteral("SymmetrizeDialog"));
    setFixedSize(kSymmetrizeDialogWidth, kSymmetrizeDialogHeight);
    // The second call replaces the first: with a parent the panel is a
    // plain child widget inside the main window.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowFlags(Qt::WindowStaysOnTopHint);
    PanelFrame::roundCorners(this, 3.0);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    layout->setContentsMargins(0, 0, 0, 0);

    QPushButton* close = nullptr;
    layout->addWidget(PanelFrame::titleBar(this, QStringLiteral("TitleWidget"), tr("Symmetrize"),
                                           kSymmetrizeDialogWidth, true, &close));
    connect(close, &QPushButton::clicked, this, &SymmetrizeModelDialog::slotCancel);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(10, 0, 10, 0);
    grid->setHorizontalSpacing(6);

    grid->addWidget(new QLabel(tr("parallel to plane:"), this), 0, 0);
    planeCombo = new QComboBox(this);
    for (const PlaneItem& item : kPlanes)
        planeCombo->addItem(tr(item.key), QString::fromLatin1(item.key));
    grid->addWidget(planeCombo, 0, 1);

    grid->addWidget(new QLabel(tr("distance to model center"), this), 1, 0);
    distanceBox = new QDoubleSpinBox(this);
    distanceBox->setRange(-10000.0, 10000.0);
    distanceBox->setSingleStep(0.1);
    distanceBox->setDecimals(1);
    distanceBox->setValue(-center.raw(2));
    distanceBox->setButtonSymbols(QAbstractSpinBox::NoButtons);
    grid->addWidget(distanceBox, 1, 1);
    layout->addLayout(grid);

    connect(planeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &SymmetrizeModelDialog::slotPlaneChange);
    connect(distanceBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &SymmetrizeModelDialog::slotChangeDist);

    auto* buttons = new QHBoxLayout;
    buttons->addSpacing(100);
    auto* ok = new QPushButton(tr("ok"), this);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setFixedSize(80, 28);
    connect(ok, &QPushButton::clicked, this, &SymmetrizeModelDialog::slotOk);
    buttons->addWidget(ok);
    buttons->addSpacing(10);
    auto* cancel = new QPushButton(tr("cancel"), this);
    cancel->setObjectName(QStringLiteral("CANCEL"));
    cancel->setFixedSize(80, 28);
    connect(cancel, &QPushButton::clicked, this, &SymmetrizeModelDialog::slotCancel);
    buttons->addWidget(cancel, 0);
    buttons->addSpacing(10);
    layout->addLayout(buttons);
    layout->addSpacing(10);

    distance = distanceBox->value();
}

SymmetrizeModelDialog::~SymmetrizeModelDialog()
{
    emit symmDialogClose();
}

int SymmetrizeModelDialog::planeIndex() const
{
    return planeCombo->currentIndex();
}

void SymmetrizeModelDialog::resetInputs()
{
    planeCombo->setCurrentIndex(0);
    distanceBox->setValue(-center.raw(2));
}

double SymmetrizeModelDialog::planePosition() const
{
    const int i = planeIndex();
    if (i < 0 || i > 2)
        return distanceBox->value();
    return distanceBox->value() + center.raw(2 - i);
}

void SymmetrizeModelDialog::slotPlaneChange(int i)
{
    if (i < 0 || i > 2)
        return;
    const double* n = kPlanes[i].normal;
    axis = Vec3(n[0], n[1], n[2]);
    // Starts the plane through the origin: the coordinate plane itself.
    distanceBox->setValue(-center.raw(2 - i));
    emit updateSymmPlaneCenter(center, axis, distance);
}

void SymmetrizeModelDialog::slotChangeDist(double)
{
    distance = distanceBox->value();
    emit updateSymmPlaneCenter(center, axis, distance);
}

void SymmetrizeModelDialog::finishOperation(bool confirmed)
{
    if (!manager)
        return;
    // The mirror takes the models selected now, the ones the preview shows.
    if (confirmed)
        manager->selectedModels();
    // The manager reads the plane name and position from the panel and ends
    // its dialog mode either way.
    manager->slotSymmetrizeModels(confirmed, this);
}

void SymmetrizeModelDialog::slotOk()
{
    distance = distanceBox->value();
    planeName = planeCombo->currentData().toString();
    ending = true;
    accept();
    ending = false;
    finishOperation(true);
    emit symmDialogClose();
}

void SymmetrizeModelDialog::slotCancel()
{
    planeName.clear();
    ending = true;
    close();
    ending = false;
    finishOperation(false);
    emit symmDialogClose();
}

void SymmetrizeModelDialog::reject()
{
    // Escape or a close from outside: end the panel as Cancel does, so the
    // preview goes and the view takes input again.
    if (!ending && isVisible()) {
        slotCancel();
        return;
    }
    QDialog::reject();
}

}  // namespace ZEL
