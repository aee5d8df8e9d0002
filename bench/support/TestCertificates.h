#pragma once

// The TLS test certificates of tests/data/tls, for the probes that run a
// server of their own over TLS. Needs TARVO_SOURCE_DIR (the probe's .cmake
// file defines it).

#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>

namespace TestCertificates {

// The path of file name in tests/data/tls.
inline QString path(const char* name)
{
    return QStringLiteral(TARVO_SOURCE_DIR "/tests/data/tls/") + QLatin1String(name);
}

// Makes every TLS connection this process makes from now on trust the test
// authority, which signed localhost.pem (for localhost and 127.0.0.1), and
// nothing else.
inline void trustTestAuthorityOnly()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setCaCertificates(QSslCertificate::fromPath(path("test-ca.pem")));
    QSslConfiguration::setDefaultConfiguration(configuration);
}

}  // namespace TestCertificates
