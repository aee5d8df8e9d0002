#pragma once

// Design files sent to a live service as the design upload sends them: the
// user's page token first, then each file with it (UpDialog::fileRequest).

#include "app/online/FormBody.h"
#include "app/online/HttpApi.h"
#include "app/online/ServiceAddresses.h"
#include "app/online/UpDialog.h"

#include <QEventLoop>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

// The page token of a user of the service at base; empty when refused.
inline QString pageToken(const QString& base, const QString& name, const QString& password)
{
    ZEL::HttpApi http;
    return http
        .postJson(ZEL::ServiceAddresses::join(base, QStringLiteral("web/token")),
                  ZEL::FormBody(name, password).bytes())
        .value(QStringLiteral("token"))
        .toString();
}

// One raw file upload (kind 0 the picture, 1 the project file) with the
// user's token: the reply's body, or "<failed>" without a successful reply
// within 30 s.
inline QByteArray uploadDesignFile(const QString& base, int userId, const QString& token,
                                   const QString& fileKey, int kind, const QByteArray& bytes)
{
    using ZEL::Design::MyDesign::UpDialog;
    QNetworkAccessManager manager;
    QNetworkReply* reply =
        manager.post(UpDialog::fileRequest(base, userId, fileKey, kind, token, bytes.size()), bytes);
    QEventLoop loop;
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    const QByteArray body = reply->isFinished() && reply->error() == QNetworkReply::NoError
                                ? reply->readAll()
                                : QByteArray("<failed>");
    reply->abort();
    reply->deleteLater();
    return body;
}
