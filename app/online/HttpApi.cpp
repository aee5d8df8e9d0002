#include "app/online/HttpApi.h"
#include "app/online/OnlineLog.h"

#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace ZEL {

namespace {

int httpStatus(const QNetworkReply* r)
{
    return r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// A reply's Retry-After in seconds (the date form counts as none), at most a
// day.
int retryAfterOf(const QNetworkReply* r)
{
    const QByteArray value = r->rawHeader("Retry-After").trimmed();
    bool ok = false;
    const qlonglong seconds = value.toLongLong(&ok, 10);
    if (!ok || seconds <= 0)
        return 0;
    return int(std::min<qlonglong>(seconds, 24 * 3600));
}

std::filesystem::path nativePath(const QString& path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

// Moves from over to, replacing an existing file in one step, so that to is
// never missing when the move fails.
bool replaceFile(const QString& from, const QString& to)
{
    std::error_code ec;
    std::filesystem::rename(nativePath(from), nativePath(to), ec);
    return !ec;
}

}  // namespace

HttpApi::HttpApi(QObject* parent)
    : QObject(parent)
    , manager(new QNetworkAccessManager(this))
{
}

HttpApi::~HttpApi() = default;

bool HttpApi::mayCarryCredentials(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host().toLower();
    if (host == QLatin1String("localhost"))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QString HttpApi::resumeName(const QString& url)
{
    QString name = QString::fromLatin1(url.toUtf8().toBase64());
    if (name.size() > 50)
        name = name.right(50);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return name;
}

bool HttpApi::post(const QString& url, const QByteArray& body, QByteArray& out)
{
    out.clear();
    retryAfterSeconds = 0;
    replyHeaders.clear();
    const QUrl target(url, QUrl::TolerantMode);
    if (waiting) {
        qCWarning(lcOnline) << "HttpApi: a request is already waiting; refused" << target.path();
        return false;
    }
    if (!target.isValid() || !mayCarryCredentials(target)) {
        qCWarning(lcOnline) << "HttpApi: refusing to send a form over" << target.scheme() << "to"
                            << target.host()
                            << "(https is needed for hosts other than this machine)";
        return false;
    }

    waiting = true;
    QNetworkAccessManager local;
    QNetworkRequest request(target);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    QNetworkReply* r = local.post(request, body);

    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    bool stopped = false;
    bool timedOut = false;
    connect(this, &HttpApi::stop, &loop, [&] {
        stopped = true;
        loop.quit();
    });
    connect(&local, &QNetworkAccessManager::finished, &loop, &QEventLoop::quit);
    connect(&limit, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    limit.start(postTimeoutMs);
    if (!r->isFinished())
        loop.exec();
    limit.stop();

    bool ok = false;
    if (r->isFinished()) {
        const int status = httpStatus(r);
        retryAfterSeconds = retryAfterOf(r);
        replyHeaders = r->rawHeaderPairs();
        if (r->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
            out = r->readAll();
            ok = true;
        } else {
            qCDebug(lcOnline) << "HttpApi: POST failed, network error" << r->error() << "status"
                              << status;
        }
    } else if (timedOut) {
        qCWarning(lcOnline) << "HttpApi: POST ran out of time after" << postTimeoutMs << "ms";
        r->abort();
    } else if (stopped) {
        out = r->readAll();
        r->abort();
    }
    waiting = false;
    return ok;
}

QByteArray HttpApi::replyHeader(const QByteArray& name) const
{
    for (const QNetworkReply::RawHeaderPair& header : replyHeaders) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return {};
}

QString HttpApi::postText(const QString& url, const QByteArray& body)
{
    QByteArray out;
    post(url, body, out);
    return QString::fromUtf8(out);
}

QJsonObject HttpApi::postJson(const QString& url, const QByteArray& body)
{
    QByteArray out;
    post(url, body, out);
    const QJsonDocument doc = QJsonDocument::fromJson(out);
    return doc.isObject() ? doc.object() : QJsonObject();
}

void HttpApi::download(const QString& url, const QString& dest)
{
    if (downloading)
        return;
    destination = dest;
    basePath = QFileInfo(dest).absoluteDir().filePath(resumeName(url));
    restoreProgress();

    QNetworkRequest request(QUrl(url, QUrl::TolerantMode));
    // Byte offsets must refer to the file itself, not to a compressed form.
    request.setRawHeader("Accept-Encoding", "identity");
    if (offset > 0)
        request.setRawHeader("Range", QStringLiteral("bytes=%1-").arg(offset).toLatin1());

    written = offset;
    lastReceived = 0;
    lastTotal = -1;
    statusChecked = false;
    usable = true;
    failure = 0;
    downloading = 1;
    if (reply)
        reply->deleteLater();
    reply = manager->get(request);
    connect(reply, &QNetworkReply::downloadProgress, this, &HttpApi::onDownloadProgress);
    connect(reply, &QNetworkReply::readyRead, this, &HttpApi::onDownloadReadyRead);
    connect(reply, &QNetworkReply::finished, this, &HttpApi::onDownloadFinished);
    connect(reply, &QNetworkReply::errorOccurred, this, &HttpApi::error);
}

void HttpApi::restoreProgress()
{
    offset = 0;
    if (!QFile::exists(dataFile())) {
        QFile::remove(countFile());
        return;
    }
    QFile count(countFile());
    if (!count.open(QIODevice::ReadOnly)) {
        QFile::remove(dataFile());
        return;
    }
    bool ok = false;
    const qint64 stored = QString::fromLatin1(count.readAll()).toLongLong(&ok, 10);
    count.close();
    // Resume only when the count describes the data file exactly; anything
    // else would glue the rest of the file behind the wrong bytes.
    if (!ok || stored <= 0 || stored != QFileInfo(dataFile()).size()) {
        QFile::remove(dataFile());
        QFile::remove(countFile());
        return;
    }
    offset = stored;
    qCDebug(lcOnline) << "Read Progress FILE: " << offset;
}

bool HttpApi::checkStatus()
{
    if (statusChecked)
        return usable;
    const int status = httpStatus(reply);
    if (status == 0)
        return true;  // headers not in yet
    statusChecked = true;
    usable = false;
    if (status == 206) {
        static const QRegularExpression range(QStringLiteral("^\\s*bytes\\s+(\\d+)-"));
        const QRegularExpressionMatch m
            = range.match(QString::fromLatin1(reply->rawHeader("Content-Range")));
        if (!m.hasMatch() || m.captured(1).toLongLong() != offset) {
            qCWarning(lcOnline) << "HttpApi: the server resumed at the wrong place";
            failDownload(QNetworkReply::ProtocolFailure);
            return false;
        }
    } else if (status >= 200 && status < 300) {
        if (offset > 0) {
            // The server sends the whole file: start again from its first byte.
            QFile::remove(dataFile());
            offset = 0;
            written = 0;
            writeCount();
        }
    } else {
        // An error status: Qt reports it on the reply; its body is not the file.
        return false;
    }
    usable = true;
    return true;
}

void HttpApi::failDownload(QNetworkReply::NetworkError code)
{
    if (failure == 0)
        failure = code;
    statusChecked = true;
    usable = false;
    // No use receiving the rest; the abort ends the download through
    // onDownloadFinished once this slot has returned.
    if (reply)
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
}

void HttpApi::writeCount()
{
    QFile count(countFile());
    if (count.open(QIODevice::WriteOnly | QIODevice::Truncate))
        count.write(QByteArray::number(written));
}

void HttpApi::onDownloadReadyRead()
{
    if (!downloading || !reply)
        return;
    if (!checkStatus()) {
        reply->readAll();
        return;
    }
    if (reply->error() != QNetworkReply::NoError)
        return;
    // Every byte on the disk, or the download fails: a model cut short by a
    // full disk must never take the destination's name.
    QFile data(dataFile());
    const QByteArray bytes = reply->readAll();
    bool stored = data.open(QIODevice::WriteOnly | QIODevice::Append)
                  && data.write(bytes) == bytes.size() && data.flush();
    data.close();
    stored = stored && data.error() == QFileDevice::NoError;
    if (!stored) {
        qCWarning(lcOnline) << "HttpApi: cannot store the download in" << data.fileName() << ":"
                            << data.errorString();
        failDownload(QNetworkReply::UnknownContentError);
        return;
    }
    written += bytes.size();
    writeCount();
}

void HttpApi::onDownloadProgress(qint64 bytesReceived, qint64 bytesTotal)
{
    if (!downloading || !reply)
        return;
    checkStatus();
    lastReceived = bytesReceived;
    lastTotal = bytesTotal;
    emit downloadProgress(bytesReceived + offset, bytesTotal < 0 ? -1 : bytesTotal + offset);
}

void HttpApi::onDownloadFinished()
{
    if (!downloading)
        return;
    downloading = 0;
    checkStatus();
    if (reply->bytesAvailable() > 0 && usable && reply->error() == QNetworkReply::NoError) {
        downloading = 1;
        onDownloadReadyRead();
        downloading = 0;
    }

    const int status = httpStatus(reply);
    const bool transportError = failure == 0 && reply->error() != QNetworkReply::NoError
                                && (status == 0 || (status >= 200 && status < 300));
    if (failure == 0 && reply->error() == QNetworkReply::NoError) {
        if (!QFile::exists(dataFile()) || QFileInfo(dataFile()).size() != written) {
            failure = QNetworkReply::UnknownContentError;
            QFile::remove(dataFile());
        } else if (!replaceFile(dataFile(), destination)) {
            qCWarning(lcOnline) << "HttpApi: cannot move the download to" << destination;
            failure = QNetworkReply::UnknownContentError;
            QFile::remove(dataFile());
        }
        QFile::remove(countFile());
    } else if (!transportError) {
        // The stored bytes do not belong to this file (or this answer): drop
        // them so the next attempt starts from the beginning.
        QFile::remove(dataFile());
        QFile::remove(countFile());
    }
    // A broken connection keeps what arrived, so the next download resumes.
    emit downloadFinished();
}

void HttpApi::stopDownload()
{
    if (!downloading)
        return;
    offset += lastReceived;
    downloading = 0;
    if (reply) {
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
        reply = nullptr;
    }
}

int HttpApi::errorCode() const
{
    if (failure != 0)
        return failure;
    return reply ? int(reply->error()) : 0;
}

void HttpApi::error(QNetworkReply::NetworkError e)
{
    qCDebug(lcOnline) << "HttpApi: download error" << int(e);
}

}  // namespace ZEL
