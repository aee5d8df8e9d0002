/*
 * Defines the plug-in base's constructor, its destructor and an empty default retranslate().
 */
#include "common/plugin/PluginInterface.h"

namespace ZEL {

PluginInterface::PluginInterface(QObject* parent)
    : QObject(parent)
{
}

PluginInterface::~PluginInterface() = default;

void PluginInterface::retranslate()
{
}

}  // namespace ZEL
