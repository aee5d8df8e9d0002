#include "app/online/UpDialog.h"
#include "app/online/OnlineLog.h"

#include "app/online/FormBody.h"
#include "app/online/HttpApi.h"
#include "app/online/LoginDlg.h"
#include "app/online/ServiceAddresses.h"
#include "app/online/ServicePaths.h"
#include "app/online/UserInfoApi.h"
#include "common/meshfile/FileBytes.h"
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
constexpr int kInsufficientStorage = 507;

int replyInteger(const QByteArray& text)
{
    bool ok = false;
    const int value = QString::fromUtf8(text).trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

}  // namespace

UpDialog::UpDialog(QWidget* parent)
    : QDialog(parent)
{
    resize(300, 80);  // the account dialogs use the scale factor 1
    progressBar = new QProgressBar(this);
    progressBar->setTextVisible(false);
    progressBar->hide();
    statusLabel = new QLabel(this);
    statusLabel->setTextFormat(Qt::PlainText);
    layout = new QVBoxLayout(this);
    layout->addWidget(statusLabel);
    layout->addWidget(progressBar);
    http = new HttpApi(this);
    // Closing the dialog ends the request it waits for.
    connect(this, &UpDialog::signal_is_success, http, &HttpApi::stop);
    connect(http, &HttpApi::uploadProgress, this, [this](qint64 sent, qint64 total) {
        if (showingProgress)
            OnUploadProgress(sent, total);
    });
    if (ServiceAddresses::normalized(webBase).isEmpty())
        webBase = ServiceAddresses::fromEnvironment().web;
}

UpDialog::~UpDialog() = default;

void UpDialog::setAccount(const QString& name, const QString& pw, int uid)
{
    userName = name;
    password = pw;
    userId = uid;
    accountSet = true;
}

void UpDialog::resolveAccount()
{
    if (accountSet)
        return;
    if (LoginDlg* login = LoginDlg::instance()) {
        userName = login->userName();
        password = login->password();
        userId = login->userId;
        if (login->accountClient())
            webBase = login->accountClient()->addresses().web;
    }
}

QString UpDialog::encodedFileName(const QString& name)
{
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
    emit signal_is_success(false);
    QDialog::closeEvent(event);
}

void UpDialog::OnUploadProgress(qint64 bytesSent, qint64 bytesTotal)
{
    progressBar->setMaximum(int(bytesTotal + 1));
    progressBar->setValue(int(bytesSent + 1));
}

QNetworkRequest UpDialog::fileRequest(const QString& webBase, int userId, const QString& fileKey,
                                      int kind, const QString& token, qint64 size)
{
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

bool UpDialog::postAndWait(const QNetworkRequest& request, const QByteArray& body, bool rawFile,
                           QByteArray& out)
{
    refusalStatus = 0;
    refusalReason.clear();
    if (rawFile) {
        progressBar->setValue(0);
        progressBar->show();
    }
    showingProgress = rawFile;
    const bool ok = http->send(request, body, out, ReplyKind::Form);
    showingProgress = false;
    lastFailure = http->failure();
    if (lastFailure == HttpApi::Failure::Status) {
        refusalStatus = http->replyStatus();
        refusalReason = http->replyHeader(kReasonField).trimmed();
    }
    return ok;
}

int UpDialog::sendFile(const QString& path, int kind)
{
    if (!QFile::exists(path))
        qCDebug(lcOnline) << "file does not exsit!";
    const FileBytes file(path, kMaxFileBytes);
    if (!file.isOpen()) {
        qCDebug(lcOnline) << "file open failed.";
        return 0;
    }
    const QByteArray body(file.chars(), int(file.size()));
    // The token is asked for once, with the first file that can be sent.
    if (token.isEmpty())
        token = requestToken();
    if (token.isEmpty())
        return 0;
    QByteArray out;
    if (!postAndWait(fileRequest(webBase, userId, fileName, kind, token, body.size()), body, true,
                     out))
        return 0;
    return replyInteger(out);
}

QString UpDialog::requestToken()
{
    const QByteArray body = FormBody(userName, password).bytes();
    QByteArray out;
    if (!postAndWait(HttpApi::formRequest(ServiceAddresses::join(webBase, ServicePaths::Token)),
                     body, false, out))
        return {};
    return QJsonDocument::fromJson(out).object().value(QStringLiteral("token")).toString();
}

bool UpDialog::sendForm()
{
    FormBody form(userName, password);
    form.add(QStringLiteral("filename"), fileName).add(QStringLiteral("name"), designName);
    const QStringList parts = extraFields.split(QLatin1Char('&'), Qt::SkipEmptyParts);
    for (const QString& part : parts)
        form.add(part.section(QLatin1Char('='), 0, 0), part.section(QLatin1Char('='), 1));
    const QByteArray body = form.bytes();
    QByteArray out;
    return postAndWait(
        HttpApi::formRequest(ServiceAddresses::join(webBase, ServicePaths::AddModel)), body, false,
        out);
}

QString UpDialog::failureText() const
{
    if (lastFailure == HttpApi::Failure::Stalled)
        return tr("The connection to the service stalled, so the upload was given up. Please "
                  "try again.");
    if (refusalStatus == kInsufficientStorage)
        return tr("The service has no room for uploads just now. Please try again later.");
    if (refusalReason == kStagingShare)
        return tr("Too many of your uploads are waiting on the service. Please try again later.");
    if (refusalReason == kPictureMissing)
        return tr("The design's picture was gone from the service before the design was "
                  "published. Nothing was published; please upload the design again.");
    if (refusalReason == kProjectMissing)
        return tr("The design's file was gone from the service before the design was "
                  "published. Nothing was published; please upload the design again.");
    return tr("File failed!");
}

void UpDialog::finish(const QString& title, const QString& text, bool success)
{
    if (success)
        MessageSink::inform(title, text, 200, 150);
    else
        MessageSink::show(title, text, 200, 150, QStringLiteral(":/toolbar/fix"));
    close();
}

bool UpDialog::slotHttpUpload()
{
    resolveAccount();
    lastFailure = HttpApi::Failure::None;
    refusalStatus = 0;
    refusalReason.clear();
    statusLabel->setText(tr("Upload Image..."));
    fileName = encodedFileName(designName);

    const int picture = sendFile(basePath + QStringLiteral(".png"), 0);
    if (picture <= 0) {
        finish(tr("Upload Error"), failureText());
        return false;
    }
    if (picture == 4) {
        finish(tr("Upload Hint"),
               tr("the number of models in your center is more than ten,please cancel some of "
                  "them optionally!"));
        return false;
    }
    statusLabel->setText(tr("Upload File..."));
    if (sendFile(basePath + QStringLiteral(".tvm"), 1) > 0 && sendForm()) {
        finish(tr("Upload Success"), tr("Success!"), true);
        return true;
    }
    finish(tr("Upload Error"), failureText());
    return false;
}

}  // namespace ZEL::Design::MyDesign
