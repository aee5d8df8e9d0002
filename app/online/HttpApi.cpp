#include "app/online/HttpApi.h"
#include "common/http/HttpExchange.h"
#include "app/online/OnlineLog.h"
#include "common/http/DiskWrite.h"
#include "common/meshfile/RegularFile.h"

#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ZEL {

namespace {

// Opens a download's own bookkeeping file at path for writing (appending,
// or else from its start), made when missing, only when what is there is a
// regular file and no link: a named pipe, a device or a folder in its place
// is refused at once instead of blocking the program or taking the bytes.
// When appending, keepBytes >= 0 first cuts the file to that many bytes.
// On failure, why is the system's error number.
bool openRegularForWriting(QFile& file, const QString& path, QIODevice::OpenMode mode,
                           int* why = nullptr, qint64 keepBytes = -1)
{
    const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC
                      | ((mode & QIODevice::Append) ? O_APPEND : O_TRUNC);
    const int fd = ::open(QFile::encodeName(path).constData(), flags, 0666);
    int error = fd < 0 ? errno : 0;
    if (fd >= 0) {
        struct stat st {};
        const int status = ::fcntl(fd, F_GETFL);
        if (::fstat(fd, &st) != 0 || status < 0)
            error = errno;
        else if (!S_ISREG(st.st_mode))
            error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        else if (::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0)
            error = errno;
        else if (keepBytes >= 0 && keepBytes != st.st_size && ::ftruncate(fd, keepBytes) != 0)
            error = errno;
        else if (file.open(fd, mode, QFileDevice::AutoCloseHandle))
            return true;
        else
            error = EIO;
        ::close(fd);
    }
    if (why)
        *why = error;
    return false;
}

// A reply's Retry-After in seconds (the date form counts as none), at most a
// day.
int retryAfterOf(const QByteArray& header)
{
    const QByteArray value = header.trimmed();
    bool ok = false;
    const qlonglong seconds = value.toLongLong(&ok, 10);
    if (!ok || seconds <= 0)
        return 0;
    return int(std::min<qlonglong>(seconds, 24 * 3600));
}

// How an exchange that did not complete failed.
HttpApi::Failure failureOf(HttpExchange::Outcome outcome)
{
    using Outcome = HttpExchange::Outcome;
    switch (outcome) {
    case Outcome::Refused:
        return HttpApi::Failure::Refused;
    case Outcome::Stalled:
        return HttpApi::Failure::Stalled;
    case Outcome::Overdue:
        return HttpApi::Failure::Overdue;
    case Outcome::TooLarge:
        return HttpApi::Failure::TooLarge;
    case Outcome::Encoded:
        return HttpApi::Failure::Encoded;
    case Outcome::Aborted:
        return HttpApi::Failure::Stopped;
    case Outcome::Malformed:
        return HttpApi::Failure::Malformed;
    case Outcome::Insecure:
        return HttpApi::Failure::Insecure;
    case Outcome::Unreadable:
        return HttpApi::Failure::Unreadable;
    case Outcome::Running:
    case Outcome::Complete:
    case Outcome::Network:
        break;
    }
    return HttpApi::Failure::Network;
}

// The network error Qt would report for a connection that failed.
QNetworkReply::NetworkError errorOfSocket(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return QNetworkReply::ConnectionRefusedError;
    case QAbstractSocket::RemoteHostClosedError:
        return QNetworkReply::RemoteHostClosedError;
    case QAbstractSocket::HostNotFoundError:
        return QNetworkReply::HostNotFoundError;
    case QAbstractSocket::SocketTimeoutError:
        return QNetworkReply::TimeoutError;
    case QAbstractSocket::SslHandshakeFailedError:
        return QNetworkReply::SslHandshakeFailedError;
    default:
        return QNetworkReply::UnknownNetworkError;
    }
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

QNetworkReply::NetworkError HttpApi::statusError(int status)
{
    switch (status) {
    case 401:
        return QNetworkReply::AuthenticationRequiredError;
    case 403:
        return QNetworkReply::ContentAccessDenied;
    case 404:
        return QNetworkReply::ContentNotFoundError;
    case 405:
        return QNetworkReply::ContentOperationNotPermittedError;
    case 409:
        return QNetworkReply::ContentConflictError;
    case 410:
        return QNetworkReply::ContentGoneError;
    case 500:
        return QNetworkReply::InternalServerError;
    case 501:
        return QNetworkReply::OperationNotImplementedError;
    case 503:
        return QNetworkReply::ServiceUnavailableError;
    default:
        return status >= 500 ? QNetworkReply::UnknownServerError
                             : QNetworkReply::UnknownContentError;
    }
}

QString HttpApi::resumeName(const QString& url)
{
    QString name = QString::fromLatin1(url.toUtf8().toBase64());
    if (name.size() > 50)
        name = name.right(50);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return name;
}

QNetworkRequest HttpApi::formRequest(const QString& url)
{
    QNetworkRequest request(QUrl(url, QUrl::TolerantMode));
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    return request;
}

bool HttpApi::post(const QString& url, const QByteArray& body, QByteArray& out, ReplyKind kind)
{
    return send(formRequest(url), body, out, kind);
}

bool HttpApi::send(QNetworkRequest request, const QByteArray& body, QByteArray& out,
                   ReplyKind kind)
{
    return waitForReply(
        request.url(),
        [&](HttpExchange& e, const HttpExchange::Limits& limits) {
            e.start("POST", request, body, limits);
        },
        out, kind);
}

bool HttpApi::sendFile(QNetworkRequest request, QIODevice& file, qint64 size, QByteArray& out,
                       ReplyKind kind)
{
    return waitForReply(
        request.url(),
        [&](HttpExchange& e, const HttpExchange::Limits& limits) {
            e.start("POST", request, &file, size, limits);
        },
        out, kind);
}

bool HttpApi::waitForReply(const QUrl& target,
                           const std::function<void(HttpExchange&, const HttpExchange::Limits&)>& start,
                           QByteArray& out, ReplyKind kind)
{
    out.clear();
    retryAfterSeconds = 0;
    replyHeaders.clear();
    postReplyBytes = 0;
    postStatus = 0;
    postFailure = Failure::Refused;
    if (waiting) {
        qCWarning(lcOnline) << "HttpApi: a request is already waiting; refused" << target.path();
        return false;
    }
    if (!target.isValid() || !mayCarryCredentials(target)) {
        qCWarning(lcOnline) << "HttpApi: refusing to send credentials over" << target.scheme() << "to"
                            << target.host()
                            << "(https is needed for hosts other than this machine)";
        return false;
    }

    waiting = true;
    HttpExchange exchange;
    QByteArray received;
    QEventLoop loop;
    connect(&exchange, &HttpExchange::readyRead, &loop, [&] { received += exchange.readBody(); });
    connect(&exchange, &HttpExchange::uploadProgress, this, &HttpApi::uploadProgress);
    connect(&exchange, &HttpExchange::finished, &loop, &QEventLoop::quit);
    connect(this, &HttpApi::stop, &loop, &QEventLoop::quit);
    HttpExchange::Limits limits;
    limits.replyBytes = maxReplyBytes(kind);
    limits.silenceMs = silenceLimitMs;
    limits.answerMs = std::max(1, answerLimitMs);
    start(exchange, limits);
    loop.exec();
    received += exchange.readBody();

    bool ok = false;
    postStatus = exchange.status();
    retryAfterSeconds = retryAfterOf(exchange.header("Retry-After"));
    replyHeaders = exchange.headers();
    if (!exchange.isFinished()) {
        // stop() ended the wait: what arrived is the caller's.
        exchange.abort();
        out = received;
        postFailure = Failure::Stopped;
    } else if (exchange.outcome() == HttpExchange::Outcome::Complete) {
        if (postStatus >= 200 && postStatus < 300) {
            out = received;
            ok = true;
            postFailure = Failure::None;
        } else {
            postFailure = Failure::Status;
            qCDebug(lcOnline) << "HttpApi: POST to" << target.path() << "answered" << postStatus;
        }
    } else {
        postFailure = failureOf(exchange.outcome());
        qCWarning(lcOnline) << "HttpApi: POST to" << target.path() << "failed:" << exchange.reason();
    }
    postReplyBytes = exchange.heldBytes();
    waiting = false;
    return ok;
}

QByteArray HttpApi::replyHeader(const QByteArray& name) const
{
    for (const HttpReplyReader::Header& header : replyHeaders) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return {};
}

QString HttpApi::postText(const QString& url, const QByteArray& body, ReplyKind kind)
{
    QByteArray out;
    post(url, body, out, kind);
    return QString::fromUtf8(out);
}

QJsonObject HttpApi::postJson(const QString& url, const QByteArray& body, ReplyKind kind)
{
    QByteArray out;
    post(url, body, out, kind);
    const QJsonDocument doc = QJsonDocument::fromJson(out);
    return doc.isObject() ? doc.object() : QJsonObject();
}

void HttpApi::download(const QString& url, const QString& dest, ReplyKind kind)
{
    if (downloading)
        return;
    closeData();
    countNoted.invalidate();
    destination = dest;
    basePath = QFileInfo(dest).absoluteDir().filePath(resumeName(url));
    restoreProgress();

    // Byte offsets refer to the file itself (the exchange asks for no
    // compressed form).
    QNetworkRequest request(QUrl(url, QUrl::TolerantMode));
    if (offset > 0)
        request.setRawHeader("Range", QStringLiteral("bytes=%1-").arg(offset).toLatin1());

    written = offset;
    lastReceived = 0;
    lastTotal = -1;
    statusChecked = false;
    usable = true;
    failureCode = 0;
    downloadFailed = Failure::None;
    downloadHeld = 0;
    downloading = 1;
    if (reply)
        reply->deleteLater();
    reply = new HttpExchange(this);
    connect(reply, &HttpExchange::headReceived, this, [this] { checkStatus(); });
    connect(reply, &HttpExchange::readyRead, this, &HttpApi::onDownloadReadyRead);
    connect(reply, &HttpExchange::finished, this, &HttpApi::onDownloadFinished);
    HttpExchange::Limits limits;
    limits.replyBytes = maxReplyBytes(kind);
    limits.resumedBytes = offset;
    limits.silenceMs = silenceLimitMs;
    reply->start("GET", request, QByteArray(), limits);
}

QString HttpApi::downloadFolder() const
{
    return destination.isEmpty() ? QString() : QFileInfo(destination).absolutePath();
}

qint64 HttpApi::downloadReplyBytes() const
{
    return reply ? reply->heldBytes() : downloadHeld;
}

void HttpApi::restoreProgress()
{
    offset = 0;
    if (!QFile::exists(dataFile())) {
        dropCount();
        return;
    }
    // The count is a few digits; anything else in its place is no count.
    QFile count;
    if (RegularFile::open(count, countFile(), 32) != ReadProblem::None) {
        QFile::remove(dataFile());
        dropCount();
        return;
    }
    bool ok = false;
    const qint64 stored = QString::fromLatin1(count.readAll()).toLongLong(&ok, 10);
    count.close();
    // The count is noted now and then, after the bytes it counts were
    // written: the data file holds at least that many (more when the
    // program ended between two notes; those are cut off when the download
    // resumes). A count past the data file, or none, would glue the rest of
    // the file behind the wrong bytes.
    if (!ok || stored <= 0 || stored > QFileInfo(dataFile()).size()) {
        QFile::remove(dataFile());
        dropCount();
        return;
    }
    offset = stored;
    qCDebug(lcOnline) << "Read Progress FILE: " << offset;
}

bool HttpApi::checkStatus()
{
    if (statusChecked)
        return usable;
    if (!reply || !reply->headReady())
        return true;  // headers not in yet
    const int status = reply->status();
    statusChecked = true;
    usable = false;
    if (status == 206) {
        static const QRegularExpression range(QStringLiteral("^\\s*bytes\\s+(\\d+)-"));
        const QRegularExpressionMatch m
            = range.match(QString::fromLatin1(reply->header("Content-Range")));
        if (!m.hasMatch() || m.captured(1).toLongLong() != offset) {
            qCWarning(lcOnline) << "HttpApi: the server resumed at the wrong place";
            failDownload(QNetworkReply::ProtocolFailure, Failure::Unusable);
            return false;
        }
    } else if (status >= 200 && status < 300) {
        if (offset > 0) {
            // The server sends the whole file: start again from its first byte.
            closeData();
            QFile::remove(dataFile());
            offset = 0;
            written = 0;
            writeCount();
        }
    } else {
        // An error status: its body is not the file.
        return false;
    }
    usable = true;
    return true;
}

void HttpApi::failDownload(QNetworkReply::NetworkError code, Failure why)
{
    if (failureCode == 0) {
        failureCode = code;
        downloadFailed = why;
    }
    statusChecked = true;
    usable = false;
    // No use receiving the rest: the download ends once this slot has
    // returned, as one that ended by itself.
    const QPointer<HttpExchange> failing(reply);
    QMetaObject::invokeMethod(
        this,
        [this, failing] {
            if (!downloading || !failing || failing != reply || failing->isFinished())
                return;
            failing->abort();
            onDownloadFinished();
        },
        Qt::QueuedConnection);
}

bool HttpApi::noteCount(const QString& path, qint64 count)
{
    const QString fresh = path + QStringLiteral(".new");
    QFile file;
    if (!openRegularForWriting(file, fresh,
                               QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return false;
    bool written = DiskWrite::writeAll(file, QByteArray::number(count));
    // EINVAL, EROFS: a file that cannot be synced at all.
    written = written && (::fsync(file.handle()) == 0 || errno == EINVAL || errno == EROFS);
    file.close();
    if (!written || !replaceFile(fresh, path)) {
        QFile::remove(fresh);
        return false;
    }
    return true;
}

void HttpApi::writeCount()
{
    if (!noteCount(countFile(), written))
        qCWarning(lcOnline) << "HttpApi: cannot note the count of" << dataFile();
    countNoted.start();
}

void HttpApi::dropCount()
{
    QFile::remove(countFile());
    QFile::remove(countFile() + QStringLiteral(".new"));
}

bool HttpApi::closeData()
{
    if (!data.isOpen())
        return true;
    data.close();
    return data.error() == QFileDevice::NoError;
}

bool HttpApi::keepForResume()
{
    const bool kept = closeData();
    if (kept)
        writeCount();
    return kept;
}

void HttpApi::onDownloadReadyRead()
{
    if (!downloading || !reply)
        return;
    storeArrived();
    onDownloadProgress(reply->bodyBytes(), reply->announcedLength());
}

void HttpApi::storeArrived()
{
    const bool fileBytes = checkStatus();
    // Every byte was counted against the bound, an error page's too.
    const QByteArray bytes = reply->readBody();
    downloadHeld = reply->heldBytes();
    if (!fileBytes || failureCode != 0 || bytes.isEmpty())
        return;
    // Every byte on the disk, or the download fails: a model cut short by a
    // full disk must never take the destination's name. The data file stays
    // open for the whole download (from the count on, so that bytes written
    // after the last note of an earlier run are written again).
    int why = 0;
    bool stored = data.isOpen()
                  || openRegularForWriting(data, dataFile(),
                                           QIODevice::WriteOnly | QIODevice::Append
                                               | QIODevice::Unbuffered,
                                           &why, written);
    stored = stored && DiskWrite::writeAll(data, bytes, &why);
    if (!stored) {
        qCWarning(lcOnline) << "HttpApi: cannot store the download in" << dataFile() << ":"
                            << QString::fromLocal8Bit(std::strerror(why));
        closeData();
        failDownload(QNetworkReply::UnknownContentError,
                     DiskWrite::isNoRoom(why) ? Failure::NoRoom : Failure::Unusable);
        return;
    }
    written += bytes.size();
    // The count follows now and then, so that a download ended at any
    // point (the program killed included) resumes from what was noted.
    if (!countNoted.isValid() || countNoted.elapsed() >= kCountNoteMs)
        writeCount();
}

void HttpApi::onDownloadProgress(qint64 bytesReceived, qint64 bytesTotal)
{
    if (!downloading || !reply)
        return;
    lastReceived = bytesReceived;
    lastTotal = bytesTotal;
    emit downloadProgress(bytesReceived + offset, bytesTotal < 0 ? -1 : bytesTotal + offset);
}

void HttpApi::onDownloadFinished()
{
    if (!downloading)
        return;
    downloading = 0;
    using Outcome = HttpExchange::Outcome;
    const Outcome outcome = reply->outcome();
    if (outcome == Outcome::Complete)
        storeArrived();
    downloadHeld = reply->heldBytes();
    const int status = reply->status();
    const bool fileStatus = status >= 200 && status < 300;

    const bool dataClosed = closeData();
    if (failureCode == 0 && outcome == Outcome::Complete && fileStatus) {
        if (!dataClosed || !QFile::exists(dataFile()) || QFileInfo(dataFile()).size() != written) {
            failureCode = QNetworkReply::UnknownContentError;
            downloadFailed = Failure::Unusable;
            QFile::remove(dataFile());
        } else if (!replaceFile(dataFile(), destination)) {
            qCWarning(lcOnline) << "HttpApi: cannot move the download to" << destination;
            failureCode = QNetworkReply::UnknownContentError;
            downloadFailed = Failure::Unusable;
            QFile::remove(dataFile());
        }
        dropCount();
    } else if (failureCode == 0 && (outcome == Outcome::Network || outcome == Outcome::Stalled)
               && (status == 0 || fileStatus)) {
        // A broken or silent connection keeps what arrived, so the next
        // download resumes.
        if (dataClosed)
            writeCount();
        downloadFailed = failureOf(outcome);
        failureCode = outcome == Outcome::Stalled ? QNetworkReply::OperationCanceledError
                                                  : errorOfSocket(reply->socketError());
        qCWarning(lcOnline) << "HttpApi: download into" << destination
                            << "broke off:" << reply->reason();
    } else {
        // The stored bytes do not belong to this file (or this answer): drop
        // them so the next attempt starts from the beginning.
        QFile::remove(dataFile());
        dropCount();
        if (failureCode == 0) {
            if (outcome == Outcome::Complete || (status != 0 && !fileStatus)) {
                downloadFailed = Failure::Status;
                failureCode = statusError(status);
            } else {
                downloadFailed = failureOf(outcome);
                failureCode = QNetworkReply::UnknownContentError;
                qCWarning(lcOnline) << "HttpApi: download into" << destination
                                    << "stopped and removed:" << reply->reason();
            }
        }
    }
    if (failureCode != 0)
        error(QNetworkReply::NetworkError(failureCode));
    emit downloadFinished();
}

void HttpApi::stopDownload()
{
    if (!downloading)
        return;
    offset += lastReceived;
    downloading = 0;
    downloadFailed = Failure::Stopped;
    // What was stored is noted, for a later resume.
    if (!keepForResume())
        dropCount();
    if (reply) {
        downloadHeld = reply->heldBytes();
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
        reply = nullptr;
    }
}

int HttpApi::errorCode() const
{
    return failureCode;
}

void HttpApi::error(QNetworkReply::NetworkError e)
{
    qCDebug(lcOnline) << "HttpApi: download error" << int(e);
}

}  // namespace ZEL
