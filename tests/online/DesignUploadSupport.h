#pragma once

// Design files sent to a live service as the design upload sends them: the
// user's page token first, then each file with it (UpDialog::fileRequest).

#include "app/online/FormBody.h"
#include "app/online/HttpApi.h"
#include "app/online/ServiceAddresses.h"
#include "app/online/UpDialog.h"

#include <QJsonObject>

// What the design upload tells the user of the service's refusals.
namespace UploadRefusalText {
inline const char* const kNoRoom =
    "The service has no room for uploads just now. Please try again later.";
inline const char* const kOwnShare =
    "Too many of your uploads are waiting on the service. Please try again later.";
inline const char* const kPictureGone =
    "The design's picture was gone from the service before the design was published. Nothing "
    "was published; please upload the design again.";
inline const char* const kStalled =
    "The connection to the service stalled, so the upload was given up. Please try again.";
inline const char* const kProjectGone =
    "The design's file was gone from the service before the design was published. Nothing was "
    "published; please upload the design again.";
inline const char* const kUnreadable =
    "The design's picture or project file could not be read from the disk, so nothing was "
    "sent. Save the design again, then upload it.";
inline const char* const kNoLeave =
    "The service did not give this account leave to upload. Please sign in again, then upload "
    "the design.";
inline const char* const kDeclined = "File failed!";
inline const char* const kTooLarge =
    "The service's answer was far larger than an answer can be, so the upload was given up. "
    "Please try again later.";
inline const char* const kUnreadableAnswer =
    "The service's answer could not be read, so the upload was given up. Please try again later.";
inline const char* const kCertificateRefused =
    "The service's certificate was refused, so the upload was not sent: the connection may not "
    "lead to the service itself. Check the service's address and your network, then try again.";
inline const char* const kCompressed =
    "The service answered in a compressed form this program does not take, so the upload was "
    "given up. Please try again later.";
inline const char* const kBrokeOff =
    "The connection to the service failed or broke off. Check your network connection, then try "
    "again.";
inline const char* const kNotSent =
    "The upload was not sent: the service's address is not a secure (https) one, or another "
    "request of the upload was still waiting. Check the service's address, then try again.";
inline const char* const kRefusedForAccount =
    "The service refused the upload for this account (error 403). Please sign in again, then "
    "upload the design.";
inline const char* const kServerFailed =
    "The service failed to take the upload (error 500). Please try again later.";
inline const char* const kRefused400 =
    "The service refused the upload (error 400). Please try again later.";
inline const char* const kTooSlowForTheService =
    "The upload reached the service too slowly, so the service gave it up (error 408). Please "
    "try again on a faster or steadier connection.";
inline const char* const kDesignTooLarge =
    "The service refused the design as too large (error 413). Make the design smaller, then try "
    "again.";
}  // namespace UploadRefusalText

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
// user's token, sent as the design upload sends it: the reply's body, or
// "<failed>" without a successful reply.
inline QByteArray uploadDesignFile(const QString& base, int userId, const QString& token,
                                   const QString& fileKey, int kind, const QByteArray& bytes)
{
    using ZEL::Design::MyDesign::UpDialog;
    ZEL::HttpApi http;
    QByteArray out;
    return http.send(UpDialog::fileRequest(base, userId, fileKey, kind, token, bytes.size()), bytes,
                     out)
               ? out
               : QByteArray("<failed>");
}
