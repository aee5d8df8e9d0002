#include "app/online/HttpApi.h"
#include "app/online/OnlineLog.h"
#include "common/meshfile/RegularFile.h"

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
// On failure, why is the system's reason.
bool openRegularForWriting(QFile& file, const QString& path, QIODevice::OpenMode mode,
                           QString* why = nullptr)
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
        else if (file.open(fd, mode, QFileDevice::AutoCloseHandle))
            return true;
        else
            error = EIO;
        ::close(fd);
    }
    if (why)
        *why = QString::fromLocal8Bit(std::strerror(error));
    return false;
}

// Bytes a reply may hold unread: the network side stops reading past them,
// so a reply that comes faster than it is taken waits in the socket.
constexpr qint64 kReadBufferBytes = 256 * 1024;

// Whether a reply that ended with an error was given up for its silence
// (QNetworkRequest::setTransferTimeout aborts it); only meaningful when
// this client did not abort it itself.
bool endedBySilence(const QNetworkReply* r)
{
    return r->error() == QNetworkReply::OperationCanceledError
           || r->error() == QNetworkReply::TimeoutError;
}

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

QNetworkRequest HttpApi::prepared(QNetworkRequest request) const
{
    // The bytes as they are: with this header set Qt neither asks for gzip
    // nor inflates a reply, so every byte counted is a byte received.
    request.setRawHeader("Accept-Encoding", "identity");
    // Restarted by every byte sent or received: a bound on silence, not on
    // the whole transfer.
    request.setTransferTimeout(silenceLimitMs);
    return request;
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
    out.clear();
    retryAfterSeconds = 0;
    replyHeaders.clear();
    postReplyBytes = 0;
    postStatus = 0;
    postFailure = Failure::Refused;
    const QUrl target = request.url();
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
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    QNetworkAccessManager local;
    QNetworkReply* r = local.post(prepared(request), body);
    r->setReadBufferSize(kReadBufferBytes);
    ReplyBound bound(maxReplyBytes(kind));
    QByteArray received;
    bool stopped = false;

    QEventLoop loop;
    const auto refuseIf = [&](ReplyBound::Problem problem) {
        if (problem == ReplyBound::Problem::None)
            return;
        received.clear();
        r->abort();
    };
    const auto takeArrived = [&] {
        if (bound.problem() != ReplyBound::Problem::None || !r->isOpen())
            return;
        const QByteArray piece = r->readAll();
        refuseIf(bound.take(piece.size()));
        if (bound.problem() == ReplyBound::Problem::None)
            received += piece;
    };
    connect(r, &QNetworkReply::metaDataChanged, &loop, [&] { refuseIf(bound.checkHeaders(r)); });
    connect(r, &QNetworkReply::readyRead, &loop, takeArrived);
    connect(r, &QNetworkReply::uploadProgress, this, &HttpApi::uploadProgress);
    connect(r, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    connect(this, &HttpApi::stop, &loop, [&] {
        stopped = true;
        loop.quit();
    });
    if (!r->isFinished())
        loop.exec();

    bool ok = false;
    if (r->isFinished()) {
        takeArrived();
        const int status = httpStatus(r);
        postStatus = status;
        retryAfterSeconds = retryAfterOf(r);
        replyHeaders = r->rawHeaderPairs();
        if (bound.problem() != ReplyBound::Problem::None) {
            postFailure = bound.problem() == ReplyBound::Problem::Encoded ? Failure::Encoded
                                                                           : Failure::TooLarge;
            qCWarning(lcOnline) << "HttpApi: POST to" << target.path() << "stopped:"
                                << bound.describe();
        } else if (r->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
            out = received;
            ok = true;
            postFailure = Failure::None;
        } else {
            postFailure = endedBySilence(r) ? Failure::Stalled
                          : status != 0     ? Failure::Status
                                            : Failure::Network;
            qCDebug(lcOnline) << "HttpApi: POST failed, network error" << r->error() << "status"
                              << status;
            if (postFailure == Failure::Stalled)
                qCWarning(lcOnline) << "HttpApi: POST to" << target.path() << "was silent for"
                                    << silenceLimitMs << "ms and was given up";
        }
    } else if (stopped) {
        takeArrived();
        out = received;
        postFailure = Failure::Stopped;
        r->abort();
    }
    postReplyBytes = bound.held();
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
    destination = dest;
    basePath = QFileInfo(dest).absoluteDir().filePath(resumeName(url));
    restoreProgress();

    // Byte offsets refer to the file itself (prepared() asks for no
    // compressed form).
    QNetworkRequest request = prepared(QNetworkRequest(QUrl(url, QUrl::TolerantMode)));
    if (offset > 0)
        request.setRawHeader("Range", QStringLiteral("bytes=%1-").arg(offset).toLatin1());

    written = offset;
    lastReceived = 0;
    lastTotal = -1;
    statusChecked = false;
    usable = true;
    failureCode = 0;
    downloadFailed = Failure::None;
    downloadBound = std::make_unique<ReplyBound>(maxReplyBytes(kind), offset);
    downloading = 1;
    if (reply)
        reply->deleteLater();
    reply = manager->get(request);
    reply->setReadBufferSize(kReadBufferBytes);
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        if (downloading && reply && downloadBound->problem() == ReplyBound::Problem::None)
            refusedByBound(downloadBound->checkHeaders(reply));
    });
    connect(reply, &QNetworkReply::downloadProgress, this, &HttpApi::onDownloadProgress);
    connect(reply, &QNetworkReply::readyRead, this, &HttpApi::onDownloadReadyRead);
    connect(reply, &QNetworkReply::finished, this, &HttpApi::onDownloadFinished);
    connect(reply, &QNetworkReply::errorOccurred, this, &HttpApi::error);
}

bool HttpApi::refusedByBound(ReplyBound::Problem problem)
{
    if (problem == ReplyBound::Problem::None)
        return false;
    qCWarning(lcOnline) << "HttpApi: download into" << destination
                        << "stopped and removed:" << downloadBound->describe();
    failDownload(QNetworkReply::UnknownContentError, problem == ReplyBound::Problem::Encoded
                                                         ? Failure::Encoded
                                                         : Failure::TooLarge);
    return true;
}

qint64 HttpApi::downloadReplyBytes() const
{
    return downloadBound ? downloadBound->held() : 0;
}

void HttpApi::restoreProgress()
{
    offset = 0;
    if (!QFile::exists(dataFile())) {
        QFile::remove(countFile());
        return;
    }
    // The count is a few digits; anything else in its place is no count.
    QFile count;
    if (RegularFile::open(count, countFile(), 32) != ReadProblem::None) {
        QFile::remove(dataFile());
        QFile::remove(countFile());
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
            failDownload(QNetworkReply::ProtocolFailure, Failure::Unusable);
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

void HttpApi::failDownload(QNetworkReply::NetworkError code, Failure why)
{
    if (failureCode == 0) {
        failureCode = code;
        downloadFailed = why;
    }
    statusChecked = true;
    usable = false;
    // No use receiving the rest; the abort ends the download through
    // onDownloadFinished once this slot has returned.
    if (reply)
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
}

void HttpApi::writeCount()
{
    QFile count;
    if (openRegularForWriting(count, countFile(), QIODevice::WriteOnly | QIODevice::Truncate))
        count.write(QByteArray::number(written));
}

void HttpApi::onDownloadReadyRead()
{
    if (!downloading || !reply || !reply->isOpen())
        return;
    const bool fileBytes = checkStatus();
    // Every byte is counted, an error page's too, and none is kept past the
    // bound.
    const QByteArray bytes = reply->readAll();
    if (downloadBound->problem() != ReplyBound::Problem::None)
        return;  // refused already; the abort is on its way
    if (refusedByBound(downloadBound->take(bytes.size())) || !fileBytes)
        return;
    if (reply->error() != QNetworkReply::NoError)
        return;
    // Every byte on the disk, or the download fails: a model cut short by a
    // full disk must never take the destination's name.
    QFile data;
    QString why;
    bool stored = openRegularForWriting(data, dataFile(), QIODevice::WriteOnly | QIODevice::Append,
                                        &why)
                  && data.write(bytes) == bytes.size() && data.flush();
    data.close();
    stored = stored && data.error() == QFileDevice::NoError;
    if (!stored) {
        qCWarning(lcOnline) << "HttpApi: cannot store the download in" << dataFile() << ":"
                            << (why.isEmpty() ? data.errorString() : why);
        failDownload(QNetworkReply::UnknownContentError, Failure::Unusable);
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
    const bool transportError = failureCode == 0 && reply->error() != QNetworkReply::NoError
                                && (status == 0 || (status >= 200 && status < 300));
    if (failureCode == 0 && reply->error() == QNetworkReply::NoError) {
        if (!QFile::exists(dataFile()) || QFileInfo(dataFile()).size() != written) {
            failDownload(QNetworkReply::UnknownContentError, Failure::Unusable);
            QFile::remove(dataFile());
        } else if (!replaceFile(dataFile(), destination)) {
            qCWarning(lcOnline) << "HttpApi: cannot move the download to" << destination;
            failDownload(QNetworkReply::UnknownContentError, Failure::Unusable);
            QFile::remove(dataFile());
        }
        QFile::remove(countFile());
    } else if (!transportError) {
        // The stored bytes do not belong to this file (or this answer): drop
        // them so the next attempt starts from the beginning.
        QFile::remove(dataFile());
        QFile::remove(countFile());
        if (failureCode == 0)
            downloadFailed = Failure::Status;
    } else {
        // A broken or silent connection keeps what arrived, so the next
        // download resumes.
        downloadFailed = endedBySilence(reply) ? Failure::Stalled : Failure::Network;
        if (downloadFailed == Failure::Stalled)
            qCWarning(lcOnline) << "HttpApi: download into" << destination << "was silent for"
                                << silenceLimitMs << "ms and was given up";
    }
    emit downloadFinished();
}

void HttpApi::stopDownload()
{
    if (!downloading)
        return;
    offset += lastReceived;
    downloading = 0;
    downloadFailed = Failure::Stopped;
    if (reply) {
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
        reply = nullptr;
    }
}

int HttpApi::errorCode() const
{
    if (failureCode != 0)
        return failureCode;
    return reply ? int(reply->error()) : 0;
}

void HttpApi::error(QNetworkReply::NetworkError e)
{
    qCDebug(lcOnline) << "HttpApi: download error" << int(e);
}

}  // namespace ZEL
