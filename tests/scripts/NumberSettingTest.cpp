// The numbers the scripts take from the environment: a plain whole number
// within its range, or the script says which variable holds what and stops
// before it runs anything; unset or empty, the default holds.

#include "ScriptRun.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <vector>

namespace {

// Runs nproc from the test's own PATH, waits up to 10 s and reads its trimmed output as a number.
// It gives the job count the scripts should use when TARVO_JOBS is unset or empty. If nproc is
// missing or prints nothing, toInt yields 0.
int processors()
{
    QProcess p;
    p.start(QStandardPaths::findExecutable("nproc"), QStringList());
    p.waitForFinished(10000);
    return p.readAllStandardOutput().trimmed().toInt();
}

// One script, the variable it reads, and the inclusive range its error message names.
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
        // Each value breaks the plain-whole-number form in one way: zero, a sign, an exponent, a
        // space at either end, hex, a decimal point, or numbers past 64 bits. The last is one past
        // the top of the range, e.g. 4097 for TARVO_JOBS or 100000 for TARVO_TEST_SEED.
        const QStringList bad = {"0",    "-1",  "+1",  "1e3", " 1",  "1 ",
                                 "0x10", "1.0", "18446744073709551615",
                                 "1000000000000000000000001", QString::number(s.highest + 1)};
        for (const QString& value : bad) {
            SCOPED_TRACE(value.toStdString());
            const ScriptRun r = runScript(s.script, s.name, value);
            EXPECT_EQ(r.exitCode, 2);
            // The message quotes the value exactly as given, so spaces and signs show up
            // unchanged.
            EXPECT_EQ(r.err, QString("%1: %2 is '%3', not a whole number from %4 to %5\n")
                                 .arg(s.script, s.name, value)
                                 .arg(s.lowest)
                                 .arg(s.highest));
            // An empty call list shows the script stopped before its first cmake configure.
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
    // An empty value stands for unset. "0012" must give 12, so leading zeros are read as decimal.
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
        // Two calls means a configure followed by a build; only the second one carries --parallel.
        ASSERT_EQ(r.cmakeCalls.size(), 2) << r.err.toStdString();
        EXPECT_TRUE(r.cmakeCalls[1].startsWith("--build ")) << r.cmakeCalls[1].toStdString();
        EXPECT_TRUE(r.cmakeCalls[1].contains(parallel)) << r.cmakeCalls[1].toStdString();
    }
    // The test command's seed, as it reports it.
    for (const QString& seed : {QString("1"), QString("00042"), QString("99999")}) {
        SCOPED_TRACE(seed.toStdString());
        const ScriptRun r = runScript("test.sh", "TARVO_TEST_SEED", seed);
        // Seeds are compared as numbers, so "00042" must be reported as 42.
        EXPECT_TRUE(r.out.contains(QString("shuffled with seed %1\n").arg(seed.toInt())))
            << r.out.toStdString() << r.err.toStdString();
    }
}
