/*
 * Declares the float setting. value and defaultValue start equal, and resetToDefault copies the
 * default back.
 */
#pragma once

#include "app/print/Setting.h"

// A single-precision real setting.
class SettingFloat : public Setting {
public:
    SettingFloat(const QString& key, float defaultValue, const QString& level,
                 const QString& category);

    void resetToDefault() override;
    float defaultNumber() const override;
    float getFloat() const override;
    void setFloat(float value) override;

    float value;
    float defaultValue;
};
