#pragma once

#include <QByteArray>
#include <QString>

namespace ZEL {

// The body of a form POST to the web service: the credentials first
// ("username=" name "&password=" password, then "&device_credential=" the
// device credential the service handed that user's last sign-in, when this
// run holds one: see DeviceCredentials), then "&key=value" per field, as
// UTF-8. Values are percent-encoded, so a value made only of unreserved
// characters (letters, digits, "-", ".", "_", "~") goes out unchanged, while
// "&", "=" and the like cannot start a field of their own.
class FormBody {
public:
    FormBody(const QString& userName, const QString& password);

    FormBody& add(const QString& key, const QString& value);

    QByteArray bytes() const { return body; }

    // One value, percent-encoded as above.
    static QByteArray encode(const QString& value);

private:
    QByteArray body;
};

}  // namespace ZEL
