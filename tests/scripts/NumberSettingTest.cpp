// The numbers the scripts take from the environment: a plain whole number
// within its range, or the script says which variable holds what and stops
// before it runs anything; unset or empty, the default holds.

#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <vector>

namespace {

struct ScriptRun {
    int exitCode = -1;
    QString out;
    QString err;
    QStringList cmakeCalls;  // the stand-in cmake's arguments, one call a line
};

// Runs scripts/<script> with the given variables set, a stand-in cmake on a
// PATH that holds only what the scripts need besides, and the build folders
// in a fresh folder.
ScriptRun runScript(const QString& script, const QString& name, const QString& value)
{
    const QString dir = TestPaths::freshDir("script");
    const QString bin = dir + "/bin";
    EXPECT_TRUE(QDir().mkpath(bin));
    for (const char* tool : {"basename", "bash", "dirname", "id", "nproc"})
        EXPECT_TRUE(QFile::link(QStandardPaths::findExecutable(tool), bin + "/" + tool)) << tool;
    {
        QFile cmake(bin + "/cmake");
        EXPECT_TRUE(cmake.open(QIODevice::WriteOnly));
        cmake.write("#!/bin/sh\necho \"$*\" >> \"$TARVO_TEST_CALLS\"\n");
        cmake.close();
        cmake.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QProcessEnvironment env;
    env.insert("PATH", bin);
    env.insert("HOME", TestPaths::home());
    env.insert("TARVO_SKIP_DEPS", "1");
    env.insert("TARVO_BUILD_DIR", dir + "/build");
    env.insert("TARVO_ASAN_DIR", dir + "/build-asan");
    env.insert("TARVO_TEST_CALLS", dir + "/calls");
    env.insert(name, value);
    QProcess p;
    p.setProcessEnvironment(env);
    p.start("/bin/bash", {QStringLiteral(TARVO_SCRIPTS_DIR) + "/" + script});
    ScriptRun r;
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

int processors()
{
    QProcess p;
    p.start(QStandardPaths::findExecutable("nproc"), QStringList());
    p.waitForFinished(10000);
    return p.readAllStandardOutput().trimmed().toInt();
}

struct Setting {
    const char* script;
    const char* name;
    int lowest;
    int highest;
};
const Setting settings[] = {
    {"build.sh", "TARVO_JOBS", 1, 4096},
    {"sanitize.sh", "TARVO_JOBS", 1, 4096},
    {"test.sh", "TARVO_TEST_SEED", 1, 99999},
};

}  // namespace

TEST(ScriptNumberSetting, ValuesOutsideTheRangeStopTheScriptBeforeItRunsAnything)
{
    for (const Setting& s : settings) {
        SCOPED_TRACE(s.script);
        const QStringList bad = {"0",    "-1",  "+1",  "1e3", " 1",  "1 ",
                                 "0x10", "1.0", "18446744073709551615",
                                 "1000000000000000000000001", QString::number(s.highest + 1)};
        for (const QString& value : bad) {
            SCOPED_TRACE(value.toStdString());
            const ScriptRun r = runScript(s.script, s.name, value);
            EXPECT_EQ(r.exitCode, 2);
            EXPECT_EQ(r.err, QString("%1: %2 is '%3', not a whole number from %4 to %5\n")
                                 .arg(s.script, s.name, value)
                                 .arg(s.lowest)
                                 .arg(s.highest));
            EXPECT_TRUE(r.cmakeCalls.isEmpty()) << r.cmakeCalls.join('\n').toStdString();
        }
    }
}

TEST(ScriptNumberSetting, ValuesWithinTheRangeAreTaken)
{
    struct Case {
        const char* script;
        const char* name;
        QString value;
        int taken;  // 0: the processors
    };
    const Case cases[] = {
        {"build.sh", "TARVO_JOBS", "", 0},
        {"build.sh", "TARVO_JOBS", "1", 1},
        {"build.sh", "TARVO_JOBS", "0012", 12},
        {"build.sh", "TARVO_JOBS", "4096", 4096},
        {"sanitize.sh", "TARVO_JOBS", "3", 3},
        {"sanitize.sh", "TARVO_JOBS", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " " + c.value.toStdString());
        const ScriptRun r = runScript(c.script, c.name, c.value);
        const QString parallel
            = QString("--parallel %1").arg(c.taken ? c.taken : processors());
        ASSERT_EQ(r.cmakeCalls.size(), 2) << r.err.toStdString();
        EXPECT_TRUE(r.cmakeCalls[1].startsWith("--build ")) << r.cmakeCalls[1].toStdString();
        EXPECT_TRUE(r.cmakeCalls[1].contains(parallel)) << r.cmakeCalls[1].toStdString();
    }
    // The test command's seed, as it reports it.
    for (const QString& seed : {QString("1"), QString("00042"), QString("99999")}) {
        SCOPED_TRACE(seed.toStdString());
        const ScriptRun r = runScript("test.sh", "TARVO_TEST_SEED", seed);
        EXPECT_TRUE(r.out.contains(QString("shuffled with seed %1\n").arg(seed.toInt())))
            << r.out.toStdString() << r.err.toStdString();
    }
}
