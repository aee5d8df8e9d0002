#include "common/HugePageHeap.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

using ZEL::HugePageHeap;

// The tunable is added to what the user set, and a setting of the user's
// for it stands, whatever its value.
TEST(HugePageHeap, AddsTheTunableUnlessTheUserSetIt)
{
    const struct {
        const char* current;
        std::string expected;
    } cases[] = {
        {nullptr, "glibc.malloc.hugetlb=1"},
        {"", "glibc.malloc.hugetlb=1"},
        {"glibc.malloc.arena_max=2", "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1"},
        {"glibc.malloc.hugetlbx=1", "glibc.malloc.hugetlbx=1:glibc.malloc.hugetlb=1"},
        {"glibc.malloc.hugetlb=0", ""},
        {"glibc.malloc.arena_max=2:glibc.malloc.hugetlb=2", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HugePageHeap::tunablesWithHugePages(c.current), c.expected)
            << (c.current ? c.current : "(null)");
}

namespace {

struct ProbeRun {
    QStringList lines;
    bool ok = false;
};

// The probe started with GLIBC_TUNABLES as given (null: unset) and the
// arguments; its output lines.
ProbeRun runProbe(const char* tunables, const QStringList& arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("GLIBC_TUNABLES"));
    env.remove(QStringLiteral("TARVO_HUGE_PAGE_HEAP_RESTART"));
    if (tunables)
        env.insert(QStringLiteral("GLIBC_TUNABLES"), QString::fromLatin1(tunables));
    QProcess probe;
    probe.setProcessEnvironment(env);
    probe.start(QStringLiteral(TARVO_HUGEPAGE_PROBE_EXE), arguments);
    ProbeRun run;
    run.ok = probe.waitForFinished(60000) && probe.exitStatus() == QProcess::NormalExit
             && probe.exitCode() == 0;
    run.lines = QString::fromLocal8Bit(probe.readAllStandardOutput()).split('\n');
    run.lines.removeAll(QString());
    return run;
}

}  // namespace

// Where the system has huge pages, the program runs again with the tunable
// in force, under its own name, its arguments as given; its code and the programs it starts
// then see GLIBC_TUNABLES as the user set it. A setting of the user's for
// the tunable means no restart.
TEST(HugePageHeap, RestartsOnceWithTheTunableAndHidesIt)
{
    const bool available = HugePageHeap::available();
    const QStringList arguments = {QStringLiteral("two words"), QString(),
                                   QStringLiteral("--flag=x:y")};
    const QStringList argumentLines = {QStringLiteral("arg=[two words]"), QStringLiteral("arg=[]"),
                                       QStringLiteral("arg=[--flag=x:y]")};
    const struct {
        const char* tunables;
        bool restart;
        QString startedWith;
    } cases[] = {
        {nullptr, available,
         available ? QStringLiteral("glibc.malloc.hugetlb=1") : QStringLiteral("(unset)")},
        {"glibc.malloc.arena_max=4", available,
         available ? QStringLiteral("glibc.malloc.arena_max=4:glibc.malloc.hugetlb=1")
                   : QStringLiteral("glibc.malloc.arena_max=4")},
        {"glibc.malloc.hugetlb=0", false, QStringLiteral("glibc.malloc.hugetlb=0")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tunables ? c.tunables : "(unset)");
        const ProbeRun run = runProbe(c.tunables, arguments);
        ASSERT_TRUE(run.ok);
        QStringList expected = {
            QStringLiteral("restarted=%1").arg(c.restart ? 1 : 0),
            QStringLiteral("tunables=%1").arg(c.tunables ? c.tunables : "(unset)"),
            QStringLiteral("started with=%1").arg(c.startedWith),
            QStringLiteral("mark=(unset)"),
            QStringLiteral("name=hugepage_probe"),
        };
        expected += argumentLines;
        EXPECT_EQ(run.lines.join('\n').toStdString(), expected.join('\n').toStdString());
    }
}
