#pragma once

#include "updater/ArchiveCopy.h"
#include "updater/FolderLock.h"
#include "updater/PrivateDownload.h"
#include "updater/UpdaterConfig.h"

#include <QDialog>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <memory>

namespace ZEL {
class HttpExchange;
}

class QLabel;
class QProcess;
class QProgressBar;
class QPushButton;
class QTemporaryDir;

// The updater's window: downloads the update archive and its signature,
// checks the signature against the application folder's public key, refuses
// a signed version that is not newer than the installed one, unpacks
// the archive with 7-Zip into a fresh staging folder, checks what came out,
// installs it into the application folder (all files or none), deletes the
// archive and starts the main program.
//
// The archive is downloaded into a file of this updater's own that has no
// name in the update folder (PrivateDownload); the signature is checked on
// its bytes and 7-Zip reads the same bytes through the same open file, so
// nothing written by anyone else between the check and the unpacking can be
// installed. Where 7-Zip cannot reach that file (no /proc), it reads a copy
// that only this user can reach, whose bytes pass the same check first
// (ArchiveCopy). The requests (HttpExchange) ask for the bytes as they are
// (no compression) and a reply that comes encoded anyway is refused, so the
// bytes counted are the bytes received; each reply is bounded as it
// arrives, in whatever framing it comes: a download longer than
// UpdaterConfig::maxArchiveBytes is cut off, and so is a signature longer
// than its bound. Each attempt holds the update
// folder's FolderLock from the download to the end of the install: a second
// updater using the same folder says that an update is already running and
// does nothing. Each attempt first puts right an install into the
// application folder that was cut short (InstallRecovery), and does not
// start while that cannot be done, nor while the application folder's lock
// file is one the install could not take (another account's, or one not to
// be trusted: FolderLock), saying why.
//
// Any failure shows its reason in the status text, leaves the application
// folder as it was, starts nothing, gives the update folder free and brings
// the button back to "start", which tries again.
class TarvoUpdater : public QDialog {
    Q_OBJECT
public:
    // The steps of one update. Idle covers both "not started" and "failed".
    enum class Phase { Idle, Downloading, FetchingSignature, Listing, Unpacking, Done };

    // Builds the window and starts the download at once (as the button
    // would).
    TarvoUpdater(const QString& versionText, const UpdaterConfig& config,
                 QWidget* parent = nullptr);
    ~TarvoUpdater() override;

    Phase phase() const { return currentPhase; }
    bool isIdle() const { return idle; }
    bool isDragging() const { return dragging; }
    QString statusText() const;
    QString buttonText() const;
    QString versionLabelText() const;
    // Bytes of the archive downloaded so far in this attempt.
    qint64 downloadedBytes() const { return received; }

signals:
    // The update is installed (the main program has been started) or it
    // failed with reason; emitted once per attempt.
    void updateFinished(bool installed, const QString& reason);
    // The downloaded archive's signature and version have passed their
    // checks and nothing has been unpacked yet; emitted once per attempt
    // that gets this far, right before 7-Zip starts.
    void archiveVerified();
    // Without /proc: the checked archive was copied to path for 7-Zip;
    // emitted before the copy's bytes are checked again.
    void archiveCopied(const QString& path);

public slots:
    bool httpDownload();
    void replyFinished(ZEL::HttpExchange* reply);
    void onDownloadProgress(qint64 bytesSent, qint64 bytesTotal);
    void onReadyRead();
    void run();
    void slot_uncompress_new_version();
    void slot_replace_new_version(int exitCode);
    void slot_uncompress_progress(qint64 n = 0);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWidgets();
    void archiveFinished(ZEL::HttpExchange* r);
    void signatureFinished(ZEL::HttpExchange* r);
    void listingFinished(int exitCode);
    void unpackFinished(int exitCode);
    // Shows reason, removes the archive and the staging folder and goes
    // back to idle with the button "start".
    void fail(const QString& reason);
    // Takes the update folder's lock for this attempt (kept when held
    // already); its state.
    FolderLock::State holdUpdatesFolder();
    // Why a lock in folder was not taken, for the user; unavailable is the
    // reason when no lock can be made there.
    QString lockRefusal(FolderLock::State state, const QString& folder,
                        const QString& unavailable) const;
    // Without /proc: copies the checked archive for 7-Zip and checks the
    // copy again; false, after fail(), when that cannot be done.
    bool copyArchiveForSevenZip();
    // Starts 7-Zip with arguments, reading the downloaded archive
    // (sevenZipInput).
    void startSevenZip(const QString& program, const QStringList& arguments);
    void showStatus(const QString& text, bool wide);
    void removeStaging();
    // Stops a running download of the archive and removes the part of it
    // written so far; nothing when no download runs.
    void abortDownload();
    // The network error or HTTP status of a finished reply as a reason;
    // empty when it succeeded with status 200.
    QString replyProblem(const ZEL::HttpExchange* r) const;

    UpdaterConfig config;
    // Held from the start of an attempt to its end, so that no other
    // updater downloads into the folder or clears it meanwhile.
    std::unique_ptr<FolderLock> updatesLock;
    QString versionText;
    PrivateDownload archive;
    ArchiveCopy archiveCopy;  // only where 7-Zip cannot read archive
    QString sevenZipInput;  // the path under which 7-Zip reads the archive
    qint64 received = 0;  // bytes of the archive written in this attempt
    // The archive's and the signature's replies while they run.
    ZEL::HttpExchange* reply = nullptr;
    ZEL::HttpExchange* signatureReply = nullptr;
    bool idle = true;
    bool stoppedByUser = false;
    bool writeFailed = false;
    // The system's error number of the archive's write that failed.
    int writeError = 0;
    bool tooLarge = false;  // the download passed maxArchiveBytes
    bool closing = false;  // the window is closing: late signals are ignored
    QProcess* unpackProcess = nullptr;
    QTemporaryDir* staging = nullptr;
    QByteArray signature;  // the signature file's text
    QString archiveVersion;  // the signed version of the downloaded archive
    Phase currentPhase = Phase::Idle;
    bool dragging = false;
    QPoint dragOrigin;

    QPushButton* logoButton = nullptr;
    QLabel* versionLabel = nullptr;
    QPushButton* closeButton = nullptr;
    QLabel* statusLabel = nullptr;
    QLabel* percentLabel = nullptr;
    QProgressBar* downloadBar = nullptr;
    QPushButton* startStopButton = nullptr;
    QProgressBar* unpackBar = nullptr;
};
