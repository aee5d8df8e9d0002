#pragma once

#include "app/shell/TinkerToolBox.h"

#include <QColor>
#include <QList>
#include <QString>

class QGridLayout;
class QGroupBox;

namespace ZEL {

class PresetsButton;

// The preset shape library of the design side bar: a tool box with one
// section per preset group (Geometric, Numbers, Letters, Symbols, Robots),
// each a grid of PresetsButton, two a row. The shapes are read from
// "data/Models/" relative to the working directory (the application folder).
class PresetsWidget : public TinkerToolBox {
    Q_OBJECT

public:
    // One preset of the fixed library.
    struct Entry {
        QString file;  // base name of the files in the group's folder
        QString name;  // display name, before translation
        QColor color;
    };
    // One group: its section title, its folder under the library folder
    // (with the trailing "/") and its fixed presets in order.
    struct Group {
        QString title;
        QString folder;
        QList<Entry> entries;
    };

    explicit PresetsWidget(QWidget* parent);
    ~PresetsWidget() override;

    // The shape library folder, "data/Models/".
    static QString libraryFolder();
    // Preset colour P1 .. P14 of the palette (index 1 to 14).
    static QColor paletteColor(int index);
    // The fixed groups, in the order of their sections.
    static QList<Group> groups();

    // Every button of the library, group by group in section order.
    QList<PresetsButton*> buttons() const { return presetButtons; }

private:
    // The robots beyond the three fixed ones: every "*.png" of the Robots
    // folder and its subfolders after the first three found.
    void addFurtherRobots(QGroupBox* box, QGridLayout* grid, int start);

    QList<PresetsButton*> presetButtons;
};

}  // namespace ZEL
