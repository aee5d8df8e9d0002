/*
 * Builds the 7-Zip arguments for a technical listing, turns the listing's text into entries, and
 * checks those entries before anything is extracted. parse() reads line by line, gathering "Key =
 * value" pairs into the current entry; a Path line or a blank line closes it, and only entries
 * that got a Path are kept. refusal() then walks the entries in order and returns the first
 * problem as a translated message, or an empty string.
 */
#include "updater/ArchiveListing.h"

#include <QCoreApplication>

QStringList ArchiveListing::arguments(const QString& archivePath)
{
    // "--" ends the options, so an archive path that begins with a dash is read as a file name.
    return {QStringLiteral("l"), QStringLiteral("-slt"), QStringLiteral("-ba"),
            QStringLiteral("--"), archivePath};
}

QList<ArchiveListing::Entry> ArchiveListing::parse(const QByteArray& output)
{
    QList<Entry> entries;
    Entry current;
    bool havePath = false;
    // Keeps the gathered entry only when a Path was seen, so blocks without one are dropped, then
    // starts a fresh entry.
    const auto flush = [&] {
        if (havePath)
            entries << current;
        current = Entry();
        havePath = false;
    };
    const QList<QByteArray> lines = output.split('\n');
    for (QByteArray line : lines) {
        // Output with Windows line ends would otherwise leave a carriage return at the end of each
        // value.
        if (line.endsWith('\r'))
            line.chop(1);
        const int eq = line.indexOf(" = ");
        // eq <= 0 also skips a line that starts with " = ", which has no key.
        if (eq <= 0) {
            if (line.trimmed().isEmpty())
                flush();
            continue;
        }
        const QByteArray key = line.left(eq);
        const QString value = QString::fromUtf8(line.mid(eq + 3));
        // A new Path starts a new entry even when no blank line came between the blocks.
        if (key == "Path") {
            flush();
            current.path = value;
            havePath = true;
        } else if (key == "Attributes") {
            current.attributes = value;
            // "D" in the first (Windows) part marks a folder; the Unix mode
            // after the blank starts with its file type.
            const QString windows = value.section(QLatin1Char(' '), 0, 0);
            const QString unixMode = value.section(QLatin1Char(' '), 1, 1);
            current.folder = windows.contains(QLatin1Char('D')) || unixMode.startsWith('d');
            if (unixMode.startsWith(QLatin1Char('l')))
                current.link = true;
        } else if (key == "Folder") {
            // A "+" sets folder; any other value leaves what is already there.
            current.folder = current.folder || value == QLatin1String("+");
        } else if (key == "Symbolic Link" || key == "Hard Link" || key == "Link") {
            // Any non-empty link target marks the entry as a link.
            if (!value.isEmpty())
                current.link = true;
        }
    }
    flush();
    return entries;
}

QString ArchiveListing::refusal(const QList<Entry>& entries)
{
    for (const Entry& e : entries) {
        const QString& p = e.path;
        bool control = false;
        for (const QChar c : p)
            control = control || c.unicode() < 0x20 || c.unicode() == 0x7f;
        if (p.isEmpty() || control || p.contains(QLatin1Char('\\')))
            return QCoreApplication::translate("TarvoUpdater",
                                               "The update holds a file with an unusable name.");
        // A ':' as second character catches drive paths such as "C:foo" or "C:/foo".
        if (p.startsWith(QLatin1Char('/')) || (p.size() > 1 && p.at(1) == QLatin1Char(':')))
            return QCoreApplication::translate("TarvoUpdater",
                                               "The update holds an absolute path.");
        const QStringList parts = p.split(QLatin1Char('/'));
        // Only whole ".." parts count: "a/..b" passes, "a/../b" is refused.
        if (parts.contains(QStringLiteral("..")))
            return QCoreApplication::translate("TarvoUpdater",
                                               "The update holds a path leading outside.");
        // Links are tested after the name checks, so an oddly named link is refused for its name.
        if (e.link)
            return QCoreApplication::translate("TarvoUpdater", "The update holds a link.");
    }
    return {};
}
