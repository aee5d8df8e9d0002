/*
 * Translates between the tool panel's operation numbers (0 extrude, 1 translate, 2 smooth, 3
 * split, 5 merge, 6 ruler) and the manager's pick mode, a bit set with face 1, edge 2 and vertex
 * 4. setOperation chooses which buttons are enabled and restores that operation's remembered mode.
 * A button toggle edits the bits and stores them back for the active operation. showPickMode then
 * sets the manager's mode and redraws the checks and the status picture.
 */
#include "plugins/cagebox/dialog/SideBarWidget.h"

#include "plugins/cagebox/core/CageLog.h"
#include "plugins/cagebox/core/CageModelingNode.h"
#include "plugins/cagebox/core/OperationManager.h"
#include "plugins/cagebox/core/OperationSplit.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace ZEL {
namespace CageModeling {

namespace {

// Bit sets 1 to 6 have their own pictures (3 is face and edge, 6 is edge and vertex); 0 and 7 fall
// back to the plain status picture.
QString pictureOfMode(int mode)
{
    switch (mode) {
    case 1:
        return QStringLiteral(":/Resources/onlyface");
    case 2:
        return QStringLiteral(":/Resources/onlyedge");
    case 3:
        return QStringLiteral(":/Resources/onlyface_edge");
    case 4:
        return QStringLiteral(":/Resources/onlyvertex");
    case 5:
        return QStringLiteral(":/Resources/onlyface_vertex");
    case 6:
        return QStringLiteral(":/Resources/onlyedge_vertex");
    default:
        return QStringLiteral(":/Resources/status");
    }
}

}  // namespace

SideBarWidget::SideBarWidget(OperationManager* manager, QWidget* parent)
    : QWidget(parent), manager(manager), statusPicture(QStringLiteral(":/Resources/status"))
{
    setFixedWidth(panelWidth);
    setStyleSheet(QStringLiteral("*{ font-size:") + "15"
                  + "px; color:rgb(0,0,0); font-family:'Microsoft YaHei','SimHei',Georgia,Serif; "
                    "} QToolButton{background-color: "
                    "rgba(255,255,255,0);border:none;}QToolButton:hover{background-color:rgba(213,"
                    "230,242,255);}QToolButton:checked{background-color:rgb(190,219,243);}"
                    "QToolButton:pressed {background-color:#c9e0f7;}");
    // w is 52 after setFixedWidth, giving icons of 44 px (52 x 0.85 = 44.2, truncated).
    const int w = width();
    iconSize = static_cast<int>(w * 0.85);
    layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignTop);
    // Gaps of (80 - 52) / 2 = 14 px above and below the 52 px status square centre it in the 80 px
    // header band that paintEvent fills.
    layout->addSpacing((headerHeight - w) / 2);
    statusLabel = new QLabel(this);
    statusLabel->setScaledContents(true);
    statusLabel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    statusLabel->setFixedSize(w, w);
    statusLabel->setPixmap(statusPicture);
    layout->addWidget(statusLabel);
    layout->addSpacing((headerHeight - w) / 2);
    qCDebug(cageLog) << "sbwidth=" << w;

    // Not exclusive, because several pick bits may be on at once; the ids 0, 1, 2 become the bits
    // through 1 << id.
    auto* group = new QButtonGroup(this);
    group->setExclusive(false);
    connect(group, &QButtonGroup::idToggled, this, &SideBarWidget::slotButtonClick);
    const struct {
        const char* icon;
        QString text;
        QString tooltip;
    } buttons[] = {
        {":/Resources/onlyface", tr("Select Face"), tr("face tooltip")},
        {":/Resources/onlyedge", tr("Select Edge"), tr("edge tooltip")},
        {":/Resources/onlyvertex", tr("Select Vertex"), tr("vertex tooltip")},
    };
    int id = 0;
    for (const auto& b : buttons) {
        auto* button = new QToolButton(this);
        button->setIcon(QIcon(QString::fromLatin1(b.icon)));
        button->setText(b.text);
        button->setToolTip(b.tooltip);
        button->setIconSize(QSize(iconSize, iconSize));
        button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setCheckable(true);
        // Stays disabled until setOperation enables it.
        button->setEnabled(false);
        group->addButton(button, id++);
        pickButtons << button;
        layout->addWidget(button);
    }
}

void SideBarWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(QRect(0, 0, panelWidth, headerHeight), QColor(171, 212, 255));
    p.fillRect(QRect(0, headerHeight, width(), height() - headerHeight), QColor(246, 251, 255));
}

void SideBarWidget::enableButtons(bool face, bool others)
{
    pickButtons[0]->setEnabled(face);
    pickButtons[1]->setEnabled(others);
    pickButtons[2]->setEnabled(others);
}

void SideBarWidget::showPickMode(int mode)
{
    manager->setPickMode(mode);
    for (int i = 0; i < 3; ++i) {
        // Blocking the button keeps setChecked from reaching the group's idToggled, which would
        // call slotButtonClick again.
        const QSignalBlocker quiet(pickButtons[i]);
        // Bit i checks button i: mode 6 checks edge and vertex and unchecks face.
        pickButtons[i]->setChecked(mode & (1 << i));
    }
    statusPicture = QPixmap(pictureOfMode(mode));
    statusLabel->setPixmap(statusPicture);
}

void SideBarWidget::setOperation(int op)
{
    operation = op;
    switch (op) {
    // Extrude and split allow face picks only, and their buttons stay disabled.
    case 0:
    case 3:
        enableButtons(false, false);
        showPickMode(1);
        break;
    case 1:
        enableButtons(true, true);
        showPickMode(translateMode);
        break;
    case 2:
        enableButtons(true, true);
        showPickMode(smoothMode);
        break;
    // Merge never picks faces; its remembered mode starts at 6, edge and vertex.
    case 5:
        enableButtons(false, true);
        showPickMode(mergeMode);
        break;
    case 6:
        enableButtons(true, true);
        showPickMode(rulerMode);
        break;
    // No operation or an unknown one: all buttons off and mode 0.
    default:
        enableButtons(false, false);
        showPickMode(0);
        break;
    }
}

void SideBarWidget::slotButtonClick(int bid, bool t)
{
    int mode = manager->pickMode();
    const int bit = 1 << bid;
    // Acts only when the toggle really changes the bit; otherwise the mode is stored and shown
    // unchanged.
    if ((mode & bit) && !t) {
        mode &= ~bit;
    } else if (!(mode & bit) && t) {
        if (bid != 0) {
            // A half-placed free split cannot continue on edges or corners.
            if (auto split = std::dynamic_pointer_cast<OperationSplit>(
                    manager->node->findEventHandler(QStringLiteral("CageModelingOperationBase"))))
                split->clearFreeSplit();
            manager->refresh();
        }
        mode |= bit;
        // Turning a bit on sets the node's depth flag false for the edge button (bid 1) and true
        // for the others; turning a bit off leaves the flag alone.
        manager->node->setDepthFlag(bid != 1);
    }
    // Stored so the next setOperation restores it. For example, with translateMode 7, unchecking
    // vertex gives 7 & ~4 = 3, the face-and-edge picture. Extrude, split and no operation keep no
    // mode.
    switch (operation) {
    case 1:
        translateMode = mode;
        break;
    case 2:
        smoothMode = mode;
        break;
    case 5:
        mergeMode = mode;
        break;
    case 6:
        rulerMode = mode;
        break;
    default:
        break;
    }
    showPickMode(mode);
}

}  // namespace CageModeling
}  // namespace ZEL
