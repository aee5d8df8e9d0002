#include "updater/TarvoUpdater.h"

#include "updater/ArchiveListing.h"
#include "updater/ArchiveSignature.h"
#include "updater/InstallRecovery.h"
#include "updater/UpdateFolder.h"
#include "updater/UpdateInstaller.h"
#include "updater/UpdateVersion.h"

#include "common/http/DiskWrite.h"
#include "common/http/HttpExchange.h"

#include <QCloseEvent>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QNetworkRequest>
#include <QPainter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <QTemporaryDir>

#include <climits>

// The updater's lines ("tarvo.updater"): a failure's reason as info, off
// by default, since the window shows it; warnings on.
Q_LOGGING_CATEGORY(lcUpdater, "tarvo.updater", QtWarningMsg)

namespace {

// A download in which nothing moves either way for this long ends with an
// error.
constexpr int kTransferTimeoutMs = 30000;

// A GET of url, asked for the bytes as they are (the exchange asks for no
// compression and follows no redirect), its reply bounded by maxBytes.
ZEL::HttpExchange* startGet(QObject* parent, const QUrl& url, qint64 maxBytes)
{
    auto* exchange = new ZEL::HttpExchange(parent);
    ZEL::HttpExchange::Limits limits;
    limits.replyBytes = maxBytes;
    limits.silenceMs = kTransferTimeoutMs;
    exchange->start("GET", QNetworkRequest(url), QByteArray(), limits);
    return exchange;
}

}  // namespace

TarvoUpdater::TarvoUpdater(const QString& versionText, const UpdaterConfig& config,
                           QWidget* parent)
    : QDialog(parent)
    , config(config)
    , versionText(versionText)
{
    QDir().mkpath(config.updatesDir);
    // What an updater killed on the way left here goes, unless another
    // updater is using the folder.
    if (holdUpdatesFolder() == FolderLock::State::Held)
        UpdateFolder::clearLeftovers(config.updatesDir);

    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(600, 200);
    setObjectName(QStringLiteral("UPDATER"));
    buildWidgets();
    qInfo().noquote() << "updater:" << versionLabel->text();

    unpackProcess = new QProcess(this);
    connect(unpackProcess, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            [this](int exitCode, QProcess::ExitStatus) { slot_replace_new_version(exitCode); });
    connect(unpackProcess, &QProcess::readyRead, this, [this] { slot_uncompress_progress(); });
    connect(unpackProcess, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart && !closing)
            fail(tr("7-Zip cannot be started."));
    });

    run();
}

TarvoUpdater::~TarvoUpdater()
{
    closing = true;
    abortDownload();
    if (unpackProcess->state() != QProcess::NotRunning) {
        unpackProcess->kill();
        unpackProcess->waitForFinished(5000);
    }
    delete staging;
}

void TarvoUpdater::buildWidgets()
{
    logoButton = new QPushButton(this);
    logoButton->setObjectName(QStringLiteral("TARVO"));
    logoButton->setGeometry(0, 0, 40, 40);
    logoButton->setIcon(QIcon(QStringLiteral(":images/tarvo")));
    logoButton->setIconSize(QSize(20, 20));

    versionLabel = new QLabel(this);
    versionLabel->setGeometry(40, 0, 200, 40);
    versionLabel->setTextFormat(Qt::PlainText);
    versionLabel->setText(tr("TARVO 2 Version:") + versionText);

    closeButton = new QPushButton(this);
    closeButton->setObjectName(QStringLiteral("CLOSE"));
    closeButton->setGeometry(560, 0, 40, 40);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);

    statusLabel = new QLabel(this);
    statusLabel->setTextFormat(Qt::PlainText);
    statusLabel->setText(tr("Download..."));
    statusLabel->setGeometry(40, 160, 100, 30);

    percentLabel = new QLabel(this);
    percentLabel->setTextFormat(Qt::PlainText);
    percentLabel->setGeometry(140, 160, 100, 30);

    downloadBar = new QProgressBar(this);
    downloadBar->setGeometry(0, 157, 600, 3);
    downloadBar->setTextVisible(false);
    downloadBar->setRange(0, 100);
    downloadBar->setValue(0);

    startStopButton = new QPushButton(tr("Start"), this);
    startStopButton->setObjectName(QStringLiteral("STOP"));
    startStopButton->setGeometry(500, 165, 80, 30);
    connect(startStopButton, &QPushButton::clicked, this, &TarvoUpdater::run);

    unpackBar = new QProgressBar(this);
    unpackBar->setGeometry(0, 157, 600, 3);
    unpackBar->setTextVisible(false);
    unpackBar->setValue(0);
    unpackBar->hide();
}

QString TarvoUpdater::statusText() const
{
    return statusLabel->text();
}

QString TarvoUpdater::buttonText() const
{
    return startStopButton->text();
}

QString TarvoUpdater::versionLabelText() const
{
    return versionLabel->text();
}

void TarvoUpdater::showStatus(const QString& text, bool wide)
{
    statusLabel->setText(text);
    statusLabel->setToolTip(wide ? text : QString());
    // A reason needs the room up to the button; progress texts keep the
    // narrow place beside the percentage.
    statusLabel->setGeometry(40, 160, wide ? 450 : 100, 30);
    percentLabel->setVisible(!wide);
}

// ---------------------------------------------------------------- download

void TarvoUpdater::run()
{
    if (idle) {
        if (!httpDownload())
            return;
        idle = false;
        startStopButton->setText(tr("stop"));
        return;
    }
    if (reply) {
        stoppedByUser = true;
        reply->abort();
        replyFinished(reply);
    }
    idle = true;
    startStopButton->setText(tr("start"));
}

FolderLock::State TarvoUpdater::holdUpdatesFolder()
{
    if (!updatesLock || !updatesLock->held())
        updatesLock = std::make_unique<FolderLock>(config.updatesDir);
    return updatesLock->state();
}

QString TarvoUpdater::lockRefusal(FolderLock::State state, const QString& folder,
                                  const QString& unavailable) const
{
    switch (state) {
    case FolderLock::State::Held:
        break;
    case FolderLock::State::Busy:
        return tr("Another update is already running; start again when it has finished.");
    case FolderLock::State::OtherAccountBusy:
    case FolderLock::State::OtherAccountLeft:
    case FolderLock::State::OtherAccountUnseen:
    case FolderLock::State::Untrusted:
        return FolderLock::refusal(state, folder);
    case FolderLock::State::Unavailable:
        return unavailable;
    }
    return {};
}

bool TarvoUpdater::httpDownload()
{
    const QString updatesDir = QDir::toNativeSeparators(config.updatesDir);
    QDir().mkpath(config.updatesDir);
    const FolderLock::State updatesState = holdUpdatesFolder();
    if (updatesState != FolderLock::State::Held) {
        fail(lockRefusal(updatesState, config.updatesDir,
                         tr("The archive cannot be written to %1.").arg(updatesDir)));
        return false;
    }
    // An install cut short last time is finished or undone first; while
    // it cannot be, nothing is downloaded. Nor is anything while the
    // folder's lock file is another account's or not to be trusted: the
    // install could not take it.
    FolderLock::State appState = FolderLock::State::Held;
    const bool whole = InstallRecovery::recover(config.appDir, &appState);
    const bool foreignLock = appState == FolderLock::State::OtherAccountBusy
                             || appState == FolderLock::State::OtherAccountLeft
                             || appState == FolderLock::State::OtherAccountUnseen
                             || appState == FolderLock::State::Untrusted;
    if (!whole || foreignLock) {
        fail(lockRefusal(appState, config.appDir,
                         tr("An update of %1 was cut short and cannot be finished: the folder "
                            "cannot be written.")
                             .arg(QDir::toNativeSeparators(config.appDir))));
        return false;
    }
    bool keyInvalid = false;
    if (ArchiveSignature::readPublicKey(config.publicKeyPath(), &keyInvalid).isEmpty()) {
        fail(keyInvalid ? tr("The update key \"update-key.pub\" is unusable.")
                        : tr("The update key \"update-key.pub\" is missing."));
        return false;
    }
    const QUrl url = config.archiveUrl();
    if (!UpdaterConfig::isAllowedSource(url)) {
        fail(tr("The update server must be this machine or use https."));
        return false;
    }
    if (!archive.create(config.updatesDir)) {
        qCDebug(lcUpdater) << "archive not opened in" << updatesDir;
        fail(tr("The archive cannot be written to %1.").arg(updatesDir));
        return false;
    }

    stoppedByUser = false;
    writeFailed = false;
    writeError = 0;
    tooLarge = false;
    received = 0;
    signature.clear();
    currentPhase = Phase::Downloading;
    showStatus(tr("Download..."), false);
    percentLabel->clear();
    downloadBar->setRange(0, 100);
    downloadBar->setValue(0);

    // The archive's reply is bounded as it arrives, in whatever framing it
    // comes: an encoded one, or one announced or running longer than the
    // bound, is stopped at once.
    reply = startGet(this, url, config.maxArchiveBytes);
    ZEL::HttpExchange* archiveReply = reply;
    connect(reply, &ZEL::HttpExchange::readyRead, this, &TarvoUpdater::onReadyRead);
    connect(reply, &ZEL::HttpExchange::finished, this,
            [this, archiveReply] { replyFinished(archiveReply); });
    return true;
}

void TarvoUpdater::onReadyRead()
{
    if (!reply)
        return;
    const QByteArray data = reply->readBody();
    // An error page is no part of the archive.
    if (reply->status() != 200 || writeFailed)
        return;
    if (!ZEL::DiskWrite::writeAll(archive.file(), data, &writeError)) {
        writeFailed = true;
        reply->abort();
        replyFinished(reply);
        return;
    }
    received += data.size();
    const qint64 announced = reply->announcedLength();
    onDownloadProgress(received, announced);
}

void TarvoUpdater::onDownloadProgress(qint64 bytesSent, qint64 bytesTotal)
{
    // A reply given up reports on for a moment; the bar is no longer its.
    if (currentPhase != Phase::Downloading)
        return;
    if (bytesTotal <= 0) {
        // No length: a busy bar and the bytes so far.
        downloadBar->setRange(0, 0);
        percentLabel->setText(
            QLocale().formattedDataSize(bytesSent, 1, QLocale::DataSizeTraditionalFormat));
        return;
    }
    // The bar counts in int; very large archives are counted in coarser steps.
    int shift = 0;
    while ((bytesTotal >> shift) > INT_MAX)
        ++shift;
    downloadBar->setRange(0, static_cast<int>(bytesTotal >> shift));
    downloadBar->setValue(static_cast<int>(qMin(bytesSent, bytesTotal) >> shift));
    percentLabel->setText(QString::number(bytesSent * 100 / bytesTotal) + QLatin1Char('%'));
}

QString TarvoUpdater::replyProblem(const ZEL::HttpExchange* r) const
{
    using Outcome = ZEL::HttpExchange::Outcome;
    const int status = r->status();
    if (status != 0 && status != 200)
        return tr("the server answered %1").arg(status);
    switch (r->outcome()) {
    case Outcome::Complete:
        return status == 200 ? QString() : tr("the server answered %1").arg(status);
    case Outcome::Encoded:
        if (r->encoding().isEmpty())
            return tr("the server sent it encoded");
        return tr("the server sent it encoded (%1)").arg(QString::fromLatin1(r->encoding()));
    case Outcome::Malformed:
        return tr("the server's answer could not be read");
    case Outcome::Insecure:
        // The system's words for what it found wrong come second.
        if (r->reason().isEmpty())
            return tr("the server's certificate was refused");
        return tr("the server's certificate was refused (%1)").arg(r->reason());
    case Outcome::Stalled:
        return tr("the connection stalled");
    case Outcome::Aborted:
        return tr("the download was stopped");
    case Outcome::Network:
        // Once the reply began, a broken connection cut it short; before,
        // the system's reason says why none came (refused, no such host).
        if (r->headReady())
            return tr("the connection was cut");
        break;
    case Outcome::Running:
    case Outcome::Refused:
    case Outcome::Overdue:
    case Outcome::TooLarge:
    case Outcome::Unreadable:
        break;
    }
    return r->reason();
}

void TarvoUpdater::replyFinished(ZEL::HttpExchange* r)
{
    r->deleteLater();
    if (closing)
        return;
    if (r == reply)
        archiveFinished(r);
    else if (r == signatureReply)
        signatureFinished(r);
}

void TarvoUpdater::archiveFinished(ZEL::HttpExchange* r)
{
    if (r->outcome() == ZEL::HttpExchange::Outcome::Complete)
        onReadyRead();
    tooLarge = r->outcome() == ZEL::HttpExchange::Outcome::TooLarge;
    const QString problem = replyProblem(r);
    reply = nullptr;

    if (stoppedByUser) {
        fail(tr("The download was stopped."));
        return;
    }
    if (tooLarge) {
        fail(tr("The update is larger than %1; its download was stopped and removed.")
                 .arg(QLocale().formattedDataSize(config.maxArchiveBytes, 1,
                                                  QLocale::DataSizeTraditionalFormat)));
        return;
    }
    if (writeFailed) {
        const QString folder = QDir::toNativeSeparators(config.updatesDir);
        if (ZEL::DiskWrite::isNoRoom(writeError))
            fail(tr("There is no room on the disk for the update in %1. Free some space there, "
                    "then try again.")
                     .arg(folder));
        else
            fail(tr("The archive cannot be written to %1.").arg(folder));
        return;
    }
    if (!problem.isEmpty()) {
        qCDebug(lcUpdater) << "download failed:" << problem;
        fail(tr("The download failed: %1.").arg(problem));
        return;
    }

    idle = true;
    startStopButton->hide();
    downloadBar->hide();
    unpackBar->setValue(0);
    unpackBar->show();
    showStatus(tr("Checking..."), false);
    currentPhase = Phase::FetchingSignature;
    signatureReply = startGet(this, config.signatureUrl(), ArchiveSignature::kMaxSignatureFileBytes);
    ZEL::HttpExchange* fetching = signatureReply;
    connect(signatureReply, &ZEL::HttpExchange::readyRead, this, [this] {
        if (signatureReply)
            signature += signatureReply->readBody();
    });
    connect(signatureReply, &ZEL::HttpExchange::finished, this,
            [this, fetching] { replyFinished(fetching); });
}

void TarvoUpdater::signatureFinished(ZEL::HttpExchange* r)
{
    signature += r->readBody();
    signatureReply = nullptr;
    const QString problem = replyProblem(r);
    if (!problem.isEmpty()) {
        fail(tr("The update's signature could not be downloaded: %1.").arg(problem));
        return;
    }
    archiveVersion.clear();
    // The bytes checked here are the ones 7-Zip reads: nobody else can
    // reach the file.
    switch (ArchiveSignature::verifyDevice(archive.file(), signature, config.publicKeyPath(),
                                           &archiveVersion)) {
    case ArchiveSignature::Result::Valid:
        break;
    case ArchiveSignature::Result::KeyMissing:
        fail(tr("The update key \"update-key.pub\" is missing."));
        return;
    case ArchiveSignature::Result::KeyInvalid:
        fail(tr("The update key \"update-key.pub\" is unusable."));
        return;
    case ArchiveSignature::Result::FileUnreadable:
        fail(tr("The downloaded archive cannot be read."));
        return;
    case ArchiveSignature::Result::Unversioned:
        fail(tr("The update's signature carries no version; it was not installed."));
        return;
    case ArchiveSignature::Result::SignatureInvalid:
    case ArchiveSignature::Result::Mismatch:
        fail(tr("The update's signature does not match; it was not installed."));
        return;
    }
    // Refused before anything is unpacked; the install checks again under
    // the folder's lock.
    const QString notNewer =
        UpdateVersion::refusal(QFile::encodeName(config.appDir).toStdString(), archiveVersion);
    if (!notNewer.isEmpty()) {
        fail(notNewer);
        return;
    }
    emit archiveVerified();
    if (closing || currentPhase != Phase::FetchingSignature)
        return;  // closed or failed meanwhile
    showStatus(tr("Uncompressing..."), false);
    slot_uncompress_new_version();
}

// ---------------------------------------------------------------- unpack

void TarvoUpdater::slot_uncompress_new_version()
{
    const QString program = config.sevenZipProgram();
    if (program.isEmpty()) {
        fail(tr("7-Zip (7z) was not found."));
        return;
    }
    removeStaging();
    staging = new QTemporaryDir(UpdateFolder::stagingTemplate(config.updatesDir));
    if (!staging->isValid()) {
        fail(tr("No folder for unpacking can be made in %1.")
                 .arg(QDir::toNativeSeparators(config.updatesDir)));
        return;
    }
    sevenZipInput = archive.childPath(config.descriptorFolder);
    if (sevenZipInput.isEmpty() && !copyArchiveForSevenZip())
        return;
    // 7-Zip works inside the staging folder; the application folder is
    // touched only by the install after every check has passed.
    unpackProcess->setWorkingDirectory(staging->path());
    currentPhase = Phase::Listing;
    startSevenZip(program, ArchiveListing::arguments(sevenZipInput));
}

bool TarvoUpdater::copyArchiveForSevenZip()
{
    const QString notCopied
        = archiveCopy.create(archive.file(), UpdateFolder::stagingTemplate(config.updatesDir));
    if (!notCopied.isEmpty()) {
        fail(tr("The archive cannot be copied for 7-Zip: %1.").arg(notCopied));
        return false;
    }
    emit archiveCopied(archiveCopy.path());
    if (closing || currentPhase != Phase::FetchingSignature)
        return false;  // closed or failed meanwhile
    // What 7-Zip reads is what passed the check: the copy's own bytes are
    // checked as the download's were.
    QString copiedVersion;
    if (ArchiveSignature::verifyDevice(archiveCopy.file(), signature, config.publicKeyPath(),
                                       &copiedVersion)
            != ArchiveSignature::Result::Valid
        || copiedVersion != archiveVersion) {
        fail(tr("The copy of the archive made for 7-Zip differs from the checked download; "
                "nothing was installed."));
        return false;
    }
    sevenZipInput = archiveCopy.path();
    return true;
}

void TarvoUpdater::startSevenZip(const QString& program, const QStringList& arguments)
{
    archive.startInheriting(
        [&] { unpackProcess->start(program, arguments, QIODevice::ReadWrite); });
}

void TarvoUpdater::slot_uncompress_progress(qint64 n)
{
    // 7-Zip's output calls this without a value: the bar shows 0 until the
    // install is done, which gives 100 and closes the window.
    unpackBar->setValue(static_cast<int>(n));
    if (n == 100)
        close();
}

void TarvoUpdater::slot_replace_new_version(int exitCode)
{
    if (closing)
        return;
    if (currentPhase == Phase::Listing)
        listingFinished(exitCode);
    else if (currentPhase == Phase::Unpacking)
        unpackFinished(exitCode);
}

void TarvoUpdater::listingFinished(int exitCode)
{
    if (unpackProcess->exitStatus() != QProcess::NormalExit || exitCode != 0) {
        fail(tr("7-Zip cannot read the archive (exit code %1).").arg(exitCode));
        return;
    }
    const QList<ArchiveListing::Entry> entries =
        ArchiveListing::parse(unpackProcess->readAllStandardOutput());
    if (entries.isEmpty()) {
        fail(tr("The update holds no files."));
        return;
    }
    const QString refusal = ArchiveListing::refusal(entries);
    if (!refusal.isEmpty()) {
        fail(refusal);
        return;
    }
    currentPhase = Phase::Unpacking;
    startSevenZip(unpackProcess->program(),
                  {QStringLiteral("x"), QStringLiteral("-y"), sevenZipInput,
                   QStringLiteral("-o") + staging->path()});
}

void TarvoUpdater::unpackFinished(int exitCode)
{
    unpackProcess->readAll();
    if (unpackProcess->exitStatus() != QProcess::NormalExit || exitCode != 0) {
        fail(tr("7-Zip failed (exit code %1); nothing was installed.").arg(exitCode));
        return;
    }
    const QString refusal = UpdateInstaller::checkStagedTree(staging->path());
    if (!refusal.isEmpty()) {
        fail(refusal);
        return;
    }
    showStatus(tr("Installing..."), false);
    const QString problem = UpdateInstaller::install(staging->path(), config.appDir, archiveVersion);
    if (!problem.isEmpty()) {
        fail(problem + QLatin1Char(' ') + tr("Nothing was changed."));
        return;
    }

    currentPhase = Phase::Done;
    slot_uncompress_progress(100);  // closes the window
    removeStaging();
    archiveCopy.discard();
    archive.discard();
    updatesLock.reset();
    const QString mainProgram = config.mainProgram();
    if (!QProcess::startDetached(mainProgram, {}, config.appDir))
        qCWarning(lcUpdater).noquote() << "cannot start" << mainProgram;
    emit updateFinished(true, QString());
}

// ---------------------------------------------------------------- failure

void TarvoUpdater::fail(const QString& reason)
{
    // The reason is shown in the window; the terminal has it only when
    // asked for (QT_LOGGING_RULES="tarvo.updater.info=true").
    qCInfo(lcUpdater).noquote() << reason;
    if (unpackProcess->state() != QProcess::NotRunning) {
        closing = true;  // its finished signal belongs to this failure
        unpackProcess->kill();
        unpackProcess->waitForFinished(5000);
        closing = false;
    }
    archive.discard();
    archiveCopy.discard();
    removeStaging();
    updatesLock.reset();

    currentPhase = Phase::Idle;
    idle = true;
    stoppedByUser = false;
    unpackBar->hide();
    downloadBar->setRange(0, 100);
    downloadBar->setValue(0);
    downloadBar->show();
    percentLabel->clear();
    showStatus(reason, true);
    startStopButton->setText(tr("start"));
    startStopButton->show();
    emit updateFinished(false, reason);
}

void TarvoUpdater::removeStaging()
{
    delete staging;  // removes the folder with everything in it
    staging = nullptr;
}

void TarvoUpdater::abortDownload()
{
    if (reply) {
        ZEL::HttpExchange* r = reply;
        reply = nullptr;
        r->abort();
        r->deleteLater();
    }
    archive.discard();
}

// ---------------------------------------------------------------- window

void TarvoUpdater::closeEvent(QCloseEvent* event)
{
    // The install itself runs to its end (or is put back) before a close
    // can be handled; a running 7-Zip only ever wrote into the staging
    // folder, which goes with it.
    closing = true;
    abortDownload();
    if (signatureReply) {
        signatureReply->abort();
        signatureReply->deleteLater();
        signatureReply = nullptr;
    }
    if (unpackProcess->state() != QProcess::NotRunning) {
        unpackProcess->kill();
        unpackProcess->waitForFinished(5000);
    }
    archiveCopy.discard();
    removeStaging();
    updatesLock.reset();  // the attempt is over: the folder is free
    QDialog::closeEvent(event);
}

void TarvoUpdater::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QDialog::mousePressEvent(event);
        return;
    }
    // The top-right corner around the close button closes the window.
    if (event->x() > 515 && event->y() < 90) {
        close();
        return;
    }
    dragOrigin = event->globalPos();
    dragging = true;
}

void TarvoUpdater::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging)
        return;
    const QPoint now = event->globalPos();
    move(pos() + (now - dragOrigin));
    dragOrigin = now;
}

void TarvoUpdater::mouseReleaseEvent(QMouseEvent* event)
{
    dragging = false;
    QDialog::mouseReleaseEvent(event);
}

void TarvoUpdater::paintEvent(QPaintEvent*)
{
    // The style sheet draws the dialog's background and border.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
