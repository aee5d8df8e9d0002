#pragma once

#include <QWidget>

class Setting;

// One editor row of a settings dialog: the setting's label and an editor
// (check box, line edit or option list) for its value. The row edits a
// copy: load() shows the setting's value, store() writes the editor's
// value back. The row is at least 203 wide and takes the width its page
// gives; a label too long for its share wraps onto a second line.
class SettingRowWidget : public QWidget {
    Q_OBJECT

public:
    SettingRowWidget(Setting* setting, QWidget* parent = nullptr);

    void load();
    void loadDefault();
    // Writes the editor's value into the setting. A text that does not
    // convert leaves the setting unchanged; no range is applied.
    void store();

    Setting* setting;  // owned by the settings store
    QWidget* editor = nullptr;
};
