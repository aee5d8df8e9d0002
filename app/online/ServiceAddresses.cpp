/*
 * Builds the three server base addresses, either from environment variables or all from one given
 * base. Each address is trimmed of surrounding blanks and trailing slashes, and a base can be
 * joined with a request path.
 */
#include "app/online/ServiceAddresses.h"

#include <QtGlobal>

namespace ZEL {

namespace {

QString fromEnv(const char* name)
{
    const QString value = ServiceAddresses::normalized(qEnvironmentVariable(name));
    // An unset variable, or one holding only blanks or slashes, normalizes to empty and so falls
    // back to the default.
    return value.isEmpty() ? ServiceAddresses::defaultBase() : value;
}

}  // namespace

QString ServiceAddresses::defaultBase()
{
    return QStringLiteral("http://127.0.0.1:8765");
}

ServiceAddresses ServiceAddresses::allAt(const QString& base)
{
    const QString b = normalized(base);
    return ServiceAddresses{b, b, b};
}

ServiceAddresses ServiceAddresses::fromEnvironment()
{
    return ServiceAddresses{fromEnv("TARVO_ACCOUNT_URL"), fromEnv("TARVO_WEB_URL"),
                            fromEnv("TARVO_FEEDBACK_URL")};
}

QString ServiceAddresses::join(const QString& base, const QString& path)
{
    QString p = path;
    while (p.startsWith(QLatin1Char('/')))
        p.remove(0, 1);
    return normalized(base) + QLatin1Char('/') + p;
}

QString ServiceAddresses::normalized(const QString& base)
{
    QString b = base.trimmed();
    while (b.endsWith(QLatin1Char('/')))
        b.chop(1);
    return b;
}

}  // namespace ZEL
