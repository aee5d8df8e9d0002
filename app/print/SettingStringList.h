#pragma once

#include "app/print/Setting.h"

// A choice of one option out of a fixed list; the value is the index of the
// selected option.
class SettingStringList : public Setting {
public:
    SettingStringList(const QString& key, int defaultIndex, const QStringList& options,
                      const QString& level, const QString& category);

    void resetToDefault() override;
    float defaultNumber() const override;  // the default index
    int getInt() const override;           // the selected index
    int getIndex() const override;
    QString currentText() const override;  // empty when there are no options
    QStringList options() const override;
    // Only 0 <= index < options().size() is taken; any other index is ignored.
    void setIndex(int index) override;

    int index;
    int defaultIndex;
    QStringList optionTexts;
};
