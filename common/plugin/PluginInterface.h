#pragma once

#include "common/plugin/PluginDescriptor.h"

#include <QObject>

namespace ZEL {

// Base of every plug-in object.
//
// The program and each plug-in library carry their own copy of this class's
// meta-object, so a cast across a library boundary must go by name: the
// declaration at the end of this file makes qobject_cast<PluginInterface*>
// ask the object for its class name instead of comparing meta-objects.
class PluginInterface : public QObject {
    Q_OBJECT

public:
    explicit PluginInterface(QObject* parent = nullptr);
    ~PluginInterface() override;

    // Sets the descriptor's displayName from the plug-in's own translation.
    // The host calls it once after loading, with the plug-in's translation
    // installed.
    virtual void retranslate();
    virtual int pluginFlag() = 0;
    virtual PluginDescriptor pluginInfo() = 0;
};

}  // namespace ZEL

Q_DECLARE_INTERFACE(ZEL::PluginInterface, "ZEL::PluginInterface")
