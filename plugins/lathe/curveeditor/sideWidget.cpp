/*
 * Builds the side panel's five tool buttons from resource icons and stacks them in a vertical
 * layout, with the indicator and mode buttons at the top and OK and close at the bottom. Each
 * button click is passed on through a panel signal and then handled by a panel slot. The two mode
 * slots set modeValue, emit setRSmode, check only their own button and refresh the indicator's
 * icon and text.
 */
#include "plugins/lathe/curveeditor/sideWidget.h"

#include "plugins/lathe/curveeditor/CurveEditorResources.h"

#include <QIcon>
#include <QToolButton>
#include <QVBoxLayout>

namespace ZEL {
namespace Curvalio {

namespace {

// Gives all five buttons a common look: a 58 by 48 icon with its text under it in a 63 by 72
// button. Callers may change the size afterwards, as close does.
QToolButton* panelButton(QWidget* parent, const QString& icon)
{
    auto* button = new QToolButton(parent);
    button->setIcon(QIcon(icon));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(QSize(58, 48));
    button->setFixedSize(63, 72);
    return button;
}

}  // namespace

sideWidget::sideWidget(QWidget* dialog) : QWidget(dialog)
{
    // Called before the first ':/resource' icon below is created.
    ensureCurveEditorResources();
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(245, 250, 255));
    setPalette(pal);
    setAutoFillBackground(true);

    indicator = panelButton(this, QStringLiteral(":/resource/resources/rotate.png"));
    indicator->setText(tr("modeR"));
    // The indicator has no connections and keeps its own grey style, because it is left out of the
    // shared style set below; it only displays the current mode.
    indicator->setStyleSheet(QStringLiteral("QToolButton {background-color:rgb(240,240,240);}"));

    ok = panelButton(this, QStringLiteral(":/resource/resources/right.png"));
    ok->setToolTip(tr("OK"));
    connect(ok, &QToolButton::clicked, this, &sideWidget::signalOk);
    connect(ok, &QToolButton::clicked, this, &sideWidget::slotOkButton);

    close = panelButton(this, QStringLiteral(":/resource/resources/delete1.png"));
    close->setToolTip(tr("close"));
    close->setFixedSize(58, 72);
    connect(close, &QToolButton::clicked, this, &sideWidget::signalCancel);
    connect(close, &QToolButton::clicked, this, &sideWidget::slotCancelButton);

    rotate = panelButton(this, QStringLiteral(":/resource/resources/rotate.png"));
    rotate->setToolTip(tr("Rotate") + QLatin1Char('\n') + tr("descibeRotate"));
    rotate->setText(tr("Rotate1"));
    // Rotate and Solid are checkable, but their slots re-check both buttons by hand, so clicking a
    // button that is already checked (which Qt would uncheck) leaves it checked.
    rotate->setCheckable(true);
    connect(rotate, &QToolButton::clicked, this, &sideWidget::signalRotate);
    connect(rotate, &QToolButton::clicked, this, &sideWidget::slotSetrotate);

    solid = panelButton(this, QStringLiteral(":/resource/resources/solid.png"));
    solid->setToolTip(tr("Solid") + QLatin1Char('\n') + tr("descibeSolid"));
    solid->setText(tr("Solid2"));
    solid->setCheckable(true);
    solid->setChecked(true);
    connect(solid, &QToolButton::clicked, this, &sideWidget::signalSolid);
    connect(solid, &QToolButton::clicked, this, &sideWidget::slotSetsolid);

    const QString buttonStyle = QStringLiteral(
        "QToolButton {border:none;}QToolButton:hover {background-color:rgb(165,205,255);}"
        "QToolButton:pressed {background-color: #c9e0f7;}QToolButton:checked "
        "{background:rgb(145,185,235);}");
    // The indicator is not in this list, so it keeps its grey background.
    for (QToolButton* b : {ok, close, rotate, solid})
        b->setStyleSheet(buttonStyle);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(indicator, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(rotate, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(solid, 0, Qt::AlignLeft | Qt::AlignTop);
    // The stretch pushes OK and close down to the bottom edge.
    layout->addStretch(4);
    layout->addWidget(ok, 0, Qt::AlignLeft | Qt::AlignBottom);
    layout->addWidget(close, 0, Qt::AlignLeft | Qt::AlignBottom);

    // Sets the start state through the solid slot; the setRSmode(2) emitted here reaches no
    // outside receiver, since none can be connected during construction.
    slotSetsolid();
}

void sideWidget::slotOkButton() {}

void sideWidget::slotCancelButton() {}

void sideWidget::slotSetrotate()
{
    modeValue = 1;
    emit setRSmode(1);
    solid->setChecked(false);
    rotate->setChecked(true);
    updateIndicator();
}

void sideWidget::slotSetsolid()
{
    modeValue = 2;
    emit setRSmode(2);
    solid->setChecked(true);
    rotate->setChecked(false);
    updateIndicator();
}

void sideWidget::updateIndicator()
{
    // Only mode 2 gets the solid icon and text; any other value shows the rotate look.
    if (modeValue == 2) {
        indicator->setIcon(QIcon(QStringLiteral(":/resource/resources/solid.png")));
        indicator->setText(tr("modeS"));
    } else {
        indicator->setIcon(QIcon(QStringLiteral(":/resource/resources/rotate.png")));
        indicator->setText(tr("modeR"));
    }
}

}  // namespace Curvalio
}  // namespace ZEL
