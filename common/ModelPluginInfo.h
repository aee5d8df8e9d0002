#pragma once

#include <QStringList>

namespace ZEL {

// Which modelling plug-in made a model and with which design parameters,
// so that the model can be re-edited. Shared, not copied, between copies of
// a model. The parameter layout belongs to the plug-in.
class ModelPluginInfo {
public:
    virtual ~ModelPluginInfo() = default;

    int pluginId = -1;
    QStringList parameters;
};

}  // namespace ZEL
