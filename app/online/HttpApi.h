#pragma once

#include "common/http/HttpExchange.h"
#include "common/http/HttpReplyReader.h"
#include "app/online/ReplyKind.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QString>

#include <functional>

class QIODevice;
class QUrl;

namespace ZEL {

// The one way this program talks HTTP to the web service: a POST that
// blocks its caller (running a local event loop) until the reply is in, and
// one resumable download at a time reported through signals.
//
// Each request is one HttpExchange on a connection of its own, sent once:
// it asks for the bytes as they are ("Accept-Encoding: identity") and its
// reply is bounded by its kind (see ReplyKind) in every framing as it
// arrives: one that comes encoded, announces more than its bound or brings
// more is stopped at once, and nothing of it is kept. A request that stays
// silent (no byte received and none of its own taken by the other end) for
// the silence limit is given up, so a slow transfer that moves is never cut,
// its last buffer included. A POST's answer has a bound in time as well: the
// answer limit, from the request's last byte taken to the reply's end,
// however it drips. A download has none.
//
// A download keeps two files beside its destination, named after the URL:
// "<name>.tmp" holds the bytes received so far and "<name>.tpp" their count
// as decimal digits. The data file stays open while the download runs; the
// count is noted at most once every kCountNoteMs and whenever the download
// ends without its file, after the bytes it counts were written, each time
// whole or not at all (noteCount()). A later
// download of the same URL into the same folder resumes from the count with
// "Range: bytes=N-", dropping what the data file holds past it.
class HttpApi : public QObject {
    Q_OBJECT
public:
    // How long a request may stay silent before it is given up.
    static constexpr int DefaultSilenceLimitMs = 30000;
    // How long a POST's answer may take once the request is out.
    static constexpr int DefaultAnswerLimitMs = 120000;
    // How often a running download notes its count at most.
    static constexpr int kCountNoteMs = 1000;

    // Why the last request failed.
    enum class Failure {
        None,
        Refused,   // not sent: plain http to another host, or a POST already waits
        Stopped,   // stop() or stopDownload() ended it
        Stalled,   // nothing went either way for the silence limit
        Encoded,   // the reply came encoded
        TooLarge,  // the reply announced or brought more than its kind's bound
        Status,    // the service answered with an error status
        Network,   // no connection, or it broke (a reply cut short included)
        Malformed, // the reply could not be read as an answer (no HTTP, or a part past its bound)
        Insecure,  // https: the service's certificate was refused
        Unreadable, // the file to send could not be read to its end
        Unusable,  // a download's reply did not carry the file, or it could not be stored
        NoRoom,    // a download's bytes found no room on the disk (see downloadFolder())
        Overdue,   // a POST's answer did not complete within the answer limit
    };

    explicit HttpApi(QObject* parent = nullptr);
    ~HttpApi() override;

    // Posts body (an assembled url-encoded form) to url and waits for the
    // whole reply, which goes into out. Returns true when a complete 2xx
    // reply arrived. A failed connection, an error status, a refused reply
    // or silence leave out empty; when stop() ends the wait, out holds what
    // had arrived. Refused (false, out empty) while this client already
    // waits for a POST, and for plain http to a host that is not the local
    // machine, since every form carries the user's credentials.
    bool post(const QString& url, const QByteArray& body, QByteArray& out,
              ReplyKind kind = ReplyKind::Form);
    QString postText(const QString& url, const QByteArray& body, ReplyKind kind = ReplyKind::Form);
    // The reply as a JSON object; anything else gives an empty object.
    QJsonObject postJson(const QString& url, const QByteArray& body,
                         ReplyKind kind = ReplyKind::Form);
    // The request of a form POST to url (its content type set).
    static QNetworkRequest formRequest(const QString& url);
    // As post(), with request's own headers (its content type, say) and
    // body as it is; uploadProgress() reports the body's way out.
    bool send(QNetworkRequest request, const QByteArray& body, QByteArray& out,
              ReplyKind kind = ReplyKind::Form);
    // As send(), with a body of size bytes read from file (open for
    // reading) as it goes out, so that only a piece of it is ever held in
    // memory. A file that ends before size fails as Unreadable, and the
    // service gets no whole body.
    bool sendFile(QNetworkRequest request, QIODevice& file, qint64 size, QByteArray& out,
                  ReplyKind kind = ReplyKind::Form);

    // Why the last POST failed; None after a success.
    Failure failure() const { return postFailure; }
    // Bytes of the last POST's reply taken in (an error page's included);
    // never more than the bound of its kind.
    qint64 replyBytes() const { return postReplyBytes; }

    // The seconds the last POST's reply asked its client to wait before
    // asking again (its Retry-After in seconds, whatever its status; at most
    // a day), 0 when it gave none or no reply came.
    int retryAfter() const { return retryAfterSeconds; }
    // The HTTP status of the last POST's reply, 0 when no reply came.
    int replyStatus() const { return postStatus; }
    // A header of the last POST's reply, whatever its status; empty when it
    // had none or no reply came.
    QByteArray replyHeader(const QByteArray& name) const;

    // The silence limit of every later request, in milliseconds.
    void setSilenceLimit(int ms) { silenceLimitMs = ms; }
    int silenceLimit() const { return silenceLimitMs; }
    // The answer limit of every later POST, in milliseconds (at least 1).
    void setAnswerLimit(int ms) { answerLimitMs = ms; }
    int answerLimit() const { return answerLimitMs; }
    bool isWaiting() const { return waiting; }

    // Starts downloading url, a file of kind, into destination and returns
    // at once. Ignored while another download of this client runs. A file
    // that turns out larger than its kind's bound is stopped and its bytes
    // removed; the destination stays as it was.
    void download(const QString& url, const QString& destination, ReplyKind kind);
    bool isDownloading() const { return downloading != 0; }

    // The last download's result as a QNetworkReply::NetworkError (0 = the
    // destination now holds the file; the closest code for any failure
    // otherwise). Read it after downloadFinished().
    int errorCode() const;
    // Why the last download failed; None while it runs or after a success.
    Failure downloadFailure() const { return downloadFailed; }
    // The HTTP status of the last download's reply, 0 when none came (or
    // the download was stopped).
    int downloadStatus() const { return reply ? reply->status() : 0; }
    // Bytes of the last download stored so far, a resumed part included.
    qint64 storedBytes() const { return written; }
    // The folder of the last download's destination, where its bytes are
    // stored as they arrive (the one without room for Failure::NoRoom).
    QString downloadFolder() const;
    // Bytes the last download's reply brought, those of its file and of an
    // error page alike, the resumed part included when it continues it;
    // never more than the bound of its kind.
    qint64 downloadReplyBytes() const;

    // The network error Qt reports for an HTTP error status.
    static QNetworkReply::NetworkError statusError(int status);

    // True for https, and for http to the local machine.
    static bool mayCarryCredentials(const QUrl& url);

    // File name (without extension) of the bookkeeping files of url: the
    // last 50 characters of its Base64 form, "/" replaced by "_".
    static QString resumeName(const QString& url);

    // Replaces the count file at path with count, whole or not at all: the
    // digits go to a file of their own beside it ("<path>.new", a regular
    // file and no link, made afresh), every byte of them is checked and
    // synced to the disk, and only then does that file take path's name in
    // one step (a link at path is replaced, not followed). A note cut short
    // anywhere (the program killed, a full disk) leaves path as the last
    // note left it, or missing where there was none. False when count was
    // not noted.
    static bool noteCount(const QString& path, qint64 count);

signals:
    // Ends a waiting POST early.
    void stop();
    // Bytes of the waiting POST's body the service has taken so far (not
    // merely handed to the system) and its size.
    void uploadProgress(qint64 sent, qint64 total);
    // Bytes of the whole file received so far and its size (-1 unknown).
    void downloadProgress(qint64 received, qint64 total);
    // A download ended by itself, successfully or not (see errorCode()).
    void downloadFinished();

public slots:
    void error(QNetworkReply::NetworkError e);
    void onDownloadFinished();
    void onDownloadReadyRead();
    void onDownloadProgress(qint64 bytesReceived, qint64 bytesTotal);
    // Abandons the current download, keeping its files for a later resume.
    // No downloadFinished() follows.
    void stopDownload();

private:
    // Runs the request that start begins on an exchange and waits for its
    // reply (see send()).
    bool waitForReply(const QUrl& target,
                      const std::function<void(HttpExchange&, const HttpExchange::Limits&)>& start,
                      QByteArray& out, ReplyKind kind);
    QString dataFile() const { return basePath + QStringLiteral(".tmp"); }
    QString countFile() const { return basePath + QStringLiteral(".tpp"); }
    void restoreProgress();
    bool checkStatus();
    // Ends the download as failed with code and why; what was stored is
    // dropped.
    void failDownload(QNetworkReply::NetworkError code, Failure why);
    // Stores the body bytes that arrived, when they are the file's.
    void storeArrived();
    // Notes the bytes stored so far in the count file.
    void writeCount();
    // Removes the count file and what a cut note of it left.
    void dropCount();
    // Closes the data file; false when what was written could not be.
    bool closeData();
    // Closes the data file and notes its count, for a later resume; false
    // when the bytes could not be kept.
    bool keepForResume();

    int downloading = 0;
    QString basePath;
    QString destination;
    qint64 offset = 0;
    qint64 lastReceived = 0;
    qint64 lastTotal = -1;
    qint64 written = 0;
    QFile data;  // the download's data file, open while it runs
    QElapsedTimer countNoted;  // since the count was last noted
    // The current or last download; kept after it ends for its result.
    HttpExchange* reply = nullptr;

    bool statusChecked = false;
    // False once the reply turned out not to carry the file's bytes.
    bool usable = true;
    // The last download's failure as a QNetworkReply::NetworkError; 0 while
    // it runs and after a success.
    int failureCode = 0;
    Failure downloadFailed = Failure::None;
    qint64 downloadHeld = 0;
    Failure postFailure = Failure::None;
    qint64 postReplyBytes = 0;
    int postStatus = 0;
    int silenceLimitMs = DefaultSilenceLimitMs;
    int answerLimitMs = DefaultAnswerLimitMs;
    int retryAfterSeconds = 0;
    QList<HttpReplyReader::Header> replyHeaders;
    bool waiting = false;
};

}  // namespace ZEL
