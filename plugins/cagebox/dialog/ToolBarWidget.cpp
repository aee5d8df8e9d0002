/*
 * The cage tool panel. The first row holds the main buttons, then the operation buttons in an
 * exclusive group; the second row holds options, each shown only while its operation is on.
 * Settings reach the operation through the node's handler registered as
 * "CageModelingOperationBase", cast to the concrete type, so a setting for an operation that is
 * not active is dropped. Replay steps the manager's history on a Qt timer; replayStep is -1 when
 * idle, and while a replay runs every main button is disabled. Files and warnings go through the
 * chooseFile and showMessage members, and requests to the dialog go out as signalToolbar codes.
 */
#include "plugins/cagebox/dialog/ToolBarWidget.h"

#include "common/savedialog/SaveDialog.h"
#include "plugins/cagebox/core/CageModelingNode.h"
#include "plugins/cagebox/core/OperationBase.h"
#include "plugins/cagebox/core/OperationExtrude.h"
#include "plugins/cagebox/core/OperationManager.h"
#include "plugins/cagebox/core/OperationMerge.h"
#include "plugins/cagebox/core/OperationSmooth.h"
#include "plugins/cagebox/core/OperationSplit.h"
#include "plugins/cagebox/core/OperationTranslate.h"
#include "plugins/cagebox/core/QMesh.h"
#include "plugins/cagebox/designfile/DesignFile.h"
#include "plugins/cagebox/designfile/ObjText.h"
#include "plugins/cagebox/dialog/RulerDialog.h"
#include "plugins/scenegraph/TrackBallManipulator.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimerEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <iostream>
#include <memory>

namespace ZEL {
namespace CageModeling {

namespace {

const QString ButtonStyle = QStringLiteral(
    "QToolButton::menu-indicator{image:none;}QToolButton:hover{background-color:rgba(213,230,242,"
    "255);}QToolButton:checked{background-color:rgb(190,219,243);}QToolButton:pressed "
    "{background-color:#c9e0f7;}");

// Null when no handler is registered or it is of another operation type; every caller checks.
template <typename Operation> std::shared_ptr<Operation> activeOperation(OperationManager* manager)
{
    return std::dynamic_pointer_cast<Operation>(
        manager->node->findEventHandler(QStringLiteral("CageModelingOperationBase")));
}

}  // namespace

ToolBarWidget::ToolBarWidget(OperationManager* manager, QWidget* parent)
    : QWidget(parent), manager(manager)
{
    // Open dialogs use the standard file dialog and save dialogs use SaveDialog; callers treat an
    // empty name as no choice.
    chooseFile = [this](const QString& title, const QString& folder, const QString& filter,
                        bool forSaving) {
        if (!forSaving)
            return QFileDialog::getOpenFileName(this, title, folder, filter);
        return SaveDialog::getSaveFileName(this, title, folder, filter);
    };
    showMessage = [this](const QString& text) { QMessageBox::warning(this, tr("PolyCube"), text); };
    setStyleSheet(QStringLiteral("*{ font-size:") + "15"
                  + "px; color:rgb(0,0,0); font-family:'Microsoft YaHei','SimHei',Georgia,Serif; "
                    "} QDoubleSpinBox{height:"
                  + "18" + "px;}QSpinBox{height:" + "18" + "px;}QComboBox{height:" + "18"
                  + "px;}QCheckBox{height:" + "15"
                  + "px;}QToolButton{background-color: rgba(255,255,255,0);border:none;"
                    "padding-bottom:"
                  + QString::number(buttonPaddingBottom) + "px;}" + ButtonStyle);
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    auto* firstRow = new QHBoxLayout();
    rows->addLayout(firstRow, firstRowHeight);
    optionsRow = new QHBoxLayout();
    optionsRow->setContentsMargins(0, 0, 0, 0);
    optionsRow->setSpacing(36);
    rows->addLayout(optionsRow, secondRowHeight);

    // mainButtons order: 0 new, 1 load, 2 save, 3 undo, 4 redo, 5 replay, then the operations;
    // slotCheckButtonEnable depends on indices 3 to 5.
    QToolButton* newButton = addMainButton(firstRow, tr("new design"), tr("new design tooltip"),
                                           QStringLiteral(":/Resources/new"));
    auto* menu = new QMenu(newButton);
    connect(menu->addAction(QIcon(QStringLiteral(":/Resources/cube")), tr("Cube")),
            &QAction::triggered, this, &ToolBarWidget::slotGenerateCube);
    connect(menu->addAction(QIcon(QStringLiteral(":/Resources/sphere")), tr("Sphere")),
            &QAction::triggered, this, &ToolBarWidget::slotGenerateSphere);
    connect(menu->addAction(QIcon(QStringLiteral(":/Resources/cylinder")), tr("Cylinder")),
            &QAction::triggered, this, &ToolBarWidget::slotGenerateCylinder);
    newButton->setMenu(menu);
    // A plain click opens the menu instead of only the arrow area.
    connect(newButton, &QToolButton::clicked, newButton, &QToolButton::showMenu);
    connect(addMainButton(firstRow, tr("load design"), tr("Load Design tooltip"),
                          QStringLiteral(":/Resources/load")),
            &QToolButton::clicked, this, &ToolBarWidget::slotLoad);
    connect(addMainButton(firstRow, tr("save design"), tr("save tooltip"),
                          QStringLiteral(":/Resources/save")),
            &QToolButton::clicked, this, &ToolBarWidget::slotSave);
    connect(
        addMainButton(firstRow, tr("Undo"), tr("undo tooltip"), QStringLiteral(":/Resources/undo")),
        &QToolButton::clicked, this, &ToolBarWidget::slotUndo);
    connect(
        addMainButton(firstRow, tr("Redo"), tr("redo tooltip"), QStringLiteral(":/Resources/redo")),
        &QToolButton::clicked, this, &ToolBarWidget::slotRedo);
    connect(addMainButton(firstRow, tr("Replay"), tr("replay tooltip"),
                          QStringLiteral(":Resources/replay")),
            &QToolButton::clicked, this, &ToolBarWidget::slotReplay);

    operationGroup = new QButtonGroup(this);
    operationGroup->setExclusive(true);
    const struct {
        QString text;
        QString tooltip;
        const char* icon;
        int id;
    } operations[] = {
        {tr("Extrude"), tr("extrude tooltip"), ":/Resources/extrude", 0},
        {tr("Translate"), tr("translate tooltip"), ":/Resources/translate", 1},
        {tr("Smooth"), tr("Smooth tooltip"), ":/Resources/smooth", 2},
        {tr("Split"), tr("Split tooltip"), ":/Resources/split", 3},
        {tr("Merge"), tr("Merge tooltip"), ":/Resources/smooth", 5},
        {tr("Ruler"), tr("Ruler tooltip"), ":/Resources/ruler", 6},
    };
    for (const auto& op : operations) {
        QToolButton* b = addMainButton(firstRow, op.text, op.tooltip, QString::fromLatin1(op.icon),
                                       op.id == 6 ? 1 : 0);
        b->setCheckable(true);
        operationGroup->addButton(b, op.id);
        operationButtons << b;
    }
    // Switching in an exclusive group unchecks the old button first and then checks the new one,
    // so slotButtonClick runs twice.
    connect(operationGroup, &QButtonGroup::idToggled, this, &ToolBarWidget::slotButtonClick);
    rulerDialog = new RulerDialog(manager, this);
    rulerDialog->resize(200, 200);
    rulerDialog->hide();
    connect(operationButtons.last(), &QToolButton::clicked, rulerDialog, [this] {
        // First shown in the view's top-left corner, clear of the cage;
        // where the user puts it later, it stays.
        if (!rulerDialog->testAttribute(Qt::WA_Moved))
            rulerDialog->move(mapToGlobal(QPoint(8, height() + 8)));
        rulerDialog->show();
    });

    // Second row: the options, all hidden until their operation is on.
    optionsRow->addSpacing(15);
    const Qt::Alignment leftCentred = Qt::AlignLeft | Qt::AlignVCenter;
    splitMethodCombo = new QComboBox();
    splitMethodCombo->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    splitMethodCombo->addItem(tr("default"));
    splitMethodCombo->addItem(tr("free"));
    // Only the free method has a tooltip.
    splitMethodCombo->setItemData(
        1, tr("successively select two points on different edges from the same face"),
        Qt::ToolTipRole);
    connect(splitMethodCombo, QOverload<int>::of(&QComboBox::activated), this,
            &ToolBarWidget::slotSplitMethodChanged);
    splitMethodPanel = labelled(tr("split_method"), splitMethodCombo);
    optionsRow->addWidget(splitMethodPanel, 0, Qt::AlignLeft | Qt::AlignRight);

    adsorbCheck = new QCheckBox(tr("adsorb"));
    adsorbCheck->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    connect(adsorbCheck, &QCheckBox::stateChanged, this, &ToolBarWidget::slotAdsorbClick);
    optionsRow->addWidget(adsorbCheck, 0, leftCentred);
    adsorbCombo = new QComboBox();
    // Indices 0, 1, 2 become 2, 3, 4 divisions through the + 2 in the adsorb slots.
    adsorbCombo->addItems({tr("halve"), tr("trisect"), tr("quarter")});
    connect(adsorbCombo, QOverload<int>::of(&QComboBox::activated), this,
            &ToolBarWidget::slotAdsorbTypeChanged);
    optionsRow->addWidget(adsorbCombo, 0, leftCentred);

    splitRatioSpin = new QSpinBox();
    splitRatioSpin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // The ratio goes to the split as value / 100: 50 becomes 0.5.
    splitRatioSpin->setRange(1, 100);
    splitRatioSpin->setSingleStep(1);
    splitRatioSpin->setSuffix(QStringLiteral("%"));
    splitRatioSpin->setValue(50);
    splitRatioSpin->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    connect(splitRatioSpin, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &ToolBarWidget::slotSpinboxClick);
    splitRatioPanel = labelled(tr("split ratio"), splitRatioSpin);
    optionsRow->addWidget(splitRatioPanel, 0, leftCentred);

    distanceSpin = new QDoubleSpinBox();
    distanceSpin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // The value is divided by 20 before it reaches the operation, the same factor the ruler uses
    // for cage units.
    distanceSpin->setRange(-1000, 1000);
    distanceSpin->setSingleStep(1);
    connect(distanceSpin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &ToolBarWidget::slotDistspinboxClick);
    distancePanel = labelled(tr("distance"), distanceSpin);
    optionsRow->addWidget(distancePanel, 0, leftCentred);

    countSpin = new QSpinBox();
    countSpin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    countSpin->setRange(1, 5);
    countSpin->setSingleStep(1);
    countSpin->setValue(3);
    connect(countSpin, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &ToolBarWidget::slotChangeValue);
    countPanel = labelled(tr("count"), countSpin);
    optionsRow->addWidget(countPanel, 0, leftCentred);

    // Both Smart boxes share one slot, which reaches only the operation that is active.
    for (QCheckBox** check : {&smoothSmartCheck, &mergeSmartCheck}) {
        *check = new QCheckBox(tr("Smart"));
        (*check)->setCheckable(true);
        (*check)->setChecked(true);
        (*check)->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
        connect(*check, &QCheckBox::clicked, this, &ToolBarWidget::slotCheckboxClick);
        optionsRow->addWidget(*check, 0, leftCentred);
    }

    sharpnessPanel = new QWidget();
    auto* sharpnessLayout = new QHBoxLayout(sharpnessPanel);
    sharpnessLayout->setContentsMargins(0, 0, 0, 0);
    auto* sharpnessGroup = new QButtonGroup(sharpnessPanel);
    sharpnessGroup->setExclusive(true);
    const QString sharpnessTexts[] = {tr("Sharp"), tr("Smooth")};
    for (int id = 0; id < 2; ++id) {
        auto* radio = new QRadioButton(sharpnessTexts[id]);
        // Smooth (id 1) starts checked; the id is the mode passed on: 0 sharp, 1 smooth.
        radio->setChecked(id == 1);
        radio->setFixedWidth(60);
        sharpnessGroup->addButton(radio, id);
        sharpnessLayout->addWidget(radio);
        sharpnessButtons << radio;
    }
    connect(sharpnessGroup, &QButtonGroup::idToggled, this, &ToolBarWidget::slotRadiobuttonClick);
    optionsRow->addWidget(sharpnessPanel, 1, leftCentred);

    applyButton = new QToolButton(this);
    applyButton->setText(tr("Apply"));
    applyButton->setToolTip(tr("Apply"));
    applyButton->setIcon(QIcon(QStringLiteral(":/Resources/apply")));
    applyButton->setIconSize(QSize(18, 18));
    applyButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    applyButton->setStyleSheet(QStringLiteral("QToolButton{background-color: "
                                              "rgba(255,255,255,0);border:none;padding:0px;}")
                               + ButtonStyle);
    applyButton->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    connect(applyButton, &QToolButton::clicked, this, &ToolBarWidget::slotApplyButtonClick);
    optionsRow->addWidget(applyButton, 1, leftCentred);

    for (QWidget* w : std::initializer_list<QWidget*> {
             splitMethodPanel, adsorbCheck, adsorbCombo, splitRatioPanel, distancePanel, countPanel,
             smoothSmartCheck, mergeSmartCheck, sharpnessPanel, applyButton})
        w->hide();

    connect(manager, &OperationManager::signalUpdaterulerinfo, rulerDialog,
            &RulerDialog::updateInfo);
    connect(rulerDialog, &RulerDialog::finished, this, &ToolBarWidget::slotRulerQuit);
    connect(manager, &OperationManager::signalDistance, this,
            &ToolBarWidget::slotSetDistspinboxValue);
    connect(manager, &OperationManager::signalOperation, this,
            &ToolBarWidget::slotCheckButtonEnable);
    connect(manager, &OperationManager::signalOperationUnsaved, this,
            &ToolBarWidget::slotUndoButtonEnable);
    // Sets the first enable state from the manager's history.
    slotCheckButtonEnable();
}

ToolBarWidget::~ToolBarWidget() = default;

QToolButton* ToolBarWidget::addMainButton(QHBoxLayout* row, const QString& text,
                                          const QString& tooltip, const QString& icon, int stretch)
{
    auto* b = new QToolButton(this);
    b->setText(text);
    b->setToolTip(tooltip);
    b->setIcon(QIcon(icon));
    b->setIconSize(QSize(buttonIconSize, buttonIconSize));
    // An ignored vertical size lets every button take the full row height, whatever its hint.
    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    row->addWidget(b, stretch, Qt::AlignLeft);
    mainButtons << b;
    return b;
}

QWidget* ToolBarWidget::labelled(const QString& label, QWidget* control)
{
    auto* panel = new QWidget(this);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(label, panel));
    layout->addWidget(control);
    return panel;
}

void ToolBarWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(QRect(0, 0, width(), firstRowHeight), QColor(235, 238, 241));
    p.fillRect(QRect(0, firstRowHeight, width(), secondRowHeight), QColor(201, 224, 247));
}

void ToolBarWidget::timerEvent(QTimerEvent* e)
{
    // Only this panel's replay timer is handled, and only while a replay runs; other timer events
    // pass on.
    if (e->timerId() == replayTimerId && replayStep != -1) {
        e->accept();
        replayStepOnce();
    } else {
        e->ignore();
    }
}

void ToolBarWidget::applyActive()
{
    // Applies the pending work of whichever operation is active; nothing happens when none is.
    if (auto op = activeOperation<OperationBase>(manager))
        op->apply();
}

void ToolBarWidget::slotUndo()
{
    if (replayStep != -1)
        return;  // the history is being replayed
    // Pending work is applied before undo, as before every action here that changes the history.
    slotApplyButtonClick();
    manager->undo();
}

void ToolBarWidget::slotRedo()
{
    manager->redo();
    // Hiding also forgets the ruler picks through RulerDialog::hide.
    rulerDialog->hide();
}

void ToolBarWidget::slotReplay()
{
    slotApplyButtonClick();
    replayStep = 0;
    // The interval is 60000 / (records + 60) ms: 0 records tick every 1000 ms, 60 every 500 ms,
    // 240 every 200 ms, so longer histories replay faster.
    replayTimerId = startTimer(60000 / (manager->historySize() + 60), Qt::CoarseTimer);
    // With replayStep no longer -1, this disables all main buttons.
    slotCheckButtonEnable();
}

void ToolBarWidget::replayStepOnce()
{
    const int step = replayStep;
    // The step number advances before the rebuild; once rebuildToStep returns false the replay
    // ends. Each step also resets the operation tools through the dialog.
    replayStep = step + 1;
    if (!manager->rebuildToStep(step, true))
        stopReplay();
    emit signalToolbar(1, 0, 1, QString());
}

void ToolBarWidget::stopReplay()
{
    // An id of 0 means no timer is running.
    if (replayTimerId != 0)
        killTimer(replayTimerId);
    replayTimerId = 0;
    replayStep = -1;
    slotCheckButtonEnable();
}

void ToolBarWidget::slotLoad()
{
    // Pending work is applied and the operation tools are reset before the file is chosen, even
    // when the choice is then cancelled.
    slotApplyButtonClick();
    emit signalToolbar(1, 0, 1, QString());
    const QString chosen
        = chooseFile(tr("Load Design"), DesignFile::designFolder(), tr("model(*.txt)"), false);
    if (chosen.isEmpty())
        return;
    // Read whole before anything changes: a refused file leaves the design.
    DesignContent design;
    QString error;
    if (!DesignFile::load(DesignFile::designPath(chosen), design, error)) {
        showMessage(error);
        return;
    }
    DesignFile::applyDesign(design, *manager);
    // The count comes from applyDesign; %n picks the singular or plural text.
    if (manager->unfitRecords > 0)
        showMessage(tr("%n step(s) of the design did not fit the cage and were left out.", "",
                       manager->unfitRecords));
}

void ToolBarWidget::slotSave()
{
    slotApplyButtonClick();
    const QString chosen
        = chooseFile(tr("Save Design"), DesignFile::designFolder(), tr("model(*.txt)"), true);
    if (chosen.isEmpty())
        return;
    QStringList problems;
    // The picture goes under the chosen name when its suffix is a picture
    // format; "x.txt" or a name without suffix saves the design only.
    if (DesignFile::namesPicture(chosen)) {
        pictureSaved = false;
        // pictureSaved is cleared, then set by the dialog before this emit returns, so it can be
        // checked on the next line.
        emit signalToolbar(1, 2, 0, chosen);
        if (!pictureSaved)
            problems
                << tr("The picture %1 could not be written.").arg(QDir::toNativeSeparators(chosen));
    }
    std::cout << "image name " << QFile::encodeName(chosen).constData() << std::endl;
    QString error;
    if (!DesignFile::save(DesignFile::designPath(chosen), DesignFile::designOf(*manager), error))
        problems << error;
    // A failed picture and a failed design are reported together in one message.
    if (!problems.isEmpty())
        showMessage(problems.join(QLatin1Char('\n')));
}

void ToolBarWidget::slotExport()
{
    const QString chosen
        = chooseFile(tr("Write Mesh"), QStringLiteral(".."), tr("Meshes (*.obj)"), true);
    if (chosen.isEmpty())
        return;
    QString error;
    // Writes the manager's current surface as OBJ text.
    if (!ObjText::save(chosen, *manager->surface, error))
        showMessage(error);
}

void ToolBarWidget::slotButtonClick(int id, bool checked)
{
    // Any toggle, on or off, forgets the ruler picks and hides the ruler.
    manager->clearRulerPicks();
    rulerDialog->hide();
    if (checked) {
        if (id == 6)
            emit enableSidebarButtons(6);
        manager->setOperation(id);
        switch (id) {
        case 0:
        case 1:
            applyButton->show();
            distancePanel->show();
            // Going back to 0 fires slotDistspinboxClick if the value changed, so the new
            // operation starts at distance 0.
            distanceSpin->setValue(0);
            emit enableSidebarButtons(id);
            break;
        case 2:
            countPanel->show();
            smoothSmartCheck->show();
            sharpnessPanel->show();
            if (auto smooth = activeOperation<OperationSmooth>(manager)) {
                // Pushes the panel's current sharpness and Smart state into the new smooth
                // operation, so it matches what is shown.
                smooth->setSmoothMode(sharpnessButtons[0]->isChecked() ? 0 : 1);
                smooth->setSmart(smoothSmartCheck->isChecked());
            }
            emit enableSidebarButtons(2);
            break;
        case 3:
            emit enableSidebarButtons(3);
            // The emit above has the side bar set pick mode 1, so the face bit is already on when
            // the split options are chosen.
            updateSplitFaceUI();
            break;
        case 5:
            mergeSmartCheck->show();
            if (auto merge = activeOperation<OperationMerge>(manager))
                merge->setSmart(mergeSmartCheck->isChecked());
            emit enableSidebarButtons(5);
            break;
        default:
            break;
        }
        return;
    }
    // Unchecked while another button is checked means a switch: extrude, translate and split apply
    // their pending work, which is still active here, before being replaced. With no button
    // checked, as in resetOperationTools, nothing is applied.
    const bool switching = operationGroup->checkedButton() != nullptr;
    switch (id) {
    case 0:
    case 1:
        if (switching)
            applyActive();
        applyButton->hide();
        distancePanel->hide();
        break;
    case 2:
        sharpnessPanel->hide();
        countPanel->hide();
        smoothSmartCheck->hide();
        break;
    case 3:
        if (switching)
            applyActive();
        for (QWidget* w : std::initializer_list<QWidget*> {
                 splitMethodPanel, adsorbCheck, adsorbCombo, splitRatioPanel, applyButton})
            w->hide();
        break;
    case 5:
        mergeSmartCheck->hide();
        break;
    default:
        break;
    }
}

void ToolBarWidget::updateSplitFaceUI()
{
    splitMethodCombo->setFixedWidth(85);
    // Index 1 is the free method.
    const bool free = splitMethodCombo->currentIndex() > 0;
    const auto split = activeOperation<OperationSplit>(manager);
    if (split) {
        split->setFreeMethod(free);
        split->setRatio(splitRatioSpin->value() / 100.0f);
    }
    // The method choice appears only when faces can be picked: free hides the ratio and offers
    // adsorb, while default shows the ratio. Without the face bit only the ratio is offered. For
    // example, "trisect" (index 1) gives 3 divisions.
    if (manager->pickMode() & 1) {
        splitMethodPanel->show();
        if (free) {
            splitRatioPanel->hide();
            adsorbCheck->show();
            adsorbCombo->setVisible(adsorbCheck->isChecked());
            if (split) {
                split->setAdsorb(adsorbCheck->isChecked());
                if (adsorbCheck->isChecked())
                    split->setAdsorbDivisions(adsorbCombo->currentIndex() + 2);
            }
        } else {
            adsorbCheck->hide();
            adsorbCombo->hide();
            splitRatioPanel->show();
        }
    } else {
        adsorbCheck->hide();
        splitRatioPanel->show();
    }
    applyButton->show();
}

void ToolBarWidget::resetOperationTools()
{
    // An exclusive group will not let its checked button be unchecked, so exclusivity is lifted
    // for the loop and restored after.
    operationGroup->setExclusive(false);
    for (QToolButton* b : operationButtons)
        b->setChecked(false);
    // With the operation handlers gone, the trackball is turned back on for plain view navigation.
    manager->node->removeEventHandlersByType(QStringLiteral("CageModelingOperationBase"));
    manager->node->manipulator->enabled = true;
    operationGroup->setExclusive(true);
}

void ToolBarWidget::newDesign(int type)
{
    slotApplyButtonClick();
    emit signalToolbar(1, 0, 1, QString());
    // The size dialog accepts only 1 to 1000, so 0 means it was cancelled, and the design is kept.
    if (askInitCageSize() == 0.0)
        return;
    // 0 cube, 1 sphere, 2 cylinder, as the three menu slots pass.
    manager->initType = type;
    manager->newDesign();
}

void ToolBarWidget::slotGenerateCube()
{
    newDesign(0);
}

void ToolBarWidget::slotGenerateSphere()
{
    newDesign(1);
}

void ToolBarWidget::slotGenerateCylinder()
{
    newDesign(2);
}

double ToolBarWidget::askInitCageSize()
{
    bool ok = false;
    // Default 20, range 1 to 1000, one decimal; the size reaches the manager only on OK.
    const double size = QInputDialog::getDouble(nullptr, tr("Init Size"), tr("Init Cage Size:"), 20,
                                                1, 1000, 1, &ok);
    if (!ok)
        return 0.0;
    manager->setInitSize(size);
    return size;
}

void ToolBarWidget::slotSpinboxClick(int value)
{
    if (auto split = activeOperation<OperationSplit>(manager))
        split->setRatio(value / 100.0f);
    // Refreshes even when no split is active.
    manager->refresh();
}

void ToolBarWidget::slotDistspinboxClick(double value)
{
    // For example, 30 in the box becomes 1.5f for the operation.
    const float d = static_cast<float>(value / 20);
    // Extrude is tried first; only one operation handler is active at a time.
    if (auto extrude = activeOperation<OperationExtrude>(manager))
        extrude->setDistance(d);
    else if (auto translate = activeOperation<OperationTranslate>(manager))
        translate->setDistance(d);
}

void ToolBarWidget::slotSetDistspinboxValue(float value)
{
    const double old = distanceSpin->value();
    // The blocker keeps the new value from going back to the operation; the factor 20 reverses the
    // one in slotDistspinboxClick, so 1.5 shows as 30.
    const QSignalBlocker quiet(distanceSpin);
    distanceSpin->setValue(static_cast<double>(value * 20.0f));
    // The buttons are rechecked only when the box leaves 0.
    if (old == 0.0)
        slotCheckButtonEnable();
}

void ToolBarWidget::slotApplyButtonClick()
{
    applyActive();
    // After the apply, the box returns to 0 without signalling and unsaved is cleared, so the undo
    // and redo states follow the history alone.
    const QSignalBlocker quiet(distanceSpin);
    distanceSpin->setValue(0);
    unsaved = false;
    slotCheckButtonEnable();
    rulerDialog->hide();
}

void ToolBarWidget::slotChangeValue(int t)
{
    manager->levels = t;
}

void ToolBarWidget::slotCheckboxClick(bool checked)
{
    if (auto smooth = activeOperation<OperationSmooth>(manager))
        smooth->setSmart(checked);
    if (auto merge = activeOperation<OperationMerge>(manager))
        merge->setSmart(checked);
}

void ToolBarWidget::slotRadiobuttonClick(int bid, bool t)
{
    // idToggled fires for both radios; only the newly checked one sets the mode.
    if (!t)
        return;
    if (auto smooth = activeOperation<OperationSmooth>(manager))
        smooth->setSmoothMode(bid);
}

void ToolBarWidget::slotSplitMethodChanged(int)
{
    updateSplitFaceUI();
}

void ToolBarWidget::slotAdsorbClick(int state)
{
    // A state of 0 is unchecked; any other state turns adsorb on and sends the current division
    // count.
    adsorbCombo->setVisible(state != 0);
    if (auto split = activeOperation<OperationSplit>(manager)) {
        split->setAdsorb(state != 0);
        if (state != 0)
            split->setAdsorbDivisions(adsorbCombo->currentIndex() + 2);
    }
}

void ToolBarWidget::slotAdsorbTypeChanged(int type)
{
    if (auto split = activeOperation<OperationSplit>(manager))
        split->setAdsorbDivisions(type + 2);
}

void ToolBarWidget::slotCheckButtonEnable()
{
    if (replayStep != -1) {
        for (QToolButton* b : mainButtons)
            b->setEnabled(false);
        return;
    }
    // All buttons are re-enabled only after a replay left the first one disabled.
    if (!mainButtons.first()->isEnabled())
        for (QToolButton* b : mainButtons)
            b->setEnabled(true);
    // Undo (3) and replay (5) need a stored step or pending work; redo (4) needs a redo step and
    // no pending work. With pending work on an empty history, undo and replay are on and redo is
    // off.
    const bool canUndo = !manager->isHistoryEmpty() || unsaved;
    mainButtons[3]->setEnabled(canUndo);
    mainButtons[5]->setEnabled(canUndo);
    mainButtons[4]->setEnabled(!manager->isRedoEmpty() && !unsaved);
}

void ToolBarWidget::slotUndoButtonEnable(bool b)
{
    // Takes effect at the next slotCheckButtonEnable.
    unsaved = b;
}

void ToolBarWidget::slotRulerQuit()
{
    // Closing the ruler window (close box or Escape) resets the operation tools, which unchecks
    // the Ruler button.
    emit signalToolbar(1, 0, 1, QString());
}

}  // namespace CageModeling
}  // namespace ZEL
