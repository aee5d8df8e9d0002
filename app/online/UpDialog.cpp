/*
 * Runs a design upload as one blocking sequence inside a dialog. slotHttpUpload resolves the
 * account, then sends the picture and then the project file through sendFile, which asks for the
 * page token once before the first send, and finally posts the design form with sendForm. Every
 * request passes through postAndWait and reportOn, which reset and fill the shared report and emit
 * signal_request_failed on failure. fail turns that report into a message through failureText, and
 * finish shows it and closes. Closing or Escape emits signal_is_success(false), which is connected
 * to the client's stop and so ends whatever request is waiting.
 */
#include "app/online/UpDialog.h"
#include "app/online/OnlineLog.h"

#include "app/online/FailureText.h"
#include "app/online/FormBody.h"
#include "app/online/HttpApi.h"
#include "app/online/LoginDlg.h"
#include "app/online/ServiceAddresses.h"
#include "app/online/ServicePaths.h"
#include "app/online/UserInfoApi.h"
#include "common/UiGlobals.h"
#include "common/meshfile/RegularFile.h"
#include "common/messages/MessageSink.h"

#include <QCloseEvent>
#include <QDebug>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkRequest>
#include <QProgressBar>
#include <QVBoxLayout>

namespace ZEL::Design::MyDesign {

namespace {

// Picture and project files are read whole; the service takes no more.
constexpr qint64 kMaxFileBytes = kMaxProjectBytes;

// The field of a refusal that names its reason, and the reasons the
// service gives for a refused file or design form.
const char kReasonField[] = "Refusal-Reason";
const char kStagingShare[] = "staging-share";
const char kProjectMissing[] = "project-missing";
const char kPictureMissing[] = "picture-missing";
// failureText checks this error status before the reason field, so it decides the message even
// when a reason is also given.
constexpr int kInsufficientStorage = 507;

int replyInteger(const QByteArray& text)
{
    bool ok = false;
    // The whole trimmed reply must be one base-10 integer: text such as "1 ok" gives 0, which
    // sendFile treats as a declined file.
    const int value = QString::fromUtf8(text).trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

}  // namespace

UpDialog::UpDialog(QWidget* parent)
    : QDialog(parent)
{
    resize(int(300 * uiScaleFactor()), int(80 * uiScaleFactor()));
    progressBar = new QProgressBar(this);
    progressBar->setTextVisible(false);
    // The bar is shown only while a file body is sent, in the file overload of postAndWait.
    progressBar->hide();
    statusLabel = new QLabel(this);
    // Plain text, so no status string is ever read as rich text.
    statusLabel->setTextFormat(Qt::PlainText);
    layout = new QVBoxLayout(this);
    layout->addWidget(statusLabel);
    layout->addWidget(progressBar);
    http = new HttpApi(this);
    // Closing the dialog ends the request it waits for.
    connect(this, &UpDialog::signal_is_success, http, &HttpApi::stop);
    connect(this, &UpDialog::signal_request_failed, this, &UpDialog::upLoadError);
    connect(http, &HttpApi::uploadProgress, this, [this](qint64 sent, qint64 total) {
        // Progress is forwarded only while a file is being sent, so progress from token or form
        // requests does not move the bar.
        if (showingProgress)
            OnUploadProgress(sent, total);
    });
    // webBase is empty at construction, so it starts as the environment's web server; setWebBase
    // or resolveAccount may replace it before the upload.
    if (ServiceAddresses::normalized(webBase).isEmpty())
        webBase = ServiceAddresses::fromEnvironment().web;
}

UpDialog::~UpDialog() = default;

void UpDialog::setAccount(const QString& name, const QString& pw, int uid)
{
    userName = name;
    password = pw;
    userId = uid;
    // Marks the account as given, so resolveAccount will not overwrite it from the login dialog.
    accountSet = true;
}

void UpDialog::resolveAccount()
{
    if (accountSet)
        return;
    // With no login dialog and no setAccount call, the name and password stay empty and userId
    // stays 0.
    if (LoginDlg* login = LoginDlg::instance()) {
        userName = login->userName();
        password = login->password();
        userId = login->userId;
        // The web base follows the login's account client only when there is one; otherwise the
        // earlier value stays.
        if (login->accountClient())
            webBase = login->accountClient()->addresses().web;
    }
}

QString UpDialog::encodedFileName(const QString& name)
{
    // Base64 of the name's UTF-8 bytes; any "=" padding is left as it is.
    QString encoded = QString::fromLatin1(name.toUtf8().toBase64());
    encoded.replace(QLatin1Char('+'), QLatin1Char('_'));
    encoded.replace(QLatin1Char('/'), QLatin1Char('a'));
    return encoded;
}

QString UpDialog::statusText() const
{
    return statusLabel->text();
}

void UpDialog::closeEvent(QCloseEvent* event)
{
    // closing keeps reject(), which QDialog::closeEvent reaches, from emitting signal_is_success a
    // second time.
    closing = true;
    emit signal_is_success(false);
    QDialog::closeEvent(event);  // hides through reject()
    closing = false;
}

void UpDialog::OnUploadProgress(qint64 bytesSent, qint64 bytesTotal)
{
    // Both values are offset by one, so a total of 0 gives the range 0..1 rather than 0..0, which
    // QProgressBar would show as a busy indicator; 0 of 0 bytes shows as 1 of 1.
    progressBar->setMaximum(int(bytesTotal + 1));
    progressBar->setValue(int(bytesSent + 1));
}

QNetworkRequest UpDialog::fileRequest(const QString& webBase, int userId, const QString& fileKey,
                                      int kind, const QString& token, qint64 size)
{
    // For user 42, key "abc" and kind 1 this is Upload + "/uid/42/filename/abc/type/1"; join then
    // drops Upload's leading slash.
    const QString target = QLatin1String(ServicePaths::Upload)
                           + QStringLiteral("/uid/%1/filename/%2/type/%3")
                                 .arg(userId)
                                 .arg(fileKey)
                                 .arg(kind);
    QNetworkRequest request(QUrl(ServiceAddresses::join(webBase, target)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/octet-stream"));
    request.setHeader(QNetworkRequest::ContentLengthHeader, size);
    request.setRawHeader("Content-Disposition", "form-data;name='file';");
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    return request;
}

bool UpDialog::postAndWait(const QNetworkRequest& request, const QByteArray& body, QByteArray& out)
{
    // Reset first, so a failure note from an earlier request is never read as this one's.
    report = FailureReport();
    return reportOn(http->send(request, body, out, ReplyKind::Form));
}

bool UpDialog::postAndWait(const QNetworkRequest& request, QIODevice* file, qint64 size,
                           QByteArray& out)
{
    report = FailureReport();
    // Restarted from zero for each file; the constructor's lambda forwards progress only while
    // showingProgress is set.
    progressBar->setValue(0);
    progressBar->show();
    showingProgress = true;
    const bool ok = http->sendFile(request, *file, size, out, ReplyKind::Form);
    showingProgress = false;
    return reportOn(ok);
}

bool UpDialog::reportOn(bool ok)
{
    // The failure is copied even on success, so report always describes the last request; status
    // and reason are filled only for an error status.
    report.failure = http->failure();
    if (report.failure == HttpApi::Failure::Status) {
        report.status = http->replyStatus();
        report.reason = http->replyHeader(kReasonField).trimmed();
    }
    if (!ok)
        emit signal_request_failed(networkError(report.failure, report.status));
    return ok;
}

void UpDialog::upLoadError(QNetworkReply::NetworkError errorCode)
{
    qCDebug(lcOnline) << "upload error" << int(errorCode);
}

QNetworkReply::NetworkError UpDialog::networkError(HttpApi::Failure failure, int status)
{
    using E = QNetworkReply::NetworkError;
    // Every Failure value returns inside the switch except Status, which falls through to the HTTP
    // status mapping.
    switch (failure) {
    case HttpApi::Failure::None:
        return E::NoError;
    case HttpApi::Failure::Stopped:
        return E::OperationCanceledError;
    case HttpApi::Failure::Stalled:
    case HttpApi::Failure::Overdue:
        return E::TimeoutError;
    case HttpApi::Failure::Refused:
        return E::ProtocolUnknownError;
    case HttpApi::Failure::Network:
        return E::UnknownNetworkError;
    case HttpApi::Failure::Malformed:
        return E::ProtocolFailure;
    case HttpApi::Failure::Unreadable:
        return E::UnknownContentError;
    case HttpApi::Failure::Insecure:
        return E::SslHandshakeFailedError;
    case HttpApi::Failure::Encoded:
    case HttpApi::Failure::TooLarge:
    case HttpApi::Failure::Unusable:
    case HttpApi::Failure::NoRoom:
        return E::UnknownContentError;
    case HttpApi::Failure::Status:
        break;
    }
    return HttpApi::statusError(status);
}

int UpDialog::sendFile(const QString& path, int kind)
{
    // Only logged; the open below decides whether the file is used.
    if (!QFile::exists(path))
        qCDebug(lcOnline) << "file does not exsit!";
    // The file is read as it is sent, a piece at a time, from the regular
    // file checked when it was opened.
    QFile file;
    // RegularFile::open gives no ReadProblem::None for this path and kMaxFileBytes; nothing is
    // sent, and FileUnreadable tells failureText why.
    if (RegularFile::open(file, path, kMaxFileBytes) != ReadProblem::None) {
        qCDebug(lcOnline) << "file open failed.";
        report = FailureReport();
        report.step = FailureReport::Step::FileUnreadable;
        return 0;
    }
    // The open file's size goes both into Content-Length and into the number of bytes sent.
    const qint64 size = file.size();
    // The token is asked for once, with the first file that can be sent.
    if (token.isEmpty())
        token = requestToken();
    // A failed or refused token request returns 0 with report as requestToken left it.
    if (token.isEmpty())
        return 0;
    QByteArray out;
    if (!postAndWait(fileRequest(webBase, userId, fileName, kind, token, size), &file, size, out))
        return 0;
    // A reply of 0 or less, or text that is not one integer, marks the file as declined; positive
    // values go back to the caller.
    const int answer = replyInteger(out);
    if (answer <= 0)
        report.step = FailureReport::Step::FileDeclined;
    return answer;
}

QString UpDialog::requestToken()
{
    // The token request carries only the user's name and password.
    const QByteArray body = FormBody(userName, password).bytes();
    QByteArray out;
    if (!postAndWait(HttpApi::formRequest(ServiceAddresses::join(webBase, ServicePaths::Token)),
                     body, out))
        return {};
    const QString given
        = QJsonDocument::fromJson(out).object().value(QStringLiteral("token")).toString();
    // A reply without a string "token" field, including text that is not JSON, reads as empty and
    // counts as refused.
    if (given.isEmpty())
        report.step = FailureReport::Step::TokenRefused;
    return given;
}

bool UpDialog::sendForm()
{
    FormBody form(userName, password);
    form.add(QStringLiteral("filename"), fileName).add(QStringLiteral("name"), designName);
    // "&color=red&size=2" gives the fields color=red and size=2; empty parts are skipped, and a
    // part without "=" gives an empty value.
    const QStringList parts = extraFields.split(QLatin1Char('&'), Qt::SkipEmptyParts);
    for (const QString& part : parts)
        form.add(part.section(QLatin1Char('='), 0, 0), part.section(QLatin1Char('='), 1));
    const QByteArray body = form.bytes();
    QByteArray out;
    // The reply body is not examined: a request that succeeds counts as the form being accepted.
    return postAndWait(
        HttpApi::formRequest(ServiceAddresses::join(webBase, ServicePaths::AddModel)), body, out);
}

QString UpDialog::failureText(const FailureReport& r)
{
    using Step = FailureReport::Step;
    using Failure = HttpApi::Failure;
    using Work = FailureText::Work;
    // A file that ended while it was sent was not read whole either; the
    // service got no whole file of it.
    const Step step = r.failure == Failure::Unreadable ? Step::FileUnreadable : r.step;
    switch (step) {
    case Step::FileUnreadable:
        return FailureText::text(Work::Upload, Failure::Unreadable);
    case Step::TokenRefused:
        return tr("The service did not give this account leave to upload. Please sign in "
                  "again, then upload the design.");
    case Step::FileDeclined:
        return tr("File failed!");
    case Step::Request:
        break;
    }
    if (r.failure == Failure::None)
        return tr("File failed!");
    if (r.failure == Failure::Status) {
        // The service's own reasons for refusing an upload come first.
        if (r.status == kInsufficientStorage)
            return tr("The service has no room for uploads just now. Please try again later.");
        if (r.reason == kStagingShare)
            return tr("Too many of your uploads are waiting on the service. Please try again "
                      "later.");
        if (r.reason == kPictureMissing)
            return tr("The design's picture was gone from the service before the design was "
                      "published. Nothing was published; please upload the design again.");
        if (r.reason == kProjectMissing)
            return tr("The design's file was gone from the service before the design was "
                      "published. Nothing was published; please upload the design again.");
    }
    // Every other case, including a stopped request, is worded by FailureText; fail treats the
    // empty text given for a stop as a quiet close.
    return FailureText::text(Work::Upload, r.failure, r.status);
}

void UpDialog::finish(const QString& title, const QString& text)
{
    MessageSink::show(title, text, 200, 150, QStringLiteral(":/toolbar/fix"));
    close();
}

bool UpDialog::slotHttpUpload()
{
    // Resolved when the upload starts, so a login made after construction is used.
    resolveAccount();
    report = FailureReport();
    statusLabel->setText(tr("Upload Image..."));
    // The encoded name is both the filename segment of each file request and the form's filename
    // field, which ties the files to the form.
    fileName = encodedFileName(designName);

    const int picture = sendFile(basePath + QStringLiteral(".png"), 0);
    if (picture <= 0) {
        fail();
        return false;
    }
    // A picture reply of 4 ends the upload with the hint below, and the project file is not sent.
    if (picture == 4) {
        finish(tr("Upload Hint"),
               tr("the number of models in your center is more than ten,please cancel some of "
                  "them optionally!"));
        return false;
    }
    statusLabel->setText(tr("Upload File..."));
    // && sends the form only after the project file was answered with a value above 0.
    if (sendFile(basePath + QStringLiteral(".tvm"), 1) > 0 && sendForm()) {
        finish(tr("Upload Success"), tr("Success!"));
        return true;
    }
    fail();
    return false;
}

void UpDialog::fail()
{
    const QString text = failureText(report);
    // Stopped by the user, who closed the dialog: nothing to tell.
    if (text.isEmpty())
        close();
    else
        finish(tr("Upload Error"), text);
}

void UpDialog::reject()
{
    // Escape: told as a close is.
    if (!closing)
        emit signal_is_success(false);
    QDialog::reject();
}

}  // namespace ZEL::Design::MyDesign
