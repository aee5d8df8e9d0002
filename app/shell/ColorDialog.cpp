/*
 * Builds a frameless, application-modal colour picker and keeps its hue bar, saturation-value
 * field, preview and six spin boxes in step. Changes from the field go out at once through
 * signalCurrentColor. They reach the shared state (hue, saturation, value) through the preview's
 * svChangedSignal and slotUpdateEditData, while spin-box edits write state directly. The
 * updateInProgress flag, held by the scoped Updating guard, keeps spin-box changes made by code
 * from re-entering the value slots. execAt runs a private event loop that finish leaves with 0 for
 * OK or 1 for Cancel, and the dialog filters its own mouse events so the top strip can drag the
 * window.
 */
#include "app/shell/ColorDialog.h"

#include "app/shell/BasicColorArea.h"
#include "app/shell/CustomColorArea.h"
#include "app/shell/HColorArea.h"
#include "app/shell/PreviewColorArea.h"
#include "app/shell/RoundedRegion.h"
#include "app/shell/SVColorArea.h"
#include "app/shell/ShellResources.h"

#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QRegion>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Fixed dialog size in pixels; kWidth is also the width of the title strip, the tabs and the
// separator line drawn in paintEvent.
constexpr int kWidth = 276;
constexpr int kHeight = 325;
// Width of the saturation-value field with the edit panel hidden (kWideField) and shown
// (kNarrowField); slotScaleWidget switches between the two.
constexpr int kWideField = 180;
constexpr int kNarrowField = 100;
constexpr int kFieldHeight = 130;
// Presses at or above this y (dialog coordinates) grab the title strip.
constexpr int kDragStripBottom = 29;

const QColor kStartColor(85, 160, 250);

QLabel* channelLabel(const QString& text, const QString& tip, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setToolTip(tip);
    label->setFixedSize(20, 22);
    return label;
}

// Hue boxes are given 359 as maximum, all other channels 255.
QSpinBox* channelSpinBox(int maximum, QWidget* parent)
{
    auto* box = new QSpinBox(parent);
    box->setRange(0, maximum);
    box->setFixedSize(45, 22);
    return box;
}

}  // namespace

ColorDialog::ColorDialog(QWidget* parent)
    : QDialog(parent)
{
    ZEL::initShellResources();

    setObjectName(QStringLiteral("ColorDialog"));
    setWindowTitle(tr("color"));
    // With no system frame, the title strip from buildTitle stands in for it, and eventFilter lets
    // a press near the top drag the window.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowModality(Qt::ApplicationModal);
    setFocusPolicy(Qt::ClickFocus);
    // The dialog filters its own events; this is how mouse presses on the top strip reach the drag
    // code in eventFilter.
    installEventFilter(this);

    // The areas must exist before buildTabs and the user row below, which place them in layouts;
    // creating them later would hand null pointers to addWidget and setFixedSize.
    hueColorArea = new HColorArea(this);
    svColorArea = new SVColorArea(this);
    preview = new PreviewColorArea(this);
    basicColorArea = new BasicColorArea(this);
    customColorArea = new CustomColorArea(this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    QWidget* title = buildTitle();
    // buildEditPanel must run before buildTabs, because buildTabs puts editPanelWidget into the
    // Design page grid.
    buildEditPanel();
    buildTabs();

    // User colours.
    outer->addSpacing(10);
    auto* userRow = new QHBoxLayout;
    userRow->addSpacing(10);
    auto* userLabel = new QLabel(tr("user defined"), this);
    userLabel->setFixedSize(60, 20);
    userRow->addWidget(userLabel);
    userRow->addWidget(customColorArea);
    userRow->addSpacing(10);
    addButton = new QPushButton(tr("add"), this);
    addButton->setObjectName(QStringLiteral("ADD_COLOR"));
    addButton->setToolTip(tr("add user defined"));
    addButton->setFixedSize(40, 25);
    userRow->addWidget(addButton);
    userRow->addSpacing(10);

    // OK and Cancel.
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addSpacing(100);
    okButton = new QPushButton(tr("ok"), this);
    okButton->setObjectName(QStringLiteral("OK"));
    okButton->setFixedSize(80, 28);
    buttonRow->addWidget(okButton);
    buttonRow->addSpacing(20);
    cancelButton = new QPushButton(tr("cancel"), this);
    cancelButton->setObjectName(QStringLiteral("CANCEL"));
    cancelButton->setFixedSize(80, 28);
    buttonRow->addWidget(cancelButton);
    buttonRow->addSpacing(10);

    // The title is added here rather than where it was built, so it comes after the 10-pixel
    // spacing added above.
    outer->addWidget(title);
    outer->addWidget(tabs);
    outer->addSpacing(10);
    outer->addLayout(userRow);
    outer->addSpacing(10);
    outer->addLayout(buttonRow);
    outer->addSpacing(10);

    // resizeEvent rebuilds the rounded mask whenever the size changes, so the mask follows this
    // fixed size.
    setFixedSize(kWidth, kHeight);
    // Hidden at start to match compact = true and the wide field set in buildTabs.
    editPanelWidget->hide();

    // Hue bar drives the field. The field's changes go both to the preview and straight out
    // through slotChangeColor, and the preview's report fills state and the spin boxes.
    connect(hueColorArea, &HColorArea::hueChangedSignal, svColorArea, &SVColorArea::hueChangedSlot);
    connect(svColorArea, &SVColorArea::svChangedSignal, preview, &PreviewColorArea::svChangedSlot);
    connect(svColorArea, &SVColorArea::svChangedSignal, this, &ColorDialog::slotChangeColor);
    connect(preview, &PreviewColorArea::svChangedSignal, this, &ColorDialog::slotUpdateEditData);
    connect(basicColorArea, &BasicColorArea::colorItemSelcSignal, this,
            &ColorDialog::slotColorItemSelc);
    connect(customColorArea, &CustomColorArea::colorItemSelcSignal, this,
            &ColorDialog::slotColorItemSelc);
    connect(addButton, &QPushButton::clicked, this, &ColorDialog::slotAddCustomColor);
    connect(okButton, &QPushButton::clicked, this, &ColorDialog::slotOkBtnClicked);
    connect(cancelButton, &QPushButton::clicked, this, &ColorDialog::slotCancelBtnClicked);
    // execAt waits in its own loop rather than in QDialog::exec, so a reject alone would not end
    // it; routing rejected here calls finish.
    connect(this, &QDialog::rejected, this, &ColorDialog::slotCancelBtnClicked);
    const auto valueChanged = QOverload<int>::of(&QSpinBox::valueChanged);
    connect(hSpin, valueChanged, this, &ColorDialog::slotHValueChanged);
    connect(sSpin, valueChanged, this, &ColorDialog::slotSValueChanged);
    connect(vSpin, valueChanged, this, &ColorDialog::slotVValueChanged);
    connect(rSpin, valueChanged, this, &ColorDialog::slotRValueChanged);
    connect(gSpin, valueChanged, this, &ColorDialog::slotGValueChanged);
    connect(bSpin, valueChanged, this, &ColorDialog::slotBValueChanged);
    connect(moreToggleButton, &QPushButton::clicked, this, &ColorDialog::slotScaleWidget);

    // Start from the state's colour, then show the program's blue.
    svColorArea->setColor(currentColor());
    {
        // While the guard is held, spin-box changes caused by these calls do not re-enter the H,
        // S, V, R, G and B slots.
        Updating updating(updateInProgress);
        hueColorArea->setHue(kStartColor.hsvHue());
        svColorArea->setColor(kStartColor);
    }
}

QWidget* ColorDialog::buildTitle()
{
    auto* title = new QWidget(this);
    title->setObjectName(QStringLiteral("TITLE"));
    title->setAttribute(Qt::WA_StyledBackground);
    title->setFixedSize(kWidth, 40);
    auto* row = new QHBoxLayout(title);
    row->setContentsMargins(0, 0, 0, 0);

    auto* icon = new QPushButton(title);
    icon->setObjectName(QStringLiteral("ICON"));
    icon->setIcon(QIcon(QStringLiteral(":/toolbar/tarvo")));
    row->addWidget(icon);
    row->addStretch();

    auto* label = new QLabel(tr("color"), title);
    label->setObjectName(QStringLiteral("TitleLabel"));
    label->setFixedHeight(40);
    row->addWidget(label);
    row->addStretch();

    auto* close = new QPushButton(title);
    close->setObjectName(QStringLiteral("CLOSE"));
    // QDialog::close goes through reject(), so this button ends in slotCancelBtnClicked like
    // Cancel does.
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    row->addWidget(close, 0, Qt::AlignRight);
    return title;
}

void ColorDialog::buildEditPanel()
{
    editPanelWidget = new QWidget(this);
    auto* column = new QVBoxLayout(editPanelWidget);

    // Hue spans 0..359 degrees; saturation, value and the three RGB channels span 0..255.
    hSpin = channelSpinBox(359, editPanelWidget);
    sSpin = channelSpinBox(255, editPanelWidget);
    vSpin = channelSpinBox(255, editPanelWidget);
    rSpin = channelSpinBox(255, editPanelWidget);
    gSpin = channelSpinBox(255, editPanelWidget);
    bSpin = channelSpinBox(255, editPanelWidget);

    auto* rgb = new QGridLayout;
    rgb->addWidget(channelLabel(QStringLiteral("R"), tr("r"), editPanelWidget), 0, 0);
    rgb->addWidget(rSpin, 0, 1);
    rgb->addWidget(channelLabel(QStringLiteral("G"), tr("g"), editPanelWidget), 1, 0);
    rgb->addWidget(gSpin, 1, 1);
    rgb->addWidget(channelLabel(QStringLiteral("B"), tr("b"), editPanelWidget), 2, 0);
    rgb->addWidget(bSpin, 2, 1);
    rgb->setAlignment(Qt::AlignTop);
    column->addLayout(rgb);
    column->addSpacing(10);

    auto* hsv = new QGridLayout;
    hsv->addWidget(channelLabel(QStringLiteral("H"), tr("H"), editPanelWidget), 0, 0);
    hsv->addWidget(hSpin, 0, 1);
    hsv->addWidget(channelLabel(QStringLiteral("S"), tr("S"), editPanelWidget), 1, 0);
    hsv->addWidget(sSpin, 1, 1);
    hsv->addWidget(channelLabel(QStringLiteral("V"), tr("V"), editPanelWidget), 2, 0);
    hsv->addWidget(vSpin, 2, 1);
    hsv->setAlignment(Qt::AlignBaseline);
    column->addLayout(hsv);
}

void ColorDialog::buildTabs()
{
    // Page 0 holds the palette and page 1 the field, hue bar, preview, toggle and edit panel;
    // execAt always opens on page 0.
    tabs = new QTabWidget(this);
    tabs->setFixedSize(kWidth, 200);

    auto* basicPage = new QWidget(tabs);
    auto* basicBox = new QVBoxLayout(basicPage);
    basicBox->addWidget(basicColorArea);
    tabs->addTab(basicPage, tr("Basic"));

    auto* designPage = new QWidget(tabs);
    auto* grid = new QGridLayout(designPage);
    grid->setSpacing(10);
    grid->setContentsMargins(0, 0, 0, 0);

    fieldBox = new QHBoxLayout;
    fieldBox->setSpacing(4);
    fieldBox->setContentsMargins(6, 6, 6, 6);
    fieldBox->setAlignment(Qt::AlignCenter);
    // The widget size and the drawing width are set together here, and slotScaleWidget changes
    // both the same way.
    svColorArea->setFixedSize(kWideField, kFieldHeight);
    svColorArea->setAreaWidth(kWideField);
    hueColorArea->setFixedSize(23, kFieldHeight);
    fieldBox->addWidget(svColorArea);
    fieldBox->addWidget(hueColorArea);
    grid->addLayout(fieldBox, 0, 0);

    auto* previewRow = new QHBoxLayout;
    previewRow->addSpacing(6);
    preview->setFixedSize(80, 20);
    previewRow->addWidget(preview, 0, Qt::AlignLeft);
    moreToggleButton = new QPushButton(designPage);
    moreToggleButton->setFlat(true);
    moreToggleButton->setFixedSize(26, 20);
    moreToggleButton->setIcon(QIcon(QStringLiteral(":/toolbox/up_arrow")));
    moreToggleButton->setToolTip(tr("more color set"));
    previewRow->addWidget(moreToggleButton, 0, Qt::AlignRight);
    previewRow->addSpacing(4);
    grid->addLayout(previewRow, 1, 0);

    // The edit panel sits in column 1 beside the field; while hidden it takes no space.
    grid->addWidget(editPanelWidget, 0, 1);
    tabs->addTab(designPage, tr("Design"));
}

QColor ColorDialog::currentColor() const
{
    // Read from state, not from the areas, so it reflects only what slotUpdateEditData, the
    // spin-box slots and applyRgb have stored.
    return QColor::fromHsv(state.hue, state.saturation, state.value);
}

void ColorDialog::setInitColor(const QColor& color)
{
    preview->setInitColor(color);
}

int ColorDialog::execAt(int x, int y, int width)
{
    // Places the dialog relative to the reference rectangle's right edge; e.g. x 100, y 50, width
    // 800 with the dialog 276 wide gives 100+800-275-307 = 318, so it moves to (318, 172).
    move(x + width - (this->width() - 1) - 307, y + 122);
    tabs->setCurrentIndex(0);
    show();

    // Held across the loop because the dialog can be deleted while the loop runs, and then no
    // member may be touched afterwards.
    QPointer<ColorDialog> alive(this);
    QEventLoop loop;
    // Published so finish can leave this loop from any slot while execAt waits.
    runningLoop = &loop;
    loop.exec(QEventLoop::DialogExec);
    if (!alive)
        return 1;  // destroyed with its parent while open
    // Cleared before returning so a later finish, made while the dialog is shown without execAt,
    // never reaches a loop that no longer exists.
    runningLoop = nullptr;
    hide();
    return dialogResult;
}

void ColorDialog::finish(int result)
{
    // Stored before leaving the loop so execAt returns it once the loop has stopped.
    dialogResult = result;
    // The close button or Escape may end a dialog that was shown without
    // execAt; then there is no loop to leave.
    if (runningLoop)
        runningLoop->exit();
}

void ColorDialog::slotScaleWidget(bool)
{
    // compact is true while the edit panel is hidden: one click shows the panel and narrows the
    // field to 100, and the next click hides it and restores 180.
    if (compact) {
        moreToggleButton->setIcon(QIcon(QStringLiteral(":/toolbox/right_arrow")));
        moreToggleButton->setToolTip(tr("scale back"));
        svColorArea->setFixedSize(kNarrowField, kFieldHeight);
        svColorArea->setAreaWidth(kNarrowField);
        editPanelWidget->show();
    } else {
        moreToggleButton->setIcon(QIcon(QStringLiteral(":/toolbox/up_arrow")));
        moreToggleButton->setToolTip(tr("more color set"));
        svColorArea->setFixedSize(kWideField, kFieldHeight);
        svColorArea->setAreaWidth(kWideField);
        editPanelWidget->hide();
    }
    // Makes the row lay its widgets out again for the new field width.
    fieldBox->update();
    compact = !compact;
}

void ColorDialog::slotChangeColor(int h, int s, int v)
{
    // Sends each field change out at once, so the models follow while the user drags.
    emit signalCurrentColor(QColor::fromHsv(h, s, v));
}

void ColorDialog::slotUpdateEditData(int h, int s, int v)
{
    // Guarded so the six setValue calls do not re-enter the spin-box slots, which would emit again
    // and push the same colour back into the areas.
    Updating updating(updateInProgress);
    state.hue = h;
    state.saturation = s;
    state.value = v;
    hSpin->setValue(h);
    sSpin->setValue(s);
    vSpin->setValue(v);
    // RGB is derived from the stored HSV; e.g. h 0, s 255, v 255 fills R 255, G 0, B 0.
    const QColor c = currentColor();
    rSpin->setValue(c.red());
    gSpin->setValue(c.green());
    bSpin->setValue(c.blue());
}

void ColorDialog::slotColorItemSelc(QColor color)
{
    Updating updating(updateInProgress);
    // Sets the hue bar first and then the field, the same order the constructor uses for
    // kStartColor.
    hueColorArea->setHue(color.hsvHue());
    svColorArea->setColor(color);
}

// Shared tail of the H, S and V slots. It rebuilds the colour from state, shows it as the
// preview's new colour, sends it out and refills R, G and B. Its callers hold the guard, so those
// setValue calls do not loop back.
void ColorDialog::applyHsvComponent()
{
    const QColor c = currentColor();
    preview->setNewColor(c);
    emit signalCurrentColor(c);
    rSpin->setValue(c.red());
    gSpin->setValue(c.green());
    bSpin->setValue(c.blue());
}

void ColorDialog::slotHValueChanged(int h)
{
    if (updateInProgress)
        return;
    Updating updating(updateInProgress);
    state.hue = h;
    // A hue edit moves both the bar and the field, because the field's colours depend on the hue;
    // the S and V edits touch only the field.
    hueColorArea->setHue(h);
    svColorArea->setHue(h);
    applyHsvComponent();
}

void ColorDialog::slotSValueChanged(int s)
{
    if (updateInProgress)
        return;
    Updating updating(updateInProgress);
    state.saturation = s;
    svColorArea->setSaturation(s);
    applyHsvComponent();
}

void ColorDialog::slotVValueChanged(int v)
{
    if (updateInProgress)
        return;
    Updating updating(updateInProgress);
    state.value = v;
    svColorArea->setValue(v);
    applyHsvComponent();
}

// Turns an RGB edit into HSV state and pushes it to bar, field, preview and the H, S and V boxes;
// e.g. R 255, G 128, B 0 stores hue 30, saturation 255, value 255.
void ColorDialog::applyRgb(const QColor& c)
{
    state.hue = c.hsvHue();
    state.saturation = c.hsvSaturation();
    state.value = c.value();
    hueColorArea->setHue(state.hue);
    svColorArea->setHsv(state.hue, state.saturation, state.value);
    preview->setNewColor(c);
    emit signalCurrentColor(c);
    hSpin->setValue(state.hue);
    sSpin->setValue(state.saturation);
    vSpin->setValue(state.value);
}

void ColorDialog::slotRValueChanged(int r)
{
    if (updateInProgress)
        return;
    Updating updating(updateInProgress);
    // Each RGB slot reads the other two channels from their boxes, which every colour path keeps
    // current.
    applyRgb(QColor(r, gSpin->value(), bSpin->value()));
}

void ColorDialog::slotGValueChanged(int g)
{
    if (updateInProgress)
        return;
    Updating updating(updateInProgress);
    applyRgb(QColor(rSpin->value(), g, bSpin->value()));
}

void ColorDialog::slotBValueChanged(int b)
{
    if (updateInProgress)
        return;
    Updating updating(updateInProgress);
    applyRgb(QColor(rSpin->value(), gSpin->value(), b));
}

void ColorDialog::slotAddCustomColor()
{
    // Stores state's colour in the next user slot, which CustomColorArea chooses in turn.
    customColorArea->addColor(currentColor());
}

void ColorDialog::slotOkBtnClicked()
{
    const QColor c = currentColor();
    // The accepted colour becomes the preview's "old" colour for the next opening; it is also
    // emitted once more before the loop is told to stop.
    preview->setInitColor(c);
    emit signalCurrentColor(c);
    finish(0);
}

void ColorDialog::slotCancelBtnClicked()
{
    // exit only takes effect once control returns to the loop, so signalCancelChange still reaches
    // its receivers before execAt resumes.
    finish(1);
    emit signalCancelChange();
}

bool ColorDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Drag handling: a left press in the top strip records the cursor's offset from the frame
    // corner and moves keep that offset; e.g. frame at (300, 200) and press at (320, 210) give
    // offset (20, 10), so the cursor at (420, 260) puts the frame at (400, 250).
    if (watched == this) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton && mouse->pos().y() <= kDragStripBottom) {
                state.pressed = true;
                state.pressOffset = mouse->globalPos() - frameGeometry().topLeft();
            }
            break;
        }
        case QEvent::MouseButtonRelease:
            // Any release ends a drag, even one that started outside the strip.
            state.pressed = false;
            break;
        case QEvent::MouseMove:
            if (state.pressed)
                move(static_cast<QMouseEvent*>(event)->globalPos() - state.pressOffset);
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ColorDialog::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter p(this);
    p.setPen(QColor(QStringLiteral("#cccccc")));
    // Draws a fixed grey separator line across the full width at y 243.
    p.drawLine(0, 243, kWidth, 243);
}

void ColorDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The mask is rebuilt from rect() on every resize, because a mask does not follow later size
    // changes by itself.
    setMask(roundedRegion(rect(), 3));
}
