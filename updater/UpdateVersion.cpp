/*
 * Reads, checks and compares dotted numeric versions and the installed-version record. installed()
 * reads the record from the application folder, falling back to the built-in version when there is
 * none. refusal() checks the offered version, then the record, then compares the two with
 * compare(), which in turn relies on isValid() having passed both.
 */
#include "updater/UpdateVersion.h"

#include "updater/RegularFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QVector>

namespace fs = std::filesystem;

namespace {

constexpr int kMaxParts = 8;
constexpr int kMaxDigits = 9;  // every number fits in 32 bits
// Longer than any valid version with its line break.
constexpr qint64 kMaxRecordBytes = kMaxParts * (kMaxDigits + 1) + 2;

// Relies on a valid version: each part is at most 9 digits, so toLongLong never overflows.
QVector<qint64> numbers(const QString& version)
{
    QVector<qint64> out;
    for (const QString& part : version.split(QLatin1Char('.')))
        out.append(part.toLongLong());
    return out;
}

}  // namespace

const char* UpdateVersion::recordName()
{
    return "tarvo-installed.version";
}

bool UpdateVersion::isValid(const QString& version)
{
    const QStringList parts = version.split(QLatin1Char('.'));
    if (parts.size() > kMaxParts)
        return false;
    for (const QString& part : parts) {
        if (part.isEmpty() || part.size() > kMaxDigits)
            return false;
        for (const QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        }
    }
    return true;
}

int UpdateVersion::compare(const QString& a, const QString& b)
{
    const QVector<qint64> x = numbers(a);
    const QVector<qint64> y = numbers(b);
    // Pads the shorter list with 0. For "2.1" against "2.10", index 1 gives 1 < 10, so the result
    // is -1.
    for (int i = 0; i < qMax(x.size(), y.size()); ++i) {
        const qint64 p = x.value(i, 0);
        const qint64 q = y.value(i, 0);
        if (p != q)
            return p < q ? -1 : 1;
    }
    return 0;
}

QString UpdateVersion::builtIn()
{
    return QStringLiteral(TARVO_VERSION);
}

QString UpdateVersion::installed(const fs::path& appDir, bool* unreadable)
{
    if (unreadable)
        *unreadable = false;
    const fs::path path = appDir / recordName();
    std::error_code ec;
    // symlink_status does not follow a link, so a link counts as a present record and then fails
    // as not a regular file.
    if (!fs::exists(fs::symlink_status(path, ec)))
        return builtIn();
    QFile file;
    QString version;
    // One byte past the bound is read, so an overlong record fails isValid instead of being cut
    // short.
    if (RegularFile::open(file, QFile::decodeName(QByteArray::fromStdString(path.string())),
                          QIODevice::ReadOnly))
        version = QString::fromLatin1(file.read(kMaxRecordBytes + 1)).trimmed();
    if (!isValid(version)) {
        if (unreadable)
            *unreadable = true;
        return {};
    }
    return version;
}

QString UpdateVersion::refusal(const fs::path& appDir, const QString& offered)
{
    if (!isValid(offered))
        return QCoreApplication::translate("TarvoUpdater", "The update carries no valid version; it was not installed.");
    bool unreadable = false;
    const QString current = installed(appDir, &unreadable);
    if (unreadable)
        return QCoreApplication::translate("TarvoUpdater", "The installed version in \"%1\" cannot be read; the update was not installed.")
            .arg(QLatin1String(recordName()));
    // A result of 0 also refuses, so reinstalling the same version is rejected.
    if (compare(offered, current) <= 0)
        return QCoreApplication::translate("TarvoUpdater", "The update is version %1, not newer than the installed version %2; it was not installed.")
            .arg(offered, current);
    return {};
}
