#include "app/view/PrintVolume.h"

#include "app/print/Config.h"

#include <cstring>

namespace ZEL {

namespace {

// The settings table's defaults of the three keys, for a store in which the
// key is registered under another type (the table then cannot supply it).
float tableDefault(const char* key)
{
    if (std::strcmp(key, "machine_height") == 0)
        return 150.0f;
    return 160.0f;
}

bool known(float value)
{
    return value != static_cast<float>(Config::unknownNumber);
}

}  // namespace

float PrintVolume::number(const char* key)
{
    const QString name = QString::fromLatin1(key);
    float value = Config::instance()->getNumber(name);
    if (known(value))
        return value;
    if (!Config::getSetting(name)) {
        // Not registered: the store's table was never entered. Entering it
        // registers the missing keys with their defaults and leaves every
        // registered one as it is.
        Config::initSettings();
        value = Config::instance()->getNumber(name);
        if (known(value))
            return value;
    }
    return tableDefault(key);
}

PrintVolume PrintVolume::read()
{
    PrintVolume v;
    v.width = number("machine_width");
    v.depth = number("machine_depth");
    v.height = number("machine_height");
    return v;
}

}  // namespace ZEL
