#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QNetworkReply>
#include <QObject>
#include <QString>

class QNetworkAccessManager;
class QUrl;

namespace ZEL {

// Talks HTTP to the web service: a form POST that blocks its caller (running
// a local event loop) until the reply is in, and one resumable download at a
// time reported through signals.
//
// A download keeps two files beside its destination, named after the URL:
// "<name>.tmp" holds the bytes received so far and "<name>.tpp" their count
// as decimal digits. A later download of the same URL into the same folder
// resumes from there with "Range: bytes=N-".
class HttpApi : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultPostTimeoutMs = 30000;

    explicit HttpApi(QObject* parent = nullptr);
    ~HttpApi() override;

    // Posts body (an assembled url-encoded form) to url and waits for the
    // whole reply, which goes into out. Returns true when a complete 2xx
    // reply arrived. A failed connection, an error status or the time limit
    // leave out empty; when stop() ends the wait, out holds what had
    // arrived. Refused (false, out empty) while this client already waits
    // for a POST, and for plain http to a host that is not the local machine,
    // since every form carries the user's credentials.
    bool post(const QString& url, const QByteArray& body, QByteArray& out);
    QString postText(const QString& url, const QByteArray& body);
    // The reply as a JSON object; anything else gives an empty object.
    QJsonObject postJson(const QString& url, const QByteArray& body);

    // The seconds the last POST's reply asked its client to wait before
    // asking again (its Retry-After in seconds, whatever its status; at most
    // a day), 0 when it gave none or no reply came.
    int retryAfter() const { return retryAfterSeconds; }
    // A header of the last POST's reply, whatever its status; empty when it
    // had none or no reply came.
    QByteArray replyHeader(const QByteArray& name) const;

    // Time limit of every POST, in milliseconds.
    void setPostTimeout(int ms) { postTimeoutMs = ms; }
    int postTimeout() const { return postTimeoutMs; }
    bool isWaiting() const { return waiting; }

    // Starts downloading url into destination and returns at once. Ignored
    // while another download of this client runs.
    void download(const QString& url, const QString& destination);
    bool isDownloading() const { return downloading != 0; }

    // The last download's result as a QNetworkReply::NetworkError (0 = the
    // destination now holds the file). Read it after downloadFinished().
    int errorCode() const;
    // Bytes of the last download stored so far, a resumed part included.
    qint64 storedBytes() const { return written; }

    // True for https, and for http to the local machine.
    static bool mayCarryCredentials(const QUrl& url);

    // File name (without extension) of the bookkeeping files of url: the
    // last 50 characters of its Base64 form, "/" replaced by "_".
    static QString resumeName(const QString& url);

signals:
    // Ends a waiting POST early.
    void stop();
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
    QString dataFile() const { return basePath + QStringLiteral(".tmp"); }
    QString countFile() const { return basePath + QStringLiteral(".tpp"); }
    void restoreProgress();
    bool checkStatus();
    void failDownload(QNetworkReply::NetworkError code);
    void writeCount();

    int downloading = 0;
    QString basePath;
    QString destination;
    qint64 offset = 0;
    qint64 lastReceived = 0;
    qint64 lastTotal = -1;
    qint64 written = 0;
    QNetworkAccessManager* manager = nullptr;
    QNetworkReply* reply = nullptr;

    bool statusChecked = false;
    // False once the reply turned out not to carry the file's bytes.
    bool usable = true;
    // Set when the reply is unusable (error status, wrong range, write
    // failure, no data): what was stored cannot be resumed.
    int failure = 0;
    int postTimeoutMs = DefaultPostTimeoutMs;
    int retryAfterSeconds = 0;
    QList<QNetworkReply::RawHeaderPair> replyHeaders;
    bool waiting = false;
};

}  // namespace ZEL
