/*
 * Declares the boolean setting. Its constructor sets both value and defaultValue from one
 * argument, and sets type to Bool.
 */
#pragma once

#include "app/print/Setting.h"

// An on/off setting.
class SettingBool : public Setting {
public:
    SettingBool(const QString& key, bool defaultValue, const QString& level,
                const QString& category);

    void resetToDefault() override;
    float defaultNumber() const override;  // 0.0 or 1.0
    bool getBool() const override;
    void setBool(bool value) override;

    bool value;
    bool defaultValue;
};
