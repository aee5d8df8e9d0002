/*
 * Builds a form POST body: the user name and password first, then the device credential when one
 * is held for that user, then each added field as "&key=value".
 */
#include "app/online/FormBody.h"

#include "app/online/DeviceCredentials.h"

#include <QUrl>

namespace ZEL {

FormBody::FormBody(const QString& userName, const QString& password)
{
    body = "username=" + encode(userName) + "&password=" + encode(password);
    const QString device = DeviceCredentials::of(userName);
    if (!device.isEmpty())
        add(QString::fromLatin1(DeviceCredentials::kFormField), device);
}

FormBody& FormBody::add(const QString& key, const QString& value)
{
    // The key goes out as plain UTF-8 without percent-encoding; only the value is encoded.
    body += '&' + key.toUtf8() + '=' + encode(value);
    return *this;
}

QByteArray FormBody::encode(const QString& value)
{
    return QUrl::toPercentEncoding(value);
}

}  // namespace ZEL
