/*
 * Mirrors the user's model list from the web service into local records and downloads each model's
 * picture and project file, one file at a time. The records list owns every record in insertion
 * order, and byMid maps each id to the last record added for it. localBase relies on that order to
 * keep file names apart. A pass fills queue, and downloadNext hands each id to step, which asks
 * for the model's information and starts the picture download. Each finished download comes back
 * through onDownlowdFinished, which lowers the state by one and calls step again, until the record
 * is written and the next id is taken.
 */
#include "app/online/Warehouse.h"
#include "app/online/OnlineLog.h"

#include "app/online/FormBody.h"
#include "app/online/HttpApi.h"
#include "app/online/JsonInt.h"
#include "app/online/ServerPath.h"
#include "app/online/ServiceAddresses.h"
#include "app/online/ServicePaths.h"
#include "app/online/UserFolderName.h"
#include "app/online/WarehouseRoot.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

#include <algorithm>

namespace ZEL::Warehouse {

Warehouse::Warehouse(const QString& userName, const QString& password, int kind, QObject* parent)
    : QObject(parent)
    , http(new HttpApi(this))
    , userName(userName)
    , password(password)
    , listKind(kind)
    , webBase(ServiceAddresses::fromEnvironment().web)
{
    // Kind 1 saves into "MyUploads"; every other kind saves into "MyFavorites".
    const QString kindFolder = kind == 1 ? QStringLiteral("MyUploads") : QStringLiteral("MyFavorites");
    folder = userFolderPath(warehouseRoot(), userName) + QLatin1Char('/') + kindFolder +
             QLatin1Char('/');
    QDir().mkpath(folder);
    qCDebug(lcOnline) << "save dir:" << folder;
    // Each finished download re-enters the pass through onDownlowdFinished, and that is the only
    // thing that moves a pass beyond its first file.
    connect(http, &HttpApi::downloadFinished, this, &Warehouse::onDownlowdFinished);
    connect(http, &HttpApi::downloadProgress, this, &Warehouse::onDownloadProgress);
}

Warehouse::~Warehouse() = default;

QByteArray Warehouse::credentials() const
{
    return FormBody(userName, password).bytes();
}

bool Warehouse::isBusy() const
{
    // A pass counts as running while the state is above Idle, which includes WriteRecord. listing
    // covers the list request inside updateList().
    return currentState > 0 || listing || http->isWaiting();
}

std::shared_ptr<ModelInfo> Warehouse::record(int mid) const
{
    // byMid holds raw pointers, so the owning shared pointer is found by scanning records for the
    // same address. An unknown id matches nothing and gives null.
    const ModelInfo* r = byMid.value(mid, nullptr);
    for (const auto& p : records) {
        if (p.get() == r)
            return p;
    }
    return nullptr;
}

QList<int> Warehouse::modelIds() const
{
    return byMid.keys();  // QMap keys are ascending
}

std::shared_ptr<ModelInfo> Warehouse::addRecord(int mid)
{
    // An earlier record with the same mid is not removed. It stays in records, and byMid then
    // points at the newest one.
    auto r = std::make_shared<ModelInfo>();
    r->mid = mid;
    records.append(r);
    byMid[mid] = r.get();
    return r;
}

void Warehouse::loadLocalRecords()
{
    QDirIterator it(folder, {QStringLiteral("*.json")}, QDir::Files | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        ModelInfo read;
        // A file that cannot be read, or whose mid is zero or below, is skipped. Otherwise the
        // whole record read from the file, mid included, replaces the fresh one.
        if (!read.read(path) || read.mid <= 0)
            continue;
        *addRecord(read.mid) = read;
    }
}

void Warehouse::updateList()
{
    if (isBusy())
        return;
    // Keeps isBusy() true while the list request is outstanding, so no pass or second update
    // starts in the meantime.
    listing = true;
    const QJsonObject reply = http->postJson(
        ServiceAddresses::join(webBase, QLatin1String(ServicePaths::ModelList)),
        FormBody(userName, password).add(QStringLiteral("type"), QString::number(listKind)).bytes(),
        ReplyKind::List);
    listing = false;
    if (jsonInt(reply.value(QStringLiteral("status"))) <= 0)
        return;

    QJsonArray list = reply.value(QStringLiteral("lists")).toArray();
    // Each record found in the reply keeps its place, and its reply entry is removed, so only new
    // ids remain for the loop below. A record that is not found is dropped, and i stays where it
    // is. For example, records 5 and 7 against a list of 7 and 9: 5 is dropped, 7 is kept, and 9
    // is added. A second record with the same id finds its entry already taken and is dropped as
    // well.
    for (int i = 0; i < records.size();) {
        const int mid = records.at(i)->mid;
        int found = -1;
        for (int j = 0; j < list.size() && found < 0; ++j) {
            if (jsonInt(list.at(j).toObject().value(QStringLiteral("id"))) == mid)
                found = j;
        }
        if (found >= 0) {
            list.removeAt(found);
            ++i;
            continue;
        }
        // The map entry goes only when it points at this very record, not at a newer duplicate.
        if (byMid.value(mid) == records.at(i).get())
            byMid.remove(mid);
        records.removeAt(i);
    }
    for (const QJsonValue& v : list) {
        const QJsonObject o = v.toObject();
        const int mid = jsonInt(o.value(QStringLiteral("id")));
        if (mid <= 0)
            continue;
        qCDebug(lcOnline) << "add info:" << mid;
        auto r = addRecord(mid);
        r->type = listKind;
        r->name = o.value(QStringLiteral("name")).toString();
    }
}

bool Warehouse::requestModelInfo(int mid)
{
    // An id without a record gives false without asking the service.
    ModelInfo* r = byMid.value(mid, nullptr);
    if (!r)
        return false;
    const QJsonObject reply = http->postJson(
        ServiceAddresses::join(webBase, QLatin1String(ServicePaths::ModelInfo) + QString::number(mid)),
        credentials());
    if (jsonInt(reply.value(QStringLiteral("status"))) < 1)
        return false;
    r->name = reply.value(QStringLiteral("name")).toString();
    r->filePath = reply.value(QStringLiteral("file_path")).toString();
    r->imagePath = reply.value(QStringLiteral("image_path")).toString();
    r->remoteDate = jsonInt(reply.value(QStringLiteral("date")));
    r->type = jsonInt(reply.value(QStringLiteral("type")));
    // The fields have already been overwritten at this point, even when the method then returns
    // false.
    if (r->name.isEmpty() || r->filePath.isEmpty() || r->imagePath.isEmpty())
        return false;
    // Both files must come from the web server itself.
    if (!ServerPath::resolve(webBase, r->filePath).isValid() ||
        !ServerPath::resolve(webBase, r->imagePath).isValid()) {
        qCWarning(lcOnline) << "Warehouse: model" << mid
                            << "names files on another server; skipped";
        return false;
    }
    // Only a remote date newer than the local one starts a download.
    return r->date < r->remoteDate;
}

QString Warehouse::localBase(const ModelInfo& r) const
{
    QString base = ServerPath::safeName(r.name);
    if (base.isEmpty())
        base = QString::number(r.mid);
    // Only records ahead of r in the list are compared, and a clash with a record of the same mid
    // does not count. For example, "Cup" with mid 12 and then "Cup" with mid 30 give "Cup" and
    // "Cup (30)".
    for (const auto& other : records) {
        if (other.get() == &r)
            break;
        if (other->mid != r.mid && ServerPath::safeName(other->name) == base) {
            base += QStringLiteral(" (%1)").arg(r.mid);
            break;
        }
    }
    return folder + base;
}

void Warehouse::startPass(const QList<int>& ids, bool pictures)
{
    picturesOnly = pictures;
    queue = ids;
    downloadNext();
}

void Warehouse::downloadPictures()
{
    if (!isBusy())
        startPass(modelIds(), true);
}

void Warehouse::downloadAll()
{
    if (!isBusy())
        startPass(modelIds(), false);
}

void Warehouse::updateModel(int mid, bool force)
{
    ModelInfo* r = byMid.value(mid, nullptr);
    if (!r || isBusy())
        return;
    // A date of -1 is older than any remote date of 0 or more, so requestModelInfo reports the
    // model as out of date.
    if (force)
        r->date = -1;
    startPass({mid}, false);
}

void Warehouse::downloadNext()
{
    // A model skipped at once takes the next one here, without recursion.
    while (!queue.isEmpty()) {
        const int mid = queue.takeFirst();
        // step returns false while a download runs. It returns true when the model was finished at
        // once, whether skipped, failed or written.
        if (!step(mid, Info))
            return;  // a download runs; onDownlowdFinished goes on
        // onStop can set Idle while a request inside step waits for its answer.
        if (currentState == Idle)
            return;  // stopped meanwhile
    }
    qCDebug(lcOnline) << "Done!";
    currentState = Idle;
}

bool Warehouse::step(int mid, int s)
{
    // The state is set first, so isBusy() and the progress signal reflect it during the requests
    // below.
    currentMid = mid;
    currentState = s;
    if (s == Idle)
        return false;
    ModelInfo* r = byMid.value(mid, nullptr);
    if (!r) {
        // The model was dropped in the meantime, for example by updateList(). The pass moves on
        // without writing anything.
        currentState = WriteRecord;
        return true;
    }
    // This is recomputed on every step because the records list may have changed since the last
    // one.
    r->localPath = localBase(*r);
    qCDebug(lcOnline) << "filename:" << r->localPath;

    switch (s) {
    case WriteRecord:
        r->fileSize = http->storedBytes();
        // A pictures-only pass leaves the date as it was, so a later full pass still finds the
        // model out of date.
        if (picturesOnly) {
            r->status = ModelInfo::PictureOnly;
        } else {
            r->status = ModelInfo::Complete;
            r->date = r->remoteDate;
        }
        if (!r->write(r->localPath + QStringLiteral(".json")))
            qCWarning(lcOnline) << "Warehouse: cannot write the record of" << mid;
        emit signalDownloadModelFinished(mid, 0);
        return true;
    case Failed:
        r->status = ModelInfo::Failed;
        emit signalDownloadModelFinished(mid, 1);
        return true;
    case Info:
        if (!requestModelInfo(mid)) {
            // WriteRecord only marks the model as done so that downloadNext takes the next one. No
            // record is written for it.
            if (currentState == Info)
                currentState = WriteRecord;
            // Up to date, or refused by the service, is no failure; a request
            // that failed is, and the user is told why. A stop needs no
            // telling.
            const HttpApi::Failure failed = http->failure();
            if (failed != HttpApi::Failure::None && failed != HttpApi::Failure::Stopped) {
                problem = {failed, http->replyStatus(), QString()};
                emit signalDownloadModelFinished(mid, 1);
            }
            return true;
        }
        // onStop has set Idle in the meantime, and downloadNext stops when it sees that.
        if (currentState != Info)
            return true;  // stopped while the information was on its way
        // The reply may have renamed the model, which changes its file names.
        r->localPath = localBase(*r);  // the name may have changed
        currentState = Picture;
        break;
    default:
        break;
    }

    if (currentState == Picture) {
        http->download(ServerPath::resolve(webBase, r->imagePath).toString(),
                       r->localPath + QStringLiteral(".png"), ReplyKind::Picture);
    } else if (currentState == Project) {
        http->download(ServerPath::resolve(webBase, r->filePath).toString(),
                       r->localPath + QStringLiteral(".tvm"), ReplyKind::Project);
    }
    // A download has started, or the state was one that starts nothing. The pass waits for
    // onDownlowdFinished.
    return false;
}

void Warehouse::onDownlowdFinished()
{
    // A download that finishes after a stop is ignored.
    if (currentState <= Idle)
        return;
    // The state counts down: Picture 3 goes to Project 2, then to WriteRecord 1. A failure goes to
    // Failed, and a pictures-only pass jumps from Picture straight to WriteRecord.
    int next = currentState - 1;
    if (http->errorCode() != 0) {
        next = Failed;
        problem = {http->downloadFailure(), http->downloadStatus(), http->downloadFolder()};
    } else if (picturesOnly && currentState == Picture) {
        next = WriteRecord;
    }
    if (step(currentMid, next))
        downloadNext();
}

void Warehouse::onDownloadProgress(qlonglong pos, qlonglong total)
{
    emit signalDownloadProgress(currentMid, currentState, pos, total);
}

void Warehouse::onStop()
{
    // Idle is set before the download and the request are ended, so a step still running sees the
    // stop. Clearing the queue keeps downloadNext from taking another model.
    currentState = Idle;
    queue.clear();
    http->stopDownload();
    if (http->isWaiting())
        emit http->stop();
}

}  // namespace ZEL::Warehouse
