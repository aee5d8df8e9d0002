/*
 * Builds the colour panel and passes colour choices on to the figures manager. The constructor
 * connects the line and fill buttons to slotTypeSelected and each of the 16 palette swatches to
 * slotColorSelected. It connects the user button to slotOpenColorDialog, which sends the dialog's
 * result through slotColorSelected as well. The line and fill buttons share one piece of state,
 * their state value. State 2 marks the button that receives the next colour, and slotTypeSelected
 * keeps only one of them in it.
 */
#include "plugins/lathe/curveeditor/ColorWidget.h"

#include "common/meshfile/RegularPicture.h"
#include "plugins/lathe/curveeditor/ColorButton.h"
#include "plugins/lathe/curveeditor/FiguresManager.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QToolButton>

namespace ZEL {
namespace Curvalio {

namespace {

// Sixteen fixed swatch colours, which the constructor lays out in two rows of eight.
const QColor kPalette[16] = {
    QColor(0, 0, 0),       QColor(255, 255, 255), QColor(127, 127, 127), QColor(195, 195, 195),
    QColor(237, 28, 26),   QColor(255, 174, 201), QColor(255, 201, 14),  QColor(255, 127, 39),
    QColor(255, 242, 0),   QColor(239, 228, 176), QColor(34, 177, 76),   QColor(181, 230, 29),
    QColor(153, 217, 234), QColor(0, 162, 232),   QColor(163, 73, 164),  QColor(200, 191, 231)};

}  // namespace

ColorWidget::ColorWidget(FiguresManager* manager, QWidget* parent)
    : QWidget(parent), manager(manager)
{
    setWindowTitle(tr("Color"));
    lineButton = new ColorButton(0, manager->lineColor(), this);
    // The line button starts as the receiver of colours.
    lineButton->setState(2);
    lineButton->setToolTip(tr("line color"));
    fillButton = new ColorButton(1, manager->fillColor(), this);
    fillButton->setToolTip(tr("fill color"));
    for (ColorButton* b : {lineButton, fillButton}) {
        b->setSwatchSize(32, 32);
        b->setFixedSize(40, 40);
        connect(b, &ColorButton::signalTypeSelected, this, &ColorWidget::slotTypeSelected);
    }

    auto* grid = new QGridLayout;
    grid->setSpacing(3);
    for (int i = 0; i < 16; ++i) {
        auto* swatch = new ColorButton(2, kPalette[i], this);
        swatch->setSwatchSize(16, 16);
        swatch->setFixedSize(20, 20);
        connect(swatch, &ColorButton::signalColorSelected, this, &ColorWidget::slotColorSelected);
        // Index i goes to row i / 8 and column i % 8, so swatch 9 sits in row 1, column 1.
        grid->addWidget(swatch, i / 8, i % 8);
        swatchList.append(swatch);
    }

    userButton = new QToolButton(this);
    userButton->setToolTip(tr("user defined color"));
    userButton->setIcon(QIcon(QPixmap::fromImage(
        RegularPicture::read(QStringLiteral("./plugins/Tarvo/Vase/curvalio_res/Images/color_dialog.png")))));
    userButton->setIconSize(QSize(28, 28));
    userButton->setFixedSize(40, 40);
    connect(userButton, &QToolButton::clicked, this, &ColorWidget::slotOpenColorDialog);

    auto* layout = new QHBoxLayout(this);
    layout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(lineButton);
    layout->addWidget(fillButton);
    layout->addLayout(grid);
    layout->addWidget(userButton);
}

void ColorWidget::slotTypeSelected(int button_type)
{
    // Any other button type leaves both states as they are.
    if (button_type == 0) {
        lineButton->setState(2);
        fillButton->setState(0);
    } else if (button_type == 1) {
        fillButton->setState(2);
        lineButton->setState(0);
    }
}

void ColorWidget::slotColorSelected(QColor color)
{
    if (!color.isValid())
        return;
    // If neither button is in state 2, no button or stored colour changes, but applyColors still
    // runs.
    if (lineButton->state() == 2) {
        lineButton->setColor(color);
        manager->setLineColor(color);
    } else if (fillButton->state() == 2) {
        fillButton->setColor(color);
        manager->setFillColor(color);
    }
    manager->applyColors();
}

void ColorWidget::slotOpenColorDialog()
{
    // When neither button is selected, the dialog's starting colour stays an invalid QColor.
    QColor initial;
    if (lineButton->state() == 2)
        initial = lineButton->color();
    else if (fillButton->state() == 2)
        initial = fillButton->color();
    // The dialog's answer takes the same path as a swatch click.
    slotColorSelected(QColorDialog::getColor(initial, this, tr("Get Color")));
}

// Empty override: the widget itself draws nothing.
void ColorWidget::paintEvent(QPaintEvent*) {}

}  // namespace Curvalio
}  // namespace ZEL
