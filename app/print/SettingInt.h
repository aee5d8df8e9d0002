/*
 * Declares the int setting. defaultNumber also gives its default as a float, for
 * SettingRowWidget::loadDefault.
 */
#pragma once

#include "app/print/Setting.h"

// A whole-number setting.
class SettingInt : public Setting {
public:
    SettingInt(const QString& key, int defaultValue, const QString& level,
               const QString& category);

    void resetToDefault() override;
    float defaultNumber() const override;
    int getInt() const override;
    void setInt(int value) override;

    int value;
    int defaultValue;
};
