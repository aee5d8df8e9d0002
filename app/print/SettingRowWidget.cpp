/*
 * Builds one editor row per setting and moves values between the editor and the setting. The
 * constructor picks the editor from the setting's type: a check box, a validated line edit or a
 * combo box, and no editor for a colour. It then calls load. load shows the current value,
 * loadDefault shows the default without touching the setting, and store writes the editor back.
 * All three return at once when there is no setting or editor, and cast the editor by the same
 * type switch, so type must not change after construction.
 */
#include "app/print/SettingRowWidget.h"

#include "app/print/Setting.h"
#include "common/UiGlobals.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <climits>

namespace {

// Clamps a float bound to int range before it reaches the int validator. The base class's limits
// of ±2147483648 lie outside int, so 2147483648.0f gives INT_MAX instead of an out-of-range
// conversion.
int boundToInt(float v)
{
    if (v >= 2147483647.0f)
        return INT_MAX;
    if (v <= -2147483648.0f)
        return INT_MIN;
    return int(v);
}

}  // namespace

SettingRowWidget::SettingRowWidget(Setting* setting, QWidget* parent)
    : QWidget(parent), setting(setting)
{
    setObjectName(QStringLiteral("SettingRow"));
    // A null setting leaves an empty row with no layout and no editor.
    if (!setting)
        return;
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // A label longer than its share of the row takes a second line instead
    // of pushing the editor out of the row.
    auto* label = new QLabel(setting->label, this);
    label->setWordWrap(true);
    layout->addWidget(label, 2);
    setToolTip(setting->tooltip);
    switch (setting->type) {
    case Setting::Bool:
        editor = new QCheckBox(this);
        break;
    case Setting::Int: {
        auto* edit = new QLineEdit(this);
        edit->setValidator(new QIntValidator(boundToInt(setting->minimum),
                                             boundToInt(setting->maximum), edit));
        edit->setAlignment(Qt::AlignCenter);
        editor = edit;
        break;
    }
    case Setting::Float: {
        auto* edit = new QLineEdit(this);
        // The validator allows four decimals and uses the C locale, so a point is the decimal
        // separator whatever the user's locale, matching QString::toFloat in store.
        auto* validator = new QDoubleValidator(setting->minimum, setting->maximum, 4, edit);
        validator->setLocale(QLocale::c());
        edit->setValidator(validator);
        edit->setAlignment(Qt::AlignCenter);
        editor = edit;
        break;
    }
    case Setting::StringList: {
        auto* box = new QComboBox(this);
        box->addItems(setting->options());
        editor = box;
        break;
    }
    default:
        break;
    }
    if (editor)
        layout->addWidget(editor, 1, Qt::AlignLeft);
    // At least 203 wide; wider where the page has room.
    setMinimumWidth(int(uiScaleFactor() * 203));
    load();
}

void SettingRowWidget::load()
{
    if (!setting || !editor)
        return;
    switch (setting->type) {
    case Setting::Bool: static_cast<QCheckBox*>(editor)->setChecked(setting->getBool()); break;
    case Setting::Int:
        static_cast<QLineEdit*>(editor)->setText(QString::number(setting->getInt()));
        break;
    case Setting::Float:
        // Six significant digits: 0.1f shows as 0.1 rather than its full float expansion.
        static_cast<QLineEdit*>(editor)->setText(QString::number(setting->getFloat(), 'g', 6));
        break;
    case Setting::StringList:
        static_cast<QComboBox*>(editor)->setCurrentIndex(setting->getIndex());
        break;
    default: break;
    }
    update();
}

void SettingRowWidget::loadDefault()
{
    if (!setting || !editor)
        return;
    const float v = setting->defaultNumber();
    switch (setting->type) {
    // Bool defaults are 1.0 or 0.0, so anything above 0.5 means checked.
    case Setting::Bool: static_cast<QCheckBox*>(editor)->setChecked(v > 0.5f); break;
    case Setting::Int:
        static_cast<QLineEdit*>(editor)->setText(QString::number(boundToInt(v)));
        break;
    case Setting::Float:
        static_cast<QLineEdit*>(editor)->setText(QString::number(v, 'g', 6));
        break;
    case Setting::StringList: static_cast<QComboBox*>(editor)->setCurrentIndex(int(v)); break;
    default: break;
    }
    update();
}

void SettingRowWidget::store()
{
    if (!setting || !editor)
        return;
    bool ok = false;
    switch (setting->type) {
    case Setting::Bool: setting->setBool(static_cast<QCheckBox*>(editor)->isChecked()); break;
    case Setting::Int: {
        // The text is trimmed so surrounding spaces do not fail the conversion. An empty text or a
        // lone sign, which the validator still lets through while typing, fails toInt, and the
        // setting keeps its value.
        const int v = static_cast<QLineEdit*>(editor)->text().trimmed().toInt(&ok);
        if (ok)
            setting->setInt(v);
        break;
    }
    case Setting::Float: {
        const float v = static_cast<QLineEdit*>(editor)->text().trimmed().toFloat(&ok);
        if (ok)
            setting->setFloat(v);
        break;
    }
    case Setting::StringList:
        setting->setIndex(static_cast<QComboBox*>(editor)->currentIndex());
        break;
    default: break;
    }
    update();
}
