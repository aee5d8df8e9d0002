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
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace ZEL::Design::MyDesign {

namespace {

// Picture and project files are read whole; the service takes no more.
constexpr qint64 kMaxFileBytes = 64LL * 1024 * 1024;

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
    manager = new QNetworkAccessManager(this);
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

void UpDialog::upLoadError(QNetworkReply::NetworkError errorCode)
{
    qCDebug(lcOnline) << "upload error" << int(errorCode);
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

bool UpDialog::postAndWait(QNetworkAccessManager* via, QNetworkRequest request,
                           const QByteArray& body, bool rawFile, QByteArray& out)
{
    out.clear();
    const QUrl url = request.url();
    if (!url.isValid() || !HttpApi::mayCarryCredentials(url)) {
        qCWarning(lcOnline) << "UpDialog: refusing to send to" << url.scheme() << url.host()
                            << "(https is needed for hosts other than this machine)";
        return false;
    }
    refusalStatus = 0;
    refusalReason.clear();
    QNetworkReply* r = via->post(request, body);
    if (rawFile) {
        reply = r;
        connect(r, &QNetworkReply::errorOccurred, this, &UpDialog::upLoadError);
        connect(r, &QNetworkReply::uploadProgress, this, &UpDialog::OnUploadProgress);
        progressBar->setValue(0);
        progressBar->show();
    }

    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &UpDialog::signal_is_success, &loop, &QEventLoop::quit);
    connect(r, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    limit.start(HttpApi::DefaultPostTimeoutMs);
    if (!r->isFinished())
        loop.exec();

    const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool ok = r->isFinished() && r->error() == QNetworkReply::NoError && status >= 200 &&
                    status < 300;
    if (ok) {
        out = r->readAll();
    } else if (!r->isFinished()) {
        r->abort();
    } else {
        refusalStatus = status;
        refusalReason = r->rawHeader(kReasonField).trimmed();
    }
    reply = nullptr;
    r->deleteLater();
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
    if (!postAndWait(manager, fileRequest(webBase, userId, fileName, kind, token, body.size()),
                     body, true, out))
        return 0;
    return replyInteger(out);
}

QNetworkRequest UpDialog::formRequest(const QString& path, const QByteArray& body) const
{
    QNetworkRequest request(QUrl(ServiceAddresses::join(webBase, path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArray("application/x-www-form-urlencoded"));
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    return request;
}

QString UpDialog::requestToken()
{
    const QByteArray body = FormBody(userName, password).bytes();
    QNetworkAccessManager own;
    QByteArray out;
    if (!postAndWait(&own, formRequest(QLatin1String(ServicePaths::Token), body), body, false, out))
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
    QNetworkAccessManager own;
    QByteArray out;
    return postAndWait(&own, formRequest(QLatin1String(ServicePaths::AddModel), body), body, false,
                       out);
}

QString UpDialog::failureText() const
{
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
