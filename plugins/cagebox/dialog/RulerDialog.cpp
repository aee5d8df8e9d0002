/*
 * Redraws from the manager's pick centres each time updateInfo runs; the tool panel connects that
 * slot to the manager's ruler signal. Positions and lengths are multiplied by 20 to give
 * millimetres. Clearing goes through the manager, and hide clears too, so the next showing starts
 * empty. QWidget::hide is not virtual: this version runs when hide is called on a RulerDialog, as
 * the tool panel does.
 */
#include "plugins/cagebox/dialog/RulerDialog.h"

#include "plugins/cagebox/core/OperationManager.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include <cmath>

namespace ZEL {
namespace CageModeling {

namespace {

// One cage unit is 20 mm of the model handed to the host.
constexpr double MillimetresPerUnit = 20.0;

// Read-only fields that only show computed values, kept at their preferred size.
QLineEdit* readOnlyEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly(true);
    edit->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    return edit;
}

}  // namespace

RulerDialog::RulerDialog(OperationManager* manager, QWidget* parent)
    : QDialog(parent), manager(manager)
{
    auto* grid = new QGridLayout(this);
    auto* title = new QLabel(tr("selected points"), this);
    title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    grid->addWidget(title, 0, 0, 1, 1, Qt::AlignHCenter);
    pointsView = new QTextEdit(this);
    pointsView->setReadOnly(true);
    pointsView->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Ignored);
    // The list spans rows 1 to 5 of column 0; labels sit in column 1 and fields in column 2 of
    // rows 1 to 4, and the clear button sits in row 5, column 2.
    grid->addWidget(pointsView, 1, 0, 5, 1);
    const QString labels[] = {tr("Distance"), tr("XY"), tr("YZ"), tr("XZ")};
    // Addresses of the four members, so one loop can create and store all the fields.
    QLineEdit** edits[] = {&distanceEdit, &xyEdit, &yzEdit, &xzEdit};
    for (int row = 0; row < 4; ++row) {
        auto* label = new QLabel(labels[row], this);
        label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
        grid->addWidget(label, row + 1, 1);
        *edits[row] = readOnlyEdit(this);
        grid->addWidget(*edits[row], row + 1, 2);
    }
    clearButton = new QPushButton(tr("clear data"), this);
    clearButton->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    grid->addWidget(clearButton, 5, 2, Qt::AlignRight);
    setStyleSheet(QStringLiteral("*{ font-size:") + "15"
                  + "px;  font-family:'Microsoft YaHei','SimHei',Georgia,Serif; } "
                    "QDialog{background-color:rgb(235,238,241);}");
    connect(clearButton, &QPushButton::clicked, this, &RulerDialog::clearRuler);
    // Fills the fields at once, so they show zeros before the first pick.
    updateInfo();
}

RulerDialog::~RulerDialog() = default;

void RulerDialog::updateInfo()
{
    const QList<Vec3>& centres = manager->pickCentres;
    const int n = centres.size();
    QString text;
    // Newest first, numbered from 1. With n = 3, i = 2 shows as "1" and i = 1 as "2", both red
    // because they give the distance; i = 0 shows as "3" in black.
    for (int i = n - 1; i >= 0; --i) {
        const Vec3 p = centres.at(i) * MillimetresPerUnit;
        text += i >= n - 2 ? QStringLiteral("<font color=red>")
                           : QStringLiteral("<font color=black>");
        text += QString::number(n - i) + QStringLiteral(" :(") + QString::number(p[0], 'f', 2)
                + QLatin1Char(',') + QString::number(p[1], 'f', 2) + QLatin1Char(',')
                + QString::number(p[2], 'f', 2) + QStringLiteral(")</font><br/>");
    }
    pointsView->setHtml(text);

    // With fewer than two picks, all four fields show 0.0000.
    double distance = 0.0, xy = 0.0, yz = 0.0, xz = 0.0;
    if (n >= 2) {
        // For example, centres (0,0,0) then (0.1,0.2,0.2) give d = (2,4,4) mm: distance 6, XY
        // 4.4721, YZ 5.6569, XZ 4.4721.
        const Vec3 d = (centres.at(n - 1) - centres.at(n - 2)) * MillimetresPerUnit;
        distance = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        xy = std::sqrt(d[0] * d[0] + d[1] * d[1]);
        yz = std::sqrt(d[1] * d[1] + d[2] * d[2]);
        xz = std::sqrt(d[0] * d[0] + d[2] * d[2]);
    }
    distanceEdit->setText(QString::number(distance, 'f', 4));
    xyEdit->setText(QString::number(xy, 'f', 4));
    yzEdit->setText(QString::number(yz, 'f', 4));
    xzEdit->setText(QString::number(xz, 'f', 4));
}

void RulerDialog::clearRuler()
{
    manager->clearRulerPicks();
}

void RulerDialog::hide()
{
    clearRuler();
    QDialog::hide();
}

}  // namespace CageModeling
}  // namespace ZEL
