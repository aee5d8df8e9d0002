#include "common/HugePageHeap.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <elf.h>

#include <cstring>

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
// arguments, through the program `through` when one is given (the probe's
// path then goes first among the arguments); its output lines.
ProbeRun runProbe(const char* tunables, const QStringList& arguments,
                  const QString& through = QString())
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("GLIBC_TUNABLES"));
    env.remove(QStringLiteral("TARVO_HUGE_PAGE_HEAP_RESTART"));
    if (tunables)
        env.insert(QStringLiteral("GLIBC_TUNABLES"), QString::fromLatin1(tunables));
    QProcess probe;
    probe.setProcessEnvironment(env);
    if (through.isEmpty())
        probe.start(QStringLiteral(TARVO_HUGEPAGE_PROBE_EXE), arguments);
    else
        probe.start(through, QStringList(QStringLiteral(TARVO_HUGEPAGE_PROBE_EXE)) + arguments);
    ProbeRun run;
    run.ok = probe.waitForFinished(60000) && probe.exitStatus() == QProcess::NormalExit
             && probe.exitCode() == 0;
    run.lines = QString::fromLocal8Bit(probe.readAllStandardOutput()).split('\n');
    run.lines.removeAll(QString());
    return run;
}

// The dynamic loader the probe names (its PT_INTERP), else the usual one;
// empty when there is none.
QString probeLoader()
{
    QFile file(QStringLiteral(TARVO_HUGEPAGE_PROBE_EXE));
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        Elf64_Ehdr header;
        if (bytes.size() >= int(sizeof header) && bytes.startsWith(ELFMAG)
            && bytes[EI_CLASS] == ELFCLASS64) {
            std::memcpy(&header, bytes.constData(), sizeof header);
            for (int i = 0; i < header.e_phnum; ++i) {
                const qint64 at = qint64(header.e_phoff) + qint64(i) * header.e_phentsize;
                Elf64_Phdr program;
                if (at + qint64(sizeof program) > bytes.size())
                    break;
                std::memcpy(&program, bytes.constData() + at, sizeof program);
                if (program.p_type == PT_INTERP && program.p_filesz > 1
                    && qint64(program.p_offset + program.p_filesz) <= bytes.size()) {
                    const QString path = QString::fromLocal8Bit(
                        bytes.mid(int(program.p_offset), int(program.p_filesz) - 1));
                    if (QFileInfo(path).isExecutable())
                        return path;
                }
            }
        }
    }
    const QString usual = QStringLiteral("/lib64/ld-linux-x86-64.so.2");
    return QFileInfo(usual).isExecutable() ? usual : QString();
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

// Started through the dynamic loader, as a bundle that ships its own
// libraries starts the program, the process runs the loader: run again, the
// loader would take the program's arguments for its own. The program then
// starts as it was started, without a restart, its arguments as given.
TEST(HugePageHeap, StartedThroughTheLoaderStartsWithoutARestart)
{
    const QString loader = probeLoader();
    if (loader.isEmpty())
        GTEST_SKIP() << "no dynamic loader to start the probe with";
    const struct {
        const char* what;
        QStringList arguments;
    } cases[] = {
        {"no argument", {}},
        {"an argument", {QStringLiteral("model file.stl")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ProbeRun run = runProbe(nullptr, c.arguments, loader);
        ASSERT_TRUE(run.ok) << run.lines.join('\n').toStdString();
        ASSERT_GE(run.lines.size(), 4);
        EXPECT_EQ(
            run.lines.mid(0, 4).join('\n').toStdString(),
            QStringList({QStringLiteral("restarted=0"), QStringLiteral("tunables=(unset)"),
                         QStringLiteral("started with=(unset)"), QStringLiteral("mark=(unset)")})
                .join('\n')
                .toStdString());
        QStringList argumentLines;
        for (const QString& argument : c.arguments)
            argumentLines << QStringLiteral("arg=[%1]").arg(argument);
        EXPECT_EQ(run.lines.mid(5), argumentLines);
    }
}
