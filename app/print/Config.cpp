/*
 * Implements the class-wide settings registry. Settings are owned through the static s_settingList
 * in registration order and found by key through the static s_settingMap, so both outlive any
 * instance until the destructor clears them. The typed getters look a setting up on every call and
 * fall back to fixed values when the key is unknown or has another type. valueText and
 * setValueText define each type's text form, and saveToFile and loadFromFile use them so that a
 * saved file reads back the same. The support generator gets its own fixed list of seven values.
 */
#include "app/print/Config.h"

#include "app/print/Setting.h"
#include "app/print/SettingBool.h"
#include "app/print/SettingFloat.h"
#include "app/print/SettingInt.h"
#include "app/print/SettingStringList.h"
#include "common/meshfile/RegularFile.h"
#include "common/savefile/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>
#include <QtMath>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cmath>

Config* Config::s_instance = nullptr;
QString Config::s_slicingName;
QHash<QString, Setting*> Config::s_settingMap;
QList<Setting*> Config::s_settingList;

namespace {

// A settings file is a few hundred short lines.
constexpr std::size_t kMaxFileBytes = 1 << 20;

// Truncates toward zero into the int range; NaN gives 0.
int truncatedToInt(float v)
{
    // NaN is tested first because every comparison with NaN is false.
    if (std::isnan(v))
        return 0;
    // 2147483647.0f rounds to 2^31 as a float, so every float int cannot hold is caught here. For
    // example, 3e9f gives INT_MAX and -2.7f gives -2.
    if (v >= 2147483647.0f)
        return INT_MAX;
    if (v <= -2147483648.0f)
        return INT_MIN;
    return int(v);
}

}  // namespace

Config::Config() = default;

Config::~Config()
{
    // Both containers are static. They are emptied here so that a later instance starts from
    // nothing rather than from deleted pointers.
    qDeleteAll(s_settingList);
    s_settingList.clear();
    s_settingMap.clear();
    // s_instance is reset only when it is this object, so that instance() can create a fresh
    // store.
    if (s_instance == this)
        s_instance = nullptr;
}

Config* Config::instance()
{
    if (!s_instance) {
        s_instance = new Config();
        s_slicingName = QStringLiteral("Slicing");
    }
    return s_instance;
}

QString Config::slicingName()
{
    return s_slicingName;
}

// --- registry ---

bool Config::registerSetting(Setting* setting)
{
    // The map and the list are always updated together, or not at all.
    if (!setting || s_settingMap.contains(setting->key))
        return false;
    s_settingMap.insert(setting->key, setting);
    s_settingList.append(setting);
    return true;
}

Setting* Config::addSetting(const QString& key, float defaultValue, int type,
                            const QString& level, const QString& category)
{
    Setting* setting = nullptr;
    switch (type) {
    case Setting::Bool:
        // 1.0f gives true; 0.5f gives false.
        setting = new SettingBool(key, defaultValue > 0.5f, level, category);
        break;
    case Setting::Int:
        setting = new SettingInt(key, truncatedToInt(defaultValue), level, category);
        break;
    case Setting::Float:
        setting = new SettingFloat(key, defaultValue, level, category);
        break;
    default:
        // Colour and string-list codes are not created here, and nothing is allocated for them.
        return nullptr;
    }
    // The key is already taken, so the new setting is deleted and the registered one stays.
    if (!registerSetting(setting)) {
        delete setting;
        return nullptr;
    }
    return setting;
}

Setting* Config::addStringListSetting(const QString& key, int defaultIndex,
                                      const QStringList& options, const QString& level,
                                      const QString& category)
{
    Setting* setting = new SettingStringList(key, defaultIndex, options, level, category);
    if (!registerSetting(setting)) {
        delete setting;
        return nullptr;
    }
    return setting;
}

Setting* Config::getSetting(const QString& key)
{
    return s_settingMap.value(key, nullptr);
}

QList<Setting*> Config::getSettings(const QString& level, const QString& category)
{
    QList<Setting*> result;
    // The level must match exactly; an empty category accepts every category.
    for (Setting* s : qAsConst(s_settingList)) {
        if (s->level == level && (category.isEmpty() || s->category == category))
            result.append(s);
    }
    return result;
}

QList<Setting*> Config::allSettings()
{
    return s_settingList;
}

// --- typed getters ---

bool Config::getBool(const QString& key)
{
    const Setting* s = getSetting(key);
    return s && s->type == Setting::Bool ? s->getBool() : false;
}

int Config::getInt(const QString& key)
{
    const Setting* s = getSetting(key);
    return s && s->type == Setting::Int ? s->getInt() : unknownNumber;
}

float Config::getNumber(const QString& key)
{
    const Setting* s = getSetting(key);
    if (s && s->type == Setting::Float)
        return s->getFloat();
    if (s && s->type == Setting::Int)
        return float(s->getInt());
    // A bool, colour or string-list setting also falls back to -9999999.
    return float(unknownNumber);
}

int Config::getValue(const QString& key)
{
    const Setting* s = getSetting(key);
    if (!s)
        return 0;
    switch (s->type) {
    case Setting::Bool:
        return s->getBool() ? 1 : 0;
    case Setting::Int:
        return s->getInt();
    case Setting::Float:
        // Truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
        return truncatedToInt(s->getFloat());
    case Setting::StringList:
        // A string-list setting gives the index of its option.
        return s->getIndex();
    default:
        return 0;
    }
}

QString Config::getString(const QString& key)
{
    const Setting* s = getSetting(key);
    return s && s->type == Setting::StringList ? s->currentText() : QString();
}

QColor Config::getColor(const QString& key)
{
    const Setting* s = getSetting(key);
    return s && s->type == Setting::Color ? s->getColor() : QColor();
}

// --- persistence ---

QString Config::settingsFileName()
{
    return QStringLiteral("MarloConfig.txt");
}

QString Config::gcodeDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
           + QStringLiteral("/TARVO/Gcode/");
}

QString Config::settingsFilePath()
{
    return gcodeDir() + settingsFileName();
}

QString Config::valueText(const Setting* setting)
{
    switch (setting->type) {
    case Setting::Bool:
        return setting->getBool() ? QStringLiteral("1") : QStringLiteral("0");
    case Setting::Int:
        return QString::number(setting->getInt());
    case Setting::Float:
        // Six significant digits, trailing zeros dropped, exponent form only
        // for very large or small values: the same as printf's %g.
        return QString::number(double(setting->getFloat()), 'g', 6);
    case Setting::StringList:
        return QString::number(setting->getIndex());
    case Setting::Color: {
        const QColor c = setting->getColor();
        // The components are written as decimals separated by single spaces, with alpha left out,
        // for example "255 128 0".
        return QStringLiteral("%1 %2 %3").arg(c.red()).arg(c.green()).arg(c.blue());
    }
    default:
        return QString();
    }
}

bool Config::setValueText(Setting* setting, const QString& text)
{
    bool ok = false;
    switch (setting->type) {
    case Setting::Bool: {
        // Any integer converts, and any value other than 0 means true: "2" gives true, while
        // "true" does not convert.
        const int v = text.toInt(&ok, 10);
        if (ok)
            setting->setBool(v != 0);
        return ok;
    }
    case Setting::Int: {
        const int v = text.toInt(&ok, 10);
        if (ok)
            setting->setInt(v);
        return ok;
    }
    case Setting::Float: {
        const float v = text.toFloat(&ok);
        // "nan" and "inf" convert, but no setting can use them.
        if (!ok || !std::isfinite(v))
            return false;
        setting->setFloat(v);
        return true;
    }
    case Setting::StringList: {
        const int v = text.toInt(&ok, 10);
        if (ok)
            setting->setIndex(v);
        return ok;
    }
    case Setting::Color: {
        // Empty parts are kept, so a double space makes an empty component that fails toInt. Parts
        // beyond the third are ignored.
        const QStringList parts = text.split(QLatin1Char(' '), Qt::KeepEmptyParts);
        if (parts.size() < 3)
            return false;
        int rgb[3];
        for (int i = 0; i < 3; ++i) {
            rgb[i] = parts.at(i).toInt(&ok, 10);
            if (!ok || rgb[i] < 0 || rgb[i] > 255)
                return false;
        }
        // Alpha is always 255, because the file form has no alpha.
        setting->setColor(QColor(rgb[0], rgb[1], rgb[2], 255));
        return true;
    }
    default:
        return false;
    }
}

bool Config::loadFromFile(const QString& path)
{
    QFile file;
    // Any problem with opening the file returns before any setting changes.
    if (ZEL::RegularFile::open(file, path, kMaxFileBytes, QIODevice::ReadOnly | QIODevice::Text)
        != ZEL::ReadProblem::None)
        return false;
    QTextStream in(&file);
    QString line;
    while (in.readLineInto(&line)) {
        // Splitting at every '=' means a value containing '=' gives more than two parts, and the
        // line is skipped. "key=" gives an empty value, which does not convert.
        const QStringList parts = line.split(QLatin1Char('='), Qt::KeepEmptyParts);
        if (parts.size() != 2)
            continue;
        Setting* setting = getSetting(parts.at(0));
        if (!setting)
            continue;
        // The range bounds the dialog's editor only: a value outside it
        // stays as read.
        setValueText(setting, parts.at(1));
    }
    // true even when no line matched a setting.
    return true;
}

bool Config::saveToFile(const QString& path, QString* error)
{
    // The new text goes to a temporary file beside the old one, which is
    // replaced only when everything was written: a full disk or a crash
    // never leaves a half-written settings file behind. The text is encoded
    // by a text stream, as the reader decodes it.
    QByteArray text;
    QTextStream out(&text, QIODevice::WriteOnly);
    // The lines follow registration order.
    for (const Setting* s : qAsConst(s_settingList))
        out << s->key << '=' << valueText(s) << '\n';
    out.flush();
    return ZEL::WholeFile::save(path, text, error);
}

namespace {

QByteArray supportConfigText()
{
    // QString::asprintf formats in the C locale whatever the process locale.
    QString text;
    // Four reals written with %f (six decimals), then three flags as 0 or 1, one per line. An
    // unregistered key gives -9999999.000000 or 0.
    for (const char* key : {"support_angle", "opt_len_naive", "opt_len", "opt_height"})
        text += QString::asprintf("%f\n", double(Config::getNumber(QLatin1String(key))));
    for (const char* key : {"opt_step_1", "opt_step_2", "opt_generate_base"})
        text += QString::asprintf("%d\n", Config::getBool(QLatin1String(key)) ? 1 : 0);
    // The C-locale output is plain ASCII, so the Latin-1 bytes match it.
    return text.toLatin1();
}

}  // namespace

bool Config::saveSupportConfig()
{
    // The relative path is resolved against the working directory, and no folder is created here.
    return ZEL::WholeFile::save(QStringLiteral("support/configs.txt"), supportConfigText());
}

bool Config::saveSupportConfig(const QString& path, QString* error)
{
    // The result of mkpath is not used; a missing folder makes the save below fail instead.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return ZEL::WholeFile::save(path, supportConfigText(), error);
}
