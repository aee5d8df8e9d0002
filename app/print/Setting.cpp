/*
 * Implements the setting base class and its five typed subclasses. The base keeps key, level,
 * category, texts and editor bounds, owns its children, and gives a neutral answer to every typed
 * accessor. Each subclass holds a current value beside its default, overrides only its own
 * accessors, and sets type in its constructor so that callers such as the dialog rows can switch
 * on it to pick an editor. resetToDefault copies the default back into the value.
 */
#include "app/print/Setting.h"

#include "app/print/SettingBool.h"
#include "app/print/SettingColor.h"
#include "app/print/SettingFloat.h"
#include "app/print/SettingInt.h"
#include "app/print/SettingStringList.h"

Setting::Setting(const QString& key, const QString& level, const QString& category)
    : key(key), level(level), category(category)
{
}

Setting::~Setting()
{
    // Children are owned, and each is deleted here, so a child must not be shared between two
    // parents or deleted elsewhere.
    qDeleteAll(children);
    children.clear();
}

Setting* Setting::setRange(float minimum, float maximum)
{
    // Nothing is clamped: a value already outside the new bounds stays as it is, and a minimum
    // above the maximum is stored as given.
    this->minimum = minimum;
    this->maximum = maximum;
    return this;
}

Setting* Setting::setTexts(const QString& label, const QString& tooltip)
{
    this->label = label;
    this->tooltip = tooltip;
    return this;
}

float Setting::defaultNumber() const { return 0.0f; }
bool Setting::getBool() const { return false; }
void Setting::setBool(bool) {}
int Setting::getInt() const { return 0; }
void Setting::setInt(int) {}
float Setting::getFloat() const { return 0.0f; }
void Setting::setFloat(float) {}
int Setting::getIndex() const { return 0; }
QString Setting::currentText() const { return QString(); }
QStringList Setting::options() const { return QStringList(); }
void Setting::setIndex(int) {}
QColor Setting::getColor() const { return QColor(); }
void Setting::setColor(const QColor&) {}

// --- SettingBool ---

SettingBool::SettingBool(const QString& key, bool defaultValue, const QString& level,
                         const QString& category)
    : Setting(key, level, category), value(defaultValue), defaultValue(defaultValue)
{
    type = Bool;
}

void SettingBool::resetToDefault() { value = defaultValue; }
// Gives the default as a number so that a row can show any type's default through one call: true
// becomes 1.0 and false becomes 0.0.
float SettingBool::defaultNumber() const { return defaultValue ? 1.0f : 0.0f; }
bool SettingBool::getBool() const { return value; }
void SettingBool::setBool(bool v) { value = v; }

// --- SettingInt ---

SettingInt::SettingInt(const QString& key, int defaultValue, const QString& level,
                       const QString& category)
    : Setting(key, level, category), value(defaultValue), defaultValue(defaultValue)
{
    type = Int;
}

void SettingInt::resetToDefault() { value = defaultValue; }
float SettingInt::defaultNumber() const { return float(defaultValue); }
int SettingInt::getInt() const { return value; }
void SettingInt::setInt(int v) { value = v; }

// --- SettingFloat ---

SettingFloat::SettingFloat(const QString& key, float defaultValue, const QString& level,
                           const QString& category)
    : Setting(key, level, category), value(defaultValue), defaultValue(defaultValue)
{
    type = Float;
}

void SettingFloat::resetToDefault() { value = defaultValue; }
float SettingFloat::defaultNumber() const { return defaultValue; }
float SettingFloat::getFloat() const { return value; }
void SettingFloat::setFloat(float v) { value = v; }

// --- SettingStringList ---

SettingStringList::SettingStringList(const QString& key, int defaultIndex,
                                     const QStringList& options, const QString& level,
                                     const QString& category)
    : Setting(key, level, category), index(defaultIndex), defaultIndex(defaultIndex),
      optionTexts(options)
{
    type = StringList;
}

void SettingStringList::resetToDefault() { index = defaultIndex; }
// The default index is returned as a float; index 2 gives 2.0, which SettingRowWidget::loadDefault
// turns back into a combo box index.
float SettingStringList::defaultNumber() const { return float(defaultIndex); }
int SettingStringList::getInt() const { return index; }
int SettingStringList::getIndex() const { return index; }

QString SettingStringList::currentText() const
{
    if (optionTexts.isEmpty())
        return QString();
    // QStringList::value returns an empty string for an index outside the list, so an index of 5
    // with three options gives an empty text.
    return optionTexts.value(index);
}

QStringList SettingStringList::options() const { return optionTexts; }

void SettingStringList::setIndex(int i)
{
    // An index out of range, such as -1 from a combo box with no current item, keeps the previous
    // index.
    if (i >= 0 && i < optionTexts.size())
        index = i;
}

// --- SettingColor ---

SettingColor::SettingColor(const QString& key, const QColor& defaultColor, const QString& level,
                           const QString& category)
    : Setting(key, level, category), value(defaultColor), defaultColor(defaultColor)
{
    type = Color;
}

// Colours have no numeric default, so defaultNumber stays at the base 0 and only resetToDefault
// restores the colour.
void SettingColor::resetToDefault() { value = defaultColor; }
QColor SettingColor::getColor() const { return value; }
void SettingColor::setColor(const QColor& color) { value = color; }
