#pragma once

#include "common/ModelPluginInfo.h"
#include "common/OMesh.h"
#include "common/plugin/PluginInterface.h"

#include <QColor>

#include <memory>

// Interface identifier of modelling plug-ins, for Q_PLUGIN_METADATA(IID ...).
#define ZEL_MODELING_PLUGIN_IID "zel.tarvo.modelingplugininterface/1.0"

namespace ZEL {

// A plug-in that builds models in its own modal dialog.
//
// Calling order kept by the host:
// - at load: pluginInfo(), retranslate() (translation installed), pluginInfo();
// - on its button: createModel() (translation installed); then, only when the
//   mesh has a face, modelSize() and modelColor();
// - on re-edit: editModel() (translation installed), then modelSize() unless
//   the edit left mesh and parameters as they were (cancelled).
class ModelingPluginInterface : public PluginInterface {
    Q_OBJECT

public:
    explicit ModelingPluginInterface(QObject* parent = nullptr);
    ~ModelingPluginInterface() override;

    // Runs the plug-in's dialog. info arrives with id -1 and no parameters;
    // the plug-in writes its id and parameters into it. Returns the new mesh,
    // or an empty mesh (or null) when the user gave up.
    virtual std::shared_ptr<OMesh> createModel(std::shared_ptr<ModelPluginInfo>& info) = 0;

    // Rebuilds mesh in place from the stored parameters and rewrites them.
    // Does nothing unless info's id is this plug-in's own.
    virtual void editModel(std::shared_ptr<OMesh>& mesh,
                           std::shared_ptr<ModelPluginInfo>& info) = 0;

    virtual QColor modelColor() = 0;

    // Size the host scales a new mesh to; 0 or less: no preferred size.
    virtual double modelSize() = 0;
};

}  // namespace ZEL

Q_DECLARE_INTERFACE(ZEL::ModelingPluginInterface, ZEL_MODELING_PLUGIN_IID)
