#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

// One slicer, machine, support or colour setting of the settings store.
//
// The base class answers every typed accessor with a neutral value and
// ignores every typed setter; each subclass overrides only the accessors of
// its own type. Asking a float setting for getInt() therefore gives 0, and
// setBool() on a float setting does nothing.
class Setting {
public:
    enum Type { Bool = 0, Int = 1, Float = 2, StringList = 3, Color = 4 };

    Setting(const QString& key, const QString& level, const QString& category);
    virtual ~Setting();

    Setting(const Setting&) = delete;
    Setting& operator=(const Setting&) = delete;

    // Bounds for the dialog's editor only; values are never checked
    // against them. Returns this setting so calls can be chained.
    Setting* setRange(float minimum, float maximum);
    // Label and tooltip shown by the dialog. Returns this setting.
    Setting* setTexts(const QString& label, const QString& tooltip);

    virtual void resetToDefault() = 0;
    virtual float defaultNumber() const;
    virtual bool getBool() const;
    virtual void setBool(bool value);
    virtual int getInt() const;
    virtual void setInt(int value);
    virtual float getFloat() const;
    virtual void setFloat(float value);
    virtual int getIndex() const;
    virtual QString currentText() const;
    virtual QStringList options() const;
    virtual void setIndex(int index);
    virtual QColor getColor() const;
    virtual void setColor(const QColor& color);

    int type = -1;             // a Type value, set by the subclass
    QString key;               // unique, lower case with underscores
    QString level;             // dialog level: "basic", "advanced", "machine", ...
    QString category;          // translated; names the dialog's tab
    QString label;             // translated; empty until setTexts
    QString tooltip;           // translated; empty until setTexts
    QList<Setting*> children;  // owned, deleted with this setting
    float minimum = -2147483648.0f;
    float maximum = 2147483648.0f;
};
