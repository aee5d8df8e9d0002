#pragma once

#include <QObject>

// A Qt plug-in of another interface: the host must skip it.
class OtherPlugin : public QObject {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "zel.tarvo.otherinterface/1.0")
};
