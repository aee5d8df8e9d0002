#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class Setting;

// The slicer settings store: one class-wide registry of every slicer,
// machine, support and colour setting, filled once by initSettings() and
// persisted as key=value lines in "MarloConfig.txt".
//
// Every reader asks by key when it needs a value; nothing is cached and
// nothing is notified of a change. Each getter has a fixed fallback for a
// key that is not registered or has another type. Settings are changed on
// the GUI thread only; worker threads only read values after the registry
// has been filled.
//
// The class is also the translation context of every category, label,
// tooltip and option text of the settings table.
class Config : public QObject {
    Q_OBJECT

public:
    // The process-wide store, created (without parent) on first use. The
    // first call also sets the slicing name. It does not fill the registry.
    static Config* instance();

    // Deletes every registered setting and empties the registry. The program
    // never destroys the store; tests do, to start again from nothing.
    ~Config() override;

    // Base name of the slicer's input and output files: "Slicing" once
    // instance() has been called, empty before.
    static QString slicingName();

    // Fallback of getInt() and getNumber() for an unknown key.
    static constexpr int unknownNumber = -9999999;

    // --- registry ---

    // Takes ownership of setting and appends it in registration order. A
    // null pointer, or a key that is already registered, leaves the registry
    // unchanged and returns false; the caller then still owns setting.
    static bool registerSetting(Setting* setting);

    // Creates a setting of type 0 (bool: true when defaultValue > 0.5),
    // 1 (int: defaultValue truncated toward zero) or 2 (float) and registers
    // it. Returns null for any other type code and when the key is already
    // taken (nothing is then created).
    static Setting* addSetting(const QString& key, float defaultValue, int type,
                               const QString& level, const QString& category);
    // Creates and registers a string-list setting; null when the key is
    // already taken.
    static Setting* addStringListSetting(const QString& key, int defaultIndex,
                                         const QStringList& options, const QString& level,
                                         const QString& category);

    // The registered setting of key (exact, case-sensitive), or null.
    static Setting* getSetting(const QString& key);
    // In registration order, every setting of level and, unless category is
    // empty, of that category.
    static QList<Setting*> getSettings(const QString& level, const QString& category);
    // Every registered setting in registration order.
    static QList<Setting*> allSettings();

    // --- typed getters (fallback for an unknown key or another type) ---

    static bool getBool(const QString& key);       // bool setting; false
    static int getInt(const QString& key);         // int setting; -9999999
    static float getNumber(const QString& key);    // float or int setting; -9999999
    static int getValue(const QString& key);       // any type as an int; 0
    static QString getString(const QString& key);  // string-list option text; empty
    static QColor getColor(const QString& key);    // colour setting; invalid colour

    // --- the settings table ---

    // Registers the 88 slicer, machine and support settings, then the
    // colours. Keys already registered are left as they are, so a second
    // call changes nothing.
    static void initSettings();
    // Registers the three colour settings.
    static void initColorSettings();

    // --- what the slicer and saved G-code files need (ConfigGCode.cpp) ---
    // All computed from the current values on every call; nothing cached.

    // The engine settings for the slicer's command line, one element per
    // setting, each "-s name=value" (for example "-s layerThickness=200").
    // Lengths go out in micrometres; reals are written as printf's %g.
    static QStringList slicerArguments();
    // Extrusion line width in mm, from the wall thickness and nozzle size.
    static float lineWidth();
    // Number of wall lines.
    static int lineCount();
    // Number of solid top or bottom layers.
    static int solidLayerCount();
    // The G-code put in front of a saved file; every line ends in "\n".
    // Its fourth line carries the current local date and time.
    static QString startGCode();
    // The fixed G-code put behind a saved file (580 characters).
    static QString endGCode();

    // --- persistence ---

    // Name of the settings file.
    static QString settingsFileName();
    // The user's G-code folder: Documents, then "/TARVO/Gcode/" (with the
    // trailing slash). Not created here.
    static QString gcodeDir();
    // gcodeDir() followed by settingsFileName().
    static QString settingsFilePath();

    // Reads key=value lines into the registered settings. Lines that do not
    // split into exactly one key and one value, unknown keys and values that
    // do not convert are skipped; a number outside a setting's range is
    // kept as read (the range bounds the dialog's editor only). A colour
    // component outside 0 to 255, "nan" and "inf" do not convert. Returns
    // false when the file cannot be opened, is not a regular file or is
    // larger than 1 MiB (nothing changes then).
    static bool loadFromFile(const QString& path);
    // Writes every registered setting as key=value lines, in registration
    // order. The file is replaced whole or not at all: on any failure the
    // previous file stays as it was. Returns false on failure, with the
    // reason (the system's text) in error when given.
    static bool saveToFile(const QString& path, QString* error = nullptr);
    // Writes "support/configs.txt" (relative to the working directory) for
    // the support generator; the "support" folder must exist. Returns false
    // when the file cannot be written (the earlier one stays).
    static bool saveSupportConfig();
    // The same parameters written to path, its folder created when
    // missing. Returns false when the file cannot be written, with the
    // reason in error when given.
    static bool saveSupportConfig(const QString& path, QString* error = nullptr);

    // The text a setting's value is written as in the settings file.
    static QString valueText(const Setting* setting);
    // Sets a setting from its settings-file text; false (and no change) when
    // the text does not convert for the setting's type.
    static bool setValueText(Setting* setting, const QString& text);

private:
    Config();

    static Config* s_instance;
    static QString s_slicingName;
    static QHash<QString, Setting*> s_settingMap;
    static QList<Setting*> s_settingList;
};
