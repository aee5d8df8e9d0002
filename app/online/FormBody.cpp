#include "app/online/FormBody.h"

#include <QUrl>

namespace ZEL {

FormBody::FormBody(const QString& userName, const QString& password)
{
    body = "username=" + encode(userName) + "&password=" + encode(password);
}

FormBody& FormBody::add(const QString& key, const QString& value)
{
    body += '&' + key.toUtf8() + '=' + encode(value);
    return *this;
}

QByteArray FormBody::encode(const QString& value)
{
    return QUrl::toPercentEncoding(value);
}

}  // namespace ZEL
