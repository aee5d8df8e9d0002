/*
 * Builds and runs the lettering dialog. Widget signals feed plain value fields (text, font, flags,
 * sizes, layout type and side); design() reads these fields back, and applyDesign() fills them
 * through the setters. Spin boxes and sliders mirror each other through paired slots. On OK the
 * values go to TextLayouts::generate, which fills workMesh, and only a generation without a
 * message makes that mesh the result that copyResultTo hands out.
 */
#include "plugins/lettering/text/InputTextDialog.h"

#include "common/UiGlobals.h"
#include "plugins/lettering/text/LetteringLog.h"
#include "plugins/lettering/text/LetteringMessage.h"
#include "plugins/lettering/text/TextLayouts.h"
#include "plugins/lettering/text/VYKFontComboBox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace ZEL::Trelsim {

namespace {

// Converts a design-size value to screen pixels by uiScaleFactor, truncating; for example, 25 at a
// factor of 1.5 gives 37.
int scaled(double value)
{
    return static_cast<int>(value * uiScaleFactor());
}

// Makes a checkable icon button for the font row. Its toggled signal carries the new checked state
// to the slot connected in buildWidgets.
QToolButton* styleButton(QWidget* parent, const char* icon, const char* name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setCheckable(true);
    button->setIcon(QIcon(QLatin1String(icon)));
    button->setIconSize(QSize(scaled(25), scaled(25)));
    return button;
}

}  // namespace

// Both meshes start empty and distinct, so copyResultTo reports no result until an OK succeeds.
InputTextDialog::InputTextDialog(QWidget* parent)
    : QDialog(parent), workMesh(std::make_shared<OMesh>()), resultMesh(std::make_shared<OMesh>())
{
    // The widgets must exist first, because the initial family is read from the combo box's first
    // entry.
    buildWidgets();
    familyValue = fontBox->itemText(0);
    fontValue = QFont(familyValue);
    // fontValue keeps the unscaled pixel size; the text field shows a scaled copy.
    fontValue.setPixelSize(pixelSize);
    setFixedSize(scaled(466), scaled(400));
}

InputTextDialog::~InputTextDialog() = default;

void InputTextDialog::buildWidgets()
{
    groupBox = new QGroupBox(this);
    auto* column = new QVBoxLayout(groupBox);

    auto* fontRow = new QWidget(groupBox);
    fontRow->setFixedSize(scaled(450), scaled(30));
    auto* fontLayout = new QHBoxLayout(fontRow);
    fontLayout->setSpacing(scaled(13));
    fontLayout->setContentsMargins(0, 0, scaled(30), 0);
    fontLayout->addWidget(new QLabel(tr("ziti"), fontRow));
    fontBox = new VYKFontComboBox(fontRow);
    fontBox->setObjectName(QStringLiteral("fontBox"));
    fontBox->setFixedWidth(scaled(260));
    fontBox->setStyleSheet(QStringLiteral(
        "QComboBox{background:white; border:1px solid gray; border-radius:0px; padding:1px 2px "
        "1px 2px;min-width: 200px;}"));
    fontLayout->addWidget(fontBox);
    fontLayout->addStretch();
    italicButton = styleButton(fontRow, ":/images/textitalic", "italicButton");
    boldButton = styleButton(fontRow, ":/images/textbold", "boldButton");
    supportButton = styleButton(fontRow, ":/images/support", "supportButton");
    fontLayout->addWidget(italicButton);
    fontLayout->addWidget(boldButton);
    fontLayout->addWidget(supportButton);
    // textActivated fires only on a user choice, not on setCurrentIndex, so the index change
    // inside slotSetFontFamily does not re-enter it.
    connect(fontBox, &QComboBox::textActivated, this,
            &InputTextDialog::slotSetFontFamily);
    connect(italicButton, &QToolButton::toggled, this, &InputTextDialog::slotSetFontItatic);
    connect(boldButton, &QToolButton::toggled, this, &InputTextDialog::slotSetFontBold);
    connect(supportButton, &QToolButton::toggled, this, &InputTextDialog::slotSetSupport);

    auto* sizeRow = new QWidget(groupBox);
    sizeRow->setFixedSize(scaled(450), scaled(30));
    auto* sizeLayout = new QHBoxLayout(sizeRow);
    sizeLayout->setSpacing(scaled(13));
    sizeLayout->setContentsMargins(0, 0, scaled(35), 0);
    sizeLayout->addWidget(new QLabel(tr("Font Size"), sizeRow));
    fontSizeBox = new QSpinBox(sizeRow);
    fontSizeBox->setObjectName(QStringLiteral("fontSizeBox"));
    fontSizeBox->setFixedWidth(scaled(150));
    // These are the same ranges that TextDesign::fromParameters clamps to, so a read design fits
    // the boxes.
    fontSizeBox->setRange(15, 60);
    fontSizeBox->setValue(25);
    sizeLayout->addWidget(fontSizeBox);
    sizeLayout->addWidget(new QLabel(tr("Thick(mm)"), sizeRow));
    thickBox = new QSpinBox(sizeRow);
    thickBox->setObjectName(QStringLiteral("thickBox"));
    thickBox->setFixedWidth(scaled(150));
    thickBox->setRange(2, 100);
    thickBox->setValue(30);
    sizeLayout->addWidget(thickBox);
    sizeLayout->addStretch();
    connect(fontSizeBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &InputTextDialog::changeShowFontSizeValue);
    connect(thickBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &InputTextDialog::changeShowFontThickValue);

    textField = new QTextEdit(groupBox);
    textField->setObjectName(QStringLiteral("textField"));
    // The default text reaches design() only once OK copies the field into textValue.
    textField->setPlainText(QStringLiteral("TEXT"));
    QFont fieldFont = textField->font();
    fieldFont.setPixelSize(scaled(25));
    textField->setFont(fieldFont);

    auto* typeRow = new QHBoxLayout;
    normalRadio = new QRadioButton(tr("Normal"), groupBox);
    straightRadio = new QRadioButton(tr("Straight Circle"), groupBox);
    layRadio = new QRadioButton(tr("Lay Circle"), groupBox);
    penRadio = new QRadioButton(tr("Trelsim"), groupBox);
    normalRadio->setObjectName(QStringLiteral("normalRadio"));
    straightRadio->setObjectName(QStringLiteral("straightRadio"));
    layRadio->setObjectName(QStringLiteral("layRadio"));
    penRadio->setObjectName(QStringLiteral("penRadio"));
    normalRadio->setChecked(true);
    for (QRadioButton* radio : {normalRadio, straightRadio, layRadio, penRadio}) {
        // Automatic exclusivity is off. showType checks exactly one radio instead, so clicks and
        // setTextType go through the same code.
        radio->setAutoExclusive(false);
        typeRow->addWidget(radio);
    }
    connect(normalRadio, &QRadioButton::clicked, this, &InputTextDialog::slotSetTextNormalType);
    connect(straightRadio, &QRadioButton::clicked, this,
            &InputTextDialog::slotSetTextStraightType);
    connect(layRadio, &QRadioButton::clicked, this, &InputTextDialog::slotSetTextLayType);
    connect(penRadio, &QRadioButton::clicked, this, &InputTextDialog::slotSetTextTrelsimType);

    auto* sideRow = new QHBoxLayout;
    outerBox = new QCheckBox(tr("Outer"), groupBox);
    innerBox = new QCheckBox(tr("Inner"), groupBox);
    outerBox->setObjectName(QStringLiteral("outerBox"));
    innerBox->setObjectName(QStringLiteral("innerBox"));
    // The side boxes, like the radius and arc rows, stay disabled until showType selects a circle
    // layout.
    outerBox->setEnabled(false);
    innerBox->setEnabled(false);
    sideRow->addWidget(outerBox);
    sideRow->addWidget(innerBox);
    connect(outerBox, &QCheckBox::clicked, this, &InputTextDialog::slotSetTextOuterType);
    connect(innerBox, &QCheckBox::clicked, this, &InputTextDialog::slotSetTextInnerType);

    auto* grid = new QGridLayout;
    // Builds one labelled spin box and slider pair with the same range and start value, both
    // disabled.
    auto makeRow = [&](int row, const QString& label, int low, int high, int value,
                       QSpinBox*& box, QSlider*& slider, const char* name) {
        grid->addWidget(new QLabel(label, groupBox), row, 0);
        box = new QSpinBox(groupBox);
        slider = new QSlider(Qt::Horizontal, groupBox);
        box->setObjectName(QLatin1String(name) + QStringLiteral("Box"));
        slider->setObjectName(QLatin1String(name) + QStringLiteral("Slider"));
        box->setRange(low, high);
        slider->setRange(low, high);
        box->setValue(value);
        slider->setValue(value);
        box->setEnabled(false);
        slider->setEnabled(false);
        grid->addWidget(box, row, 1);
        grid->addWidget(slider, row, 2);
    };
    makeRow(0, tr("Radius"), 10, 200, 60, radiusBox, radiusSlider, "radius");
    makeRow(1, tr("Arc"), 20, 360, 100, arcBox, arcSlider, "arc");
    // Each box and its slider call slots that set the other only when the values differ. A change
    // therefore bounces once and stops.
    connect(radiusBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &InputTextDialog::changeShowRadiusValue);
    connect(radiusSlider, &QSlider::valueChanged, this, &InputTextDialog::changeRadiusValue);
    connect(arcBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &InputTextDialog::changeShowArcValue);
    connect(arcSlider, &QSlider::valueChanged, this, &InputTextDialog::changeArcValue);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(scaled(330), scaled(20), 0, 0);
    okButton = new QPushButton(groupBox);
    cancelButton = new QPushButton(groupBox);
    okButton->setObjectName(QStringLiteral("okButton"));
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    for (auto [button, icon] : {std::pair{okButton, ":/images/right"},
                                std::pair{cancelButton, ":/images/delete"}}) {
        button->setFlat(true);
        button->setFixedSize(scaled(48), scaled(48));
        button->setIcon(QIcon(QLatin1String(icon)));
        button->setIconSize(QSize(scaled(48), scaled(48)));
        buttonRow->addWidget(button);
    }
    connect(okButton, &QPushButton::clicked, this, &InputTextDialog::slotOkButtonPressed);
    connect(cancelButton, &QPushButton::clicked, this, &InputTextDialog::slotCancelButtonPressed);

    column->addWidget(fontRow);
    column->addWidget(sizeRow);
    column->addWidget(textField);
    column->addLayout(typeRow);
    column->addLayout(sideRow);
    column->addLayout(grid);
    // A stretch factor of 1 lets the button row take the spare height.
    column->addLayout(buttonRow, 1);
}

void InputTextDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The group box is not in a layout of the dialog, so it is placed by hand on every resize,
    // inset 5 scaled pixels from the left and top.
    groupBox->setGeometry(scaled(5), scaled(5), width() - scaled(10), height() - scaled(20));
}

void InputTextDialog::applyFontToField()
{
    // Only the field's display font is scaled; fontValue keeps the design size.
    QFont shown = fontValue;
    shown.setPixelSize(scaled(pixelSize));
    textField->setFont(shown);
}

void InputTextDialog::setText(const QString& text)
{
    // Sets both the stored text and the field, so design() returns the text even before OK.
    textValue = text;
    textField->setPlainText(text);
}

void InputTextDialog::setItalic(bool italic)
{
    qCDebug(letteringLog) << "setitalic";
    fontValue.setStyle(italic ? QFont::StyleItalic : QFont::StyleNormal);
    applyFontToField();
    qCDebug(letteringLog) << "setitalic1";
    // italicValue changes only through slotSetFontItatic, which is reached here for true. It is
    // called directly when the button is already checked, or else through the toggled signal fired
    // by setChecked.
    if (italic) {
        qCDebug(letteringLog) << "setitalic if";
        if (italicButton->isChecked())
            slotSetFontItatic(true);
        else
            italicButton->setChecked(true);
        qCDebug(letteringLog) << "setitalic end";
    }
}

void InputTextDialog::setBold(bool bold)
{
    fontValue.setWeight(bold ? 75 : 50);
    applyFontToField();
    // As in setItalic, boldValue is set through slotSetFontBold, either directly or through the
    // button's toggled signal.
    if (bold) {
        if (boldButton->isChecked())
            slotSetFontBold(true);
        else
            boldButton->setChecked(true);
    }
}

void InputTextDialog::setSupport(bool support)
{
    supportValue = support;
    // With the button already checked no signal fires, so the assignment above stands.
    if (support && !supportButton->isChecked()) {
        // Checking the button toggles the flag once more.
        supportValue = false;
        supportButton->setChecked(true);
    }
}

void InputTextDialog::setRadius(int r)
{
    // The box clamps to its range, and its valueChanged also moves the slider. Reading the value
    // back keeps radius within 10 to 200; for example, 500 becomes 200.
    radiusBox->setValue(r);
    radiusSlider->setValue(radiusBox->value());
    radius = radiusBox->value();
}

void InputTextDialog::setArc(int degree)
{
    // Clamps the same way as setRadius, within 20 to 360.
    arcBox->setValue(degree);
    arcSlider->setValue(arcBox->value());
    arc = arcBox->value();
}

void InputTextDialog::setTextType(int type)
{
    // showType sets textType again for each of the four known types. Any other value is stored as
    // given and changes no widget.
    textType = type;
    switch (type) {
    case TextDesign::Normal:
        slotSetTextNormalType();
        break;
    case TextDesign::StraightCircle:
        slotSetTextStraightType();
        break;
    case TextDesign::LayCircle:
        slotSetTextLayType();
        break;
    case TextDesign::PenBody:
        slotSetTextTrelsimType();
        break;
    default:
        break;
    }
}

void InputTextDialog::setInnerOuter(int value)
{
    // Only 0 and 1 change the side flags, and each clears the opposite box.
    innerOuter = value;
    if (value == 1) {
        outerFlag = true;
        innerFlag = false;
        innerBox->setChecked(false);
    } else if (value == 0) {
        innerFlag = true;
        outerFlag = false;
        outerBox->setChecked(false);
    }
}

void InputTextDialog::applyDesign(const TextDesign& d)
{
    setText(d.text);
    slotSetFontFamily(d.family);
    setItalic(d.italic);
    setBold(d.bold);
    setSupport(d.support);
    // Size and thickness go through the same slots as the spin boxes, so out-of-range stored
    // values end up clamped by the boxes.
    changeShowFontSizeValue(d.pixelSize);
    setRadius(d.radius);
    changeShowFontThickValue(d.thickness);
    setArc(d.arc);
    setTextType(d.textType);
    setInnerOuter(d.innerOuter);
}

TextDesign InputTextDialog::design() const
{
    // Built from the value fields, not the widgets. The family is the one fontValue actually
    // holds.
    TextDesign d;
    d.text = textValue;
    d.family = fontValue.family();
    d.italic = italicValue;
    d.bold = boldValue;
    d.support = supportValue;
    d.pixelSize = pixelSize;
    d.radius = radius;
    d.thickness = thickness;
    d.arc = arc;
    d.textType = textType;
    d.innerOuter = innerOuter;
    return d;
}

bool InputTextDialog::copyResultTo(OMesh& mesh) const
{
    // A null or faceless result, for example after OK with an empty text, reports false.
    if (!resultMesh || resultMesh->n_faces() == 0)
        return false;
    mesh = *resultMesh;
    return true;
}

void InputTextDialog::slotTextInfo(QString _text, QFont _font, bool _is_support, int _text_type,
                                   int _thick, int _r, int _deg, int inner_outer_type)
{
    TextDesign d;
    d.text = _text;
    d.family = _font.family();
    d.support = _is_support;
    // A font sized in points reports a pixel size of -1, so the dialog's pixel size is used
    // instead.
    d.pixelSize = _font.pixelSize() > 0 ? _font.pixelSize() : pixelSize;
    d.textType = _text_type;
    d.thickness = _thick;
    d.radius = _r;
    d.arc = _deg;
    d.innerOuter = inner_outer_type;
    // Cleared first, so a message left by an earlier refusal does not block this try. generate
    // writes into workMesh and may fill the message.
    generationError.clear();
    TextLayouts::generate(d, _font, *workMesh, &generationError);
}

void InputTextDialog::slotSetFontFamily(QString family)
{
    familyValue = family;
    fontValue.setFamily(family);
    // A family missing from the box leaves the box's selection unchanged, while fontValue still
    // takes the name.
    const int index = fontBox->findText(family);
    if (index >= 0)
        fontBox->setCurrentIndex(index);
    applyFontToField();
}

void InputTextDialog::slotSetFontItatic(bool check)
{
    italicValue = check;
    fontValue.setStyle(check ? QFont::StyleItalic : QFont::StyleNormal);
    applyFontToField();
}

void InputTextDialog::slotSetFontBold(bool check)
{
    boldValue = check;
    fontValue.setWeight(check ? 75 : 50);
    applyFontToField();
}

void InputTextDialog::slotSetSupport()
{
    // Flips the flag on every toggle of the button instead of reading the button's state;
    // setSupport relies on this.
    supportValue = !supportValue;
}

void InputTextDialog::changeShowFontSizeValue(int size)
{
    pixelSize = size;
    fontValue.setPixelSize(size);
    applyFontToField();
    // setValue on the box emits valueChanged and re-enters this slot with the clamped value. For
    // example, 80 becomes 60 there, and the read-back below leaves pixelSize and fontValue at 60.
    if (fontSizeBox->value() != size)
        fontSizeBox->setValue(size);
    // The box keeps its range.
    pixelSize = fontSizeBox->value();
    fontValue.setPixelSize(pixelSize);
    // Repaints the field with the font applied above.
    textField->update();
}

void InputTextDialog::changeFontThickValue(int height)
{
    thickness = height;
}

// Works like the font size: the box clamps to 2 to 100, and the read-back stores the clamped
// value, so 1 becomes 2.
void InputTextDialog::changeShowFontThickValue(int height)
{
    thickness = height;
    if (thickBox->value() != height)
        thickBox->setValue(height);
    thickness = thickBox->value();
}

// Handles the radius box. Moving the slider fires changeRadiusValue, which finds the box value
// already matching and ends the round trip.
void InputTextDialog::changeShowRadiusValue(int r)
{
    radius = r;
    if (radiusSlider->value() != r)
        radiusSlider->setValue(r);
}

// Handles the radius slider, mirroring changeShowRadiusValue.
void InputTextDialog::changeRadiusValue(int r)
{
    radius = r;
    if (radiusBox->value() != r)
        radiusBox->setValue(r);
}

// The arc box and slider pair works as the radius pair does.
void InputTextDialog::changeShowArcValue(int degree)
{
    arc = degree;
    if (arcSlider->value() != degree)
        arcSlider->setValue(degree);
}

void InputTextDialog::changeArcValue(int degree)
{
    arc = degree;
    if (arcBox->value() != degree)
        arcBox->setValue(degree);
}

// Enables the radius, arc and side controls only for the two circle layouts. Other layouts uncheck
// both side boxes, while the flags keep the last chosen side.
void InputTextDialog::showType(int type)
{
    textType = type;
    normalRadio->setChecked(type == TextDesign::Normal);
    straightRadio->setChecked(type == TextDesign::StraightCircle);
    layRadio->setChecked(type == TextDesign::LayCircle);
    penRadio->setChecked(type == TextDesign::PenBody);
    const bool circle = type == TextDesign::StraightCircle || type == TextDesign::LayCircle;
    for (QWidget* w : std::initializer_list<QWidget*>{radiusBox, radiusSlider, arcBox, arcSlider,
                                                       outerBox, innerBox})
        w->setEnabled(circle);
    if (circle) {
        showSidesFromFlags();
    } else {
        outerBox->setChecked(false);
        innerBox->setChecked(false);
    }
}

void InputTextDialog::showSidesFromFlags()
{
    // With no side chosen yet, the outer box is shown checked, matching innerOuter's default of 1.
    if (!innerFlag && !outerFlag) {
        outerBox->setChecked(true);
        innerBox->setChecked(false);
    } else {
        innerBox->setChecked(innerFlag);
        outerBox->setChecked(outerFlag);
    }
}

void InputTextDialog::slotSetTextNormalType()
{
    showType(TextDesign::Normal);
}

void InputTextDialog::slotSetTextStraightType()
{
    showType(TextDesign::StraightCircle);
}

void InputTextDialog::slotSetTextLayType()
{
    showType(TextDesign::LayCircle);
}

void InputTextDialog::slotSetTextTrelsimType()
{
    showType(TextDesign::PenBody);
}

void InputTextDialog::slotSetTextOuterType()
{
    // A click on either side box picks that side and clears the other. innerOuter is 1 for outer
    // and 0 for inner, as TextDesign stores it.
    innerOuter = 1;
    outerFlag = true;
    innerFlag = false;
    innerBox->setChecked(false);
}

void InputTextDialog::slotSetTextInnerType()
{
    innerOuter = 0;
    innerFlag = true;
    outerFlag = false;
    outerBox->setChecked(false);
}

void InputTextDialog::slotOkButtonPressed()
{
    // The text is trimmed, so spaces alone count as empty.
    textValue = textField->toPlainText().trimmed();
    // An empty text closes the dialog as Accepted but without a result, so copyResultTo returns
    // false.
    if (!textValue.isEmpty()) {
        slotTextInfo(textValue, fontValue, supportValue, textType, thickness, radius, arc,
                     innerOuter);
        if (!generationError.isEmpty()) {
            // The dialog stays open with the text, so the user can change it.
            showLetteringMessage(this, generationError);
            return;
        }
        // The result now shares the work mesh object.
        resultMesh = workMesh;
    }
    accept();
}

void InputTextDialog::slotCancelButtonPressed()
{
    // Hides the dialog and ends exec with Rejected.
    reject();
}

}  // namespace ZEL::Trelsim
