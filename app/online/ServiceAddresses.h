#pragma once

#include <QString>

namespace ZEL {

// Base addresses of the web service: the account server, the web server and
// the feedback server, each a scheme, a host and optionally a port, without
// a trailing slash. They are settings, read from the environment variables
// TARVO_ACCOUNT_URL, TARVO_WEB_URL and TARVO_FEEDBACK_URL, and default to
// the local service.
class ServiceAddresses {
public:
    QString account;
    QString web;
    QString feedback;

    // The address every server defaults to.
    static QString defaultBase();

    // All three set to base.
    static ServiceAddresses allAt(const QString& base);

    // Read from the environment; unset or empty variables give the default.
    static ServiceAddresses fromEnvironment();

    // base and path joined by exactly one "/".
    static QString join(const QString& base, const QString& path);

    // The address with surrounding blanks and trailing slashes removed.
    static QString normalized(const QString& base);
};

}  // namespace ZEL
