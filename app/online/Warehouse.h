#pragma once

#include "app/online/HttpApi.h"
#include "app/online/ModelInfo.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <memory>

namespace ZEL {
namespace Warehouse {

// Local copies of the user's models of one kind, uploads (kind 1) or
// favourites (any other kind): one record per model, the service's list
// mirrored by updateList(), and passes that download each model's picture
// and project file, one file at a time, with a record file beside them.
//
// Files live in the save folder, warehouseRoot() + the user's folder + "/"
// + "MyUploads" or "MyFavorites" + "/", named after the model: "<name>.png",
// "<name>.tvm" and "<name>.json", where the name is made one safe file name
// and, when an earlier model of the folder already maps to it, gets
// " (<mid>)" so no model's files overwrite another's. The record keeps the
// service's name.
//
// A pass takes each model through its information (state 4), its picture
// (3), its project file (2, skipped by a pictures-only pass) and its record
// (1); -1 marks a failed model. Only models the service reports newer than
// the local copy are downloaded. A model whose information could not be
// asked for (the request failed, not refused by the service) is signalled
// as failed as well, its record left as it was; lastProblem() says why.
class Warehouse : public QObject {
    Q_OBJECT
public:
    enum State { Failed = -1, Idle = 0, WriteRecord = 1, Project = 2, Picture = 3, Info = 4 };

    // Makes the save folder; reads nothing yet. The web server's address
    // comes from the environment (ServiceAddresses), see setWebBase().
    Warehouse(const QString& userName, const QString& password, int kind,
              QObject* parent = nullptr);
    ~Warehouse() override;

    void setWebBase(const QString& base) { webBase = base; }
    QString saveFolder() const { return folder; }
    int kind() const { return listKind; }
    HttpApi* httpClient() const { return http; }

    // Builds records from the record files in the save folder and below
    // (symbolic links skipped).
    void loadLocalRecords();
    // Brings the records in line with the service's list: models gone from
    // it are dropped (their files stay), new ones added with status 0.
    // Nothing changes when the service gives no positive status.
    void updateList();
    // Passes over every model: pictures only, or pictures and project files.
    void downloadPictures();
    void downloadAll();
    // A pass over one model; with force it is fetched even when up to date.
    void updateModel(int mid, bool force);

    // A pass runs or a request waits: no new pass or list update starts.
    bool isBusy() const;
    int state() const { return currentState; }
    int currentModel() const { return currentMid; }

    // Why the model last signalled with an error failed: how its request
    // failed and, for HttpApi::Failure::Status, the status the service
    // answered with; for HttpApi::Failure::NoRoom, the folder without room.
    struct Problem {
        HttpApi::Failure failure = HttpApi::Failure::None;
        int status = 0;
        QString folder;
    };
    Problem lastProblem() const { return problem; }

    std::shared_ptr<ModelInfo> record(int mid) const;
    // Model ids in ascending order.
    QList<int> modelIds() const;
    const QList<std::shared_ptr<ModelInfo>>& allRecords() const { return records; }

signals:
    void signalDownloadModelFinished(int mid, int error);
    void signalDownloadProgress(int mid, int state, qlonglong pos, qlonglong total);

public slots:
    // Ends the current pass; the interrupted file stays resumable and the
    // model's record is unchanged. No signal follows.
    void onStop();
    void onDownlowdFinished();
    void onDownloadProgress(qlonglong pos, qlonglong total);

private:
    std::shared_ptr<ModelInfo> addRecord(int mid);
    bool requestModelInfo(int mid);
    void downloadNext();
    bool step(int mid, int s);
    void startPass(const QList<int>& ids, bool pictures);
    // The local files of r without extension (see the class comment).
    QString localBase(const ModelInfo& r) const;
    QByteArray credentials() const;

    HttpApi* http = nullptr;
    QString userName;
    QString password;
    int listKind = 0;
    QString folder;
    QString webBase;

    int currentState = Idle;
    int currentMid = 0;
    bool picturesOnly = false;
    bool listing = false;
    QList<int> queue;
    Problem problem;
    QMap<int, ModelInfo*> byMid;
    QList<std::shared_ptr<ModelInfo>> records;
};

}  // namespace Warehouse
}  // namespace ZEL
