#pragma once

#include "app/print/Setting.h"

// A colour setting (opaque colours; alpha is kept as given).
class SettingColor : public Setting {
public:
    SettingColor(const QString& key, const QColor& defaultColor, const QString& level,
                 const QString& category);

    void resetToDefault() override;
    QColor getColor() const override;
    void setColor(const QColor& color) override;

    QColor value;
    QColor defaultColor;
};
