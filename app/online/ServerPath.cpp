/*
 * Checks what a server reply supplies. resolve() compares the joined address with the server part
 * by part, and the two name helpers reduce a path or a name to one file name.
 */
#include "app/online/ServerPath.h"

#include "app/online/ServiceAddresses.h"

namespace ZEL {

QUrl ServerPath::resolve(const QString& base, const QString& path)
{
    const QUrl server(ServiceAddresses::normalized(base), QUrl::StrictMode);
    const QUrl url(ServiceAddresses::normalized(base) + path, QUrl::TolerantMode);
    if (!server.isValid() || !url.isValid() || server.host().isEmpty())
        return QUrl();
    if (url.scheme().compare(server.scheme(), Qt::CaseInsensitive) != 0
        || url.host().compare(server.host(), Qt::CaseInsensitive) != 0
        || url.port() != server.port() || !url.userInfo().isEmpty())
        return QUrl();
    return url;
}

QString ServerPath::safeFileName(const QString& path)
{
    // For example, "a/ b?.png" keeps " b?.png", which becomes "b_.png" after replacement and
    // trimming.
    QString name = path.section(QLatin1Char('/'), -1);
    for (QChar& c : name) {
        const ushort u = c.unicode();
        if (u < 0x20 || u == 0x7f || QStringLiteral("\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    }
    name = name.trimmed();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    return name;
}

QString ServerPath::safeName(const QString& name)
{
    QString flat = name;
    flat.replace(QLatin1Char('/'), QLatin1Char('_'));
    return safeFileName(flat);
}

}  // namespace ZEL
