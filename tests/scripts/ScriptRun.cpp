#include "ScriptRun.h"

#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

ScriptRun runScript(const QString& script, const QString& name, const QString& value)
{
    return runScript(script, QStringList(), name, value);
}

ScriptRun runScript(const QString& script, const QStringList& arguments, const QString& name, const QString& value)
{
    const QString dir = TestPaths::freshDir("script");
    const QString bin = dir + "/bin";
    EXPECT_TRUE(QDir().mkpath(bin));
    // With PATH limited to this folder, any other tool the script calls is not found.
    for (const char* tool : {"basename", "bash", "dirname", "id", "nproc"})
        EXPECT_TRUE(QFile::link(QStandardPaths::findExecutable(tool), bin + "/" + tool)) << tool;
    {
        QFile cmake(bin + "/cmake");
        EXPECT_TRUE(cmake.open(QIODevice::WriteOnly));
        // "$*" joins all arguments with spaces, giving one line per call in the file named by
        // TARVO_TEST_CALLS.
        cmake.write("#!/bin/sh\necho \"$*\" >> \"$TARVO_TEST_CALLS\"\n");
        cmake.close();
        cmake.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The environment starts empty, so nothing from the test process reaches the script.
    QProcessEnvironment env;
    env.insert("PATH", bin);
    env.insert("HOME", TestPaths::home());
    env.insert("TARVO_SKIP_DEPS", "1");
    env.insert("TARVO_BUILD_DIR", dir + "/build");
    env.insert("TARVO_ASAN_DIR", dir + "/build-asan");
    env.insert("TARVO_TEST_CALLS", dir + "/calls");
    // An empty name leaves the variable unset. A name with an empty value sets it to empty.
    if (!name.isEmpty())
        env.insert(name, value);
    QProcess p;
    p.setProcessEnvironment(env);
    p.start("/bin/bash", QStringList{QStringLiteral(TARVO_SCRIPTS_DIR) + "/" + script} + arguments);
    ScriptRun r;
    // On timeout, r keeps exitCode -1 and has no output or calls.
    if (!p.waitForFinished(120000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    QFile calls(dir + "/calls");
    if (calls.open(QIODevice::ReadOnly))
        r.cmakeCalls = QString::fromUtf8(calls.readAll()).split('\n', Qt::SkipEmptyParts);
    return r;
}
