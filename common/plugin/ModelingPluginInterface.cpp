/*
 * Gives the abstract modelling plug-in base an out-of-line constructor and destructor.
 */
#include "common/plugin/ModelingPluginInterface.h"

namespace ZEL {

ModelingPluginInterface::ModelingPluginInterface(QObject* parent)
    : PluginInterface(parent)
{
}

ModelingPluginInterface::~ModelingPluginInterface() = default;

}  // namespace ZEL
