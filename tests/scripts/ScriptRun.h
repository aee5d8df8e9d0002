#pragma once

#include <QString>
#include <QStringList>

// A run of one of the scripts as the tests make it.
struct ScriptRun {
    int exitCode = -1;  // -2: ended by a signal; -1: did not end in 120 s
    QString out;
    QString err;
    QStringList cmakeCalls;  // the stand-in cmake's arguments, one call a line
};

// Runs scripts/<script> with variable name set to value, a stand-in cmake on
// a PATH that holds only what the scripts need besides, and the build folders
// in a fresh folder.
ScriptRun runScript(const QString& script, const QString& name, const QString& value);
// The same with the script's arguments.
ScriptRun runScript(const QString& script, const QStringList& arguments, const QString& name = QString(),
                    const QString& value = QString());
