#include "app/shell/ColorDialog.h"

#include "app/shell/BasicColorArea.h"
#include "app/shell/CustomColorArea.h"
#include "app/shell/HColorArea.h"
#include "app/shell/PreviewColorArea.h"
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

constexpr int kWidth = 276;
constexpr int kHeight = 325;
constexpr int kWideField = 180;
constexpr int kNarrowField = 100;
constexpr int kFieldHeight = 130;
// Presses at or above this y (dialog coordinates) grab the title strip.
constexpr int kDragStripBottom = 29;

const QColor kStartColor(85, 160, 250);

QRegion roundedRegion(const QRect& rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect), radius, radius);
    return QRegion(path.toFillPolygon().toPolygon());
}

QLabel* channelLabel(const QString& text, const QString& tip, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setToolTip(tip);
    label->setFixedSize(20, 22);
    return label;
}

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
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowModality(Qt::ApplicationModal);
    setFocusPolicy(Qt::ClickFocus);
    installEventFilter(this);

    m_hueArea = new HColorArea(this);
    m_svArea = new SVColorArea(this);
    m_preview = new PreviewColorArea(this);
    m_basicArea = new BasicColorArea(this);
    m_customArea = new CustomColorArea(this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    QWidget* title = buildTitle();
    buildEditPanel();
    buildTabs();

    // User colours.
    outer->addSpacing(10);
    auto* userRow = new QHBoxLayout;
    userRow->addSpacing(10);
    auto* userLabel = new QLabel(tr("user defined"), this);
    userLabel->setFixedSize(60, 20);
    userRow->addWidget(userLabel);
    userRow->addWidget(m_customArea);
    userRow->addSpacing(10);
    m_addButton = new QPushButton(tr("add"), this);
    m_addButton->setObjectName(QStringLiteral("ADD_COLOR"));
    m_addButton->setToolTip(tr("add user defined"));
    m_addButton->setFixedSize(40, 25);
    userRow->addWidget(m_addButton);
    userRow->addSpacing(10);

    // OK and Cancel.
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addSpacing(100);
    m_okButton = new QPushButton(tr("ok"), this);
    m_okButton->setObjectName(QStringLiteral("OK"));
    m_okButton->setFixedSize(80, 28);
    buttonRow->addWidget(m_okButton);
    buttonRow->addSpacing(20);
    m_cancelButton = new QPushButton(tr("cancel"), this);
    m_cancelButton->setObjectName(QStringLiteral("CANCEL"));
    m_cancelButton->setFixedSize(80, 28);
    buttonRow->addWidget(m_cancelButton);
    buttonRow->addSpacing(10);

    outer->addWidget(title);
    outer->addWidget(m_tabs);
    outer->addSpacing(10);
    outer->addLayout(userRow);
    outer->addSpacing(10);
    outer->addLayout(buttonRow);
    outer->addSpacing(10);

    setFixedSize(kWidth, kHeight);
    m_editPanel->hide();

    connect(m_hueArea, &HColorArea::hueChangedSignal, m_svArea, &SVColorArea::hueChangedSlot);
    connect(m_svArea, &SVColorArea::svChangedSignal, m_preview, &PreviewColorArea::svChangedSlot);
    connect(m_svArea, &SVColorArea::svChangedSignal, this, &ColorDialog::slotChangeColor);
    connect(m_preview, &PreviewColorArea::svChangedSignal, this, &ColorDialog::slotUpdateEditData);
    connect(m_basicArea, &BasicColorArea::colorItemSelcSignal, this,
            &ColorDialog::slotColorItemSelc);
    connect(m_customArea, &CustomColorArea::colorItemSelcSignal, this,
            &ColorDialog::slotColorItemSelc);
    connect(m_addButton, &QPushButton::clicked, this, &ColorDialog::slotAddCustomColor);
    connect(m_okButton, &QPushButton::clicked, this, &ColorDialog::slotOkBtnClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &ColorDialog::slotCancelBtnClicked);
    connect(this, &QDialog::rejected, this, &ColorDialog::slotCancelBtnClicked);
    const auto valueChanged = QOverload<int>::of(&QSpinBox::valueChanged);
    connect(m_hSpin, valueChanged, this, &ColorDialog::slotHValueChanged);
    connect(m_sSpin, valueChanged, this, &ColorDialog::slotSValueChanged);
    connect(m_vSpin, valueChanged, this, &ColorDialog::slotVValueChanged);
    connect(m_rSpin, valueChanged, this, &ColorDialog::slotRValueChanged);
    connect(m_gSpin, valueChanged, this, &ColorDialog::slotGValueChanged);
    connect(m_bSpin, valueChanged, this, &ColorDialog::slotBValueChanged);
    connect(m_moreButton, &QPushButton::clicked, this, &ColorDialog::slotScaleWidget);

    // Start from the state's colour, then show the program's blue.
    m_svArea->setColor(currentColor());
    {
        Updating updating(m_updating);
        m_hueArea->setHue(kStartColor.hsvHue());
        m_svArea->setColor(kStartColor);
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
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    row->addWidget(close, 0, Qt::AlignRight);
    return title;
}

void ColorDialog::buildEditPanel()
{
    m_editPanel = new QWidget(this);
    auto* column = new QVBoxLayout(m_editPanel);

    m_hSpin = channelSpinBox(359, m_editPanel);
    m_sSpin = channelSpinBox(255, m_editPanel);
    m_vSpin = channelSpinBox(255, m_editPanel);
    m_rSpin = channelSpinBox(255, m_editPanel);
    m_gSpin = channelSpinBox(255, m_editPanel);
    m_bSpin = channelSpinBox(255, m_editPanel);

    auto* rgb = new QGridLayout;
    rgb->addWidget(channelLabel(QStringLiteral("R"), tr("r"), m_editPanel), 0, 0);
    rgb->addWidget(m_rSpin, 0, 1);
    rgb->addWidget(channelLabel(QStringLiteral("G"), tr("g"), m_editPanel), 1, 0);
    rgb->addWidget(m_gSpin, 1, 1);
    rgb->addWidget(channelLabel(QStringLiteral("B"), tr("b"), m_editPanel), 2, 0);
    rgb->addWidget(m_bSpin, 2, 1);
    rgb->setAlignment(Qt::AlignTop);
    column->addLayout(rgb);
    column->addSpacing(10);

    auto* hsv = new QGridLayout;
    hsv->addWidget(channelLabel(QStringLiteral("H"), tr("H"), m_editPanel), 0, 0);
    hsv->addWidget(m_hSpin, 0, 1);
    hsv->addWidget(channelLabel(QStringLiteral("S"), tr("S"), m_editPanel), 1, 0);
    hsv->addWidget(m_sSpin, 1, 1);
    hsv->addWidget(channelLabel(QStringLiteral("V"), tr("V"), m_editPanel), 2, 0);
    hsv->addWidget(m_vSpin, 2, 1);
    hsv->setAlignment(Qt::AlignBaseline);
    column->addLayout(hsv);
}

void ColorDialog::buildTabs()
{
    m_tabs = new QTabWidget(this);
    m_tabs->setFixedSize(kWidth, 200);

    auto* basicPage = new QWidget(m_tabs);
    auto* basicBox = new QVBoxLayout(basicPage);
    basicBox->addWidget(m_basicArea);
    m_tabs->addTab(basicPage, tr("Basic"));

    auto* designPage = new QWidget(m_tabs);
    auto* grid = new QGridLayout(designPage);
    grid->setSpacing(10);
    grid->setContentsMargins(0, 0, 0, 0);

    m_fieldBox = new QHBoxLayout;
    m_fieldBox->setSpacing(4);
    m_fieldBox->setContentsMargins(6, 6, 6, 6);
    m_fieldBox->setAlignment(Qt::AlignCenter);
    m_svArea->setFixedSize(kWideField, kFieldHeight);
    m_svArea->setAreaWidth(kWideField);
    m_hueArea->setFixedSize(23, kFieldHeight);
    m_fieldBox->addWidget(m_svArea);
    m_fieldBox->addWidget(m_hueArea);
    grid->addLayout(m_fieldBox, 0, 0);

    auto* previewRow = new QHBoxLayout;
    previewRow->addSpacing(6);
    m_preview->setFixedSize(80, 20);
    previewRow->addWidget(m_preview, 0, Qt::AlignLeft);
    m_moreButton = new QPushButton(designPage);
    m_moreButton->setFlat(true);
    m_moreButton->setFixedSize(26, 20);
    m_moreButton->setIcon(QIcon(QStringLiteral(":/toolbox/up_arrow")));
    m_moreButton->setToolTip(tr("more color set"));
    previewRow->addWidget(m_moreButton, 0, Qt::AlignRight);
    previewRow->addSpacing(4);
    grid->addLayout(previewRow, 1, 0);

    grid->addWidget(m_editPanel, 0, 1);
    m_tabs->addTab(designPage, tr("Design"));
}

QColor ColorDialog::currentColor() const
{
    return QColor::fromHsv(m_state.hue, m_state.saturation, m_state.value);
}

void ColorDialog::setInitColor(const QColor& color)
{
    m_preview->setInitColor(color);
}

int ColorDialog::execAt(int x, int y, int width)
{
    move(x + width - (this->width() - 1) - 307, y + 122);
    m_tabs->setCurrentIndex(0);
    show();

    QPointer<ColorDialog> alive(this);
    QEventLoop loop;
    m_loop = &loop;
    loop.exec(QEventLoop::DialogExec);
    if (!alive)
        return 1;  // destroyed with its parent while open
    m_loop = nullptr;
    hide();
    return m_result;
}

void ColorDialog::finish(int result)
{
    m_result = result;
    // The close button or Escape may end a dialog that was shown without
    // execAt; then there is no loop to leave.
    if (m_loop)
        m_loop->exit();
}

void ColorDialog::slotScaleWidget(bool)
{
    if (m_compact) {
        m_moreButton->setIcon(QIcon(QStringLiteral(":/toolbox/right_arrow")));
        m_moreButton->setToolTip(tr("scale back"));
        m_svArea->setFixedSize(kNarrowField, kFieldHeight);
        m_svArea->setAreaWidth(kNarrowField);
        m_editPanel->show();
    } else {
        m_moreButton->setIcon(QIcon(QStringLiteral(":/toolbox/up_arrow")));
        m_moreButton->setToolTip(tr("more color set"));
        m_svArea->setFixedSize(kWideField, kFieldHeight);
        m_svArea->setAreaWidth(kWideField);
        m_editPanel->hide();
    }
    m_fieldBox->update();
    m_compact = !m_compact;
}

void ColorDialog::slotChangeColor(int h, int s, int v)
{
    emit signalCurrentColor(QColor::fromHsv(h, s, v));
}

void ColorDialog::slotUpdateEditData(int h, int s, int v)
{
    Updating updating(m_updating);
    m_state.hue = h;
    m_state.saturation = s;
    m_state.value = v;
    m_hSpin->setValue(h);
    m_sSpin->setValue(s);
    m_vSpin->setValue(v);
    const QColor c = currentColor();
    m_rSpin->setValue(c.red());
    m_gSpin->setValue(c.green());
    m_bSpin->setValue(c.blue());
}

void ColorDialog::slotColorItemSelc(QColor color)
{
    Updating updating(m_updating);
    m_hueArea->setHue(color.hsvHue());
    m_svArea->setColor(color);
}

void ColorDialog::applyHsvComponent()
{
    const QColor c = currentColor();
    m_preview->setNewColor(c);
    emit signalCurrentColor(c);
    m_rSpin->setValue(c.red());
    m_gSpin->setValue(c.green());
    m_bSpin->setValue(c.blue());
}

void ColorDialog::slotHValueChanged(int h)
{
    if (m_updating)
        return;
    Updating updating(m_updating);
    m_state.hue = h;
    m_hueArea->setHue(h);
    m_svArea->setHue(h);
    applyHsvComponent();
}

void ColorDialog::slotSValueChanged(int s)
{
    if (m_updating)
        return;
    Updating updating(m_updating);
    m_state.saturation = s;
    m_svArea->setSaturation(s);
    applyHsvComponent();
}

void ColorDialog::slotVValueChanged(int v)
{
    if (m_updating)
        return;
    Updating updating(m_updating);
    m_state.value = v;
    m_svArea->setValue(v);
    applyHsvComponent();
}

void ColorDialog::applyRgb(const QColor& c)
{
    m_state.hue = c.hsvHue();
    m_state.saturation = c.hsvSaturation();
    m_state.value = c.value();
    m_hueArea->setHue(m_state.hue);
    m_svArea->setHsv(m_state.hue, m_state.saturation, m_state.value);
    m_preview->setNewColor(c);
    emit signalCurrentColor(c);
    m_hSpin->setValue(m_state.hue);
    m_sSpin->setValue(m_state.saturation);
    m_vSpin->setValue(m_state.value);
}

void ColorDialog::slotRValueChanged(int r)
{
    if (m_updating)
        return;
    Updating updating(m_updating);
    applyRgb(QColor(r, m_gSpin->value(), m_bSpin->value()));
}

void ColorDialog::slotGValueChanged(int g)
{
    if (m_updating)
        return;
    Updating updating(m_updating);
    applyRgb(QColor(m_rSpin->value(), g, m_bSpin->value()));
}

void ColorDialog::slotBValueChanged(int b)
{
    if (m_updating)
        return;
    Updating updating(m_updating);
    applyRgb(QColor(m_rSpin->value(), m_gSpin->value(), b));
}

void ColorDialog::slotAddCustomColor()
{
    m_customArea->addColor(currentColor());
}

void ColorDialog::slotOkBtnClicked()
{
    const QColor c = currentColor();
    m_preview->setInitColor(c);
    emit signalCurrentColor(c);
    finish(0);
}

void ColorDialog::slotCancelBtnClicked()
{
    finish(1);
    emit signalCancelChange();
}

bool ColorDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton && mouse->pos().y() <= kDragStripBottom) {
                m_state.pressed = true;
                m_state.pressOffset = mouse->globalPos() - frameGeometry().topLeft();
            }
            break;
        }
        case QEvent::MouseButtonRelease:
            m_state.pressed = false;
            break;
        case QEvent::MouseMove:
            if (m_state.pressed)
                move(static_cast<QMouseEvent*>(event)->globalPos() - m_state.pressOffset);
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
    p.drawLine(0, 243, kWidth, 243);
}

void ColorDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    setMask(roundedRegion(rect(), 3));
}
