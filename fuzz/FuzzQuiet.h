#pragma once

#include <OpenMesh/Core/System/omstream.hh>

#include <QtGlobal>

// Damaged input makes the reader log every group record and the mesh
// library complain about every face it cannot add; neither helps a fuzz run.
inline void fuzzQuiet()
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    omerr().disable();
    omlog().disable();
    omout().disable();
}
